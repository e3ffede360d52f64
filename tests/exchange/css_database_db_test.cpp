// The event stored in the CSS 3.0 database, the whole phase-list save with
// that copy, and the removal of a CSS 3.0 origin, on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include <cmath>

#include "core/time.hpp"
#include "db/css_origins.hpp"
#include "db/events.hpp"
#include "db/next_id.hpp"
#include "db_test_support.hpp"
#include "exchange/css_database.hpp"
#include "exchange/phase_list_save.hpp"
#include "location/geometry.hpp"

namespace kro {
namespace {

const double kT = calendar_to_time(2021, 6, 12, 3, 17, 50.0);

class CssDatabase : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        prepare(SchemaKind::Main);
        db = std::make_unique<Database>(ctx);
        ASSERT_TRUE(db->connect_main());
        ASSERT_TRUE(db->connect_css());
        const struct {
            const char* name;
            float lat, lon;
        } sites[] = {{"FUR", 48.16f, 11.28f}, {"O'B", 47.0f, 12.0f}};
        for (const auto& site : sites) {
            CScreenFields& s = stations.add_station(0);
            s.name = site.name;
            s.lat = site.lat;
            s.lon = site.lon;
            s.slots[0].name = "HHZ";
            s.slots[1].name = "HHN";
        }
        names.set_curve_available(names.phase_index("Pg"), true);
        names.set_curve_available(names.phase_index("Sg"), true);
        event.event_id = "ev'1                ";
        event.picks.set_arid_source([this] { return next_arid(*db); });
    }
    SEISMIC_PHASE pick(int station, int channel, const char* phase, double t) const {
        SEISMIC_PHASE p;
        p.station_index = station;
        p.channel_index = channel;
        p.phase_index = names.phase_index(phase);
        p.included = 1;
        p.set_time(t);
        return p;
    }
    // Marks an amplitude of 0.25 with period 0.5 as measured and sets both station magnitudes. The
    // save writes AMP as 0.25 × 1000 = 250 and LOGAT as log10(250 / 0.5) = log10(500), as the
    // first test checks.
    static void measure(SEISMIC_PHASE& p, float mb, float ms) {
        p.amplitude_measured = 1;
        p.amplitude = 0.25f;
        p.period = 0.5f;
        p.mb = mb;
        p.ms = ms;
    }
    PhaseListScope scope() { return PhaseListScope{event, stations, names, notifier, messenger}; }
    // Returns the first column of the first row, or -1 when there is no row or the value is null,
    // so an absent result never passes for a count of 0.
    long count(const std::string& sql, const DbParams& params = {}) {
        Statement s(css);
        s.execute(sql, params);
        return s.fetch() ? s.integer(1).value_or(-1) : -1;
    }
    long rows(const char* table) { return count(std::string("select count(*) from ") + table); }
    // Same as count, but for a real column; gives nullopt when there is no row or the value is
    // null.
    std::optional<double> real(const std::string& sql, const DbParams& params = {}) {
        Statement s(css);
        s.execute(sql, params);
        return s.fetch() ? s.real(1) : std::nullopt;
    }
    // Collects the first column of every row, writing null as "<null>" so that a null still shows
    // up in the compared vector.
    std::vector<std::string> texts(const std::string& sql, const DbParams& params = {}) {
        Statement s(css);
        s.execute(sql, params);
        std::vector<std::string> out;
        while (s.fetch()) out.push_back(s.text(1).value_or("<null>"));
        return out;
    }

    std::unique_ptr<Database> db;
    StationTable stations;
    PhaseNameTable names;
    CurrentEvent event;
    EventNotifier notifier;
};

