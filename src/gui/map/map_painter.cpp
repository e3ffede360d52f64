/*
 * Turns a MapScene into pixels in two phases. First, map_geometry projects the coastlines, great
 * circles and distance circles in parallel into a MapGeometry. Then the painters draw the ground
 * (white fill, then relief, or coastlines plus regions) and, when the view is not flat and the
 * plot is at least 20 by 20 pixels, the overlay on top. paint_map draws both with one painter in
 * that order. paint_map_image paints ground and overlay into separate images in two parallel tasks
 * and composites the transparent overlay afterwards. The geometry must come from the same scene,
 * because its circles are indexed by station position.
 */
#include "gui/map/map_painter.hpp"

#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/parallel_for.hpp"

namespace kro {

namespace {

const QColor kStationBlue(0, 0, 255);
const QColor kRegionRed(192, 0, 0);
const QColor kBorderGrey(120, 120, 120);

QPoint qpoint(const PixelPoint& p) { return {p.x, p.y}; }

// Lines that continue one another (each starting where the one before
// ended, as walked lines and shorelines mostly do) go to the painter as one
// polyline: far fewer calls than a line each.
void draw_lines(QPainter& painter, const std::vector<PixelLine>& lines) {
    // run holds the current polyline, and a line whose start differs from the run's last point
    // closes it. For example, the lines A→B, B→C, D→E give two polylines, A,B,C and D,E.
    std::vector<QPoint> run;
    for (const PixelLine& l : lines) {
        if (run.empty() || run.back() != qpoint(l.from)) {
            if (run.size() > 1) painter.drawPolyline(run.data(), static_cast<int>(run.size()));
            run.clear();
            run.push_back(qpoint(l.from));
        }
        run.push_back(qpoint(l.to));
    }
    // Flushes the last run. With no lines the run is empty and nothing is drawn.
    if (run.size() > 1) painter.drawPolyline(run.data(), static_cast<int>(run.size()));
}

// One piece of a relief band: longitudes lon_from to lon_to (degrees) of
// the picture into the columns x_from to x_to.
void draw_relief_piece(QPainter& painter, const QImage& image, double band_bottom, double lo, double hi,
                       double lon_from, double lon_to, int x_from, int x_to, const MapScene& s) {
    // The picture spans 360 degrees of longitude across its width and 20 degrees of latitude up
    // its height, so kx and ky are pixels per degree. For example, a 3601-pixel-wide image gives
    // kx = 10, and longitude -170 maps to column (−170 + 180) × 10 = 100.
    const double kx = (image.width() - 1) / 360.0;
    const double ky = (image.height() - 1) / 20.0;
    const int sx0 = static_cast<int>((lon_from + 180.0) * kx);
    const int sx1 = static_cast<int>((lon_to + 180.0) * kx);
    // Source rows are counted upwards from the band's bottom latitude. The rectangle below flips
    // them, because image row 0 is the band's northern edge.
    const int sy0 = static_cast<int>((lo - band_bottom) * ky);
    const int sy1 = static_cast<int>((hi - band_bottom) * ky);
    const QRect source(sx0, image.height() - 1 - sy1, sx1 - sx0, sy1 - sy0);
    const int top = screen_y(s.plot, latitude_to_y(s.view, s.plot, hi));
    const int bottom = screen_y(s.plot, latitude_to_y(s.view, s.plot, lo));
    // Empty source or target rectangles, which the integer truncation can produce for thin slices,
    // are skipped.
    if (source.width() <= 0 || source.height() <= 0 || x_to <= x_from || bottom <= top) return;
    painter.drawImage(QRect(x_from, top, x_to - x_from, bottom - top), image, source);
}

void draw_relief(QPainter& painter, const MapScene& s) {
    const MapView& v = s.view;
    for (int i = 0; i < kReliefBands; ++i) {
        const QImage& image = s.relief[static_cast<std::size_t>(i)];
        // Band i covers latitudes b to t: band 0 covers 70 to 90, band 8 covers -90 to -70.
        const double b = 70.0 - 20.0 * i;
        const double t = 90.0 - 20.0 * i;
        // Null pictures and bands outside the visible latitudes are skipped, and each band drawn
        // is clipped to lo..hi.
        if (image.isNull() || !(b < v.lat_top && v.lat_bottom < t)) continue;
        const double lo = std::max<double>(v.lat_bottom, b);
        const double hi = std::min<double>(v.lat_top, t);
        // A view running past 180 degrees east is drawn in two pieces: from lon_left to 180, then
        // from -180 to lon_right.
        const bool wraps = static_cast<double>(v.lon_left) + v.lon_width > 180.0;
        const double lon_to = wraps ? 180.0 : v.lon_right;
        draw_relief_piece(painter, image, b, lo, hi, v.lon_left, lon_to, longitude_to_x(v, s.plot, v.lon_left),
                          longitude_to_x(v, s.plot, lon_to), s);
        // When lon_right is exactly 0, the second piece ends at the plot's right edge instead of
        // the mapped x of longitude 0.
        if (wraps)
            draw_relief_piece(painter, image, b, lo, hi, -180.0, v.lon_right, longitude_to_x(v, s.plot, -180.0),
                              v.lon_right == 0.0f ? s.plot.right : longitude_to_x(v, s.plot, v.lon_right), s);
    }
}

// Each region in view is hatched and outlined in red; region_box gives nothing for a region
// outside the view. save/restore keeps the pen and brush set here from reaching later drawing.
void draw_regions(QPainter& painter, const MapScene& s) {
    painter.save();
    for (const MapRegion& region : s.regions) {
        const auto box = region_box(s.view, s.plot, region);
        if (!box) continue;
        const QRect r(QPoint(box->left, box->top), QPoint(box->right, box->bottom));
        painter.fillRect(r, QBrush(kRegionRed, Qt::BDiagPattern));
        painter.setPen(QPen(kRegionRed, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(r);
    }
    painter.restore();
}

void draw_coastlines(QPainter& painter, const CoastlineLines& lines) {
    // Borders are drawn first, dashed grey, and shorelines after them in solid black, so
    // shorelines cover borders where the two coincide.
    painter.setPen(QPen(kBorderGrey, 1, Qt::DashLine));
    draw_lines(painter, lines.borders);
    painter.setPen(QPen(Qt::black, 1));
    draw_lines(painter, lines.shorelines);
}

// Whole degrees followed by the degree sign, e.g. -30 gives "-30°".
QString degrees_label(int value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return QString::fromLatin1(text) + QChar(0x00B0);
}

void draw_grid(QPainter& painter, const MapScene& s) {
    const PlotRect& p = s.plot;
    // Meridian ticks point inward from both the bottom and the top edge of the frame: 6 pixels
    // long for major marks and 3 for minor ones.
    const int top = screen_y(p, p.top);
    const int bottom = screen_y(p, p.bottom);
    const QFontMetrics metrics(s.font);
    painter.setPen(QPen(Qt::black, 1));
    const std::vector<ParallelMark> parallels = parallel_marks(s.view, p);
    for (const MeridianMark& m : meridian_marks(s.view, p)) {
        const int length = m.major ? 6 : 3;
        painter.drawLine(m.x, bottom, m.x, bottom - length);
        painter.drawLine(m.x, top, m.x, top + length);
        if (!m.major) continue;
        const QString label = degrees_label(m.longitude);
        const int w = metrics.horizontalAdvance(label);
        // Labels are centred on the tick and placed above the frame or below it, offset by the
        // font's descent or ascent as the mark requests.
        if (m.label_above) painter.drawText(m.x - w / 2, top - 1 - metrics.descent(), label);
        else painter.drawText(m.x - w / 2, bottom + 3 + metrics.ascent(), label);
        // At each major meridian, a small cross marks where it meets each major parallel lying
        // strictly inside the view's latitude range.
        for (const ParallelMark& par : parallels) {
            if (!par.major || par.latitude <= s.view.lat_bottom || par.latitude >= s.view.lat_top) continue;
            painter.drawLine(m.x - 2, par.y, m.x + 2, par.y);
            painter.drawLine(m.x, par.y - 2, m.x, par.y + 2);
        }
    }
    // Parallels get ticks on the left frame edge only. Major ones are labelled at x 0, vertically
    // centred on their line.
    for (const ParallelMark& par : parallels) {
        painter.drawLine(p.left, par.y, p.left + (par.major ? 6 : 3), par.y);
        if (par.major)
            painter.drawText(0, par.y - metrics.height() / 2 + metrics.ascent(), degrees_label(par.latitude));
    }
}

void draw_marker(QPainter& painter, const MapScene& s, const QPoint& at, const QColor& colour) {
    // The ring is 3 mm across on the device, measured from its physical dpi, around a filled
    // 4-pixel dot. For example, at 4 pixels per mm the ring is 12 pixels wide.
    const double w = 3.0 * s.pixels_per_mm_x;
    const double h = 3.0 * s.pixels_per_mm_y;
    painter.setPen(QPen(colour, 1));
    painter.setBrush(Qt::white);
    painter.drawEllipse(QRectF(at.x() - w / 2.0, at.y() - h / 2.0, w, h));
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(QRect(at.x() - 2, at.y() - 2, 4, 4));
    painter.setBrush(Qt::NoBrush);
}

void draw_distance_circle(QPainter& painter, const MapScene& s, const MapStation& st,
                          const std::optional<DistanceCircle>& circle, bool station_visible) {
    // A station whose circle entry is empty draws nothing here.
    if (!circle) return;
    painter.setPen(QPen(kStationBlue, 1));
    std::vector<QPoint> points;
    points.reserve(circle->pixels.size());
    for (const PixelPoint& px : circle->pixels) points.push_back(qpoint(px));
    painter.drawPoints(points.data(), static_cast<int>(points.size()));
    const QPoint station = qpoint(map_pixel(s.view, s.plot, st.latitude, st.longitude));
    // Each cardinal point gets a blue cross with a white centre pixel. A dotted spoke from the
    // station is added only when the station itself is in view.
    for (const PixelPoint& c : circle->cardinal) {
        const QPoint at = qpoint(c);
        if (station_visible) {
            painter.setPen(QPen(kStationBlue, 1, Qt::DotLine));
            painter.drawLine(station, at);
        }
        painter.setPen(QPen(kStationBlue, 1));
        painter.drawLine(at.x() - 2, at.y(), at.x() + 2, at.y());
        painter.drawLine(at.x(), at.y() - 2, at.x(), at.y() + 2);
        painter.setPen(QPen(Qt::white, 1));
        painter.drawPoint(at);
    }
}

// map_geometry applies the same test, so overlay geometry is computed exactly when it will be
// drawn.
bool overlay_shown(const MapScene& s) {
    return !flat(s.view) && plot_width(s.plot) >= 20 && plot_height(s.plot) >= 20;
}

void draw_overlay(QPainter& painter, const MapScene& s, const MapGeometry& g) {
    const PlotRect& p = s.plot;
    painter.setPen(QPen(Qt::black, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(QRect(QPoint(p.left, screen_y(p, p.top)), QPoint(p.right, screen_y(p, p.bottom))));
    if (s.azimuth_lines) {
        painter.setPen(QPen(Qt::red, 1));
        for (const auto& lines : g.great_circles) draw_lines(painter, lines);
    }
    draw_grid(painter, s);
    const QFontMetrics metrics(s.font);
    // g.circles is indexed like s.stations, so g must be the geometry of this same scene.
    for (std::size_t i = 0; i < s.stations.size(); ++i) {
        const MapStation& st = s.stations[i];
        const bool visible = point_visible(s.view, st.latitude, st.longitude);
        draw_distance_circle(painter, s, st, g.circles[i], visible);
        if (!visible) continue;
        const QPoint at = qpoint(map_pixel(s.view, p, st.latitude, st.longitude));
        draw_marker(painter, s, at, kStationBlue);
        painter.setPen(kStationBlue);
        painter.drawText(at.x() + 6, at.y() + metrics.ascent(), QString::fromStdString(st.name));
    }
    // The hypocentre marker is drawn last, in red, over the station markers.
    if (s.hypocentre && point_visible(s.view, s.hypocentre->latitude, s.hypocentre->longitude))
        draw_marker(painter, s, qpoint(map_pixel(s.view, p, s.hypocentre->latitude, s.hypocentre->longitude)),
                    Qt::red);
}

// The white ground, relief or coastlines, and the regions.
void paint_base(QPainter& painter, const MapScene& scene, const MapGeometry& geometry) {
    painter.fillRect(QRect(0, 0, scene.plot.left + scene.plot.right, scene.plot.client_height), Qt::white);
    painter.setFont(scene.font);
    // Transparent background mode keeps text and patterned fills from painting an opaque
    // background over the map. In Simple mode the white fill is all the ground there is.
    painter.setBackgroundMode(Qt::TransparentMode);
    if (scene.mode == MapMode::Relief) draw_relief(painter, scene);
    if (scene.mode == MapMode::Coastline) {
        draw_coastlines(painter, geometry.coastlines);
        draw_regions(painter, scene);
    }
}

}  // namespace

// Band numbers are zero-padded to two digits, e.g. 3 gives "map03.bmp".
std::string relief_file_name(int band) {
    char name[16];
    std::snprintf(name, sizeof name, "map%02d.bmp", band);
    return name;
}

MapGeometry map_geometry(const MapScene& scene) {
    MapGeometry g;
    const bool overlay = overlay_shown(scene);
    const bool coastlines = scene.mode == MapMode::Coastline;
    // Great circles are computed only when the overlay shows and the azimuth lines are on. circles
    // is always sized to the stations so that draw_overlay can index it, but it is filled only
    // when the overlay shows.
    g.great_circles.resize(overlay && scene.azimuth_lines ? scene.azimuths.size() : 0);
    g.circles.resize(scene.stations.size());
    // Tasks are numbered as follows: 0 is the coastlines, 1 to n are the n great circles, and then
    // there is one task per station. For example, 2 azimuths and 3 stations give circles_from = 3
    // and tasks 0 to 5, with task 4 being station 1.
    const std::size_t circles_from = 1 + g.great_circles.size();
    // Each task writes a different member or element of g, so no two tasks write the same object.
    parallel_for(circles_from + (overlay ? g.circles.size() : 0), [&](std::size_t task) {
        if (task == 0) {
            if (coastlines) g.coastlines = coastline_lines(scene.view, scene.plot, scene.coastlines);
        } else if (task < circles_from) {
            const MapAzimuth& a = scene.azimuths[task - 1];
            g.great_circles[task - 1] = great_circle_lines(scene.view, scene.plot, a.latitude, a.longitude, a.azimuth);
        } else {
            const MapStation& st = scene.stations[task - circles_from];
            g.circles[task - circles_from] =
                distance_circle(scene.view, scene.plot, st.latitude, st.longitude, st.distance);
        }
    });
    return g;
}

void paint_map(QPainter& painter, const MapScene& scene, const MapGeometry& geometry) {
    paint_base(painter, scene, geometry);
    if (overlay_shown(scene)) draw_overlay(painter, scene, geometry);
}

// Computes a fresh geometry on each call.
void paint_map(QPainter& painter, const MapScene& scene) { paint_map(painter, scene, map_geometry(scene)); }

void paint_map_image(QImage& image, const MapScene& scene) {
    const MapGeometry geometry = map_geometry(scene);
    // Without an overlay, a single painter draws the ground straight into image.
    if (!overlay_shown(scene)) {
        QPainter painter(&image);
        paint_base(painter, scene, geometry);
        return;
    }
    // The overlay layer is premultiplied ARGB filled with transparency, so only its drawn pixels
    // cover the ground when it is composited.
    QImage overlay(image.size(), QImage::Format_ARGB32_Premultiplied);
    overlay.fill(Qt::transparent);
    // The two tasks paint different images, each with its own QPainter. The overlay painter
    // repeats the font and background-mode setup that paint_base does for the ground.
    parallel_for(2, [&](std::size_t layer) {
        QPainter painter(layer == 0 ? &image : &overlay);
        if (layer == 0) {
            paint_base(painter, scene, geometry);
        } else {
            painter.setFont(scene.font);
            painter.setBackgroundMode(Qt::TransparentMode);
            draw_overlay(painter, scene, geometry);
        }
    });
    // Compositing after both layers keeps the overlay above the ground, the same order paint_map
    // uses.
    QPainter painter(&image);
    painter.drawImage(0, 0, overlay);
}

}  // namespace kro
