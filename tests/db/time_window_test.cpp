// The window queries of FILELIST and wfdisc, bounded on the start so that
// the index is searched over the window only, select exactly the rows of
// the plain window condition, whatever durations the table holds and as
// they come and go; both ends of the start use the index; older databases
// gain the duration indexes when they connect.

#include <gmock/gmock.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "db/filelist.hpp"
#include "db/index_upgrade.hpp"
#include "db/sql_values.hpp"
#include "db/time_window.hpp"
#include "db_test_support.hpp"

namespace kro::test {
namespace {

using ::testing::HasSubstr;

// Used to fill durations and window ends that are no sane number.
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kHour = 3600.0;
constexpr double kT0 = 1600000000.0;  // 2020-09-13

// Both sides of every comparison are sorted, so the order of rows does not matter.
std::vector<std::string> sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

// Reads column 1 of each row as text; NULL becomes the string "NULL".
std::vector<std::string> texts_of(Connection& c, const std::string& sql, const DbParams& params) {
    Statement s(c);
    s.execute(sql, params);
    std::vector<std::string> out;
    while (s.fetch()) out.push_back(s.text(1).value_or("NULL"));
    return sorted(out);
}

// What the window statements selected before they were bounded.
std::vector<std::string> plain_window(Connection& c, const std::string& sta, const std::string& ch, double t1,
                                      double t2) {
    // The unbounded condition: a row starts at or before t1 and reaches it, or it starts between
    // t1 and t2. For example, the window 2.5 h to 3.5 h takes z2 by the first clause (2 h ≤ 2.5 h
    // ≤ 3 h) and z3 by the second, as the test expects.
    return texts_of(c,
                    "select CPATH from FILELIST where upper(STA)=upper(?) and upper(CH)=upper(?) and "
                    "( TBEGIN<=? and TBEGIN+TQTY>=? or TBEGIN>=? and TBEGIN<=?)",
                    {sta, ch, sql_millis(t1), sql_millis(t1), sql_millis(t1), sql_millis(t2)});
}

std::vector<std::string> plain_covering(Connection& c, const std::string& sta, const std::string& ch, double t) {
    // t is cut to whole seconds first. So t1 = kT0+3h+0.001 becomes kT0+3h, and both z2, which
    // ends there, and z3, which starts there, cover it.
    const double s = std::trunc(t);
    return texts_of(c,
                    "select CPATH from FILELIST where upper(STA)=upper(?) and upper(CH)=upper(?) and "
                    "( TBEGIN<=? and TBEGIN+TQTY>=?)",
                    {sta, ch, s, s});
}

std::string lower(std::string text) {
    // PostgreSQL plans print unquoted index names in lower case, so the expected names are lowered
    // before matching.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// A NULL path becomes "NULL", the same way texts_of writes it, so the two lists compare.
std::vector<std::string> paths(const std::vector<FileListRow>& rows) {
    std::vector<std::string> out;
    for (const FileListRow& r : rows) out.push_back(r.cpath.value_or("NULL"));
    return sorted(out);
}

// Every row is on ARC01 at 100 sps; a nullopt tqty stores a NULL length.
FileListRow file(const std::string& ch, double tbegin, std::optional<double> tqty, const std::string& path) {
    FileListRow r;
    r.sta = "ARC01";
    r.ch = ch;
    r.sps = 100.0;
    r.tbegin = tbegin;
    r.tqty = tqty;
    r.cpath = path;
    return r;
}

class TimeWindowTest : public DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skipped test, such as one with no database to use, must not touch the schema.
        if (IsSkipped()) return;
        prepare(SchemaKind::Main);
        // A day of hourly files on HHZ, the same on another channel, and
        // the rows a careless import leaves: no, zero and negative length.
        for (int h = 0; h < 24; ++h) {
            // Each hourly file is exactly kHour long, so neighbours touch: z2 ends where z3
            // starts.
            insert_filelist(main, file("HHZ", kT0 + h * kHour, kHour, "z" + std::to_string(h)));
            insert_filelist(main, file("HHN", kT0 + h * kHour, kHour, "n" + std::to_string(h)));
        }
        // The odd rows lie 30 to 32 hours in, past the day, so only windows aimed at them meet
        // them.
        insert_filelist(main, file("HHZ", kT0 + 30 * kHour, std::nullopt, "null length"));
        insert_filelist(main, file("HHZ", kT0 + 31 * kHour, 0.0, "zero length"));
        insert_filelist(main, file("HHZ", kT0 + 32 * kHour, -kHour, "negative length"));
    }