// Saves the same event twice. Rows tied to the pick or to the origin are replaced rather than
// doubled, while the REMARK rows for the one COMMID accumulate.
TEST_F(CssDatabase, SavingTwiceLeavesOneSetOfRowsPerPick) {
    SEISMIC_PHASE first = pick(0, 0, "Pg", kT);
    measure(first, 4.2f, 3.9f);
    first.comment = "it's emergent";
    first.azimuth_valid = 1;
    first.azimuth = 250.0f;
    first.emergence_angle = 30.0f;
    first.first_motion = 7;
    first.onset = kOnsetImpulsive;
    event.picks.insert_phase(first);
    SEISMIC_PHASE second = pick(1, 1, "Sg", kT + 4);
    second.included = 0;
    second.mb = 4.0f;  // no measured amplitude: no AMPLITUDE, no STAMAG
    event.picks.insert_phase(second);
    // own = 0 makes this a predicted mark, which gets no ARRIVAL or ASSOC row.
    SEISMIC_PHASE predicted = pick(0, 0, "Sg", kT + 6);
    predicted.own = 0;
    event.picks.insert_phase(predicted);
    // A defined hypocentre 8 s before the first pick, with no event Mb, so that MB is written as
    // -999 for the new ORIGIN row.
    event.hypocentre = Hypocentre{47.5f, 11.0f, 10.0f, kT - 8.0, true};
    event.mb = kNoEventMagnitude;

    // The second round runs over the rows of the first, which is what the counts below check for
    // duplicates.
    for (int round = 0; round < 2; ++round) ASSERT_TRUE(save_event_css(*db, scope())) << round;
    EXPECT_TRUE(messenger.boxes.empty());
    EXPECT_GT(event.orid, 0);

    // One ORIGIN row and two arrivals with their ASSOC rows. Only the first pick has a measured
    // amplitude, so there is one AMPLITUDE row and two STAMAG rows, for its mb and its ms.
    EXPECT_EQ(rows("ORIGIN"), 1);
    EXPECT_EQ(rows("ARRIVAL"), 2) << "the predicted mark is no arrival";
    EXPECT_EQ(rows("ASSOC"), 2);
    EXPECT_EQ(rows("AMPLITUDE"), 1);
    EXPECT_EQ(rows("STAMAG"), 2);
    EXPECT_EQ(rows("REMARK"), 2) << "remarks accumulate";
    EXPECT_EQ(count("select count(*) from ASSOC where ORID=?", {event.orid}), 2);

    const SEISMIC_PHASE* saved = event.picks.find_phase(0, 0, names.phase_index("Pg"));
    ASSERT_NE(saved, nullptr);
    EXPECT_GT(saved->arid, 0);
    EXPECT_GT(saved->commid, 0);
    EXPECT_EQ(texts("select REMARK from REMARK where COMMID=? and LINENO=1", {saved->commid}),
              (std::vector<std::string>{"it's emergent", "it's emergent"}));
    // The channel goes in lower case. First motion 7 and the impulsive onset are written as ".u"
    // and "i".
    EXPECT_EQ(texts("select CHAN from ARRIVAL where ARID=?", {saved->arid}), std::vector<std::string>{"hhz"});
    EXPECT_EQ(texts("select FM from ARRIVAL where ARID=?", {saved->arid}), std::vector<std::string>{".u"});
    EXPECT_EQ(texts("select QUAL from ARRIVAL where ARID=?", {saved->arid}), std::vector<std::string>{"i"});
    // The expected AZIMUTH is the pick's 250 plus 180.
    EXPECT_DOUBLE_EQ(real("select AZIMUTH from ARRIVAL where ARID=?", {saved->arid}).value_or(0), 430.0);
    EXPECT_DOUBLE_EQ(real("select AMP from ARRIVAL where ARID=?", {saved->arid}).value_or(0), 250.0);
    EXPECT_NEAR(real("select LOGAT from ARRIVAL where ARID=?", {saved->arid}).value_or(0), std::log10(500.0), 1e-9);
    EXPECT_DOUBLE_EQ(real("select AMPTIME from AMPLITUDE where ARID=?", {saved->arid}).value_or(0), kT)
        << "no amplitude time: the arrival time";
    // Both STAMAG rows name this arrival, the event's ORID and an AMPID that exists in AMPLITUDE.
    EXPECT_EQ(count("select count(*) from STAMAG where ARID=? and ORID=? and AMPID in (select AMPID from AMPLITUDE)",
                    {saved->arid, event.orid}),
              2);
    EXPECT_EQ(texts("select STA from STAMAG order by MAGTYPE"), (std::vector<std::string>{"FUR", "FUR"}));
    EXPECT_EQ(texts("select MAGTYPE from STAMAG order by MAGTYPE"), (std::vector<std::string>{"mb", "ms"}));
    EXPECT_EQ(texts("select STA from ARRIVAL order by TIME"), (std::vector<std::string>{"FUR", "O'B"}));
    EXPECT_EQ(texts("select STA from ASSOC order by STA"), (std::vector<std::string>{"FUR", "O'B"}));

    // The expected DELTA, SEAZ and ESAZ come from the same distance_azimuth call, from station FUR
    // to the hypocentre, compared within 1e-4.
    DistanceAzimuth d;
    ASSERT_TRUE(distance_azimuth(48.16, 11.28, 47.5, 11.0, d));
    EXPECT_NEAR(real("select DELTA from ASSOC where ARID=?", {saved->arid}).value_or(0), d.distance, 1e-4);
    EXPECT_NEAR(real("select SEAZ from ASSOC where ARID=?", {saved->arid}).value_or(0), d.azimuth, 1e-4);
    EXPECT_NEAR(real("select ESAZ from ASSOC where ARID=?", {saved->arid}).value_or(0), d.back_azimuth, 1e-4);

    Statement o(css);
    o.execute("select NASS, NDEF, LAT, MB, MBID, ALGORITHM, JDATE from ORIGIN");
    ASSERT_TRUE(o.fetch());
    // NASS counts both arrivals. NDEF counts only the included first pick, since the second has
    // included = 0.
    EXPECT_EQ(o.integer(1), 2);
    EXPECT_EQ(o.integer(2), 1);
    EXPECT_NEAR(o.real(3).value_or(0), 47.5, 1e-5);
    EXPECT_EQ(o.real(4), -999.0) << "a new row with a defined hypocentre";
    // MBID stays -1 because no event Mb was given.
    EXPECT_EQ(o.integer(5), -1);
    EXPECT_EQ(o.text(6), "KRO");
    // JDATE is the year times 1000 plus the day of the year of kT: 31+28+31+30+31 days before the
    // sixth month, plus 12, gives 163.
    EXPECT_EQ(o.integer(7), 2021163);
}

