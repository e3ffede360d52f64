#pragma once
// Draws one picture of the map from copied inputs (no widget, no shared
// state): the relief bands or the shorelines, borders and map regions under
// the overlay of frame, azimuth great circles, grid marks, stations with
// their distance circles and the hypocentre. The map window draws with it
// into its off-screen picture, the print command into a file.

#include <QFont>
#include <QImage>
#include <QPainter>
#include <array>
#include <optional>
#include <string>
#include <vector>

#include "location/geometry.hpp"
#include "map/map_file.hpp"
#include "map/map_overlay.hpp"
#include "map/map_view.hpp"

namespace kro {

enum class MapMode { Simple, Coastline, Relief };

struct MapStation {
    std::string name;
    double latitude = 0.0;   // degrees
    double longitude = 0.0;  // degrees
    double distance = -1.0;  // single-station distance, degrees; 0 or less: none
};

struct MapAzimuth {
    double latitude = 0.0;  // the station's, degrees
    double longitude = 0.0;
    double azimuth = 0.0;   // degrees clockwise from north
};

// The relief pictures: band i covers latitudes 70 - 20 i to 90 - 20 i.
inline constexpr int kReliefBands = 9;
// The file name of relief band `i` ("map00.bmp" to "map08.bmp").
std::string relief_file_name(int band);

struct MapScene {
    MapView view;
    PlotRect plot;
    MapMode mode = MapMode::Simple;
    bool azimuth_lines = true;
    std::vector<MapStation> stations;  // those shown, in table order
    std::vector<MapAzimuth> azimuths;  // the picks' valid azimuths, in list order
    std::optional<GeoPoint> hypocentre;
    std::vector<MapRecord> coastlines;
    std::vector<MapRegion> regions;
    std::array<QImage, kReliefBands> relief;  // null where a file is missing
    QFont font;
    double pixels_per_mm_x = 4.0;
    double pixels_per_mm_y = 4.0;
};

// The scene in pixels: the lines of the map file, one great circle per
// azimuth and one distance circle per station, each left empty where the
// scene does not draw it.
struct MapGeometry {
    CoastlineLines coastlines;
    std::vector<std::vector<PixelLine>> great_circles;
    std::vector<std::optional<DistanceCircle>> circles;
};
// Computed on all cores: the coastlines, each great circle and each
// distance circle are separate pieces of work.
MapGeometry map_geometry(const MapScene& scene);

// Fills `painter`'s device (of the client size the scene's plot was made
// for) white and draws the scene on it.
void paint_map(QPainter& painter, const MapScene& scene, const MapGeometry& geometry);
void paint_map(QPainter& painter, const MapScene& scene);

// The same picture in `image` (of the client size) from one geometry, the
// ground (coastlines, relief, regions) and the overlay (great circles,
// stations, grid, labels) painted at once on two cores, the overlay on a
// transparent layer laid over the ground afterwards. Only the blending of
// smoothed text edges may round a unit differently from paint_map.
void paint_map_image(QImage& image, const MapScene& scene);

}  // namespace kro
