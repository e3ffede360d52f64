/*
 * Runs install_demo against a test database set up by DbTest and checks the rows it adds to the
 * site, channel, network, origin and file-list tables, its responses, stored waveforms and
 * channel-list profile entry, and its refusals. Snapshot and normalise capture every row of those
 * tables with load dates cleared and rows sorted by key, so two snapshots compare equal whatever
 * order the server returns and whenever the rows were loaded. DemoInstallTest::SetUp prepares the
 * main schema, loads the demo tables and points the data folder at a temporary folder; several
 * tests check that this folder is still empty after a refused install. demo_installed is checked
 * before and after installs and after deliberate damage.
 */
#include "demo/demo_install.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <tuple>

#include "../core/test_support.hpp"
#include "data/channel_reader.hpp"
#include "data/file_list.hpp"
#include "data/waveform_reader.hpp"
#include "db/events.hpp"
#include "db/filelist.hpp"
#include "db/stations.hpp"
#include "db_test_support.hpp"
#include "demo/demo_event.hpp"
#include "demo/demo_response.hpp"
#include "dsp/calibration_sql.hpp"
#include "demo/demo_waveforms.hpp"

namespace kro {
namespace {

using ::testing::IsSupersetOf;

// Every row of the tables the demo writes, load dates left out, in a fixed
// order whatever order the server returns.
struct Snapshot {
    std::vector<SiteRow> sites;
    std::vector<SiteChanRow> chans;
    std::vector<NetworkRow> networks;
    std::vector<OriginRow> origins;
    std::vector<FileListRow> files;
    friend bool operator==(const Snapshot&, const Snapshot&) = default;
};

// Clearing lddate keeps the install time out of comparisons; key may return a std::tie tuple, so
// rows sort by several columns in order.
template <typename Row, typename Key>
void normalise(std::vector<Row>& rows, Key key) {
    for (Row& r : rows) r.lddate.reset();
    std::sort(rows.begin(), rows.end(), [&](const Row& a, const Row& b) { return key(a) < key(b); });
}

// Channel rows are gathered station by station from SITE, so a channel row whose station has no
// SITE row does not appear in the snapshot; a null station is looked up as the empty name.
Snapshot snapshot(Connection& c) {
    Snapshot s;
    s.sites = read_sites(c);
    for (const SiteRow& site : s.sites)
        for (SiteChanRow& chan : read_sitechans(c, site.sta.value_or(""))) s.chans.push_back(chan);
    s.networks = read_networks(c);
    s.origins = read_origins(c, CommentColumn::Comments);
    s.files = read_filelist(c, SqlFilter{});
    normalise(s.sites, [](const SiteRow& r) { return r.sta; });
    normalise(s.chans, [](const SiteChanRow& r) { return std::tie(r.sta, r.chan); });
    normalise(s.networks, [](const NetworkRow& r) { return r.netname; });
    normalise(s.origins, [](const OriginRow& r) { return r.eventid; });
    normalise(s.files, [](const FileListRow& r) { return std::tie(r.sta, r.ch, r.tbegin); });
    return s;
}

// Fixture for the install tests: tables holds the demo travel times, and data is the temporary
// folder used as the data folder.
class DemoInstallTest : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // When the base fixture skips the test, nothing else is prepared.
        if (IsSkipped()) return;
        prepare(SchemaKind::Main);
        tables.load(std::string(KRO_SOURCE_DIR) + "/demo/tables");
        ctx.settings.data_folder = data.path().string();
    }

    // Rows of an analyst's own that the demo must leave alone.
    void insert_own_rows() {
        SiteRow site;
        site.sta = "XYZ";
        site.descr = "my station";
        site.lat = 50.0;
        site.lon = 10.0;
        insert_site(main, site);
        SiteChanRow chan;
        chan.sta = "XYZ";
        chan.chan = "BHZ";
        chan.ngroup = 1;
        chan.chanindex = 0;
        insert_sitechan(main, chan);
        // The network also lists FUR, a demo station, so a foreign network naming a demo station
        // must survive the install.
        insert_network(main, NetworkRow{"Mine", std::nullopt, "XYZ;FUR;", std::nullopt});
        OriginRow origin;
        origin.eventid = "20200101000000";
        origin.comment = "my event";
        insert_origin(main, CommentColumn::Comments, origin);
        FileListRow file;
        file.sta = "XYZ";
        file.ch = "BHZ";
        file.cpath = "XYZ\\000000-01012020.BHZ";
        // The file row starts at the demo's record start, so it overlaps the demo's time window
        // but belongs to a station outside the demo.
        file.tbegin = demo_record_start();
        file.tqty = 60.0;
        insert_filelist(main, file);
    }

