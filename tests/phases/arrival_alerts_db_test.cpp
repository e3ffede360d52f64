// Detections of ARR_ALERT in the CSS 3.0 database becoming picks, on
// SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include "core/time.hpp"
#include "db_test_support.hpp"
#include "phases/arrival_alerts.hpp"

namespace kro {
namespace {

const double kT = calendar_to_time(2021, 6, 12, 3, 17, 50.0);

class ArrivalAlerts : public test::DbTest {
protected:
    // If the base set-up skipped the test, for example with no database to connect to, no schema
    // is prepared.
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        prepare(SchemaKind::Main);
    }
    // Inserts one ARR_ALERT row with network 'KR'; sta is a DbParam so a test can pass a NULL
    // station.
    void alert(const DbParam& sta, const char* phase, double time, double amp = 0.0, double per = 0.0) {
        Statement s(css);
        s.execute("insert into ARR_ALERT (NET, STA, TIME, PHASE, AMP, PER) values ('KR', ?, ?, ?, ?, ?)",
                  {sta, time, phase, amp, per});
    }
};

TEST_F(ArrivalAlerts, RowsOfTheRangeComeLatestFirstAndBecomePicks) {
    alert("FUR", "Pg", kT, 500.0, 0.4);
    alert("ABC", "Sg", kT + 10);
    alert("FUR", "Sg", kT + 10);
    alert("FUR", "Pn", kT - 3600.5);                         // before the range
    alert(DbParam(std::optional<std::string>()), "Pg", kT);  // no station
    alert("O'B", "Pg", kT + 20);                             // not in the station table
    alert("FUR", "XYZ", kT + 30);                            // not a phase name
    alert("FUR", "pg", kT + 40);                             // phase names match exactly

    // Seven rows fall between kT - 60 and kT + 60 but six come back, so the row with no station is
    // dropped by the read; rows with an unknown station or phase are still returned.
    const auto rows = read_arrival_alerts(css, kT - 60, kT + 60);
    ASSERT_EQ(rows.size(), 6u);
    EXPECT_EQ(rows[0].time, kT + 40);
    EXPECT_EQ(rows[2].sta, "O'B");
    EXPECT_EQ(rows[3].sta, "FUR") << "equal times: station descending";
    EXPECT_EQ(rows[3].phase, "Sg");
    EXPECT_EQ(rows[4].sta, "ABC");
    // The last row is the earliest, FUR Pg at kT, which carries the amplitude 500.
    EXPECT_EQ(rows[5].amplitude, 500.0);

    StationTable stations;
    CScreenFields& fur = stations.add_station(0);
    fur.name = "FUR";
    // With slot 0 empty, FUR's picks land on channel index 1, HHZ, as the find_phase calls below
    // use.
    fur.slots[1].name = "HHZ";  // slot 0 left empty
    CScreenFields& abc = stations.add_station(0);
    abc.name = "ABC";
    abc.slots[15].name = "BHZ";  // only beyond the first 15 slots
    const PhaseNameTable names;
    KROPhases picks;
    const auto changed = add_alert_picks(picks, rows, stations, names);

    // Of the six rows only FUR's Pg and Sg become picks; ABC gets none because its only channel
    // lies beyond the slots searched.
    ASSERT_EQ(picks.count(), 2);
    // One channel entry per pick added, so FUR HHZ appears twice.
    EXPECT_EQ(changed, (std::vector<ChannelName>{{"FUR", "HHZ"}, {"FUR", "HHZ"}}));
    const SEISMIC_PHASE* pg = picks.find_phase(0, 1, names.phase_index("Pg"));
    ASSERT_NE(pg, nullptr);
    EXPECT_EQ(pg->time, kT);
    EXPECT_EQ(pg->year, 2021);
    EXPECT_EQ(pg->included, 0);
    EXPECT_EQ(pg->deltim, 2.0);
    EXPECT_EQ(pg->first_motion, kFirstMotionUnknown);
    EXPECT_EQ(pg->onset, kOnsetImpulsive);
    EXPECT_EQ(pg->weight_class, 4);
    EXPECT_EQ(pg->amplitude_measured, 1);
    // A row amplitude of 500 becomes 0.5 on the pick, 1000 times smaller.
    EXPECT_FLOAT_EQ(pg->amplitude, 0.5f);
    EXPECT_FLOAT_EQ(pg->period, 0.4f);
    // The amplitude time is the arrival time plus the period: kT + 0.4.
    EXPECT_DOUBLE_EQ(pg->amplitude_time, kT + 0.4);
    const SEISMIC_PHASE* sg = picks.find_phase(0, 1, names.phase_index("Sg"));
    ASSERT_NE(sg, nullptr);
    EXPECT_EQ(sg->amplitude_measured, 0) << "no amplitude without a period";

    // Adding again replaces the picks of the same key.
    add_alert_picks(picks, rows, stations, names);
    EXPECT_EQ(picks.count(), 2);
}

TEST_F(ArrivalAlerts, AnEmptyRangeGivesNoRows) {
    alert("FUR", "Pg", kT);
    // The range starts one second after the only row.
    EXPECT_TRUE(read_arrival_alerts(css, kT + 1, kT + 100).empty());
}

}  // namespace
}  // namespace kro
