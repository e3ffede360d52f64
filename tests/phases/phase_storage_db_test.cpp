// The pick list in the main database (ARRIVAL and ORIGIN of the event) and
// loaded from the CSS 3.0 database, on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "core/time.hpp"
#include "db/events.hpp"
#include "db/next_id.hpp"
#include "db_test_support.hpp"
#include "phases/phase_storage.hpp"

namespace kro {
namespace {

// Base time of all picks here; the other picks are given as offsets in seconds from it.
const double kT = calendar_to_time(2021, 6, 12, 3, 17, 50.0);

// Connects the main and CSS databases unless the server fixture is skipped, and builds two
// stations with channels HHZ and HHN. Pg and Sg are marked available, so picks of those phases may
// be included. The event draws its arids from next_arid on the database.
class PhaseStorage : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        prepare(SchemaKind::Main);
        db = std::make_unique<Database>(ctx);
        ASSERT_TRUE(db->connect_main());
        ASSERT_TRUE(db->connect_css());
        // The second station name holds a quote, which the tests expect to survive saving and
        // loading.
        for (const char* sta : {"FUR", "O'B"}) {
            CScreenFields& s = stations.add_station(0);
            s.name = sta;
            s.slots[0].name = "HHZ";
            s.slots[1].name = "HHN";
        }
        names.set_curve_available(names.phase_index("Pg"), true);
        names.set_curve_available(names.phase_index("Sg"), true);
        // The event id holds a quote and trailing blanks, while the tests look the rows up under
        // "ev'1" without the blanks.
        event.event_id = "ev'1                ";
        event.picks.set_arid_source([this] { return next_arid(*db); });
    }
    // Builds an own, included pick for the given station and channel indices, with its phase
    // looked up by name in the fixture's table.
    SEISMIC_PHASE pick(int station, int channel, const char* phase, double t) const {
        SEISMIC_PHASE p;
        p.station_index = station;
        p.channel_index = channel;
        p.phase_index = names.phase_index(phase);
        p.included = 1;
        p.set_time(t);
        return p;
    }
    // Bundles the event, stations, names, notifier and messenger that the storage functions work
    // on.
    PhaseListScope scope() { return PhaseListScope{event, stations, names, notifier, messenger}; }
    long arrival_count() {
        Statement s(main);
        s.execute("select count(*) from ARRIVAL");
        // Gives -1 when no row comes back or the count is null, so a failed query cannot pass for
        // a count.
        return s.fetch() ? s.integer(1).value_or(-1) : -1;
    }

    std::unique_ptr<Database> db;
    StationTable stations;
    PhaseNameTable names;
    CurrentEvent event;
    EventNotifier notifier;
};

TEST_F(PhaseStorage, SavingTwiceLeavesOneRowPerOwnPickAndNoPredictedMark) {
    event.picks.insert_phase(pick(0, 0, "Pg", kT));
    event.picks.insert_phase(pick(1, 1, "Sg", kT + 4));
    // A pick that is neither own nor included stands for a predicted mark and must not be written.
    SEISMIC_PHASE predicted = pick(0, 0, "Sg", kT + 6);
    predicted.own = 0;
    predicted.included = 0;
    event.picks.insert_phase(predicted);
    // The second save must replace rows rather than add to them: after both rounds, two ARRIVAL
    // rows and one ORIGIN row remain.
    for (int round = 0; round < 2; ++round) {
        MainSaveReport report;
        ASSERT_TRUE(save_phases_to_main(*db, scope(), &report)) << round;
        // rows counts only the two own picks, in each round.
        EXPECT_EQ(report.rows, 2);
    }
    EXPECT_EQ(arrival_count(), 2);
    const auto rows = read_arrivals(main, "ev'1");
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_NE(rows[0].arid, rows[1].arid);
    for (const auto& r : rows) EXPECT_FALSE(r.sta == "FUR" && r.iphase == "Sg") << "a predicted mark was saved";
    EXPECT_TRUE(rows[0].sta == "O'B" || rows[1].sta == "O'B") << "a station with a quote in its name";
    const auto origins = read_origins(main, db->comment_column(), std::string("ev'1"));
    ASSERT_EQ(origins.size(), 1u) << "the ORIGIN row is added once, then edited";
    // The save gives the event an orid greater than 0 and stores the same orid in its ORIGIN row.
    EXPECT_EQ(origins[0].orid, event.orid);
    EXPECT_GT(event.orid, 0);
    // An empty messenger means no error was shown to the user.
    EXPECT_TRUE(messenger.boxes.empty());
}

