#include "map/map_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "location/geometry.hpp"

namespace kro {

namespace {

constexpr int kGreatCircleSteps = 7199;          // 0.025 to 179.975 degrees
constexpr double kGreatCircleStepDegrees = 1.0 / 40.0;

}  // namespace

PixelPoint map_pixel(const MapView& view, const PlotRect& plot, double lat, double lon) {
    return {longitude_to_x(view, plot, lon), screen_y(plot, latitude_to_y(view, plot, lat))};
}

bool inside_plot(const PlotRect& plot, const PixelPoint& p) {
    const int up = screen_y(plot, p.y);
    return p.x > plot.left && p.x < plot.right && up > plot.bottom && up < plot.top;
}

std::vector<PixelLine> great_circle_lines(const MapView& view, const PlotRect& plot, double lat, double lon,
                                          double azimuth) {
    std::vector<PixelLine> lines;
    const double opposite = azimuth >= 180.0 ? azimuth - 180.0 : azimuth + 180.0;
    for (const double direction : {azimuth, opposite}) {
        GeoPoint prev{lat, lon};
        for (int i = 1; i <= kGreatCircleSteps; ++i) {
            const GeoPoint p = destination_point(lat, lon, i * kGreatCircleStepDegrees, direction);
            if (!point_visible(view, prev.latitude, prev.longitude) || !point_visible(view, p.latitude, p.longitude)) {
                prev = p;
                continue;
            }
            const PixelPoint to = map_pixel(view, plot, p.latitude, p.longitude);
            const PixelPoint from = map_pixel(view, plot, prev.latitude, prev.longitude);
            if (!inside_plot(plot, to) || to == from) continue;
            if (std::fabs(p.latitude - prev.latitude) < 90.0 && std::fabs(p.longitude - prev.longitude) < 90.0)
                lines.push_back({from, to});
            prev = p;
        }
    }
    return lines;
}

std::optional<DistanceCircle> distance_circle(const MapView& view, const PlotRect& plot, double lat, double lon,
                                              double distance) {
    if (!(distance > 0.0)) return std::nullopt;
    DistanceCircle circle;
    for (int azimuth = 0; azimuth < 360; ++azimuth) {
        const GeoPoint p = destination_point(lat, lon, distance, azimuth);
        const PixelPoint px = map_pixel(view, plot, p.latitude, p.longitude);
        if (azimuth % 90 == 0) circle.cardinal[azimuth / 90] = px;
        if (inside_plot(plot, px) && (circle.pixels.empty() || circle.pixels.back() != px)) circle.pixels.push_back(px);
    }
    return circle;
}

CoastlineLines coastline_lines(const MapView& view, const PlotRect& plot, const std::vector<MapRecord>& records) {
    CoastlineLines out;
    std::vector<PixelLine>* target = &out.shorelines;
    double prev_lat = 0.0, prev_lon = 0.0;
    PixelPoint pen;
    const int half_width = plot_width(plot) / 2;
    for (const MapRecord& r : records) {
        const double lat = r.latitude();
        const double lon = r.longitude();
        const bool visible = point_visible(view, lat, lon);
        if (r.starts_line()) {
            target = r.code == kMapBorderStart ? &out.borders : &out.shorelines;
            if (visible) pen = map_pixel(view, plot, lat, lon);
        } else if (visible) {
            const PixelPoint p = map_pixel(view, plot, lat, lon);
            if (!point_visible(view, prev_lat, prev_lon) || std::fabs(lon - prev_lon) > 170.0 ||
                std::fabs(lat - prev_lat) > 170.0) {
                pen = p;
            } else {
                if (std::abs(p.x - longitude_to_x(view, plot, prev_lon)) > half_width) pen = p;
                if (pen != p) target->push_back({pen, p});
                pen = p;
            }
        }
        prev_lat = lat;
        prev_lon = lon;
    }
    return out;
}

std::optional<PixelBox> region_box(const MapView& view, const PlotRect& plot, const MapRegion& region) {
    const double south = std::min(region.lat1, region.lat2);
    const double north = std::max(region.lat1, region.lat2);
    double west = std::min(region.lon1, region.lon2);
    double east = std::max(region.lon1, region.lon2);
    const double left = view.lon_left;
    const double right = view.lon_right;
    if (left < right) {
        if ((west > right && east > right) || (west < left && east < left)) return std::nullopt;
        west = std::max(west, left);
        east = std::min(east, right);
    } else {
        auto hidden = [&](double lon) { return lon > right && lon < left; };
        if (hidden(west) && hidden(east)) return std::nullopt;
        if (west > 0.0 && west < left) west = left;
        if (east < 0.0 && east > right) east = right;
    }
    int x0 = longitude_to_x(view, plot, west);
    int x1 = longitude_to_x(view, plot, east);
    if ((x0 > plot.right && x1 > plot.right) || (x0 < plot.left && x1 < plot.left)) return std::nullopt;
    x0 = std::max(x0, plot.left);
    x1 = std::min(x1, plot.right);
    if (south > view.lat_top || north < view.lat_bottom) return std::nullopt;
    const int y_south = std::max(latitude_to_y(view, plot, south), plot.bottom);
    const int y_north = std::min(latitude_to_y(view, plot, north), plot.top);
    return PixelBox{std::min(x0, x1), screen_y(plot, y_north), std::max(x0, x1), screen_y(plot, y_south)};
}

std::vector<MeridianMark> meridian_marks(const MapView& view, const PlotRect& plot) {
    std::vector<MeridianMark> marks;
    bool above = true;
    for (int lon = -180; lon <= 180; ++lon) {
        if (!longitude_visible(view, lon)) continue;
        MeridianMark m{longitude_to_x(view, plot, lon), lon, lon % 10 == 0, false};
        if (m.major) {
            m.label_above = above;
            above = !above;
        }
        marks.push_back(m);
    }
    return marks;
}

std::vector<ParallelMark> parallel_marks(const MapView& view, const PlotRect& plot) {
    std::vector<ParallelMark> marks;
    for (int lat = -90; lat <= 90; ++lat)
        if (lat >= view.lat_bottom && lat <= view.lat_top)
            marks.push_back({screen_y(plot, latitude_to_y_rounded(view, plot, lat)), lat, lat % 10 == 0});
    return marks;
}

}  // namespace kro
