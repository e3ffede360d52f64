/*
 * Converts between globe coordinates and pixels of the plot for an equirectangular view, and
 * derives new views for zooming, scrolling and selecting a rectangle. Each command takes a MapView
 * by const reference and returns a changed copy, so callers replace their view. Longitudes are
 * measured eastward from lon_left over lon_width, which lets a view cross 180 degrees. Latitudes
 * are linear between lat_bottom and lat_top, and flat views are guarded against division by zero.
 * Rows here count upward from the client bottom, and screen_y turns them into screen rows.
 */
#include "map/map_view.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "location/geometry.hpp"

namespace kro {

namespace {

float norm_lon(double lon) { return static_cast<float>(normalize_longitude(lon)); }

void clamp_latitudes(MapView& v) {
    v.lat_top = std::min(v.lat_top, 90.0f);
    v.lat_bottom = std::max(v.lat_bottom, -90.0f);
}

// Zooms about the centre, the half width and half height scaled by `factor`.
MapView zoom(const MapView& view, double factor) {
    MapView v = view;
    // The centre is taken eastward from lon_left, so a view across 180 degrees still zooms about
    // its own middle. Example: left -180, width 360 and zoom_in's factor 1/1.5 give half 120,
    // edges -120 and 120, width 240; latitudes -90..90 become -60..60.
    const double centre = static_cast<double>(view.lon_left) + view.lon_width / 2.0;
    double half = std::fabs(view.lon_width / 2.0) * factor;
    // Capping half at 180 keeps lon_width at most 360, where the two edges coincide.
    if (half > 180.0) half = 180.0;
    v.lon_left = norm_lon(centre - half);
    v.lon_right = norm_lon(centre + half);
    // lon_width keeps the span itself, because equal edges alone cannot tell a full-width view
    // from an empty one.
    v.lon_width = static_cast<float>(2.0 * half);
    const double lat_centre = (static_cast<double>(view.lat_bottom) + view.lat_top) / 2.0;
    const double half_height = std::fabs((static_cast<double>(view.lat_top) - view.lat_bottom) / 2.0) * factor;
    v.lat_top = static_cast<float>(lat_centre + half_height);
    v.lat_bottom = static_cast<float>(lat_centre - half_height);
    // Clamping cuts rather than shifts, so zooming out near a pole gives a shorter view that is no
    // longer centred on lat_centre.
    clamp_latitudes(v);
    return v;
}

// A scroll that brings both edges onto the 180 degree meridian shows the
// whole globe from -180 again.
void settle_full_width(MapView& v) {
    // Only edges landing on +180 or -180 are reset; a full-width view at any other longitude keeps
    // its equal edges.
    if (v.lon_left == v.lon_right && std::fabs(v.lon_left) == 180.0f) {
        v.lon_left = -180.0f;
        v.lon_right = 180.0f;
    }
}

}  // namespace

PlotRect plot_rect(int client_width, int client_height, int mx, int my) {
    // bottom and top are upward rows, each my from its edge of the client area.
    return PlotRect{mx, client_width - mx, my, client_height - my, client_height};
}

int plot_width(const PlotRect& plot) { return plot.right - plot.left; }
int plot_height(const PlotRect& plot) { return plot.top - plot.bottom; }
int screen_y(const PlotRect& plot, int upward_y) { return plot.client_height - upward_y; }

bool flat(const MapView& view) { return view.lat_bottom == view.lat_top; }

int longitude_to_x(const MapView& view, const PlotRect& plot, double lon) {
    // Exact edges are answered first, so an equal-edged full-width view maps its left edge to
    // plot.left; a zero width also avoids the division below.
    if (lon == static_cast<double>(view.lon_left) || view.lon_width == 0.0f) return plot.left;
    if (lon == static_cast<double>(view.lon_right)) return plot.right;
    double l = normalize_longitude(lon);
    double left = view.lon_left;
    // Both values are shifted to 0..360 so d is the eastward distance from the left edge, in (0,
    // 360]. Example: left 170, width 40, lon -170 gives l 190 and d 20, the middle column. A
    // longitude outside the view gives d above lon_width, a column past plot.right.
    if (l < 0.0) l += 360.0;
    if (left < 0.0) left += 360.0;
    const double d = l > left ? l - left : 360.0 - (left - l);
    return static_cast<int>(std::floor(plot.left + plot_width(plot) * d / view.lon_width + 0.5));
}

int latitude_to_y(const MapView& view, const PlotRect& plot, double lat) {
    // Every latitude of a flat view maps to the bottom row, since the height below would be zero.
    if (flat(view)) return plot.bottom;
    return static_cast<int>(plot.bottom + (lat - view.lat_bottom) * plot_height(plot) /
                                              (static_cast<double>(view.lat_top) - view.lat_bottom));
}

int latitude_to_y_rounded(const MapView& view, const PlotRect& plot, double lat) {
    if (flat(view)) return plot.bottom;
    return static_cast<int>(std::lround(plot.bottom + (lat - view.lat_bottom) * plot_height(plot) /
                                                          (static_cast<double>(view.lat_top) - view.lat_bottom)));
}

double x_to_longitude(const MapView& view, const PlotRect& plot, int x) {
    if (plot_width(plot) == 0) return view.lon_left;
    return normalize_longitude(view.lon_left + static_cast<double>(view.lon_width) * (x - plot.left) / plot_width(plot));
}

double y_to_latitude(const MapView& view, const PlotRect& plot, int upward_y) {
    if (plot_height(plot) == 0) return view.lat_bottom;
    return view.lat_bottom + (static_cast<double>(view.lat_top) - view.lat_bottom) * (upward_y - plot.bottom) /
                                 plot_height(plot);
}

// Zero reads as S and W, because only values above 0 take N and E.
std::string coordinates_text(double lat, double lon) {
    char text[64];
    std::snprintf(text, sizeof text, "%.3f%s %.3f%s", std::fabs(lat), lat > 0.0 ? "N" : "S", std::fabs(lon),
                  lon > 0.0 ? "E" : "W");
    return text;
}

bool longitude_visible(const MapView& view, double lon) {
    // With lon_left not below lon_right the view crosses 180 or is full width; equal edges then
    // accept every longitude.
    if (view.lon_left < view.lon_right) return lon >= view.lon_left && lon <= view.lon_right;
    return lon >= view.lon_left || lon <= view.lon_right;
}

bool point_visible(const MapView& view, double lat, double lon) {
    return lat >= view.lat_bottom && lat <= view.lat_top && longitude_visible(view, lon);
}

MapView zoom_in(const MapView& view) { return zoom(view, 1.0 / 1.5); }
MapView zoom_out(const MapView& view) { return zoom(view, 1.5); }

MapView scroll_east(const MapView& view) {
    MapView v = view;
    // The old centre becomes the new left edge; lon_width is left as it was, only the edges move.
    const double left = static_cast<double>(view.lon_left) + view.lon_width / 2.0;
    v.lon_left = norm_lon(left);
    v.lon_right = norm_lon(left + view.lon_width);
    settle_full_width(v);
    return v;
}

MapView scroll_west(const MapView& view) {
    MapView v = view;
    // The old centre becomes the right edge and the left one lies a full width west of it.
    const double right = static_cast<double>(view.lon_left) + view.lon_width / 2.0;
    v.lon_right = norm_lon(right);
    v.lon_left = norm_lon(right - view.lon_width);
    settle_full_width(v);
    return v;
}

MapView scroll_north(const MapView& view) {
    MapView v = view;
    // The bottom moves up to the centre; past 90 the view is pinned to the pole with its height
    // kept, e.g. -60..60 becomes 0..120 and then -30..90.
    const float h = view.lat_top - view.lat_bottom;
    const float c = (view.lat_top + view.lat_bottom) / 2.0f;
    v.lat_bottom = c;
    v.lat_top = c + h;
    if (v.lat_top > 90.0f) {
        v.lat_top = 90.0f;
        v.lat_bottom = 90.0f - h;
    }
    v.lat_bottom = std::max(v.lat_bottom, -90.0f);
    return v;
}

MapView scroll_south(const MapView& view) {
    MapView v = view;
    const float h = view.lat_top - view.lat_bottom;
    const float c = (view.lat_top + view.lat_bottom) / 2.0f;
    v.lat_top = c;
    v.lat_bottom = c - h;
    if (v.lat_bottom < -90.0f) {
        v.lat_bottom = -90.0f;
        // Pinned to the south pole with the height kept: the top becomes -90 plus the height.
        v.lat_top = h - 90.0f;
    }
    return v;
}

MapView zoom_to_rectangle(const MapView& view, const PlotRect& plot, int x_anchor, int x_corner, double lat_anchor,
                          double lat_corner) {
    // Clamping makes a drag beyond the plot stop at its edge.
    const int a = std::clamp(x_anchor, plot.left, plot.right);
    const int b = std::clamp(x_corner, plot.left, plot.right);
    const int pw = plot_width(plot);
    if (a == b || pw <= 0) return view;
    const int x_min = std::min(a, b);
    const int x_max = std::max(a, b);
    MapView v = view;
    // Example: view left -180 and width 360, plot 10..370, columns 100 and 190 give left -90,
    // width 90 and right 0.
    const double left = view.lon_left + static_cast<double>(view.lon_width) * (x_min - plot.left) / pw;
    const double width = static_cast<double>(view.lon_width) * (x_max - x_min) / pw;
    v.lon_left = norm_lon(left);
    v.lon_width = static_cast<float>(width);
    v.lon_right = norm_lon(static_cast<double>(v.lon_left) + width);
    // The latitudes are ordered here, so the drag may go in either direction.
    v.lat_bottom = static_cast<float>(std::min(lat_anchor, lat_corner));
    v.lat_top = static_cast<float>(std::max(lat_anchor, lat_corner));
    clamp_latitudes(v);
    return v;
}

}  // namespace kro