    // Every window of the table selects the rows of the plain statements.
    void expect_same_rows_as_plain(const std::string& state) {
        struct Window {
            const char* name;
            double t1, t2;
        };
        const std::vector<Window> windows = {
            {"inside one file", kT0 + 2.5 * kHour, kT0 + 2.6 * kHour},
            {"over several files", kT0 + 2.5 * kHour, kT0 + 5.5 * kHour},
            {"t1 at the end of a file", kT0 + 3 * kHour, kT0 + 3 * kHour + 10},
            {"t1 a millisecond after the end of a file", kT0 + 3 * kHour + 0.001, kT0 + 3 * kHour + 10},
            {"before all files", kT0 - 10 * kHour, kT0 - 9 * kHour},
            {"ending at the first file", kT0 - kHour, kT0},
            {"after all files", kT0 + 40 * kHour, kT0 + 41 * kHour},
            {"on the zero-length file", kT0 + 31 * kHour, kT0 + 31 * kHour},
            {"on the negative-length file", kT0 + 32 * kHour - 1, kT0 + 32 * kHour + 1},
            {"t1 after t2", kT0 + 5.5 * kHour, kT0 + 2.5 * kHour},
            {"inside the ten-day file only", kT0 - 5 * 86400.0, kT0 - 4 * 86400.0},
            {"before the epoch", -1000.0, 0.0},
        };
        // Each window is checked four ways: select_segments, filelist_overlapping through
        // read_filelist, filelist_covering_second at t1 against plain_covering, and
        // select_segments_of_channels.
        for (const Window& w : windows) {
            SCOPED_TRACE(state + ": " + w.name);
            // Station and channel are asked in lower case against the stored upper case, as the
            // plain statement compares them with upper() on both sides.
            const auto plain = plain_window(main, "arc01", "hhz", w.t1, w.t2);
            EXPECT_EQ(paths(select_segments(main, "arc01", "hhz", w.t1, w.t2)), plain);
            EXPECT_EQ(paths(read_filelist(main, filelist_overlapping("arc01", "hhz", w.t1, w.t2))), plain);
            EXPECT_EQ(paths(read_filelist(main, filelist_covering_second("arc01", "hhz", w.t1))),
                      plain_covering(main, "arc01", "hhz", w.t1));
            // Several channels in one statement: each its own rows, in order.
            const std::vector<std::pair<std::string, std::string>> channels = {
                {"arc01", "hhz"}, {"ARC01", "HHN"}, {"NOSUCH", "HHZ"}, {"Arc01", "HHZ"}};
            // The channel list holds a missing station and mixed-case repeats of ARC01 HHZ. The
            // result must still have one list per requested pair, in request order.
            const auto together = select_segments_of_channels(main, channels, w.t1, w.t2);
            ASSERT_EQ(together.size(), channels.size());
            for (std::size_t i = 0; i < channels.size(); ++i) {
                const auto alone = select_segments(main, channels[i].first, channels[i].second, w.t1, w.t2);
                ASSERT_EQ(together[i].size(), alone.size()) << channels[i].first << " " << channels[i].second;
                for (std::size_t k = 0; k < alone.size(); ++k) {
                    EXPECT_EQ(together[i][k].cpath, alone[k].cpath);
                    EXPECT_EQ(together[i][k].tbegin, alone[k].tbegin);
                    const auto& x = together[i][k].tqty;
                    const auto& y = alone[k].tqty;  // NaN on PostgreSQL in the odd-length rows
                    // NaN never equals itself, so two NaN lengths count as the same.
                    EXPECT_TRUE(x.has_value() == y.has_value() && (!x || *x == *y || (std::isnan(*x) && std::isnan(*y))));
                }
            }
        }
    }
};

TEST_F(TimeWindowTest, BoundedWindowsSelectThePlainRowsAsTheLongestFileComesAndGoes) {
    expect_same_rows_as_plain("hourly files");
    EXPECT_EQ(paths(select_segments(main, "ARC01", "HHZ", kT0 + 2.5 * kHour, kT0 + 3.5 * kHour)),
              (std::vector<std::string>{"z2", "z3"}));

    // A ten-day file ending in the day of hourly files: windows deep inside
    // it reach back ten days.
    insert_filelist(main, file("HHZ", kT0 - 9 * 86400.0, 10 * 86400.0, "ten days"));
    // The ten-day file starts nine days before kT0. A bound drawn only from the hourly lengths
    // would look back one hour and miss it.
    expect_same_rows_as_plain("with a ten-day file");
    // At kT0+0.5h the ten-day file (kT0-9 d to kT0+1 d) and z0 (kT0 to kT0+1h) both reach t1.
    EXPECT_THAT(paths(select_segments(main, "ARC01", "HHZ", kT0 + 0.5 * kHour, kT0 + 0.6 * kHour)),
                (std::vector<std::string>{"ten days", "z0"}));

    // Removed again: the bound shrinks with it.
    EXPECT_EQ(delete_filelist_by_path(main, "ten days"), 1);
    expect_same_rows_as_plain("the ten-day file removed");

    // Durations that are no sane number: the bound steps aside.
    for (double tqty : {kInf, kNan, 1e300}) {
        // Only one odd row is in the table at a time. Each is deleted before the next is tried,
        // and the results must still equal the plain rows.
        insert_filelist(main, file("HHZ", kT0 - 50 * kHour, tqty, "odd length"));
        expect_same_rows_as_plain("with a length of " + std::to_string(tqty));
        EXPECT_EQ(delete_filelist_by_path(main, "odd length"), 1);
    }
}

// More channels than one statement takes: the rows still go to their channels.
TEST_F(TimeWindowTest, ManyChannelsAtOnceGetTheirOwnRows) {
    std::vector<std::pair<std::string, std::string>> channels;
    for (int i = 0; i < 70; ++i)
        channels.emplace_back(i % 3 == 2 ? "X" + std::to_string(i) : "ARC01", i % 3 == 1 ? "HHN" : "HHZ");
    const double t1 = kT0 + 2.5 * kHour, t2 = kT0 + 5.5 * kHour;
    const auto together = select_segments_of_channels(main, channels, t1, t2);
    ASSERT_EQ(together.size(), channels.size());
    for (std::size_t i = 0; i < channels.size(); ++i)
        EXPECT_EQ(paths(together[i]), paths(select_segments(main, channels[i].first, channels[i].second, t1, t2)))
            << i;
    // 67%3 is 1, so index 67 is ARC01 HHN. Over 2.5 h to 5.5 h it gets n2 by the first clause and
    // n3 to n5 by the second.
    EXPECT_EQ(paths(together[67]), (std::vector<std::string>{"n2", "n3", "n4", "n5"}));  // ARC01 HHN
}

TEST_F(TimeWindowTest, TimesOutsideTheCalendarLeaveTheWindowUnbounded) {
    for (double t : {kNan, kInf, -kInf, 1e300, -1e17}) {
        SCOPED_TRACE(t);
        // Each odd time is tried as either end, with kT0 at the other; an empty condition means no
        // bound is added.
        EXPECT_TRUE(window_start_bound("TBEGIN", {"FILELIST", "TQTY"}, t, kT0).condition.empty());
        EXPECT_TRUE(window_start_bound("TBEGIN", {"FILELIST", "TQTY"}, kT0, t).condition.empty());
    }
}

// The plans of the readers' window queries: the station-channel-time index
// searched with both ends of the start, the longest duration read from its
// index.
TEST_F(TimeWindowTest, BothEndsOfTheStartUseTheIndex) {
    // One case per table: the query, its window filter, and the plan fragments expected on each
    // backend.
    struct Case {
        Connection& connection;
        std::string select;
        SqlFilter window;
        const char* sqlite_search;  // SQLite's plan line of the window
        const char* postgres_bounds;  // the index condition on PostgreSQL
        const char* window_index;
        const char* duration_index;
    };
    const std::vector<Case> cases = {
        {main, "select TBEGIN from FILELIST", filelist_overlapping("ARC01", "HHZ", kT0, kT0 + kHour),
         "(<expr>=? AND <expr>=? AND TBEGIN>? AND TBEGIN<?)", "(tbegin >= $1) AND (tbegin <= ", "FILELIST_STA_CH_TBEGIN",
         "FILELIST_TQTY"},
        {css, "select time from wfdisc", wfdisc_overlapping("ARC01", "hhz", kT0, kT0 + kHour),
         "(STA=? AND CHAN=? AND TIME>? AND TIME<?)", "(\"time\" >= $1) AND (\"time\" <= ", "WFDISC_STA_CHAN_TIME",
         "WFDISC_DURATION"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.select);
        std::string plan;
        const std::string select = c.select + where_clause(c.window) + " order by 1";
        if (backend() == Backend::Sqlite) {
            Statement s(c.connection);
            // Column 4 of SQLite's EXPLAIN QUERY PLAN output is the detail text of each plan step.
            s.execute("explain query plan " + select, c.window.params);
            while (s.fetch()) plan += s.text(4).value_or("") + "\n";
            EXPECT_THAT(plan, HasSubstr("USING INDEX " + std::string(c.window_index) + " " + c.sqlite_search));
            EXPECT_THAT(plan, HasSubstr(c.duration_index));
        } else {
            // With sequential scans off, the planner shows an index plan even on this small table.
            // The setting is restored before the checks, so a failing check cannot leave it off.
            c.connection.execute("set enable_seqscan = off");
            Statement s(c.connection);
            s.execute("explain " + select, c.window.params);
            while (s.fetch()) plan += s.text(1).value_or("") + "\n";
            c.connection.execute("set enable_seqscan = on");
            EXPECT_THAT(plan, HasSubstr("Index Scan using " + lower(c.window_index)));
            EXPECT_THAT(plan, HasSubstr(c.postgres_bounds));
            EXPECT_THAT(plan, HasSubstr("using " + lower(c.duration_index)));
        }
    }
}

TEST_F(TimeWindowTest, WfdiscWindowsSelectThePlainRows) {
    // endtime is optional so that a row with no end can be stored.
    const auto add = [&](double time, std::optional<double> endtime, const std::string& dfile) {
        css.execute("insert into wfdisc (sta, chan, time, endtime, dfile) values (?, ?, ?, ?, ?)",
                    {std::string("ARC01"), std::string("hhz"), time, endtime, dfile});
    };
    // Each hourly row ends 0.01 s before the next one starts.
    for (int h = 0; h < 24; ++h) add(kT0 + h * kHour, kT0 + (h + 1) * kHour - 0.01, "h" + std::to_string(h));
    add(kT0 + 30 * kHour, std::nullopt, "no end");
    add(kT0 + 31 * kHour, kT0 + 30 * kHour, "ends before it starts");
    add(kT0 - 9 * 86400.0, kT0, "ten days");
    struct Window {
        double t1, t2;
    };
    // The third window has t1 after t2. In the fourth, t1 is the end of h2 and t2 is the start of
    // h3, so both rows fall on the edges.
    for (const Window& w : std::vector<Window>{{kT0 + 2.5 * kHour, kT0 + 2.6 * kHour},
                                               {kT0 - 5 * 86400.0, kT0 - 4 * 86400.0},
                                               {kT0 + 31 * kHour - 10, kT0 + 30 * kHour},
                                               {kT0 + 3 * kHour - 0.01, kT0 + 3 * kHour},
                                               {kT0 + 40 * kHour, kT0 + 41 * kHour}}) {
        SCOPED_TRACE(std::to_string(w.t1) + ".." + std::to_string(w.t2));
        const SqlFilter bounded = wfdisc_overlapping("ARC01", "hhz", w.t1, w.t2);
        // Unlike FILELIST, the plain wfdisc condition compares sta and chan exactly and uses
        // endtime, not a start plus a length.
        EXPECT_EQ(texts_of(css, "select dfile from wfdisc" + where_clause(bounded), bounded.params),
                  texts_of(css,
                           "select dfile from wfdisc where sta=? and chan=? and "
                           "( time<=? and endtime>=? or time>=? and time<=?)",
                           {std::string("ARC01"), std::string("hhz"), w.t1, w.t1, w.t1, w.t2}));
    }
}

using IndexUpgradeTest = DbTest;

TEST_F(IndexUpgradeTest, ConnectingCreatesTheMissingIndexesOnce) {
    prepare(SchemaKind::MainOld);
    // With its duration index dropped, the css database is old on both counts.
    css.execute("DROP INDEX WFDISC_DURATION");
    ASSERT_FALSE(index_exists(main, "FILELIST_TQTY"));
    ASSERT_FALSE(index_exists(css, "wfdisc_duration"));

    Database db(ctx);
    ASSERT_TRUE(db.connect_main());
    ASSERT_TRUE(db.connect_css());
    EXPECT_TRUE(messenger.boxes.empty());
    EXPECT_TRUE(index_exists(main, "filelist_tqty"));
    // The old station-channel-time index compares the codes as stored.
    EXPECT_TRUE(index_exists(main, "FILELIST_UPPER_STA_CH_TBEGIN"));
    EXPECT_TRUE(index_exists(css, "WFDISC_DURATION"));
    // A second pass finds nothing left to create.
    EXPECT_EQ(add_missing_indexes(main, main_index_steps()), 0);
    EXPECT_EQ(add_missing_indexes(css, css_index_steps()), 0);
}

TEST_F(IndexUpgradeTest, APresentCaseBlindIndexIsNotMadeTwice) {
    prepare(SchemaKind::Main);
    Database db(ctx);
    ASSERT_TRUE(db.connect_main());
    EXPECT_TRUE(index_exists(main, "FILELIST_STA_CH_TBEGIN"));
    // The existing case-blind index is enough, so the UPPER variant is not added beside it.
    EXPECT_FALSE(index_exists(main, "FILELIST_UPPER_STA_CH_TBEGIN"));
}

TEST_F(IndexUpgradeTest, AnIndexTheDatabaseRefusesIsLeftOutQuietly) {
    prepare(SchemaKind::Main);
    const std::vector<IndexStep> steps = {
        {"NO_TABLE_INDEX", "CREATE INDEX NO_TABLE_INDEX ON NO_SUCH_TABLE (X)"},
        {"NO_COLUMN_INDEX", "CREATE INDEX NO_COLUMN_INDEX ON FILELIST (NO_SUCH_COLUMN)"},
        {"FILELIST_SPS", "CREATE INDEX FILELIST_SPS ON FILELIST (SPS)"},
    };
    // The two steps the database refuses are skipped without a failure, and the count covers only
    // FILELIST_SPS.
    EXPECT_EQ(add_missing_indexes(main, steps), 1);
    EXPECT_FALSE(index_exists(main, "NO_TABLE_INDEX"));
    EXPECT_TRUE(index_exists(main, "FILELIST_SPS"));
}

}  // namespace
}  // namespace kro::test
