// What the map draws, in pixels: great circles of azimuths, distance
// circles, map-file lines, region boxes and grid marks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "location/geometry.hpp"
#include "map/map_overlay.hpp"
#include "map/rational_atan.hpp"

namespace kro {
namespace {

const PlotRect kPlot = plot_rect(1460, 740, 10, 10);  // 1440 x 720: 4 pixels per degree

bool near_some_end(const std::vector<PixelLine>& lines, const PixelPoint& p, int tolerance) {
    for (const PixelLine& l : lines)
        for (const PixelPoint& e : {l.from, l.to})
            if (std::abs(e.x - p.x) <= tolerance && std::abs(e.y - p.y) <= tolerance) return true;
    return false;
}

TEST(MapGreatCircle, PassesThroughThePointsOfItsAzimuthBothWays) {
    const MapView globe;
    const double lat = 48.16, lon = 11.28;
    const std::vector<PixelLine> lines = great_circle_lines(globe, kPlot, lat, lon, 200.0);
    ASSERT_FALSE(lines.empty());
    for (const double azimuth : {200.0, 20.0})
        for (const double distance : {5.0, 40.0, 100.0, 170.0}) {
            SCOPED_TRACE(testing::Message() << "azimuth " << azimuth << " distance " << distance);
            const GeoPoint p = destination_point(lat, lon, distance, azimuth);
            EXPECT_TRUE(near_some_end(lines, map_pixel(globe, kPlot, p.latitude, p.longitude), 1));
            // The geometry of the locators sees the same direction (it works
            // on geocentric latitudes, which differ by up to 0.2 degrees: within half a degree).
            DistanceAzimuth d;
            ASSERT_TRUE(distance_azimuth(lat, lon, p.latitude, p.longitude, d));
            EXPECT_NEAR(d.azimuth, azimuth, 0.5);
            EXPECT_NEAR(d.distance, distance, 0.5);
        }
    // No segment jumps across the map (the wrap at 180 degrees breaks the line).
    for (const PixelLine& l : lines) EXPECT_LT(std::abs(l.to.x - l.from.x), plot_width(kPlot) / 2);
}

// The walk's atan2 agrees with the library's to a few units in the last
// place over every quadrant, the axes and magnitudes far apart.
TEST(MapGreatCircle, RationalAtan2AgreesWithTheLibrary) {
    const double values[] = {0.0, 1e-300, 1e-12, 0.3, 0.6599, 0.66, 0.6601, 1.0, 2.414, 2.4143, 7.0, 1e6, 1e300};
    for (const double ay : values)
        for (const double ax : values)
            for (const double sy : {1.0, -1.0})
                for (const double sx : {1.0, -1.0}) {
                    const double y = sy * ay, x = sx * ax;
                    if (x == 0.0 && y == 0.0) continue;
                    SCOPED_TRACE(testing::Message() << "y " << y << " x " << x);
                    EXPECT_NEAR(rational_atan2(y, x), std::atan2(y, x), 4e-16 * std::max(1.0, std::fabs(std::atan2(y, x))));
                }
    for (int i = 0; i < 100000; ++i) {  // a dense sweep of the circle
        const double a = -3.14159 + 6.28318 * i / 100000.0;
        EXPECT_NEAR(rational_atan2(std::sin(a), std::cos(a)), std::atan2(std::sin(a), std::cos(a)), 1e-15);
    }
}

TEST(MapGreatCircle, StaysInsideTheView) {
    const MapView alps{44.0f, 52.0f, 5.0f, 16.0f, 11.0f};
    for (const PixelLine& l : great_circle_lines(alps, kPlot, 47.0, 11.0, 45.0)) {
        EXPECT_TRUE(inside_plot(kPlot, l.to));
        EXPECT_GE(l.from.x, kPlot.left);
        EXPECT_LE(l.from.x, kPlot.right);
    }
}

TEST(MapDistanceCircle, OnlyForAPositiveDistance) {
    const MapView globe;
    for (const double none : {0.0, -1.0}) EXPECT_FALSE(distance_circle(globe, kPlot, 47.0, 11.0, none));
    const auto circle = distance_circle(globe, kPlot, 47.0, 11.0, 10.0);
    ASSERT_TRUE(circle);
    EXPECT_GT(circle->pixels.size(), 200u);
    // North and south lie on the station's meridian, 10 degrees away.
    const std::vector<PixelLine> north_south{PixelLine{circle->cardinal[0], circle->cardinal[2]}};
    EXPECT_TRUE(near_some_end(north_south, map_pixel(globe, kPlot, 57.0, 11.0), 1));
    EXPECT_TRUE(near_some_end(north_south, map_pixel(globe, kPlot, 37.0, 11.0), 1));
    for (std::size_t i = 1; i < circle->pixels.size(); ++i) EXPECT_NE(circle->pixels[i], circle->pixels[i - 1]);
}

std::vector<MapRecord> line_of(std::uint16_t start, std::initializer_list<std::pair<double, double>> lat_lon) {
    std::vector<MapRecord> records;
    for (const auto& [lat, lon] : lat_lon)
        records.push_back(MapRecord{records.empty() ? start : kMapContinue, static_cast<std::int16_t>(lat * 60),
                                    static_cast<std::int16_t>(lon * 60)});
    return records;
}

TEST(MapCoastlines, BreakWhereTheyLeaveTheViewOrWrap) {
    const MapView globe;
    struct Case {
        const char* what;
        std::vector<MapRecord> records;
        std::size_t shorelines;
        std::size_t borders;
    };
    std::vector<MapRecord> two_lines = line_of(kMapCoastStart, {{40, 10}, {41, 11}});
    const std::vector<MapRecord> border = line_of(kMapBorderStart, {{47, 9}, {47.5, 10}, {47, 12}});
    two_lines.insert(two_lines.end(), border.begin(), border.end());
    const Case cases[] = {
        {"a plain line", line_of(kMapCoastStart, {{40, 10}, {41, 11}, {42, 10}}), 2, 0},
        {"across the 180 degree meridian", line_of(kMapCoastStart, {{-16, 179.5}, {-16.5, -179.5}}), 0, 0},
        {"a shoreline and a border", two_lines, 1, 2},
        {"a pen-up record ends the line", line_of(kMapCoastStart, {{40, 10}}), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CoastlineLines lines = coastline_lines(globe, kPlot, c.records);
        EXPECT_EQ(lines.shorelines.size(), c.shorelines);
        EXPECT_EQ(lines.borders.size(), c.borders);
    }
    // Leaving the view breaks the line: only the two segments inside remain.
    const MapView alps{44.0f, 52.0f, 5.0f, 16.0f, 11.0f};
    const auto out_and_back = line_of(kMapCoastStart, {{45, 6}, {46, 7}, {60, 7}, {46, 8}, {45, 9}});
    EXPECT_EQ(coastline_lines(alps, kPlot, out_and_back).shorelines.size(), 2u);
}

TEST(MapRegions, ClippedToThePlotOrLeftOut) {
    const MapView alps{44.0f, 52.0f, 5.0f, 16.0f, 11.0f};
    const auto inside = region_box(alps, kPlot, {46.0f, 9.0f, 47.0f, 10.0f});
    ASSERT_TRUE(inside);
    EXPECT_EQ(inside->left, longitude_to_x(alps, kPlot, 9.0));
    EXPECT_EQ(inside->right, longitude_to_x(alps, kPlot, 10.0));
    EXPECT_LT(inside->top, inside->bottom);
    // Corners in either order; a box reaching out of the view is cut at its edges.
    const auto cut = region_box(alps, kPlot, {55.0f, 20.0f, 40.0f, 12.0f});
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->right, kPlot.right);
    EXPECT_EQ(cut->top, screen_y(kPlot, kPlot.top));
    EXPECT_EQ(cut->bottom, screen_y(kPlot, kPlot.bottom));
    EXPECT_FALSE(region_box(alps, kPlot, {46.0f, 20.0f, 47.0f, 25.0f}));  // east of the view
    EXPECT_FALSE(region_box(alps, kPlot, {60.0f, 9.0f, 65.0f, 10.0f}));   // north of it
    const MapView across{-10.0f, 10.0f, 170.0f, -170.0f, 20.0f};
    EXPECT_FALSE(region_box(across, kPlot, {0.0f, 10.0f, 5.0f, 20.0f}));  // in the hidden part
}

TEST(MapGrid, MeridianLabelsAlternateAboveAndBelow) {
    const std::vector<MeridianMark> marks = meridian_marks(MapView{}, kPlot);
    ASSERT_EQ(marks.size(), 361u);
    std::vector<MeridianMark> labelled;
    for (const MeridianMark& m : marks)
        if (m.major) labelled.push_back(m);
    ASSERT_GE(labelled.size(), 3u);
    EXPECT_EQ(labelled[0].longitude, -180);
    EXPECT_TRUE(labelled[0].label_above);
    EXPECT_EQ(labelled[1].longitude, -170);
    EXPECT_FALSE(labelled[1].label_above);
    EXPECT_TRUE(labelled[2].label_above);
    const std::vector<ParallelMark> parallels = parallel_marks(MapView{44.0f, 52.0f, 5.0f, 16.0f, 11.0f}, kPlot);
    ASSERT_EQ(parallels.size(), 9u);
    EXPECT_EQ(parallels.front().y, screen_y(kPlot, kPlot.bottom));
    EXPECT_TRUE(parallels[6].major);  // 50 degrees
}

}  // namespace
}  // namespace kro
