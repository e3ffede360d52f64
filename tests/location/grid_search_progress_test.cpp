// The full-globe grid search reports its latitude rows and can be stopped
// between them; a stopped search gives no solution from either locator,
// and following it changes nothing of the solution it gives.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "location/gradient_locator.hpp"
#include "location/svd_locator.hpp"
#include "synthetic_event.hpp"

namespace kro {
namespace {

// Loads the demo travel-time tables on the first call only; the function-local static then hands
// the same tables to every test in this file.
const TravelTimeTables& tables() {
    static const TravelTimeTables t = [] {
        TravelTimeTables loaded;
        loaded.load(test::demo_tables());
        return loaded;
    }();
    return t;
}

// Progress listener that records each row index and label it is given. It lets the search go on
// while the index is below `row`, so the row equal to `row` is still recorded but refused. With
// kGridRows + 1 it never refuses.
struct StopAt final : Progress {
    std::int64_t row;
    std::vector<std::int64_t> done;
    std::vector<std::string> names;
    explicit StopAt(std::int64_t r) : row(r) {}
    bool step(std::int64_t d, std::int64_t total, std::string_view what) override {
        // Every step must carry the row count kGridRows as its total.
        EXPECT_EQ(total, kGridRows);
        done.push_back(d);
        names.emplace_back(what);
        return d < row;
    }
};

// Inclusive range: counting(0, 2) gives {0, 1, 2}, and from > to gives an empty vector.
std::vector<std::int64_t> counting(std::int64_t from, std::int64_t to) {
    std::vector<std::int64_t> v;
    for (std::int64_t i = from; i <= to; ++i) v.push_back(i);
    return v;
}

class GridSearchProgress : public ::testing::Test {
protected:
    // The event lies at -30, -70 and 100 km depth, with no noise, while the start below is at 40,
    // 100, so only the grid search can bring a locator near it.
    const std::vector<Observation> obs = test::synthetic_observations(tables(), {-30.0, -70.0, 100.0, 1.2e9}, 10, 0.0);
    LocatorStart start = [] {
        LocatorStart s;
        s.latitude = 40.0;
        s.longitude = 100.0;
        s.depth = 100.0;
        s.grid_search = true;
        return s;
    }();
};

TEST_F(GridSearchProgress, FollowingTheSearchLeavesTheSolutionAsItIs) {
    StopAt never(kGridRows + 1);
    const LocationSolution followed = locate_gradient(obs, tables(), start, &never);
    const LocationSolution plain = locate_gradient(obs, tables(), start);
    EXPECT_FALSE(followed.stopped);
    EXPECT_EQ(followed.latitude, plain.latitude);
    EXPECT_EQ(followed.longitude, plain.longitude);
    EXPECT_EQ(followed.depth, plain.depth);
    EXPECT_EQ(followed.origin_time, plain.origin_time);
    EXPECT_EQ(followed.iterations, plain.iterations);
    // Indices 0 to kGridRows inclusive arrive: one per latitude row, then a last step equal to the
    // total.
    EXPECT_EQ(never.done, counting(0, kGridRows)) << "every row, then the end";
    // The labels advance two degrees per row: index 45 is the equator and index 90 the pole.
    EXPECT_EQ(never.names.front(), "latitude -90");
    EXPECT_EQ(never.names[45], "latitude 0");
    EXPECT_EQ(never.names[90], "latitude 90");

    StopAt svd_never(kGridRows + 1);
    LocationSolution svd_followed, svd_plain;
    ASSERT_TRUE(locate_svd(obs, tables(), start, svd_followed, &svd_never));
    ASSERT_TRUE(locate_svd(obs, tables(), start, svd_plain));
    EXPECT_FALSE(svd_followed.stopped);
    EXPECT_EQ(svd_followed.latitude, svd_plain.latitude);
    EXPECT_EQ(svd_followed.longitude, svd_plain.longitude);
    EXPECT_EQ(svd_followed.depth, svd_plain.depth);
    EXPECT_EQ(svd_followed.ellipse.major_km, svd_plain.ellipse.major_km);
}

TEST_F(GridSearchProgress, AStoppedSearchGivesNoSolution) {
    // Refuses at the first row, the equator row and the last row.
    for (const std::int64_t row : {std::int64_t{0}, std::int64_t{45}, std::int64_t{kGridRows - 1}}) {
        SCOPED_TRACE(row);
        StopAt stop(row);
        const LocationSolution g = locate_gradient(obs, tables(), start, &stop);
        EXPECT_TRUE(g.stopped);
        EXPECT_EQ(g.iterations, 0) << "no step after the search";
        EXPECT_FALSE(g.converged);
        // The refused row is still recorded, so row 45 leaves 46 entries and nothing after them.
        EXPECT_EQ(stop.done, counting(0, row)) << "no row after the one refused";

        StopAt svd_stop(row);
        LocationSolution s;
        s.latitude = 12.0;
        // A stopped search still returns success; the stop shows only in `stopped` on the
        // solution.
        ASSERT_TRUE(locate_svd(obs, tables(), start, s, &svd_stop));
        EXPECT_TRUE(s.stopped);
        EXPECT_EQ(s.iterations, 0);
        // -1 is the marker for no error ellipse.
        EXPECT_EQ(s.ellipse.major_km, -1.0);
        EXPECT_EQ(svd_stop.done, counting(0, row));
    }
}

// Without the grid search there is nothing to follow or to stop.
TEST_F(GridSearchProgress, NoGridSearchNoSteps) {
    start.grid_search = false;
    start.latitude = -29.0;
    start.longitude = -71.0;
    // StopAt(0) would refuse the very first step, so an empty `done` proves the listener is never
    // called.
    StopAt stop(0);
    const LocationSolution g = locate_gradient(obs, tables(), start, &stop);
    EXPECT_FALSE(g.stopped);
    EXPECT_TRUE(g.converged);
    LocationSolution s;
    ASSERT_TRUE(locate_svd(obs, tables(), start, s, &stop));
    EXPECT_FALSE(s.stopped);
    EXPECT_TRUE(stop.done.empty());
}

}  // namespace
}  // namespace kro
