#pragma once
// The map window: an equirectangular map of the globe or a part of it with
// the stations of the station table (all, or one station group's), their
// single-station distance circles, the picks' azimuths as great circles,
// the current hypocentre and, below them, nothing, the shorelines, borders
// and map regions, or the relief pictures. Everything is drawn into an
// off-screen picture, rebuilt on every change of state or size; painting
// only copies it. It redraws on every notification of changed picks,
// hypocentre or travel-time tables. The pointer shows coordinates (or,
// while Shift is held down after a press, azimuth, back azimuth and
// distance from the press point) in the status bar; two double-clicks
// zoom to the rectangle between them.

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/observers.hpp"
#include "gui/map/map_painter.hpp"

namespace kro {

class CommandDispatcher;
class Workstation;

class MapWindow final : public QWidget, public EventObserver {
public:
    MapWindow(Workstation& workstation, CommandDispatcher& dispatcher, const QFont& font, QWidget* parent = nullptr);
    ~MapWindow() override;

    const MapView& view() const { return view_; }
    void set_view(const MapView& view);
    MapMode mode() const { return mode_; }
    void set_mode(MapMode mode);
    bool azimuth_lines() const { return azimuth_lines_; }
    void set_azimuth_lines(bool on);
    // The station-group filter: the chosen entry's text; the group is the
    // last station group of exactly that name, else all stations.
    void choose_station_group(const std::string& text);
    const std::string& station_group_text() const { return group_text_; }
    int station_group() const { return group_index_; }
    void set_regions(std::vector<MapRegion> regions);

    // Rebuilds the picture from the current state and repaints.
    void redraw();
    const QImage& picture() const { return picture_; }
    // What the window draws, for a client area of `size`.
    MapScene scene(const QSize& size) const;
    PlotRect plot() const { return plot_for(size()); }
    // The relief files looked for in the program folder, and those missing.
    std::vector<std::string> relief_paths() const;

    // The place of the last context menu, and its point of the globe when
    // it lies strictly inside the plot of a map with extent.
    void set_context_point(const QPoint& point) { context_point_ = point; }
    std::optional<GeoPoint> context_location() const;

    // Where the pointer readouts go (the status bar's second pane).
    void set_status_sink(std::function<void(const std::string&)> sink) { status_ = std::move(sink); }

    void picks_changed(const std::vector<ChannelName>&) override { redraw(); }
    void hypocentre_changed() override { redraw(); }
    void travel_times_changed() override { redraw(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    PlotRect plot_for(const QSize& size) const;
    void show_status(const std::string& text);
    GeoPoint location_of(const QPoint& point) const;

    Workstation& ws_;
    CommandDispatcher& dispatcher_;
    QFont font_;
    int margin_x_ = 0;
    int margin_y_ = 0;
    MapView view_;
    MapMode mode_ = MapMode::Simple;
    bool azimuth_lines_ = true;
    std::string group_text_;
    int group_index_ = -1;
    std::vector<MapRegion> regions_;
    QImage picture_;
    bool zooming_ = false;
    QPoint zoom_anchor_, zoom_corner_;
    bool measuring_ = false;
    QPoint measure_from_;
    QPoint context_point_{-1, -1};
    std::function<void(const std::string&)> status_;
};

}  // namespace kro
