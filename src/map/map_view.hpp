#pragma once
// The map's equirectangular (plate carree) view: which part of the globe it
// shows, how longitudes and latitudes map to pixels of the plot rectangle
// and back, and the zoom and scroll commands that change it.

#include <string>

namespace kro {

// Degrees, single precision as the window keeps them. The right edge may
// lie west of the left one (a view across 180 degrees) or equal it (a
// full-width view whose left edge is not -180).
struct MapView {
    float lat_bottom = -90.0f;
    float lat_top = 90.0f;
    float lon_left = -180.0f;   // normalised to [-180, 180]
    float lon_right = 180.0f;   // normalised to [-180, 180]
    float lon_width = 360.0f;   // eastward from left to right, at most 360
    bool operator==(const MapView&) const = default;
};

// The plot rectangle in pixels: left and right from the left edge of the
// client area, bottom and top measured upward from its bottom edge.
struct PlotRect {
    int left = 0;
    int right = 0;
    int bottom = 0;
    int top = 0;
    int client_height = 0;
};

// The client area less a margin of mx on the left and right and my at
// the bottom and top.
PlotRect plot_rect(int client_width, int client_height, int mx, int my);
int plot_width(const PlotRect& plot);
int plot_height(const PlotRect& plot);
// Screen y (downward) of an upward y, and back (the same formula).
int screen_y(const PlotRect& plot, int upward_y);

// No overlay and no pointer work while the latitude edges coincide.
bool flat(const MapView& view);

// Pixel column of a longitude (degrees); rounded to the nearest pixel.
int longitude_to_x(const MapView& view, const PlotRect& plot, double lon);
// Upward pixel row of a latitude, truncated toward zero.
int latitude_to_y(const MapView& view, const PlotRect& plot, double lat);
// Upward pixel row of a latitude, rounded to the nearest pixel (the grid).
int latitude_to_y_rounded(const MapView& view, const PlotRect& plot, double lat);
// Longitude (normalised) of a pixel column and latitude of an upward row.
double x_to_longitude(const MapView& view, const PlotRect& plot, int x);
double y_to_latitude(const MapView& view, const PlotRect& plot, int upward_y);

// The pointer readout of a point: "12.500S 30.250E" ("N" and "E" only
// above 0).
std::string coordinates_text(double lat, double lon);

bool longitude_visible(const MapView& view, double lon);
bool point_visible(const MapView& view, double lat, double lon);

// The view commands. Latitude edges stay within [-90, 90]; equal edges
// stay equal under zooming and scrolling.
MapView zoom_in(const MapView& view);     // by 1.5
MapView zoom_out(const MapView& view);    // by 1.5, at most 360 wide
MapView scroll_east(const MapView& view); // by half the width
MapView scroll_west(const MapView& view);
MapView scroll_north(const MapView& view);  // by half the height
MapView scroll_south(const MapView& view);
// The view between two pixel columns of the plot and two latitudes. Two
// equal columns would give a view of no width: the view is then unchanged.
MapView zoom_to_rectangle(const MapView& view, const PlotRect& plot, int x_anchor, int x_corner, double lat_anchor,
                          double lat_corner);

}  // namespace kro
