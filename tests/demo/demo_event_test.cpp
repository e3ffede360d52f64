/*
 * Checks the demo event generator: the phase list and station file written for the demo
 * hypocentre, the regional phase chosen as first arrival at each station, failure on incomplete
 * tables, and the synthetic three-component traces. Each test loads the demo travel-time tables
 * through demo_tables, computes arrivals for kDemoEvent with demo_arrivals, and then derives
 * picks, files or traces from those arrivals. The free helper peak measures trace amplitude inside
 * a sample window for the trace test.
 */
#include "demo/demo_event.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "../core/test_support.hpp"
#include "demo/demo_waveforms.hpp"
#include "location/geometry.hpp"
#include "location/gradient_locator.hpp"
#include "location/station_file.hpp"
#include "location/svd_locator.hpp"
#include "phases/arr_file.hpp"

namespace kro {
namespace {

// Each test gets its own table set, loaded from the demo/tables folder of the source tree; the
// result of load is not checked here, so a failed load shows up only in the assertions that use
// the tables.
TravelTimeTables demo_tables() {
    TravelTimeTables tables;
    tables.load(std::string(KRO_SOURCE_DIR) + "/demo/tables");
    return tables;
}

// The phase list and station file the demo writes, read back as kro-cli
// locate reads them, locate the demo hypocentre with both methods from a
// start near the first station and from one far off.
TEST(DemoEvent, PhaseListLocatesTheHypocentre) {
    const TravelTimeTables tables = demo_tables();
    test::TempFolder dir;
    DemoEventFiles files;
    // Besides writing the files, this fills files with the arr and station paths that are read
    // back below.
    ASSERT_TRUE(write_demo_event_files(dir.file("event"), tables, &files));

    StationTable stations;
    ASSERT_TRUE(read_station_file(files.station_path, stations));
    KROPhases picks;
    ArrReadReport read;
    ASSERT_TRUE(read_arr_file(files.arr_path, stations, tables.names, picks, &read));
    // Every pick must match a station in the station file, and each demo station must give exactly
    // two picks, one P and one S.
    EXPECT_EQ(read.unmatched, 0);
    EXPECT_EQ(read.picks, 2 * static_cast<int>(demo_stations().size()));
    const ObservationList obs = collect_observations(picks, stations, tables.names);
    ASSERT_FALSE(obs.items.empty());

    struct Start {
        const char* name;
        double lat, lon, depth;
    };
    const Observation& first = obs.items.front();
    // The near start uses the first observation's coordinates at 10 km depth; the far one is a
    // fixed point at 30 km; both take the first observation's time as the starting origin time.
    for (const Start& start : {Start{"first station", first.latitude, first.longitude, 10.0},
                               Start{"far off", 49.5, 8.5, 30.0}}) {
        for (const bool svd : {false, true}) {
            SCOPED_TRACE(std::string(start.name) + (svd ? " svd" : " gradient"));
            LocatorStart from;
            from.latitude = start.lat;
            from.longitude = start.lon;
            from.depth = start.depth;
            from.origin_time = first.time;
            LocationSolution solution;
            // locate_svd reports success through its status, while locate_gradient returns the
            // solution directly, so its success shows only in the tolerances checked below.
            if (svd) ASSERT_TRUE(locate_svd(obs.items, tables, from, solution, nullptr));
            else solution = locate_gradient(obs.items, tables, from, nullptr);
            DistanceAzimuth da;
            ASSERT_TRUE(distance_azimuth(kDemoEvent.lat, kDemoEvent.lon, solution.latitude, solution.longitude, da));
            // The epicentral error in degrees is turned into kilometres, and it must stay under 3
            // km; depth must be within 3 km, origin time within 0.3 s, and the residual RMS under
            // 0.1.
            EXPECT_LT(da.distance * kKmPerDegree, 3.0);
            EXPECT_NEAR(solution.depth, kDemoEvent.depth, 3.0);
            EXPECT_NEAR(solution.origin_time, kDemoEvent.origin, 0.3);
            EXPECT_LT(solution.rms, 0.1);
        }
    }
}

// Each pick carries the regional phase that arrives first at its station
// and lies at that phase's table time within the reading error; the later
// phase of the pair is indeed later or absent there.
TEST(DemoEvent, PicksAreTheFirstArrivalsOfTheLayeredCrust) {
    const TravelTimeTables tables = demo_tables();
    std::vector<DemoArrival> arrivals;
    ASSERT_TRUE(demo_arrivals(tables, kDemoEvent, arrivals));
    ASSERT_EQ(arrivals.size(), demo_stations().size());
    const KROPhases picks = demo_picks(arrivals, tables);
    // Table travel time of a named phase at the event depth; a negative result is taken below to
    // mean the table has no value at that distance.
    const auto time_of = [&](std::string_view phase, double distance) {
        return tables.travel_time(tables.names.phase_index(phase), kDemoEvent.depth, distance);
    };
    // Holds references into the arrival and phase lists, so it must not outlive them; channel 0
    // carries P picks and channel 1 S picks.
    struct Pair {
        const std::string& chosen;
        EpochTime true_time;
        const std::array<std::string_view, 2>& phases;
        int channel;
        double error;
    };
    for (const DemoArrival& a : arrivals) {
        SCOPED_TRACE(demo_stations()[static_cast<std::size_t>(a.station)].sta);
        for (const Pair& pair : {Pair{a.p_phase, a.p_time, kDemoPPhases, 0, kDemoPickErrorP},
                                 Pair{a.s_phase, a.s_time, kDemoSPhases, 1, kDemoPickErrorS}}) {
            SCOPED_TRACE(pair.chosen);
            const SEISMIC_PHASE* pick =
                picks.find_phase(a.station, pair.channel, tables.names.phase_index(pair.chosen));
            ASSERT_TRUE(pick);
            // The pick may be displaced from the true arrival by at most the reading error; the
            // extra 1e-9 absorbs rounding.
            EXPECT_NEAR(pick->time, pair.true_time, pair.error + 1e-9);
            // The true arrival must be the origin time plus the table time of the chosen phase, to
            // 1e-6 s.
            EXPECT_NEAR(pair.true_time - kDemoEvent.origin, time_of(pair.chosen, a.distance), 1e-6);
            // The other member of the pair, for example Pn when Pg was chosen.
            const std::string_view other = pair.chosen == pair.phases[0] ? pair.phases[1] : pair.phases[0];
            const double other_time = time_of(other, a.distance);
            // Where the other phase has a time at this distance it must be strictly later, which
            // makes the chosen phase the first arrival; where it has none, nothing is compared.
            if (other_time >= 0.0) {
                EXPECT_GT(other_time, pair.true_time - kDemoEvent.origin) << other;
            }
        }
        const SEISMIC_PHASE* p = picks.find_phase(a.station, 0, tables.names.phase_index(a.p_phase));
        ASSERT_TRUE(p);
        // first_motion is 0 where demo_p_compression says compression for the station's azimuth,
        // and 1 otherwise.
        EXPECT_EQ(p->first_motion, demo_p_compression(a.azimuth) ? 0 : 1);
    }
}

// Near the epicentre the direct waves come first, far off the head waves.
TEST(DemoEvent, FirstPhaseChangesWithDistance) {
    const TravelTimeTables tables = demo_tables();
    std::vector<DemoArrival> arrivals;
    ASSERT_TRUE(demo_arrivals(tables, kDemoEvent, arrivals));
    struct Case {
        const char* sta;
        const char* p_phase;
        const char* s_phase;
    };
    // ZUGS and FUR must show Pg and Sg, STU and BUG Pn and Sn.
    for (const Case& c : {Case{"ZUGS", "Pg", "Sg"}, Case{"FUR", "Pg", "Sg"}, Case{"STU", "Pn", "Sn"},
                          Case{"BUG", "Pn", "Sn"}}) {
        SCOPED_TRACE(c.sta);
        const auto it = std::find_if(arrivals.begin(), arrivals.end(), [&](const DemoArrival& a) {
            return demo_stations()[static_cast<std::size_t>(a.station)].sta == c.sta;
        });
        ASSERT_NE(it, arrivals.end());
        EXPECT_EQ(it->p_phase, c.p_phase);
        EXPECT_EQ(it->s_phase, c.s_phase);
    }
}

// Tables that lack one of the four regional curves (here: the global P and
// S and three of the four) make no demo event, and say which is missing.
TEST(DemoEvent, TablesWithoutARegionalCurveFail) {
    // The same curve text is written to every table file that is present, so the only difference
    // between rounds is which file is absent.
    const std::string curve = "t\n2\n0 40\n2\n0 20\n0 100 10 100\n";
    for (const char* missing : {"P_g", "P_n", "S_g", "S_n"}) {
        SCOPED_TRACE(missing);
        test::TempFolder dir;
        for (const char* file : {"P", "S", "P_g", "P_n", "S_g", "S_n"})
            if (std::string(file) != missing) test::write_file(dir.file(file), curve);
        TravelTimeTables tables;
        tables.load(dir.path().string());
        std::vector<DemoArrival> arrivals;
        const Status s = demo_arrivals(tables, kDemoEvent, arrivals);
        EXPECT_FALSE(s);
        // The phase name is the first and third character of the file name, so "P_g" gives "Pg".
        const std::string phase = std::string(1, missing[0]) + missing[2];
        EXPECT_NE(s.message().find("have no curve of " + phase + " "), std::string::npos) << s.message();
        // The file writer fails on the same tables and must leave no demo.arr behind.
        EXPECT_FALSE(write_demo_event_files(dir.file("out"), tables, nullptr));
        EXPECT_FALSE(std::filesystem::exists(dir.file("out/demo.arr")));
    }
}

// Largest absolute sample in [from, to), with to clipped to the trace length; an empty range gives
// 0.
double peak(const std::vector<std::int32_t>& x, std::size_t from, std::size_t to) {
    double m = 0.0;
    for (std::size_t i = from; i < std::min(to, x.size()); ++i) m = std::max(m, std::abs(double(x[i])));
    return m;
}

// P arrives mainly on Z, S mainly on the horizontals, at every station.
TEST(DemoTraces, PMainlyOnVerticalSMainlyOnHorizontals) {
    const TravelTimeTables tables = demo_tables();
    std::vector<DemoArrival> arrivals;
    ASSERT_TRUE(demo_arrivals(tables, kDemoEvent, arrivals));
    const EpochTime start = demo_record_start();
    // Number of samples in the whole record: record length in seconds times samples per second.
    const auto count = static_cast<std::size_t>(kDemoRecordSeconds * kDemoSps);
    for (const DemoArrival& a : arrivals) {
        SCOPED_TRACE(demo_stations()[static_cast<std::size_t>(a.station)].sta);
        const DemoTraces t = demo_traces(a, kDemoEvent, start, count, kDemoSps);
        ASSERT_EQ(t.z.size(), count);
        // Sample index of a time, truncated toward the record start.
        const auto at = [&](EpochTime time) { return static_cast<std::size_t>((time - start) * kDemoSps); };
        // The P window spans one second after the P onset but ends at the S onset if that comes
        // sooner; the S window spans three seconds after the S onset.
        const std::size_t p0 = at(a.p_time), p1 = std::min(at(a.p_time + 1.0), at(a.s_time));
        const std::size_t s0 = at(a.s_time), s1 = at(a.s_time + 3.0);
        EXPECT_GT(peak(t.z, p0, p1), std::max(peak(t.n, p0, p1), peak(t.e, p0, p1)));
        EXPECT_GT(std::max(peak(t.n, s0, s1), peak(t.e, s0, s1)), peak(t.z, s0, s1));
        // The 1000 samples before the onset serve as the noise reference.
        EXPECT_GT(peak(t.z, p0, p1), 2.0 * peak(t.z, p0 - 1000, p0));  // above the noise before it
    }
}

}  // namespace
}  // namespace kro