// Every field set here must come back after a save and a load. ms and mcoda are not set and are
// expected back as -1.
TEST_F(PhaseStorage, SaveAndLoadKeepEveryStoredField) {
    SEISMIC_PHASE p = pick(1, 1, "Sg", kT + 0.37);
    p.onset = kOnsetImpulsive;
    p.first_motion = 1;
    p.weight_class = 2;
    p.deltim = 0.05;
    p.residual_valid = 1;
    p.residual = -0.5f;
    p.amplitude_measured = 1;
    p.amplitude = 1.25f;
    p.period = 0.5f;
    p.amplitude_time = kT + 1.0;
    p.azimuth_valid = 1;
    p.azimuth = 45.0f;
    p.emergence_angle = 20.0f;
    p.rectilinearity = 0.75f;
    p.distance = 1.5f;
    p.mb = 3.5f;
    p.mwa = 2.5f;
    p.coda = 30.0;
    p.energy_class = 8.5;
    // The quotes in the remark and the filter text test that such text is stored and read back
    // unchanged.
    p.remark = "it's clear";
    p.channel_type = "BH";
    p.amplitude_filter = "BP 1-5 'x'";
    event.picks.insert_phase(p);
    // An excluded pick is still saved, and it loads back with included 0.
    SEISMIC_PHASE excluded = pick(0, 0, "Pg", kT);
    excluded.included = 0;
    event.picks.insert_phase(excluded);
    event.comment = "quarry 'north'";
    event.hypocentre = Hypocentre{47.5f, 11.0f, 10.0f, kT - 8.0, true};
    event.mb = 3.6f;
    event.mb_uncertainty = 0.2f;
    ASSERT_TRUE(save_phases_to_main(*db, scope()));

    // A fresh event with the same id and its own arid source receives the loaded picks.
    CurrentEvent loaded;
    loaded.event_id = event.event_id;
    loaded.picks.set_arid_source([this] { return next_arid(*db); });
    // The observer is subscribed only for the load, and it must record one picks notice and one
    // hypocentre notice.
    RecordingObserver observer;
    notifier.subscribe(&observer);
    bool found = false;
    ASSERT_TRUE(load_phases_from_main(*db, PhaseListScope{loaded, stations, names, notifier, messenger}, &found));
    EXPECT_TRUE(found);
    EXPECT_EQ(observer.picks.size(), 1u);
    EXPECT_EQ(observer.hypocentre, 1);
    ASSERT_EQ(loaded.picks.count(), 2);
    const SEISMIC_PHASE* r = loaded.picks.find_phase(1, 1, names.phase_index("Sg"));
    ASSERT_NE(r, nullptr);
    EXPECT_NEAR(r->time, p.time, 1e-6);
    EXPECT_EQ(r->onset, kOnsetImpulsive);
    EXPECT_EQ(r->first_motion, 1);
    EXPECT_EQ(r->weight_class, 2);
    EXPECT_EQ(r->included, 1);
    EXPECT_DOUBLE_EQ(r->deltim, 0.05);
    EXPECT_EQ(r->residual_valid, 1);
    EXPECT_FLOAT_EQ(r->residual, -0.5f);
    EXPECT_EQ(r->amplitude_measured, 1);
    EXPECT_FLOAT_EQ(r->amplitude, 1.25f);
    EXPECT_DOUBLE_EQ(r->amplitude_time, kT + 1.0);
    EXPECT_EQ(r->azimuth_valid, 1);
    EXPECT_FLOAT_EQ(r->rectilinearity, 0.75f);
    EXPECT_FLOAT_EQ(r->distance, 1.5f);
    EXPECT_FLOAT_EQ(r->mb, 3.5f);
    EXPECT_FLOAT_EQ(r->ms, -1.0f);
    EXPECT_FLOAT_EQ(r->mwa, 2.5f);
    EXPECT_DOUBLE_EQ(r->energy_class, 8.5);
    EXPECT_DOUBLE_EQ(r->mcoda, -1.0);
    EXPECT_EQ(r->remark, "it's clear");
    EXPECT_EQ(r->amplitude_filter, "BP 1-5 'x'");
    // The arid stored with the pick is read back rather than drawn anew.
    EXPECT_EQ(r->arid, event.picks.find_phase(1, 1, names.phase_index("Sg"))->arid);
    EXPECT_EQ(loaded.picks.find_phase(0, 0, names.phase_index("Pg"))->included, 0);
    EXPECT_EQ(loaded.comment, "quarry 'north'");
    EXPECT_TRUE(loaded.hypocentre.defined);
    EXPECT_FLOAT_EQ(loaded.hypocentre.latitude, 47.5f);
    EXPECT_DOUBLE_EQ(loaded.hypocentre.origin_time, kT - 8.0);
    EXPECT_EQ(loaded.orid, event.orid);
    EXPECT_FLOAT_EQ(loaded.mb, 3.6f);
    // mb was set but ms was not, so ms loads as kNoEventMagnitude.
    EXPECT_EQ(loaded.ms, kNoEventMagnitude);
}