// Which AMPLITUDE and STAMAG rows one pick gets from its amplitude and
// station magnitudes.
TEST_F(CssDatabase, AmplitudeAndStationMagnitudeRows) {
    // Every case clears the picks and saves again into the same event, so the pick's earlier rows
    // must be replaced. A magnitude of -1 gives no STAMAG row, and an unmeasured amplitude gives
    // neither AMPLITUDE nor STAMAG.
    const struct {
        bool measured;
        float mb, ms;
        long amplitudes;
        std::vector<std::string> magtypes;
    } cases[] = {
        {true, 4.2f, -1.0f, 1, {"mb"}},
        {true, -1.0f, 3.9f, 1, {"ms"}},
        {true, -1.0f, -1.0f, 1, {}},
        {true, 4.2f, 3.9f, 1, {"mb", "ms"}},
        {false, 4.2f, 3.9f, 0, {}},
    };
    for (const auto& c : cases) {
        event.picks.clear();
        SEISMIC_PHASE p = pick(0, 0, "Pg", kT);
        if (c.measured) measure(p, c.mb, c.ms);
        // The magnitudes are set again outside measure, so the unmeasured case still carries mb
        // and ms and must still produce no STAMAG row.
        p.mb = c.mb;
        p.ms = c.ms;
        event.picks.insert_phase(p);
        ASSERT_TRUE(save_event_css(*db, scope()));
        // The save gives the pick its ARID, which the queries below are keyed on.
        const int arid = event.picks.phase_at(0)->arid;
        EXPECT_EQ(count("select count(*) from AMPLITUDE where ARID=?", {arid}), c.amplitudes) << c.mb << ' ' << c.ms;
        EXPECT_EQ(texts("select MAGTYPE from STAMAG where ARID=? order by MAGTYPE", {arid}), c.magtypes)
            << c.measured << ' ' << c.mb << ' ' << c.ms;
        EXPECT_EQ(rows("ARRIVAL"), 1) << "the same event keeps one arrival";
    }
}