    // Install with the fixture's settings and no report.
    Status install(Database& db) { return install_demo(db, ctx.user_settings, tables, ctx.settings.data_folder); }

    test::TempFolder data;
    TravelTimeTables tables;
};

TEST_F(DemoInstallTest, SecondInstallGivesTheSameRowsAndKeepsOthers) {
    insert_own_rows();
    const Snapshot before = snapshot(main);
    Database db(ctx);
    ASSERT_TRUE(db.connect_main());
    // Before the first install the demo must not count as installed.
    ASSERT_FALSE(demo_installed(db, ctx.user_settings, ctx.settings.data_folder));

    DemoInstallReport report;
    const Status first_run = install_demo(db, ctx.user_settings, tables, ctx.settings.data_folder, &report);
    ASSERT_TRUE(first_run) << first_run.message();
    // The file list below gains three rows per demo station, so 39 files means thirteen stations.
    EXPECT_EQ(report.files_imported, 39);
    const Snapshot first = snapshot(main);
    ASSERT_TRUE(install(db));
    const Snapshot second = snapshot(main);
    // A second install must leave exactly the same rows as the first.
    EXPECT_EQ(first, second);
    EXPECT_TRUE(messenger.boxes.empty());
    EXPECT_TRUE(demo_installed(db, ctx.user_settings, ctx.settings.data_folder));

    // Each of the analyst's own rows must still be present after both installs.
    EXPECT_THAT(second.sites, IsSupersetOf(before.sites));
    EXPECT_THAT(second.chans, IsSupersetOf(before.chans));
    EXPECT_THAT(second.networks, IsSupersetOf(before.networks));
    EXPECT_THAT(second.origins, IsSupersetOf(before.origins));
    EXPECT_THAT(second.files, IsSupersetOf(before.files));
    // One site per demo station and three channels and stored files per station are added, and
    // nothing more in these three tables.
    EXPECT_EQ(second.sites.size(), before.sites.size() + demo_stations().size());
    EXPECT_EQ(second.chans.size(), before.chans.size() + 3 * demo_stations().size());
    EXPECT_EQ(second.files.size(), before.files.size() + 3 * demo_stations().size());

    // The demo's own rows as the workstation reads them.
    const auto demo_origin = read_origins(main, CommentColumn::Comments, std::string(kDemoEventId));
    ASSERT_EQ(demo_origin.size(), 1u);
    EXPECT_DOUBLE_EQ(demo_origin[0].lat.value_or(0), kDemoEvent.lat);
    EXPECT_DOUBLE_EQ(demo_origin[0].origintime.value_or(0), kDemoEvent.origin);
    // Channel slots must follow HHZ at 0, HHN at 1 and the remaining channel at 2.
    for (const SiteChanRow& c : read_sitechans(main, "FUR"))
        EXPECT_EQ(sitechan_slot(c.ngroup.value_or(0), c.chanindex.value_or(-1)),
                  c.chan == "HHZ" ? 0 : c.chan == "HHN" ? 1 : 2);
    // The channel list: every vertical channel, nearest to the event first.
    const auto entries = read_profile(ctx.user_settings, profile_key(kDemoChannelList));
    ASSERT_EQ(entries.size(), demo_stations().size());
    EXPECT_EQ(entries.front().sta, "ZUGS");
    EXPECT_EQ(entries.back().sta, "BUG");
    for (const ChannelListEntry& e : entries) EXPECT_EQ(e.chan, "HHZ");
    EXPECT_TRUE(std::filesystem::exists(report.arr_path));
}