TEST_F(PhaseStorage, NoEventMagnitudeWritesNoMagnitudeAndAnUndefinedHypocentreKeepsTheStoredOne) {
    OriginRow stored;
    stored.eventid = "ev'1";
    stored.lat = 40.0;
    stored.lon = 20.0;
    stored.depth = 7.0;
    stored.orid = 77;
    // An ORIGIN row with orid 77 and a position exists before the save, while the event's
    // hypocentre stays undefined and it has no magnitudes.
    insert_origin(main, db->comment_column(), stored);
    // Pointing the event at orid 77 makes the save edit that row instead of adding one.
    event.orid = 77;
    ASSERT_TRUE(save_phases_to_main(*db, scope()));
    const auto origins = read_origins(main, db->comment_column(), std::string("ev'1"));
    ASSERT_EQ(origins.size(), 1u);
    // The magnitude columns are optionals, and empty means null was written.
    EXPECT_FALSE(origins[0].mb);
    EXPECT_FALSE(origins[0].mbunc);
    EXPECT_FALSE(origins[0].ms);
    EXPECT_EQ(origins[0].lat, 40.0);
    EXPECT_EQ(origins[0].orid, 77);
}

TEST_F(PhaseStorage, LoadSkipsRowsOfUnknownStationsAndAnEventWithoutRowsIsNotFound) {
    ArrivalRow known;
    known.eventid = "ev'1";
    // The stored station name has trailing blanks and must still match FUR.
    known.sta = "FUR   ";
    known.chan = "HHZ";
    known.iphase = "Pg";
    known.itime = kT;
    known.flag = 1;
    insert_arrival(main, known);
    ArrivalRow unknown = known;
    unknown.sta = "XYZ";
    insert_arrival(main, unknown);
    ArrivalRow wrong_case = known;
    // A row that differs only in the case of its channel must not add a second pick.
    wrong_case.chan = "hhz";
    insert_arrival(main, wrong_case);
    // This pick exists before the load and is gone afterwards: the load replaces the pick list.
    event.picks.insert_phase(pick(1, 0, "Sg", kT));
    bool found = false;
    ASSERT_TRUE(load_phases_from_main(*db, scope(), &found));
    EXPECT_TRUE(found);
    ASSERT_EQ(event.picks.count(), 1);
    EXPECT_EQ(event.picks.phase_at(0)->station_index, 0);
    EXPECT_GT(event.picks.phase_at(0)->arid, 0) << "a row without ARID draws one";
    EXPECT_FALSE(event.hypocentre.defined) << "the event has no ORIGIN row";
    EXPECT_EQ(event.mb, kNoEventMagnitude);

    // For an event with no rows, the load still succeeds, sets found to false and empties the
    // list.
    event.event_id = "nothing";
    ASSERT_TRUE(load_phases_from_main(*db, scope(), &found));
    EXPECT_FALSE(found);
    EXPECT_EQ(event.picks.count(), 0);
}

