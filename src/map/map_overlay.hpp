#pragma once
// What the map draws, in pixels of the client area (x rightward, y
// downward), computed from copied inputs without touching a widget: the
// great circle of an azimuth, the circle of a single-station distance, the
// shorelines and borders of the map file, the boxes of the map regions and
// the grid marks of the frame.

#include <optional>
#include <vector>

#include "map/map_file.hpp"
#include "map/map_view.hpp"

namespace kro {

struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint&) const = default;
};

struct PixelLine {
    PixelPoint from;
    PixelPoint to;
};

// Screen pixel of a point of the globe.
PixelPoint map_pixel(const MapView& view, const PlotRect& plot, double lat, double lon);
// Strictly inside the plot rectangle.
bool inside_plot(const PlotRect& plot, const PixelPoint& p);

// The great circle through a station (degrees) along `azimuth` and its
// opposite, walked in steps of 0.025 degrees to 179.975 degrees either way;
// only segments whose two ends are visible and inside the plot, and whose
// ends differ by less than 90 degrees in latitude and in longitude.
std::vector<PixelLine> great_circle_lines(const MapView& view, const PlotRect& plot, double lat, double lon,
                                          double azimuth);

// The circle of `distance` degrees around a station: one pixel per whole
// azimuth inside the plot (a pixel repeating the one before is left out),
// and the points at azimuths 0, 90, 180 and 270 wherever they fall.
struct DistanceCircle {
    std::vector<PixelPoint> pixels;
    PixelPoint cardinal[4];
};
// Nothing for a distance of 0 or less.
std::optional<DistanceCircle> distance_circle(const MapView& view, const PlotRect& plot, double lat, double lon,
                                              double distance);

// The lines of the map file in the view: a line breaks where it leaves the
// view, where two points lie more than 170 degrees apart in longitude or
// latitude (a line round the back of the globe), and where one step jumps
// more than half the plot width.
struct CoastlineLines {
    std::vector<PixelLine> shorelines;
    std::vector<PixelLine> borders;
};
CoastlineLines coastline_lines(const MapView& view, const PlotRect& plot, const std::vector<MapRecord>& records);

// A map region: a box between two corners, degrees.
struct MapRegion {
    float lat1 = 0.0f, lon1 = 0.0f, lat2 = 0.0f, lon2 = 0.0f;
};
struct PixelBox {
    int left = 0, top = 0, right = 0, bottom = 0;  // screen pixels, top < bottom
};
// The part of a region's box within the plot; nothing when it lies outside.
std::optional<PixelBox> region_box(const MapView& view, const PlotRect& plot, const MapRegion& region);

// The first labelled meridian goes above the frame, the next below it, and so on.
struct MeridianMark {
    int x = 0;
    int longitude = 0;
    bool major = false;  // a multiple of 10: longer tick and a label
    bool label_above = false;
};
std::vector<MeridianMark> meridian_marks(const MapView& view, const PlotRect& plot);
struct ParallelMark {
    int y = 0;  // screen
    int latitude = 0;
    bool major = false;
};
std::vector<ParallelMark> parallel_marks(const MapView& view, const PlotRect& plot);

}  // namespace kro