// The workstation's CALIBRATION statements (values bound, dates compared
// as timestamps) find the demo's responses at the event and nothing before
// the rows start; the channels name their AFR files.
TEST_F(DemoInstallTest, ResponsesAreFoundByTheBoundCalibrationStatements) {
    Database db(ctx);
    ASSERT_TRUE(db.connect_main());
    ASSERT_TRUE(install(db));
    // The numeric database kind is passed to the SAC statement, which needs it.
    const int kind = static_cast<int>(db.kind());
    struct Case {
        const char* what;
        SqlSelect select;
        std::optional<std::string> expected;
    };
    // A time before the demo's calibration rows start, so the lookup at that time must find
    // nothing.
    const EpochTime before_rows = calendar_to_time(1999, 12, 31, 12, 0, 0.0);
    const Case cases[] = {
        {"SAC at the event", select_calibration_sac("ZUGS", "HHZ", kDemoEvent.origin, kind, "", "00"),
         std::string(demo_poles_zeros())},
        {"FAP at the event", select_calibration_fap("BUG", "HHE", kDemoEvent.origin, "", "00"), demo_fap_text()},
        {"FAP current", select_calibration_fap_current("FUR", "HHN", "", "00"), demo_fap_text()},
        {"another location", select_calibration_sac("ZUGS", "HHZ", kDemoEvent.origin, kind, "", "??"), std::nullopt},
        {"before the rows start", select_calibration_fap("ZUGS", "HHZ", before_rows, "", "00"), std::nullopt},
        {"a quote in the name", select_calibration_fap("ZU'GS", "HHZ", kDemoEvent.origin, "", "00"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::optional<std::string> value;
        // The query itself must succeed in every case, including those that expect no value.
        ASSERT_TRUE(query_first_text(main, c.select, value));
        EXPECT_EQ(value, c.expected);
    }
    std::optional<std::string> calibfile;
    // The CALIBFILE column of the channel row must carry the AFR file name made by
    // demo_afr_file_name.
    ASSERT_TRUE(query_first_text(main, {"select CALIBFILE from SITECHAN where STA=? and CHAN=?", {"FUR", "HHZ"}},
                                 calibfile));
    EXPECT_EQ(calibfile, demo_afr_file_name("FUR", "HHZ"));
}

// Each case puts one clashing row in place, either a site that matches demo station FUR or an
// origin with the demo event id.
TEST_F(DemoInstallTest, NameClashRefusesAndChangesNothing) {
    struct Case {
        const char* name;
        bool foreign_site;
        const char* expected;
    };
    for (const Case& c : {Case{"station FUR", true, "Station fur is already in SITE"},
                          Case{"event id", false, "The event 20210612031742 is already in ORIGIN"}}) {
        SCOPED_TRACE(c.name);
        // Each case prepares the main schema again before adding its one clashing row.
        prepare(SchemaKind::Main);
        if (c.foreign_site) {
            SiteRow site;
            site.sta = "fur ";  // matched ignoring case and blanks, as the station table does
            site.descr = "the real one";
            insert_site(main, site);
        } else {
            OriginRow origin;
            origin.eventid = std::string(kDemoEventId);
            origin.comment = "a real event at that second";
            insert_origin(main, CommentColumn::Comments, origin);
        }
        const Snapshot before = snapshot(main);
        Database db(ctx);
        ASSERT_TRUE(db.connect_main());
        const Status s = install(db);
        EXPECT_FALSE(s);
        EXPECT_NE(s.message().find(c.expected), std::string::npos) << s.message();
        EXPECT_NE(s.message().find("nothing was changed"), std::string::npos) << s.message();
        // A refused install must leave every table as it was, write no file into the data folder
        // and add no channel list.
        EXPECT_EQ(snapshot(main), before);
        EXPECT_TRUE(std::filesystem::is_empty(data.path()));
        EXPECT_FALSE(ctx.user_settings.key_exists(profile_key(kDemoChannelList)));
    }
}

// The first sample from `from` on whose step from its predecessor exceeds
// `threshold`; -1 when none before `to`.
long first_jump(const std::vector<float>& x, std::size_t from, std::size_t to, double threshold) {
    // Starting at 1 at the least gives every tested sample a predecessor; the end is clipped to
    // the trace length.
    for (std::size_t i = std::max<std::size_t>(from, 1); i < std::min(to, x.size()); ++i)
        if (std::abs(double(x[i]) - double(x[i - 1])) > threshold) return static_cast<long>(i);
    return -1;
}

// Reads every demo channel back through the waveform reader and compares it to the traces
// generated afresh for the same window.
TEST_F(DemoInstallTest, WaveformsReadBackWithThePOnsetAtItsSample) {
    Database db(ctx);
    ASSERT_TRUE(db.connect_main());
    ASSERT_TRUE(install(db));
    std::vector<DemoArrival> arrivals;
    ASSERT_TRUE(demo_arrivals(tables, kDemoEvent, arrivals));
    const EpochTime t1 = demo_record_start(), t2 = t1 + kDemoRecordSeconds;
    const auto count = static_cast<std::size_t>(kDemoRecordSeconds * kDemoSps);

    for (const DemoArrival& a : arrivals) {
        const std::string sta = demo_stations()[static_cast<std::size_t>(a.station)].sta;
        const DemoTraces traces = demo_traces(a, kDemoEvent, t1, count, kDemoSps);
        // Order z, n, e, matching the order of kDemoChannels.
        const std::vector<std::int32_t>* expected[] = {&traces.z, &traces.n, &traces.e};
        for (std::size_t c = 0; c < kDemoChannels.size(); ++c) {
            const std::string chan(kDemoChannels[c]);
            SCOPED_TRACE(sta + " " + chan);
            KRODataBlockArray array;
            read_channel_window(db, ctx.settings, sta, chan, t1, t2, array);
            ASSERT_EQ(array.count(), 1u);
            const KRODataBlock& block = array.block(0);
            EXPECT_NEAR(block.start, t1, 1e-6);
            EXPECT_DOUBLE_EQ(block.sps, kDemoSps);
            // Every stored block must carry a calibration factor of 0.265.
            EXPECT_NEAR(block.calib, 0.265, 1e-9);
            ASSERT_EQ(block.samples.size(), count);
            // The reader yields floats; each must equal the generated integer sample exactly.
            EXPECT_TRUE(std::equal(block.samples.begin(), block.samples.end(), expected[c]->begin(),
                                   [](float f, std::int32_t i) { return f == static_cast<float>(i); }));
            if (c != 0) continue;

            // On Z the P onset stands out of the noise at its own sample,
            // first swing up for compression.
            const auto onset = static_cast<long>(std::ceil((a.p_time - t1) * kDemoSps));
            const auto o = static_cast<std::size_t>(onset);
            double noise = 0.0;
            // Noise level: the largest step between neighbouring samples over the 1000 samples
            // that end 100 samples before the onset.
            for (std::size_t i = o - 1100; i < o - 100; ++i)
                noise = std::max(noise, std::abs(double(block.samples[i]) - double(block.samples[i - 1])));
            // The first step larger than three times the noise, searched from 1000 samples before
            // the onset to 200 after it.
            const long jump = first_jump(block.samples, o - 1000, o + 200, 3.0 * noise);
            // A quarter period of the P wave at this hypocentral distance, in samples; the jump
            // must fall between the onset and one sample past that quarter period.
            const long quarter_period = std::lround(kDemoSps / (4.0 * demo_p_frequency(a.hypocentral_km)));
            EXPECT_GE(jump, onset);
            EXPECT_LE(jump, onset + quarter_period + 1);
            ASSERT_GT(jump, 0);
            const float step = block.samples[static_cast<std::size_t>(jump)] - block.samples[static_cast<std::size_t>(jump) - 1];
            // An upward step marks compression, a downward one dilatation.
            EXPECT_EQ(step > 0, demo_p_compression(a.azimuth));
        }
    }
}

TEST_F(DemoInstallTest, IncompleteDemoIsSeenAndMendedByReinstalling) {
    struct Case {
        const char* name;
        std::function<void()> damage;
    };
    const Case cases[] = {
        {"a stored file is gone",
         [this] {
             const auto rows = read_filelist(main, filelist_of_station("BUG"));
             ASSERT_FALSE(rows.empty());
             // The stored relative path is joined to the data folder to reach the file on disk.
             std::filesystem::remove(join_stored_path(ctx.settings.data_folder, rows[0].cpath.value_or("")));
         }},
        {"the channel list was removed",
         [this] { ASSERT_TRUE(remove_profile(ctx.user_settings, kDemoChannelList)); }},
        {"the event row was deleted", [this] { delete_origin(main, std::string(kDemoEventId)); }},
    };
    Database db(ctx);
    ASSERT_TRUE(db.connect_main());
    ASSERT_TRUE(install(db));
    ASSERT_TRUE(demo_installed(db, ctx.user_settings, ctx.settings.data_folder));
    // The damages come one after another on the same installation; each reinstall must restore the
    // complete demo before the next damage.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.damage();
        EXPECT_FALSE(demo_installed(db, ctx.user_settings, ctx.settings.data_folder));
        ASSERT_TRUE(install(db));
        EXPECT_TRUE(demo_installed(db, ctx.user_settings, ctx.settings.data_folder));
    }
}

// With an unconnected database the install fails with this exact message, the demo does not count
// as installed, and the data folder stays empty.
TEST_F(DemoInstallTest, WithoutMainConnectionNothingIsWritten) {
    Database db(ctx);  // never connected
    const Status s = install(db);
    EXPECT_FALSE(s);
    EXPECT_EQ(s.message(), "The main database is not connected: the demo was not installed");
    EXPECT_FALSE(demo_installed(db, ctx.user_settings, ctx.settings.data_folder));
    EXPECT_TRUE(std::filesystem::is_empty(data.path()));
}

}  // namespace
}  // namespace kro