// Without a defined hypocentre, ORIGIN gets fixed values (LAT 90, LON 180, DEPTH 900, TIME 0) and
// null EVID, MS and JDATE. ASSOC gets -1, -1 and -999 for DELTA, SEAZ and ESAZ.
TEST_F(CssDatabase, UndefinedHypocentreAndWeights) {
    SEISMIC_PHASE p = pick(1, 0, "Pg", kT);
    // Weight class 1 is expected to be written as WGT 0.2.
    p.weight_class = 1;
    event.picks.insert_phase(p);
    event.hypocentre.defined = false;
    event.mb = 3.1f;
    ASSERT_TRUE(save_event_css(*db, scope()));

    Statement o(css);
    o.execute("select LAT, LON, DEPTH, TIME, EVID, MS, MB, JDATE from ORIGIN where ORID=?", {event.orid});
    ASSERT_TRUE(o.fetch());
    EXPECT_EQ(o.real(1), 90.0);
    EXPECT_EQ(o.real(2), 180.0);
    EXPECT_EQ(o.real(3), 900.0);
    EXPECT_EQ(o.real(4), 0.0);
    EXPECT_FALSE(o.integer(5)) << "no hypocentre: EVID stays null";
    EXPECT_FALSE(o.real(6));
    EXPECT_NEAR(o.real(7).value_or(0), 3.1, 1e-6);
    EXPECT_FALSE(o.integer(8));
    // Closes the ORIGIN cursor before a second statement is opened on the same connection.
    o.close_cursor();

    Statement a(css);
    a.execute("select DELTA, SEAZ, ESAZ, WGT, TIMEDEF, VMODEL from ASSOC");
    ASSERT_TRUE(a.fetch());
    EXPECT_EQ(a.real(1), -1.0);
    EXPECT_EQ(a.real(2), -1.0);
    EXPECT_EQ(a.real(3), -999.0);
    EXPECT_NEAR(a.real(4).value_or(0), 0.2, 1e-12);
    EXPECT_EQ(a.text(5), "d");
    // The included pick is time-defining ("d"), and the velocity model is written as "JB".
    EXPECT_EQ(a.text(6), "JB");
}

// ORID 77 already exists, so the save updates it in place. MS takes the event's 4.0, while MB,
// EVID and ETYPE keep their stored values because the event does not set them.
TEST_F(CssDatabase, AnExistingOriginKeepsWhatTheEventDoesNotSet) {
    event.orid = 77;
    // The row is inserted directly, not through a save, so that columns the event leaves unset
    // carry known values.
    css.execute("insert into ORIGIN (ORID, MB, MS, EVID, ETYPE) values (77, 5.1, 4.4, 12, 'qb')");
    event.picks.insert_phase(pick(0, 0, "Pg", kT));
    event.hypocentre = Hypocentre{47.5f, 11.0f, 10.0f, kT - 8.0, true};
    event.mb = kNoEventMagnitude;
    event.ms = 4.0f;
    ASSERT_TRUE(save_event_css(*db, scope()));
    EXPECT_EQ(rows("ORIGIN"), 1);
    Statement o(css);
    o.execute("select MB, MS, EVID, ETYPE, NASS from ORIGIN where ORID=77");
    ASSERT_TRUE(o.fetch());
    EXPECT_EQ(o.real(1), 5.1) << "an event Mb of -999 leaves MB alone";
    EXPECT_EQ(o.real(2), 4.0);
    EXPECT_EQ(o.integer(3), 12);
    EXPECT_EQ(o.text(4), "qb");
    EXPECT_EQ(o.integer(5), 1);
}

