/*
 * Implements the map widget. It holds the view, mode, azimuth-line flag, station-group choice and
 * regions, and builds a MapScene from them together with the workstation's stations, picks and
 * hypocentre. On every change and resize it renders that scene off screen into picture_.
 * paintEvent only copies the picture to the screen and adds the rubber band of a zoom in progress.
 * Mouse handling shows coordinates or shift-drag measurements through the status sink, double
 * clicks open and close a zoom rectangle, and the context menu records the point that
 * context_location later reports. The window is subscribed to the workstation's notifier for its
 * whole lifetime.
 */
#include "gui/map/map_window.hpp"

#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/config.hpp"
#include "display/command_dispatcher.hpp"
#include "display/workstation.hpp"
#include "gui/waveform/trace_pane.hpp"
#include "gui/widgets/menu_builder.hpp"

namespace kro {

namespace {

constexpr int kMapContextMenu = 175;

// If distance_azimuth fails, the text shows the defaults of DistanceAzimuth rather than whatever d
// held.
std::string measurement_text(const GeoPoint& from, const GeoPoint& to) {
    DistanceAzimuth d;
    if (!distance_azimuth(from.latitude, from.longitude, to.latitude, to.longitude, d)) d = DistanceAzimuth{};
    char text[96];
    std::snprintf(text, sizeof text, "Az.=%.2f\xC2\xB0 Back az.=%.2f\xC2\xB0 Dist.=%.2f\xC2\xB0", d.azimuth,
                  d.back_azimuth, d.distance);
    return text;
}

}  // namespace

MapWindow::MapWindow(Workstation& workstation, CommandDispatcher& dispatcher, const QFont& font, QWidget* parent)
    : QWidget(parent), ws_(workstation), dispatcher_(dispatcher), font_(font) {
    setObjectName("Map");
    setWindowTitle("Map");
    setMouseTracking(true);
    // Opaque painting is declared because paintEvent covers the widget with either the picture or
    // white.
    setAttribute(Qt::WA_OpaquePaintEvent);
    const QFontMetrics metrics(font_);
    // The plot margins come from the font: three W's wide and one line high, which leaves room for
    // the grid labels.
    margin_x_ = metrics.horizontalAdvance("WWW");
    margin_y_ = metrics.height();
    ws_.context.notifier.subscribe(this);
}

MapWindow::~MapWindow() { ws_.context.notifier.unsubscribe(this); }

void MapWindow::set_view(const MapView& view) {
    view_ = view;
    redraw();
}

void MapWindow::set_mode(MapMode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    redraw();
}

void MapWindow::set_azimuth_lines(bool on) {
    azimuth_lines_ = on;
    redraw();
}

// The group is remembered by name and by index. An unmatched name, such as the all-stations entry,
// leaves the index at -1 and shows every station. With duplicate names the last match wins.
void MapWindow::choose_station_group(const std::string& text) {
    group_text_ = text;
    group_index_ = -1;
    const auto& groups = ws_.stations.groups();
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (groups[i].name == text) group_index_ = static_cast<int>(i);
    redraw();
}

void MapWindow::set_regions(std::vector<MapRegion> regions) {
    regions_ = std::move(regions);
    redraw();
}

PlotRect MapWindow::plot_for(const QSize& size) const {
    return plot_rect(size.width(), size.height(), margin_x_, margin_y_);
}

std::vector<std::string> MapWindow::relief_paths() const {
    const std::string folder = native_path(ws_.context.settings.program_folder);
    std::vector<std::string> paths;
    for (int i = 0; i < kReliefBands; ++i) paths.push_back(folder + relief_file_name(i));
    return paths;
}

MapScene MapWindow::scene(const QSize& size) const {
    MapScene s;
    s.view = view_;
    s.plot = plot_for(size);
    s.mode = mode_;
    s.azimuth_lines = azimuth_lines_;
    s.font = font_;
    // Pixels per millimetre come from the physical dpi, with a floor of 1; for example, 96 dpi
    // gives about 3.78.
    s.pixels_per_mm_x = std::max(1.0, physicalDpiX() / 25.4);
    s.pixels_per_mm_y = std::max(1.0, physicalDpiY() / 25.4);
    const auto& groups = ws_.stations.groups();
    const StationGroup* group =
        group_index_ >= 0 && group_index_ < static_cast<int>(groups.size()) ? &groups[static_cast<std::size_t>(group_index_)]
                                                                           : nullptr;
    // Distances are taken by station index. A station beyond the end of the distance list gets -1.
    const auto& distances = ws_.event.station_distance;
    for (int i = 0; i < ws_.stations.count(); ++i) {
        const CScreenFields& st = ws_.stations.at(i);
        // With a group chosen, only that group's members are kept, matched by station name.
        if (group && std::find(group->members.begin(), group->members.end(), st.name) == group->members.end()) continue;
        const double distance = i < static_cast<int>(distances.size()) ? distances[static_cast<std::size_t>(i)] : -1.0;
        s.stations.push_back({st.name, st.lat, st.lon, distance});
    }
    // Each pick with a valid azimuth and a station index inside the table yields one azimuth line
    // starting at that station.
    for (int i = 0; i < ws_.event.picks.count(); ++i) {
        const SEISMIC_PHASE* pick = ws_.event.picks.phase_at(i);
        if (!pick || !pick->azimuth_valid || pick->station_index < 0 || pick->station_index >= ws_.stations.count())
            continue;
        const CScreenFields& st = ws_.stations.at(pick->station_index);
        s.azimuths.push_back({st.lat, st.lon, pick->azimuth});
    }
    if (ws_.event.hypocentre.defined)
        s.hypocentre = GeoPoint{ws_.event.hypocentre.latitude, ws_.event.hypocentre.longitude};
    // The map file is read again for every scene built in coastline mode.
    if (mode_ == MapMode::Coastline) {
        // Missing or unusable: a map without shorelines, and the status
        // bar says why.
        const std::string path = native_path(ws_.context.settings.program_folder) + "map.pnt";
        if (Status read = read_map_file(path, s.coastlines); !read) {
            s.coastlines.clear();
            ws_.context.messenger->status_text("No shorelines: " + read.message());
        }
        s.regions = regions_;
    }
    if (mode_ == MapMode::Relief) {
        const std::vector<std::string> paths = relief_paths();
        // Relief pictures are loaded from disk for each scene. A missing file gives a null QImage,
        // which draw_relief skips.
        for (std::size_t i = 0; i < paths.size(); ++i) s.relief[i] = QImage(QString::fromStdString(paths[i]));
    }
    return s;
}

void MapWindow::redraw() {
    const QSize client = size();
    // An empty client size leaves a null picture, which paintEvent shows as white.
    if (client.isEmpty()) {
        picture_ = QImage();
        update();
        return;
    }
    picture_ = QImage(client, QImage::Format_RGB32);
    // The scene is built at the current client size, so the plot matches the widget.
    paint_map_image(picture_, scene(client));
    update();
}

void MapWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (picture_.isNull()) painter.fillRect(rect(), Qt::white);
    else painter.drawImage(0, 0, picture_);
    if (zooming_) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.drawRect(QRect(zoom_anchor_, zoom_corner_).normalized());
    }
}

void MapWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    redraw();
}

// Reverses the scene's mapping for the current client size: the y coordinate goes through screen_y
// to a latitude, and x maps straight to a longitude.
GeoPoint MapWindow::location_of(const QPoint& point) const {
    const PlotRect p = plot();
    return {y_to_latitude(view_, p, screen_y(p, point.y())), x_to_longitude(view_, p, point.x())};
}

// Gives a location only for a non-flat view and a point inside the plot. Otherwise it gives
// nothing, and set_start_point then does nothing.
std::optional<GeoPoint> MapWindow::context_location() const {
    if (flat(view_) || !inside_plot(plot(), {context_point_.x(), context_point_.y()})) return std::nullopt;
    return location_of(context_point_);
}

void MapWindow::show_status(const std::string& text) {
    if (status_) status_(text);
}

// While a zoom is open, its rubber band follows the mouse even outside the plot. While measuring,
// the coordinate display is replaced by the measurement, updated only inside the plot.
// TracePane::busy stops the rubber band and the coordinate text but not the measurement. Outside
// the plot the status becomes a single space.
void MapWindow::mouseMoveEvent(QMouseEvent* event) {
    if (flat(view_)) return;
    const QPoint at = event->position().toPoint();
    const bool inside = inside_plot(plot(), {at.x(), at.y()});
    if (zooming_) {
        if (TracePane::busy) return;
        zoom_corner_ = at;
        update();
    }
    if (measuring_) {
        if (inside) show_status(measurement_text(location_of(measure_from_), location_of(at)));
        return;
    }
    if (TracePane::busy) return;
    if (!inside) {
        show_status(" ");
        return;
    }
    const GeoPoint g = location_of(at);
    show_status(coordinates_text(g.latitude, g.longitude));
}

void MapWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    // Shift with the left button starts a measurement from this point, unless a zoom is open. A
    // plain left press ends any measurement. Shift during a zoom leaves measuring as it was.
    if ((event->modifiers() & Qt::ShiftModifier) && !zooming_) {
        measuring_ = true;
        measure_from_ = event->position().toPoint();
    } else if (!(event->modifiers() & Qt::ShiftModifier)) {
        measuring_ = false;
    }
}

void MapWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) measuring_ = false;
}

// Zooming needs a nonzero-width, non-flat view. The first double click anchors the rectangle and
// grabs the mouse so that all mouse events reach this widget. The second double click releases the
// mouse and zooms to the rectangle. A shift double click never opens a zoom.
void MapWindow::mouseDoubleClickEvent(QMouseEvent* event) {
    if (view_.lon_width == 0.0f || flat(view_)) return;
    if ((event->modifiers() & Qt::ShiftModifier) && !zooming_) return;
    const QPoint at = event->position().toPoint();
    if (!zooming_) {
        zooming_ = true;
        zoom_anchor_ = zoom_corner_ = at;
        grabMouse();
        return;
    }
    zooming_ = false;
    releaseMouse();
    zoom_corner_ = at;
    const PlotRect p = plot();
    // The rectangle's x edges are passed in pixels, and its y edges as latitudes from location_of.
    view_ = zoom_to_rectangle(view_, p, zoom_anchor_.x(), zoom_corner_.x(), location_of(zoom_anchor_).latitude,
                              location_of(zoom_corner_).latitude);
    redraw();
}

void MapWindow::contextMenuEvent(QContextMenuEvent* event) {
    // The point is stored before the menu runs, so a command chosen from the menu can read it
    // through context_location.
    context_point_ = event->pos();
    QMenu menu(this);
    MenuCallbacks callbacks;
    // Menu entries take their enabled and checked state from the dispatcher and dispatch to
    // Receiver::Map.
    callbacks.enabled = [this](int id) { return dispatcher_.enabled(Receiver::Map, id); };
    callbacks.checked = [this](int id) { return dispatcher_.checked(id); };
    callbacks.trigger = [this](int id) { dispatcher_.dispatch(Receiver::Map, id); };
    fill_menu(menu, find_context_menu(kMapContextMenu)->entries, callbacks);
    menu.exec(event->globalPos());
}

}  // namespace kro
