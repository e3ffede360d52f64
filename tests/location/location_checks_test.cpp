/*
 * Checks run before and after a location: check_location_inputs rejects picks, station tables and
 * start points that no hypocentre can be computed from, and check_location_result rejects
 * solutions that are no usable hypocentre. Both return a Status, and the tests match its message
 * by substring. Most cases copy synthetic picks from one fixed event, change a single thing
 * through a function pointer and check the verdict. One test writes its own two-curve tables to a
 * temporary folder to check the depth-coverage messages, and another starts the locators at the
 * event's antipode so that they find no travel time.
 */
#include "location/location_checks.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "../core/test_support.hpp"
#include "location/gradient_locator.hpp"
#include "location/svd_locator.hpp"
#include "synthetic_event.hpp"

namespace kro {
namespace {

using test::Hypo;

const TravelTimeTables& tables() {
    static const TravelTimeTables t = [] {
        TravelTimeTables loaded;
        loaded.load(test::demo_tables());
        return loaded;
    }();
    return t;
}

// Latitude and longitude in degrees, depth in km and origin time in seconds.
constexpr Hypo kEvent{42.5, 23.3, 33.0, 1.3e9};

// Station i of the synthetic event is "ST<i>".
StationTable stations_of(const std::vector<Observation>& obs) {
    StationTable table;
    int count = 0;
    // The table gets one entry per index up to the highest station index, so indices without picks
    // also get a station; no picks give an empty table.
    for (const Observation& o : obs) count = std::max(count, o.station + 1);
    for (int i = 0; i < count; ++i) table.add_station(0).name = "ST" + std::to_string(i);
    return table;
}

// Starts one degree north and one degree west of h, at 10 km depth and 30 s before its origin
// time.
LocatorStart start_near(const Hypo& h) {
    LocatorStart start;
    start.latitude = h.lat + 1.0;
    start.longitude = h.lon - 1.0;
    start.depth = 10.0;
    start.origin_time = h.time - 30.0;
    return start;
}

// Each input a location cannot stand on fails before a locator runs, with
// the reason; the untouched case passes.
TEST(LocationChecks, InputsThatCannotGiveAHypocentre) {
    const auto good = test::synthetic_observations(tables(), kEvent, 8, 0.0);
    struct Case {
        const char* name;
        // Every case lambda captures nothing, so it converts to this plain function pointer. The
        // pointer type also fixes the parameter types of the generic `auto&` lambdas.
        void (*change)(std::vector<Observation>&, StationTable&, LocatorStart&);
        const char* message;  // empty: passes
    };
    // Among these cases: 1e19 s is finite but still rejected, and depth 700.0 passes while 700.5
    // fails, so the deepest table row itself counts as covered. Station 3 renamed "st1" collides
    // with "ST1" from stations_of, so the duplicate check ignores case.
    const Case cases[] = {
        {"as picked", [](auto&, auto&, auto&) {}, ""},
        {"no observations", [](auto& o, auto&, auto&) { o.clear(); }, "No included picks to locate"},
        {"time not finite", [](auto& o, auto&, auto&) { o[2].time = std::nan(""); },
         "has no valid arrival time"},
        {"time beyond year 9999", [](auto& o, auto&, auto&) { o[2].time = 1e19; }, "has no valid arrival time"},
        {"station latitude 95", [](auto& o, auto&, auto&) { o[1].latitude = 95.0; },
         "has no valid coordinates (latitude 95.0000"},
        {"station latitude 1e308", [](auto& o, auto&, auto&) { o[1].latitude = 1e308; },
         "has no valid coordinates"},
        {"station longitude NaN", [](auto& o, auto&, auto&) { o[1].longitude = std::nan(""); },
         "has no valid coordinates"},
        {"phase without a curve", [](auto& o, auto&, auto&) { o[0].phase = tables().names.phase_index("Lg"); },
         "has no travel-time curve"},
        {"one station name twice", [](auto&, auto& s, auto&) { s.at(3).name = "st1"; },
         "Station st1 appears more than once in the station table"},
        {"all stations at one place",
         [](auto& o, auto&, auto&) {
             for (Observation& x : o) {
                 x.latitude = 40.0;
                 x.longitude = 20.0;
             }
         },
         "The picks come from 1 distinct station position(s); an epicentre needs at least 3"},
        {"two places",
         [](auto& o, auto&, auto&) {
             for (Observation& x : o) {
                 x.latitude = 40.0;
                 // Odd and even station indices get two different longitudes, which makes exactly
                 // two distinct positions.
                 x.longitude = x.station % 2 ? 20.0 : 21.0;
             }
         },
         "The picks come from 2 distinct station position(s)"},
        {"one place, coordinates fixed",
         [](auto& o, auto&, auto& st) {
             for (Observation& x : o) {
                 x.latitude = 40.0;
                 x.longitude = 20.0;
             }
             // With coordinates fixed, one position is enough: the three-position rule applies
             // only when an epicentre is solved for.
             st.fix_coordinates = true;
         },
         ""},
        {"start latitude 95", [](auto&, auto&, auto& st) { st.latitude = 95.0; },
         "The start point needs a latitude in [-90, 90] and a longitude in [-180, 180]"},
        {"start longitude 200", [](auto&, auto&, auto& st) { st.longitude = 200.0; }, "The start point needs"},
        {"start latitude NaN", [](auto&, auto&, auto& st) { st.latitude = std::nan(""); }, "The start point needs"},
        {"start origin time NaN", [](auto&, auto&, auto& st) { st.origin_time = std::nan(""); },
         "The start point has no valid origin time"},
        {"start depth -5", [](auto&, auto&, auto& st) { st.depth = -5.0; },
         "The start depth -5 km lies outside the depths the travel-time curves of the picked phases cover (P 0-700 km, "
         "S 0-700 km)"},
        {"start depth NaN", [](auto&, auto&, auto& st) { st.depth = std::nan(""); }, "The start depth nan km"},
        {"start depth below the tables", [](auto&, auto&, auto& st) { st.depth = 700.5; }, "The start depth 700.5 km"},
        {"start depth at the deepest row", [](auto&, auto&, auto& st) { st.depth = 700.0; }, ""},
    };
    for (const Case& c : cases) {
        // Each case starts from fresh copies, so no change carries over into the next case.
        auto obs = good;
        StationTable stations = stations_of(obs);
        LocatorStart start = start_near(kEvent);
        c.change(obs, stations, start);
        const Status s = check_location_inputs(obs, stations, tables(), start);
        // An empty message means the check must pass, and the failure text is printed if it does
        // not.
        if (std::string(c.message).empty()) {
            EXPECT_TRUE(s) << c.name << ": " << s.message();
        } else {
            ASSERT_FALSE(s) << c.name;
            EXPECT_NE(s.message().find(c.message), std::string::npos) << c.name << ": " << s.message();
        }
    }
}

// The regional curves of the demo end at 35 km: a start below them, or
// phases whose curves share no depth, cannot be located.
TEST(LocationChecks, StartDepthMustLieInEveryPickedPhasesCurve) {
    test::TempFolder dir;
    // The phase list maps P to file P and Pg to file P_g. Each curve file holds a name, a depth
    // count and the depths, a distance count and the distances, then one row per depth. So P
    // covers 40-100 km and Pg 0-35 km, as the messages below show.
    test::write_file(dir.file("phaselist"), "P P\nPg P_g\n");
    test::write_file(dir.file("P"), "P\n2\n40 100\n2\n0 10\n1 100\n2 100\n");
    test::write_file(dir.file("P_g"), "Pg\n2\n0 35\n2\n0 10\n1 100\n2 100\n");
    TravelTimeTables two;
    two.load(dir.path().string());
    // An empty problems list means both curve files were read.
    ASSERT_TRUE(two.problems.empty());
    std::vector<Observation> obs(3);
    for (int i = 0; i < 3; ++i) {
        obs[static_cast<std::size_t>(i)].station = i;
        obs[static_cast<std::size_t>(i)].latitude = 40.0 + i;
        obs[static_cast<std::size_t>(i)].longitude = 20.0 - i;
        obs[static_cast<std::size_t>(i)].time = 1e9 + i;
        // Three stations one degree apart on a diagonal, each with a Pg pick one second after the
        // last.
        obs[static_cast<std::size_t>(i)].phase = two.names.phase_index("Pg");
    }
    const StationTable stations = stations_of(obs);
    LocatorStart start;
    start.origin_time = 1e9;
    // 100 km lies inside P's range but outside Pg's, and only Pg is picked, so the message names
    // only Pg.
    start.depth = 100.0;
    Status s = check_location_inputs(obs, stations, two, start);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("The start depth 100 km lies outside the depths the travel-time curves of the picked "
                               "phases cover (Pg 0-35 km)"),
              std::string::npos)
        << s.message();
    // One P pick beside the Pg picks: 40-100 and 0-35 km have no depth in common, so no start
    // depth can work and both ranges are named.
    obs[0].phase = two.names.phase_index("P");
    s = check_location_inputs(obs, stations, two, start);
    ASSERT_FALSE(s);
    EXPECT_NE(s.message().find("share no depth (P 40-100 km, Pg 0-35 km)"), std::string::npos) << s.message();
}

// A locator started where no pick has a travel time stays there: that is
// reported, not passed off as a hypocentre. From the antipode of the event
// every distance lies beyond the curves.
TEST(LocationChecks, ALocatorStuckWhereNoTravelTimeExistsFails) {
    const auto obs = test::synthetic_observations(tables(), kEvent, 8, 0.0);
    const StationTable stations = stations_of(obs);
    LocatorStart start = start_near(kEvent);
    start.latitude = -kEvent.lat;
    // The antipode: latitude negated and longitude moved by 180 degrees, which gives -42.5, -156.7
    // here.
    start.longitude = kEvent.lon - 180.0;
    // The start itself is valid, so the input check passes; only the result check can catch this.
    ASSERT_TRUE(check_location_inputs(obs, stations, tables(), start));
    const LocationSolution g = locate_gradient(obs, tables(), start);
    EXPECT_FALSE(g.converged);
    LocationSolution s;
    ASSERT_TRUE(locate_svd(obs, tables(), start, s));
    EXPECT_FALSE(s.converged);
    // The cast lets the initializer list deduce one element type from the const &g and the
    // non-const &s.
    for (const LocationSolution* r : {&g, static_cast<const LocationSolution*>(&s)}) {
        const Status checked = check_location_result(*r, stations, tables());
        ASSERT_FALSE(checked);
        EXPECT_NE(checked.message().find("try another start point or the grid search"), std::string::npos)
            << checked.message();
    }
}

TEST(LocationChecks, ResultsThatAreNoHypocentre) {
    const auto obs = test::synthetic_observations(tables(), kEvent, 8, 0.0);
    const StationTable stations = stations_of(obs);
    const LocationSolution located = locate_gradient(obs, tables(), start_near(kEvent));
    // The true solution must pass first, so each failure below comes only from the field its case
    // changes.
    ASSERT_TRUE(check_location_result(located, stations, tables()));
    struct Case {
        const char* name;
        void (*change)(LocationSolution&);
        const char* message;
    };
    const Case cases[] = {
        {"latitude NaN", [](LocationSolution& s) { s.latitude = std::nan(""); },
         "The location gave no finite hypocentre"},
        {"depth infinite", [](LocationSolution& s) { s.depth = HUGE_VAL; }, "The location gave no finite hypocentre"},
        {"origin time beyond year 9999", [](LocationSolution& s) { s.origin_time = 1e19; },
         "The location gave no finite hypocentre"},
        {"rms NaN", [](LocationSolution& s) { s.rms = std::nan(""); }, "The location gave no finite hypocentre"},
        {"a travel time missing",
         [](LocationSolution& s) {
             // A depth of 750 km is below the tables, with travel_time_missing set and rms -1:
             // this is how a solution looks when some pick has no travel time. The message then
             // names the curve.
             s.depth = 750.0;
             s.travel_time_missing = true;
             s.rms = -1.0;
         },
         "where not every pick has a travel time: the curve of "},
        {"not converged",
         [](LocationSolution& s) {
             s.converged = false;
             // The step count appears in the message.
             s.iterations = 1000;
         },
         "The location did not converge: it stopped after 1000 step(s) at latitude "},
    };
    for (const Case& c : cases) {
        LocationSolution s = located;
        c.change(s);
        const Status checked = check_location_result(s, stations, tables());
        ASSERT_FALSE(checked) << c.name;
        EXPECT_NE(checked.message().find(c.message), std::string::npos) << c.name << ": " << checked.message();
    }
}

}  // namespace
}  // namespace kro
