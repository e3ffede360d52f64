// A table set made from iasp91 in the workstation's own format, and the
// locator on it: arrivals computed from a known hypocentre at teleseismic
// distances locate back to it.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "../core/test_support.hpp"
#include "location/geometry.hpp"
#include "location/gradient_locator.hpp"
#include "location/svd_locator.hpp"
#include "location/tau_p.hpp"
#include "location/travel_time_table_writer.hpp"

namespace kro::test {
namespace {

// Returns from, from + step, and so on up to to; the 1e-9 slack keeps the last point when repeated
// addition lands a hair above it, so steps(15, 100, 0.5) gives 171 values ending at 100.
std::vector<double> steps(double from, double to, double step) {
    std::vector<double> v;
    for (double x = from; x <= to + 1e-9; x += step) v.push_back(x);
    return v;
}

TEST(TauPLocation, ArrivalsFromAKnownHypocentreLocateBackWithIasp91Tables) {
    EarthModel model;
    // The iasp91 model is read from the models folder of the source tree; without it nothing below
    // can run.
    ASSERT_TRUE(load_earth_model(std::string(KRO_SOURCE_DIR) + "/models", "iasp91", model).ok());
    TauPModel tau(model);
    // Every depth the locator may try, teleseismic distances.
    TableSetRequest request;
    request.model_name = "iasp91";
    request.phases = {"P", "pP"};
    // Depths 0 to 640 km every 5 km cover both source depths and the 400 km start depth of the
    // deep case.
    request.depths = steps(0, 640, 5);
    // Distances 15 to 100 degrees by 0.5 enclose every station distance used below (20 to 95
    // degrees).
    request.distances = steps(15, 100, 0.5);
    // Adapts the tau-p engine to the writer's one-phase callback, handing the engine the phase
    // list that phases_of_curve gives for the requested name.
    const PhaseArrivals arrivals = [&tau](double depth, double distance, const std::string& phase,
                                          std::vector<Arrival>& out) {
        return tau.arrivals(depth, distance, phases_of_curve(phase), out);
    };
    TempFolder folder;
    ASSERT_TRUE(write_table_set(folder.path().string(), request, arrivals, nullptr).ok());
    TravelTimeTables tables;
    tables.load(folder.path().string());
    // The message is streamed only when the assertion fails, so front() is reached only on a
    // non-empty list.
    ASSERT_TRUE(tables.problems.empty()) << tables.problems.front();

    struct Case {
        double latitude, longitude, depth;
        bool depth_phase;
    };
    // A 33 km source observed with P alone, and a 580 km source that adds pP to constrain its
    // depth.
    for (const Case c : {Case{35.5, 139.7, 33.0, false}, Case{-21.0, -178.5, 580.0, true}}) {
        const double origin = 1.6e9;
        std::vector<Observation> observations;
        for (int i = 0; i < 12; ++i) {
            // Twelve stations at 20 + 75 i / 11 degrees (20 to 95) and azimuths 7, 37, ... 337
            // degrees surround the source.
            const GeoPoint station =
                destination_point(c.latitude, c.longitude, 20.0 + 75.0 * i / 11.0, 30.0 * i + 7.0);
            // The distance as the locator measures it.
            DistanceAzimuth da;
            // The synthetic times use the distance recomputed by distance_azimuth, not the nominal
            // one, so they match what the locator sees.
            distance_azimuth(c.latitude, c.longitude, station.latitude, station.longitude, da);
            const double distance = da.distance;
            for (const char* phase : {"P", "pP"}) {
                if (std::string(phase) == "pP" && !c.depth_phase) continue;
                std::vector<Arrival> found;
                // Only the earliest arrival of each phase becomes an observation.
                ASSERT_TRUE(tau.arrivals(c.depth, distance, {phase}, found).ok());
                // pP of a deep source begins beyond 20 degrees.
                if (found.empty() && std::string(phase) == "pP") continue;
                ASSERT_FALSE(found.empty()) << phase << " " << distance;
                Observation o;
                o.station = i;
                o.phase = tables.names.phase_index(phase);
                o.latitude = station.latitude;
                o.longitude = station.longitude;
                o.time = origin + found.front().time;
                observations.push_back(o);
            }
        }
        // The pP picks of the deep case fall between later P picks, so the list is put back in
        // time order before locating.
        sort_by_time(observations);
        LocatorStart start;
        // The start is 2 degrees off in latitude and longitude and 30 s early; the deep case
        // starts at 400 km, the shallow one at 10 km.
        start.latitude = c.latitude + 2.0;
        start.longitude = c.longitude + 2.0;
        start.depth = c.depth_phase ? 400.0 : 10.0;
        start.origin_time = origin - 30.0;
        // The SVD locator to the tolerance asked of a location; the
        // gradient locator scans depth in whole kilometres.
        LocationSolution svd;
        ASSERT_TRUE(locate_svd(observations, tables, start, svd).ok());
        const LocationSolution gradient = locate_gradient(observations, tables, start);
        // The SVD solution must come within 1 km and 0.1 s, the gradient one within 1.5 km and 0.2
        // s.
        for (const auto& [s, km, seconds] : {std::tuple{svd, 1.0, 0.1}, std::tuple{gradient, 1.5, 0.2}}) {
            DistanceAzimuth off;
            distance_azimuth(s.latitude, s.longitude, c.latitude, c.longitude, off);
            const std::string where = std::to_string(c.depth) + " km deep, found at " + std::to_string(s.latitude) +
                                      " " + std::to_string(s.longitude) + " " + std::to_string(s.depth) + " km";
            // 111.195 km per degree turns the epicentral miss into kilometres; the same bound
            // applies to depth.
            EXPECT_LT(off.distance * 111.195, km) << where;
            EXPECT_NEAR(s.depth, c.depth, km) << where;
            EXPECT_NEAR(s.origin_time, origin, seconds) << where;
        }
    }
}

}  // namespace
}  // namespace kro::test