// A statement failing late in the save (the REMARK insert of the last pick,
// after the origin, the deletions and every other row) leaves the database
// exactly as the first save wrote it.
TEST_F(CssDatabase, AFailingStatementRollsTheWholeSaveBack) {
    // The first save writes one pick with only an mb, so there is exactly one ARRIVAL, ASSOC,
    // AMPLITUDE and STAMAG row to compare against afterwards.
    SEISMIC_PHASE first = pick(0, 0, "Pg", kT);
    measure(first, 4.2f, -1.0f);
    event.picks.insert_phase(first);
    event.hypocentre = Hypocentre{47.5f, 11.0f, 10.0f, kT - 8.0, true};
    ASSERT_TRUE(save_event_css(*db, scope()));
    const int arid = event.picks.phase_at(0)->arid;

    // Without REMARK, the second save fails at the commented second pick. By then it has handled
    // the first pick, whose amplitude is now unmeasured. Without a rollback, that pick's AMPLITUDE
    // and STAMAG rows would be gone.
    css.execute("drop table REMARK");
    event.picks.phase_at(0)->amplitude_measured = 0;
    SEISMIC_PHASE second = pick(1, 1, "Sg", kT + 9);
    second.comment = "late";
    event.picks.insert_phase(second);
    EXPECT_FALSE(save_event_css(*db, scope()));
    // The failure is shown in exactly one error box.
    ASSERT_EQ(messenger.boxes.size(), 1u);
    EXPECT_EQ(messenger.boxes[0].caption, "Database error");
    EXPECT_EQ(messenger.boxes[0].icon, MessageIcon::Error);

    EXPECT_EQ(rows("ARRIVAL"), 1);
    EXPECT_EQ(count("select count(*) from ARRIVAL where ARID=?", {arid}), 1);
    EXPECT_EQ(rows("ASSOC"), 1);
    EXPECT_EQ(rows("AMPLITUDE"), 1);
    EXPECT_EQ(rows("STAMAG"), 1);
    // NASS is still 1 from the first save, not the 2 the failed save would have written.
    EXPECT_EQ(count("select NASS from ORIGIN where ORID=?", {event.orid}), 1);
}

// For each id counter in LASTID, deleting its row makes the save fail with that counter's message,
// and no table keeps any row.
TEST_F(CssDatabase, AMissingCounterWritesNothing) {
    const struct {
        const char* key;
        const char* message;
        bool comment;
        bool measured;
    } cases[] = {
        {"orid", "Error getting new ORID", false, false},
        {"arid", "Error getting ARID", false, false},
        {"commid", "Error getting COMMID", true, false},
        {"ampid", "Error getting AMPID", false, true},
        {"magid", "Error getting MAGID", false, true},
    };
    for (const auto& c : cases) {
        // The schema is rebuilt each round, so the counter deleted in the previous case is back.
        prepare(SchemaKind::Main);
        css.execute("delete from LASTID where KEYNAME=?", {c.key});
        messenger.boxes.clear();
        // ORID and ARID of -1 make the save ask for new ones. The comment needs a COMMID, and the
        // measured amplitude with mb 4.2 needs an AMPID and a MAGID.
        event.orid = -1;
        event.picks.clear();
        SEISMIC_PHASE p = pick(0, 0, "Pg", kT);
        if (c.comment) p.comment = "c";
        if (c.measured) measure(p, 4.2f, -1.0f);
        event.picks.insert_phase(p);
        event.picks.phase_at(0)->arid = -1;
        EXPECT_FALSE(save_event_css(*db, scope())) << c.key;
        ASSERT_EQ(messenger.boxes.size(), 1u) << c.key;
        EXPECT_EQ(messenger.boxes[0].text, c.message);
        // When no ORID can be had, the event keeps its -1.
        if (std::string(c.key) == "orid") {
            EXPECT_EQ(event.orid, -1);
        }
        for (const char* table : {"ORIGIN", "ARRIVAL", "ASSOC", "AMPLITUDE", "STAMAG", "REMARK"})
            EXPECT_EQ(rows(table), 0) << c.key << ' ' << table;
    }
}

TEST_F(CssDatabase, NothingWithoutTheCssConnection) {
    // With the CSS connection closed, both the save and the deletion fail. The fixture's own css
    // connection still sees no ARRIVAL row.
    db->disconnect_css();
    event.picks.insert_phase(pick(0, 0, "Pg", kT));
    EXPECT_FALSE(save_event_css(*db, scope()));
    EXPECT_EQ(rows("ARRIVAL"), 0);
    EXPECT_FALSE(delete_css_origin(*db, 1));
}