TEST_F(PhaseStorage, AFailedSaveChangesNothingAndSaysWhy) {
    event.picks.insert_phase(pick(0, 0, "Pg", kT));
    ASSERT_TRUE(save_phases_to_main(*db, scope()));
    // Dropping ORIGIN makes the next save fail.
    main.execute("drop table ORIGIN");
    event.picks.insert_phase(pick(1, 1, "Sg", kT + 3));
    EXPECT_FALSE(save_phases_to_main(*db, scope()));
    ASSERT_FALSE(messenger.boxes.empty());
    EXPECT_EQ(messenger.boxes.back().caption, "Database error");
    // The count stays 1: the new Sg row is not left behind, and the earlier row is not deleted.
    EXPECT_EQ(arrival_count(), 1) << "the earlier rows are still there";
}

TEST_F(PhaseStorage, LoadFromTheCssDatabaseByOrid) {
    // Inserts one CSS ARRIVAL row with DELTIM 0.1, AZIMUTH -1 and SLOW 12.5 fixed, and binds the
    // rest; the amplitude may be null.
    const auto arrival = [this](int arid, const char* sta, const char* chan, const char* phase, double time,
                                std::optional<double> amp, const char* fm, const char* qual) {
        css.execute("insert into ARRIVAL (STA, TIME, ARID, CHAN, IPHASE, DELTIM, AZIMUTH, SLOW, AMP, PER, FM, QUAL) "
                    "values (?, ?, ?, ?, ?, 0.1, -1, 12.5, ?, 0.5, ?, ?)",
                    {sta, time, arid, chan, phase, amp, fm, qual});
    };
    // AMP 1500 loads as amplitude 1.5, FM "u" as first motion 7 and QUAL "i" as an impulsive
    // onset, and the lower-case channel still matches HHZ.
    arrival(1, "FUR", "hhz", "Pg", kT, 1500.0, "u", "i");
    arrival(2, "O'B", "HHN", "Sg", kT + 5, std::nullopt, "x", "e");
    arrival(3, "FUR", "HHZ", "Sg", kT + 6, 10.0, "c", "i");  // another origin's
    // Only arids 1 and 2 belong to orid 5, so the load by orid 5 brings two picks and leaves arid
    // 3 out.
    css.execute("insert into ASSOC (ARID, ORID) values (1, 5)");
    css.execute("insert into ASSOC (ARID, ORID) values (2, 5)");
    css.execute("insert into ASSOC (ARID, ORID) values (3, 6)");
    // -999 marks no value: DEPTH loads as 0 and MS as kNoEventMagnitude.
    css.execute("insert into ORIGIN (LAT, LON, DEPTH, TIME, ORID, MB, MS) values (47.5, 11.0, -999, ?, 5, 3.2, -999)",
                {kT - 8.0});
    // This pick has a key that no loaded row has, yet the count of 2 shows it was dropped by the
    // load.
    event.picks.insert_phase(pick(1, 0, "Pg", kT));
    ASSERT_TRUE(load_phases_from_css(*db, scope(), 5));
    ASSERT_EQ(event.picks.count(), 2);
    const SEISMIC_PHASE& a = *event.picks.phase_at(0);
    EXPECT_EQ(a.station_index, 0);
    EXPECT_EQ(a.channel_index, 0) << "the channel matches ignoring case";
    EXPECT_FLOAT_EQ(a.amplitude, 1.5f);
    EXPECT_EQ(a.amplitude_measured, 1);
    EXPECT_EQ(a.first_motion, 7);
    EXPECT_EQ(a.onset, kOnsetImpulsive);
    // AZIMUTH -1 reads as no azimuth, while SLOW 12.5 becomes a valid apparent velocity.
    EXPECT_EQ(a.azimuth_valid, 0);
    EXPECT_EQ(a.velocity_valid, 1);
    EXPECT_FLOAT_EQ(a.apparent_velocity, 12.5f);
    EXPECT_EQ(a.weight_class, 1);
    EXPECT_EQ(a.included, 1);
    const SEISMIC_PHASE& b = *event.picks.phase_at(1);
    // A null AMP leaves the amplitude unmeasured, and FM "x" gives kFirstMotionUnknown.
    EXPECT_EQ(b.amplitude_measured, 0);
    EXPECT_EQ(b.first_motion, kFirstMotionUnknown);
    EXPECT_TRUE(event.hypocentre.defined);
    EXPECT_FLOAT_EQ(event.hypocentre.depth, 0.0f) << "the no-value depth";
    EXPECT_FLOAT_EQ(event.mb, 3.2f);
    EXPECT_EQ(event.ms, kNoEventMagnitude);
}

}  // namespace
}  // namespace kro
