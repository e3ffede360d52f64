#include <gtest/gtest.h>

#include <cmath>

#include "../core/test_support.hpp"
#include "location/travel_time_diagram.hpp"

namespace kro {
namespace {

// P has no time at 0 and 5 degrees, so the intervals touching them give
// none (0, 4, 5): it is drawn over 1-3 and 6-8 degrees. S runs from 0 to 4
// degrees; the third phase has no file.
TEST(TravelTimeDiagram, SplitsCurvesWhereThePhaseDoesNotExist) {
    test::TempFolder dir;
    test::write_file(dir.file("phaselist"), "P P\nS S\nX X\n");
    test::write_file(dir.file("P"), "P\n2\n0 40\n9\n0 1 2 3 4 5 6 7 8\n-1 10 20 30 40 -1 60 70 80\n-1 14 24 34 44 -1 64 74 84\n");
    test::write_file(dir.file("S"), "S\n2\n0 40\n5\n0 1 2 3 4\n0 18 36 54 72\n4 22 40 58 76\n");
    TravelTimeTables t;
    t.load(dir.path().string());
    DiagramLayout layout;
    layout.depth_km = 20.0;
    layout.last_distance_deg = 9;
    const std::vector<DiagramCurve> curves = travel_time_diagram(t, layout);
    ASSERT_EQ(curves.size(), 2u);
    EXPECT_EQ(curves[0].phase, "P");
    ASSERT_EQ(curves[0].pieces.size(), 2u);
    ASSERT_EQ(curves[0].pieces[0].size(), 3u);
    EXPECT_EQ(curves[0].pieces[0].front().distance_deg, 1.0);
    EXPECT_NEAR(curves[0].pieces[0].front().time_s, 12.0, 1e-4);
    ASSERT_EQ(curves[0].pieces[1].size(), 3u);
    EXPECT_EQ(curves[0].pieces[1].front().distance_deg, 6.0);
    EXPECT_EQ(curves[0].pieces[1].back().distance_deg, 8.0);  // the table's last distance belongs to it
    EXPECT_EQ(curves[1].phase, "S");
    ASSERT_EQ(curves[1].pieces.size(), 1u);
    EXPECT_EQ(curves[1].pieces[0].size(), 5u);  // beyond 4 degrees it has no table
    EXPECT_NEAR(diagram_latest_time(curves), 82.0, 1e-4);

    layout.phase_count = 1;
    EXPECT_EQ(travel_time_diagram(t, layout).size(), 1u);
    TravelTimeTables none;
    EXPECT_TRUE(travel_time_diagram(none).empty());
    EXPECT_EQ(diagram_latest_time({}), 0.0);
}

TEST(TravelTimeDiagram, AxisEndsAreRoundNumbersAtOrAboveTheValue) {
    struct Case {
        double value, end;
    } cases[] = {{74.0, 100.0}, {100.0, 100.0}, {101.0, 200.0}, {1300.0, 2000.0}, {0.3, 0.5},
                 {4.9, 5.0},    {0.0, 1.0},     {-3.0, 1.0},    {std::nan(""), 1.0}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(round_axis_end(c.value), c.end) << c.value;
}

}  // namespace
}  // namespace kro
