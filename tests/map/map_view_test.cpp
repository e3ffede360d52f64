// The view of the map: its commands, the projection and its inverse at the
// edges and across the 180 degree meridian, visibility and the pointer readout.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "map/map_view.hpp"

namespace kro {
namespace {

// The arguments follow the field order of MapView: bottom and top latitude, left and right
// longitude, then the width in degrees of longitude.
MapView view_of(float bottom, float top, float left, float right, float width) {
    return MapView{bottom, top, left, right, width};
}

// EXPECT_FLOAT_EQ allows a few units in the last place, so views computed in float compare equal
// to the literal values.
void expect_view(const MapView& got, const MapView& want) {
    EXPECT_FLOAT_EQ(got.lat_bottom, want.lat_bottom);
    EXPECT_FLOAT_EQ(got.lat_top, want.lat_top);
    EXPECT_FLOAT_EQ(got.lon_left, want.lon_left);
    EXPECT_FLOAT_EQ(got.lon_right, want.lon_right);
    EXPECT_FLOAT_EQ(got.lon_width, want.lon_width);
}

TEST(MapViewCommands, GiveTheExpectedViews) {
    struct Case {
        const char* what;
        MapView (*command)(const MapView&);
        MapView from;
        MapView want;
    };
    const MapView initial;
    // The cases show the rules: zooming keeps the centre and scales the width by 2/3 (in) or 3/2
    // (out), so 360 becomes 240 and 300 becomes 450, cut to 360; latitudes are clamped at the
    // poles without moving the other edge, so 0..80 widened to -20..100 ends as -20..90; scrolling
    // moves by half the width, 20 degrees giving 10, wrapping past 180, and a north or south
    // scroll stops at the pole; a view with equal latitudes stays flat.
    const Case cases[] = {
        {"increase the globe", zoom_in, initial, view_of(-60, 60, -120, 120, 240)},
        {"reduce beyond the globe", zoom_out, view_of(-30, 30, -150, 150, 300), view_of(-45, 45, -180, 180, 360)},
        {"reduce clamps latitudes", zoom_out, view_of(0, 80, -10, 10, 20), view_of(-20, 90, -15, 15, 30)},
        {"right from the globe", scroll_east, initial, view_of(-90, 90, 0, 0, 360)},
        {"right twice", scroll_east, view_of(-90, 90, 0, 0, 360), initial},
        {"left from the globe", scroll_west, initial, view_of(-90, 90, 0, 0, 360)},
        {"right across 180", scroll_east, view_of(0, 10, 160, 180, 20), view_of(0, 10, 170, -170, 20)},
        {"up to the pole", scroll_north, view_of(40, 80, 0, 10, 10), view_of(50, 90, 0, 10, 10)},
        {"down to the pole", scroll_south, view_of(-80, -40, 0, 10, 10), view_of(-90, -50, 0, 10, 10)},
        {"flat stays flat when zoomed", zoom_in, view_of(5, 5, -180, 180, 360), view_of(5, 5, -120, 120, 240)},
        {"flat stays flat when scrolled", scroll_north, view_of(5, 5, -10, 10, 20), view_of(5, 5, -10, 10, 20)},
    };
    // Each command is a free function taking the old view and returning a new one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expect_view(c.command(c.from), c.want);
    }
}

TEST(MapViewCommands, ZoomRectangleTakesColumnsAndLatitudes) {
    const PlotRect plot = plot_rect(1020, 520, 10, 10);  // 1000 x 500 plot
    const MapView initial;
    // Columns a quarter and three quarters across, latitudes in either order.
    expect_view(zoom_to_rectangle(initial, plot, 760, 260, 50.0, 10.0), view_of(10, 50, -90, 90, 180));
    // The anchor is held inside the plot; latitudes are clamped.
    expect_view(zoom_to_rectangle(initial, plot, -50, 510, -120.0, 95.0), view_of(-90, 90, -180, 0, 180));
    // Two equal columns would leave no width: the view stays.
    expect_view(zoom_to_rectangle(initial, plot, 300, 300, 10.0, 20.0), initial);
}

TEST(MapProjection, RoundTripsAtTheEdgesAndAcrossTheDateLine) {
    const PlotRect plot = plot_rect(1020, 520, 10, 10);
    struct Case {
        const char* what;
        MapView view;
        std::vector<double> longitudes;
    };
    const Case cases[] = {
        {"globe", MapView{}, {-180.0, -179.5, -90.0, 0.0, 45.25, 179.5, 180.0}},
        {"across 180", view_of(-10, 10, 170, -170, 20), {170.0, 175.0, 179.99, -180.0, -175.0, -170.0}},
        {"full width from 0", view_of(-90, 90, 0, 0, 360), {0.0, 1.0, 179.0, -179.0, -1.0}},
        {"small view", view_of(47, 48, 11, 12, 1), {11.0, 11.3, 11.75, 12.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // On the globe this is 360 / 1000 = 0.36 degrees per pixel, so a longitude may come back
        // up to 0.18 degrees off.
        const double degrees_per_pixel = c.view.lon_width / plot_width(plot);
        for (const double lon : c.longitudes) {
            SCOPED_TRACE(lon);
            const int x = longitude_to_x(c.view, plot, lon);
            EXPECT_GE(x, plot.left);
            EXPECT_LE(x, plot.right);
            double back = x_to_longitude(c.view, plot, x);
            // -180 and 180 are one meridian.
            double diff = std::fabs(back - lon);
            // A difference above 180 degrees means the two values lie on either side of the 180
            // degree meridian, so the shorter way round is taken.
            if (diff > 180.0) diff = 360.0 - diff;
            EXPECT_LE(diff, degrees_per_pixel / 2.0 + 1e-9);
        }
        const double degrees_per_row = (c.view.lat_top - c.view.lat_bottom) / plot_height(plot);
        for (const double lat : {static_cast<double>(c.view.lat_bottom), static_cast<double>(c.view.lat_top),
                                 (c.view.lat_bottom + c.view.lat_top) / 2.0}) {
            const int y = latitude_to_y(c.view, plot, lat);
            EXPECT_GE(y, plot.bottom);
            EXPECT_LE(y, plot.top);
            // Latitudes at both edges and the middle must come back within one row's worth of
            // degrees.
            EXPECT_NEAR(y_to_latitude(c.view, plot, y), lat, degrees_per_row);
        }
    }
    // The edges map onto the plot's edges, east of west across 180 too.
    const MapView across = view_of(-10, 10, 170, -170, 20);
    EXPECT_EQ(longitude_to_x(across, plot, 170.0), plot.left);
    EXPECT_EQ(longitude_to_x(across, plot, -170.0), plot.right);
    // In the view from 170 to -170, 180 is 10 of its 20 degrees east of the left edge, so it falls
    // on the middle column.
    EXPECT_EQ(longitude_to_x(across, plot, 180.0), (plot.left + plot.right) / 2);
}

TEST(MapProjection, VisibilityAcrossTheDateLine) {
    const MapView across = view_of(-10, 10, 170, -170, 20);
    // A view that crosses 180 holds longitudes on both sides of the meridian but not the part
    // between its right and left edges.
    EXPECT_TRUE(point_visible(across, 0.0, 175.0));
    EXPECT_TRUE(point_visible(across, 0.0, -175.0));
    EXPECT_FALSE(point_visible(across, 0.0, 0.0));
    EXPECT_FALSE(point_visible(across, 11.0, 175.0));
    const MapView plain = view_of(-10, 10, -20, 20, 40);
    // The edges of the view count as visible.
    EXPECT_TRUE(point_visible(plain, -10.0, 20.0));
    EXPECT_FALSE(point_visible(plain, 0.0, 21.0));
}

TEST(MapPointer, CoordinatesText) {
    EXPECT_EQ(coordinates_text(-12.5, 30.25), "12.500S 30.250E");
    EXPECT_EQ(coordinates_text(47.1234, -11.0), "47.123N 11.000W");
    // Zero gets S and W, so N and E are given only to values above zero.
    EXPECT_EQ(coordinates_text(0.0, 0.0), "0.000S 0.000W");
}

}  // namespace
}  // namespace kro