// With the CSS copy requested, the main save and the CSS save use the same ORID and ARID. The main
// database's origin and arrival carry the ids found in ORIGIN and ASSOC.
TEST_F(CssDatabase, ThePhaseListSaveWritesBothDatabasesWithTheSameIdentifiers) {
    event.picks.insert_phase(pick(1, 0, "Pg", kT));
    MainSaveReport report;
    ASSERT_TRUE(save_phase_list(*db, scope(), true, &report));
    EXPECT_TRUE(report.css_requested);
    EXPECT_TRUE(report.css_written);
    // A successful CSS copy is announced in one box with a warning icon.
    ASSERT_EQ(messenger.boxes.size(), 1u);
    EXPECT_EQ(messenger.boxes[0].text, "List of phases successfully saved in DB CSS 3.0");
    EXPECT_EQ(messenger.boxes[0].icon, MessageIcon::Warning);

    // The event is found in the main database under "ev'1", the id without its padding blanks.
    const auto origins = read_origins(main, db->comment_column(), std::string("ev'1"));
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins[0].orid, event.orid);
    EXPECT_EQ(count("select count(*) from ORIGIN where ORID=?", {event.orid}), 1);
    const auto arrivals = read_arrivals(main, "ev'1");
    ASSERT_EQ(arrivals.size(), 1u);
    EXPECT_EQ(count("select count(*) from ASSOC where ARID=? and ORID=?", {arrivals[0].arid.value_or(-5), event.orid}),
              1);

    messenger.boxes.clear();
    // Without the request, no CSS save is attempted and no box is shown.
    ASSERT_TRUE(save_phase_list(*db, scope(), false, &report));
    EXPECT_FALSE(report.css_requested);
    EXPECT_TRUE(messenger.boxes.empty());
}

TEST_F(CssDatabase, AFailedCssCopyIsReportedAndKeepsTheMainSave) {
    event.picks.insert_phase(pick(0, 0, "Pg", kT));
    // With ASSOC gone, the CSS save fails and is rolled back, leaving ORIGIN and ARRIVAL empty.
    // The main save keeps its arrival, and save_phase_list reports false, with the database error
    // box followed by the CSS write error box.
    css.execute("drop table ASSOC");
    MainSaveReport report;
    EXPECT_FALSE(save_phase_list(*db, scope(), true, &report));
    EXPECT_TRUE(report.css_requested);
    EXPECT_FALSE(report.css_written);
    ASSERT_EQ(messenger.boxes.size(), 2u);
    EXPECT_EQ(messenger.boxes[0].caption, "Database error");
    EXPECT_EQ(messenger.boxes[1].text, "DB write error CSS 3.0");
    EXPECT_EQ(read_arrivals(main, "ev'1").size(), 1u);
    EXPECT_EQ(rows("ORIGIN"), 0);
    EXPECT_EQ(rows("ARRIVAL"), 0);
}

// delete_css_origin fails for -1 and for an ORID without a row. For ORID 5 it removes only that
// ORIGIN row and leaves ASSOC alone, with no message.
TEST_F(CssDatabase, DeletingAnOriginLeavesTheOtherTables) {
    css.execute("insert into ORIGIN (ORID) values (5)");
    css.execute("insert into ORIGIN (ORID) values (6)");
    css.execute("insert into ASSOC (ARID, ORID) values (1, 5)");
    EXPECT_FALSE(delete_css_origin(*db, -1));
    EXPECT_FALSE(delete_css_origin(*db, 9));
    EXPECT_TRUE(delete_css_origin(*db, 5));
    EXPECT_EQ(texts("select ORID from ORIGIN"), std::vector<std::string>{"6"});
    EXPECT_EQ(rows("ASSOC"), 1);
    EXPECT_TRUE(messenger.boxes.empty());

    // Once the ORIGIN table is dropped, the deletion fails with an error box.
    css.execute("drop table ORIGIN");
    EXPECT_FALSE(delete_css_origin(*db, 6));
    ASSERT_EQ(messenger.boxes.size(), 1u);
    EXPECT_EQ(messenger.boxes[0].icon, MessageIcon::Error);
}

}  // namespace
}  // namespace kro
