/*
 * Turns geographic features into pixel segments and marks for the map plot: great circles along an
 * azimuth, a circle at a distance, coastline and border records, a rectangular region, and
 * meridian and parallel ticks. Most features project through map_pixel, which combines
 * longitude_to_x with latitude_to_y and screen_y. Points are filtered with point_visible and
 * inside_plot, and a segment is started or drawn only between points that pass these tests.
 */
#include "map/map_overlay.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "location/geometry.hpp"
#include "map/rational_atan.hpp"

namespace kro {

namespace {

constexpr int kGreatCircleSteps = 7199;          // 0.025 to 179.975 degrees
constexpr double kGreatCircleStepDegrees = 1.0 / 40.0;

// The points destination_point gives at distances step, 2 step, ... along
// one azimuth, without its trigonometry of the start and the azimuth at
// every step: the sine and cosine of the distance advance by rotation.
class GreatCircleWalk {
public:
    GreatCircleWalk(double lat, double lon, double azimuth, double step_degrees) : lon_(lon) {
        const double phi = lat * kToRadians;
        const double theta = azimuth * kToRadians;
        sin_phi_ = std::sin(phi);
        cos_phi_ = std::cos(phi);
        sin_theta_ = std::sin(theta);
        cos_theta_ = std::cos(theta);
        sin_step_ = std::sin(step_degrees * kToRadians);
        cos_step_ = std::cos(step_degrees * kToRadians);
    }
    // Advances delta by one step using the angle-sum formulas, then applies the spherical
    // destination formulas. After n calls delta is n steps, so the 40th call of a 0.025-degree
    // walk is one degree out.
    GeoPoint next() {
        const double s = sin_delta_ * cos_step_ + cos_delta_ * sin_step_;
        cos_delta_ = cos_delta_ * cos_step_ - sin_delta_ * sin_step_;
        sin_delta_ = s;
        const double sin_phi2 = sin_phi_ * cos_delta_ + cos_phi_ * sin_delta_ * cos_theta_;
        const double u = cos_delta_ * cos_phi_ - sin_phi_ * sin_delta_ * cos_theta_;
        const double v = sin_theta_ * sin_delta_;
        GeoPoint p{rational_atan2(sin_phi2, std::sqrt(u * u + v * v)) * kToDegrees,
                   lon_ + rational_atan2(v, u) * kToDegrees};
        // A single wrap by 360 brings the longitude back toward [-180, 180].
        if (p.longitude > 180.0) p.longitude -= 360.0;
        else if (p.longitude < -180.0) p.longitude += 360.0;
        return p;
    }

private:
    static constexpr double kToRadians = 0.0174532925239284;
    static constexpr double kToDegrees = 57.2957795;
    double lon_;
    double sin_phi_ = 0.0, cos_phi_ = 1.0, sin_theta_ = 0.0, cos_theta_ = 1.0;
    double sin_step_ = 0.0, cos_step_ = 1.0;
    // delta starts at zero, so the first call already returns the point one step out, never the
    // start point.
    double sin_delta_ = 0.0, cos_delta_ = 1.0;
};

}  // namespace

PixelPoint map_pixel(const MapView& view, const PlotRect& plot, double lat, double lon) {
    return {longitude_to_x(view, plot, lon), screen_y(plot, latitude_to_y(view, plot, lat))};
}

bool inside_plot(const PlotRect& plot, const PixelPoint& p) {
    const int up = screen_y(plot, p.y);
    return p.x > plot.left && p.x < plot.right && up > plot.bottom && up < plot.top;
}

// Walks up to 179.975 degrees in each of the two directions, so the two halves together trace the
// whole circle.
std::vector<PixelLine> great_circle_lines(const MapView& view, const PlotRect& plot, double lat, double lon,
                                          double azimuth) {
    std::vector<PixelLine> lines;
    // For example, azimuth 200 gives 20, and 30 gives 210.
    const double opposite = azimuth >= 180.0 ? azimuth - 180.0 : azimuth + 180.0;
    for (const double direction : {azimuth, opposite}) {
        GreatCircleWalk walk(lat, lon, direction, kGreatCircleStepDegrees);
        GeoPoint prev{lat, lon};
        bool prev_visible = point_visible(view, lat, lon);
        PixelPoint from = map_pixel(view, plot, lat, lon);
        for (int i = 1; i <= kGreatCircleSteps; ++i) {
            const GeoPoint p = walk.next();
            const bool visible = point_visible(view, p.latitude, p.longitude);
            // A segment needs both ends visible; a hidden end restarts the pen at the current
            // point.
            if (!prev_visible || !visible) {
                prev = p;
                prev_visible = visible;
                from = map_pixel(view, plot, p.latitude, p.longitude);
                continue;
            }
            const PixelPoint to = map_pixel(view, plot, p.latitude, p.longitude);
            // A point off the plot, or on the same pixel, is skipped without moving prev or from,
            // so the next segment still starts from the last drawn pixel.
            if (!inside_plot(plot, to) || to == from) continue;
            // A jump of 90 degrees or more in either coordinate between neighbouring points is not
            // drawn, but the point still becomes the new start.
            if (std::fabs(p.latitude - prev.latitude) < 90.0 && std::fabs(p.longitude - prev.longitude) < 90.0)
                lines.push_back({from, to});
            prev = p;
            prev_visible = visible;
            from = to;
        }
    }
    return lines;
}

std::optional<DistanceCircle> distance_circle(const MapView& view, const PlotRect& plot, double lat, double lon,
                                              double distance) {
    // The negated test also refuses NaN.
    if (!(distance > 0.0)) return std::nullopt;
    DistanceCircle circle;
    for (int azimuth = 0; azimuth < 360; ++azimuth) {
        const GeoPoint p = destination_point(lat, lon, distance, azimuth);
        const PixelPoint px = map_pixel(view, plot, p.latitude, p.longitude);
        // One point per whole degree of azimuth. The points at azimuths 0, 90, 180 and 270 go to
        // cardinal even when they fall off the plot, while pixels keeps only in-plot points, with
        // consecutive duplicates removed.
        if (azimuth % 90 == 0) circle.cardinal[azimuth / 90] = px;
        if (inside_plot(plot, px) && (circle.pixels.empty() || circle.pixels.back() != px)) circle.pixels.push_back(px);
    }
    return circle;
}

// A start record only switches the target and places the pen; continuation records draw from the
// pen. The pen restarts without drawing after a hidden point, across a jump of more than 170
// degrees, or when x moves more than half the plot width, for example 400 pixels on an 800-pixel
// plot.
CoastlineLines coastline_lines(const MapView& view, const PlotRect& plot, const std::vector<MapRecord>& records) {
    CoastlineLines out;
    std::vector<PixelLine>* target = &out.shorelines;
    double prev_lat = 0.0, prev_lon = 0.0;
    bool prev_visible = false;
    int prev_x = 0;  // of the previous point, when visible
    PixelPoint pen;
    const int half_width = plot_width(plot) / 2;
    for (const MapRecord& r : records) {
        const double lat = r.latitude();
        const double lon = r.longitude();
        const bool visible = point_visible(view, lat, lon);
        // Hidden points get a zero PixelPoint. Its x is stored in prev_x but never compared,
        // because a hidden previous point restarts the pen first.
        const PixelPoint p = visible ? map_pixel(view, plot, lat, lon) : PixelPoint{};
        if (r.starts_line()) {
            // Any start code other than kMapBorderStart, such as 1001 or 1500, goes to shorelines.
            target = r.code == kMapBorderStart ? &out.borders : &out.shorelines;
            if (visible) pen = p;
        } else if (visible) {
            if (!prev_visible || std::fabs(lon - prev_lon) > 170.0 || std::fabs(lat - prev_lat) > 170.0) {
                pen = p;
            } else {
                if (std::abs(p.x - prev_x) > half_width) pen = p;
                // After a half-width jump pen already equals p, so nothing is drawn.
                if (pen != p) target->push_back({pen, p});
                pen = p;
            }
        }
        prev_lat = lat;
        prev_lon = lon;
        prev_visible = visible;
        prev_x = p.x;
    }
    return out;
}

// Sorts the corners and clips the longitudes to the view, where left > right means the view
// crosses ±180. It then clips in pixels and by latitude, and returns nullopt when no part of the
// region is in view. The box is in screen coordinates, with north giving the top edge.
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
        // A longitude is hidden when it lies in the gap between right and left: a view from 170 to
        // -170 hides 0 but not 175.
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

// One mark per visible whole degree. Labels of the 10-degree marks alternate above and below,
// starting above, counting only visible marks.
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

// One mark per whole degree from lat_bottom to lat_top inclusive, major every 10 degrees, placed
// with the rounded latitude mapping.
std::vector<ParallelMark> parallel_marks(const MapView& view, const PlotRect& plot) {
    std::vector<ParallelMark> marks;
    for (int lat = -90; lat <= 90; ++lat)
        if (lat >= view.lat_bottom && lat <= view.lat_top)
            marks.push_back({screen_y(plot, latitude_to_y_rounded(view, plot, lat)), lat, lat % 10 == 0});
    return marks;
}

}  // namespace kro
