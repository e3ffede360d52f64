/*
 * Implements the map window's commands. The constructor sets dialog-backed defaults for the
 * choosers. install creates the MapWindow, swaps it into the frame's map sub-window, loads the
 * regions from the database and registers one dispatcher handler per command id. Most handlers
 * forward to the window (view changes, mode, azimuth lines, redraw); the rest call the members
 * here (start point, printing, station group). The station-group combo box lives on the "MAP" tool
 * bar, is refilled each time the map sub-window becomes active, and routes its activation back
 * through the frame as kStationGroupChosen. install must run before any handler or member that
 * uses window_.
 */
#include "gui/map/map_commands.hpp"

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QToolBar>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "core/messenger.hpp"
#include "db/odbc.hpp"
#include "db/other_tables.hpp"
#include "display/workstation.hpp"
#include "gui/events/hypocentre_parameters_dialog.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/map/map_window.hpp"
#include "gui/widgets/trace_font.hpp"

namespace kro {

namespace {

// Command id that the combo box's activation is fed back through, so a group choice runs like any
// other map command.
constexpr int kStationGroupChosen = 140;
constexpr int kSimpleMap = 33044;
constexpr int kCoastline = 33043;
constexpr int kRelief = 33041;
constexpr int kAzimuthLines = 33053;
// First entry of the station-group list. It matches no group name unless a group carries the same
// name, so choosing it leaves MapWindow's group index at -1 and shows every station.
const char* const kAllStations = "Seismic stations";

// Fixed four-decimal text for the dialog fields, e.g. 47.5 gives "47.5000".
QString decimal(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", v);
    return QString::fromLatin1(text);
}

// Case-insensitive, so "MAP.PDF" also selects the PDF writer; any other name gets a PNG.
bool ends_with_pdf(const std::string& path) {
    return QString::fromStdString(path).endsWith(".pdf", Qt::CaseInsensitive);
}

}  // namespace

// The default choosers open dialogs parented to window_, which is null until install sets it.
// Callers may replace both choosers through choosers() before a handler runs.
MapCommands::MapCommands(MainFrame& frame, Workstation& workstation) : frame_(frame), ws_(workstation) {
    choosers_.print_file = [this]() -> std::optional<std::string> {
        const QString path = QFileDialog::getSaveFileName(window_, "Print map", "map.png",
                                                          "PNG picture (*.png);;PDF document (*.pdf)");
        // An empty path means the dialog was cancelled. It is reported as nullopt, so the print
        // handler does nothing.
        if (path.isEmpty()) return std::nullopt;
        return path.toStdString();
    };
    choosers_.parameters = [](HypocentreParametersDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
}

void MapCommands::install() {
    // The window is created without a parent; setWidget below hands it to the map sub-window.
    window_ = new MapWindow(ws_, frame_.dispatcher(), qfont_of(ws_.context.settings.trace_font));
    window_->set_status_sink([this](const std::string& text) {
        frame_.kro_status_bar().set_status_text(QString::fromStdString(text));
    });
    // The sub-window's placeholder widget is replaced by the map window and deleted. Without a map
    // sub-window the window stays unparented and no activation hook is made.
    if (QMdiSubWindow* sub = frame_.sub_window(Receiver::Map)) {
        QWidget* shell = sub->widget();
        sub->setWidget(window_);
        delete shell;
        // Each activation of this particular sub-window refills the tool bar's station-group list
        // from the workstation's current groups.
        QObject::connect(frame_.mdi_area(), &QMdiArea::subWindowActivated, window_, [this, sub](QMdiSubWindow* s) {
            if (s == sub) show_station_groups();
        });
    }
    // Regions are read only after window_ exists, because load_regions hands them to it.
    load_regions();

    CommandDispatcher& d = frame_.dispatcher();
    // Every handler is registered under Receiver::Map. The lambdas hold w by reference, so they
    // rely on the window created above staying alive while they are registered.
    auto on = [&d](int id, std::function<void()> f) { d.register_handler(Receiver::Map, id, std::move(f)); };
    MapWindow& w = *window_;
    // Restoring installs a default-constructed MapView, that is, whatever MapView's member
    // defaults give.
    on(104, [&w] { w.set_view(MapView{}); });
    on(116, [&w] { w.set_view(zoom_in(w.view())); });
    on(117, [&w] { w.set_view(zoom_out(w.view())); });
    on(118, [&w] { w.set_view(scroll_east(w.view())); });
    on(119, [&w] { w.set_view(scroll_west(w.view())); });
    on(120, [&w] { w.set_view(scroll_north(w.view())); });
    on(121, [&w] { w.set_view(scroll_south(w.view())); });
    // The three mode commands share one handler. set_mode maps the id to a MapMode and keeps
    // exactly one of the three checked.
    for (const int id : {kSimpleMap, kCoastline, kRelief}) on(id, [this, id] { set_mode(id); });
    // Toggles the flag and then mirrors the window's resulting flag into the check mark, so the
    // menu shows the state actually in effect.
    on(kAzimuthLines, [this, &d] {
        window_->set_azimuth_lines(!window_->azimuth_lines());
        d.set_checked(kAzimuthLines, window_->azimuth_lines());
    });
    on(33054, [this] { set_start_point(); });
    on(114, [&w] { w.redraw(); });
    // Print does nothing on cancel. Otherwise a failure's text goes to the messenger as an error,
    // and success goes out as status text naming the file.
    on(113, [this] {
        const auto path = choosers_.print_file();
        if (!path) return;
        if (Status s = print_map(*path); !s) ws_.context.messenger->error(s.message());
        else ws_.context.messenger->status_text("Map written to " + *path);
    });
    on(kStationGroupChosen, [this] {
        if (QComboBox* list = station_group_list()) window_->choose_station_group(list->currentText().toStdString());
    });
    // Initial check marks: the simple map and the azimuth lines.
    d.set_checked(kSimpleMap, true);
    d.set_checked(kAzimuthLines, true);
}

// Without a main database connection nothing is loaded, and the window keeps the regions it
// already has.
void MapCommands::load_regions() {
    if (!ws_.database.main_connected()) return;
    std::vector<MapRegion> regions;
    try {
        for (const RegionRow& r : read_regions(ws_.database.main())) {
            // Rows missing any corner or the name are skipped. The name is not kept; only the four
            // corners are, converted to float.
            if (!r.lat1 || !r.lon1 || !r.lat2 || !r.lon2 || !r.name) continue;
            regions.push_back({static_cast<float>(*r.lat1), static_cast<float>(*r.lon1), static_cast<float>(*r.lat2),
                               static_cast<float>(*r.lon2)});
        }
    } catch (const DbError&) {
        // A database without map regions: the map shows none.
        regions.clear();
    }
    window_->set_regions(std::move(regions));
}

// Any id other than the coastline or relief id selects Simple.
void MapCommands::set_mode(int id) {
    const MapMode mode = id == kCoastline ? MapMode::Coastline : id == kRelief ? MapMode::Relief : MapMode::Simple;
    // Choosing the current mode again changes neither the check marks nor the window.
    if (mode == window_->mode()) return;
    CommandDispatcher& d = frame_.dispatcher();
    for (const int other : {kSimpleMap, kCoastline, kRelief}) d.set_checked(other, other == id);
    window_->set_mode(mode);
    // Only relief mode uses files. Each missing band file is listed on its own line in a single
    // warning, and its band is simply not drawn over the white ground.
    if (mode != MapMode::Relief) return;
    std::string missing;
    for (const std::string& path : window_->relief_paths())
        if (!std::filesystem::is_regular_file(path)) missing += "\n" + path;
    if (!missing.empty())
        ws_.context.messenger->warning("The relief bands of these picture files are left white (not found):" +
                                       missing);
}

// Nothing happens unless the last context menu was opened inside the plot of a non-flat view.
void MapCommands::set_start_point() {
    const std::optional<GeoPoint> at = window_->context_location();
    if (!at) return;
    HypocentreParametersDialog dialog(ws_.event, window_);
    dialog.latitude()->setText(decimal(at->latitude));
    dialog.longitude()->setText(decimal(at->longitude));
    // Latitude and longitude are always overwritten. The depth is filled from the current
    // hypocentre only when the dialog left it blank.
    if (dialog.depth()->text().trimmed().isEmpty()) dialog.depth()->setText(decimal(ws_.event.hypocentre.depth));
    // Loops until the analyst cancels or the entries apply. Each rejected apply shows its problem
    // text and opens the same dialog object again.
    for (;;) {
        if (!choosers_.parameters(dialog)) return;
        std::string problem;
        if (dialog.apply(ws_.event, problem)) break;
        ws_.context.messenger->error(problem);
    }
    // Listeners are notified only after a successful apply; a cancel returns before this line.
    ws_.context.notifier.notify_hypocentre_changed();
}

Status MapCommands::print_map(const std::string& path) {
    QSize size = window_->size();
    // A window smaller than 100 pixels on either side is printed at 1600 by 900 instead.
    if (size.width() < 100 || size.height() < 100) size = QSize(1600, 900);
    // The scene is built for the print size, so its plot rectangle fits the output rather than the
    // screen.
    const MapScene scene = window_->scene(size);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // print leaves any existing file untouched.
    QSaveFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::WriteOnly))
        return Status::failure("Cannot write the map to " + path + ": " + file.errorString().toStdString());
    if (ends_with_pdf(path)) {
        QPdfWriter writer(&file);
        writer.setTitle("Map");
        writer.setPageOrientation(size.width() >= size.height() ? QPageLayout::Landscape : QPageLayout::Portrait);
        // At 96 dpi the page viewport is measured in pixels comparable to the screen's. The scale
        // then fits the whole scene on the page without changing its aspect ratio. For example, a
        // 1600 by 900 scene on a viewport 1000 wide and 700 high is scaled by min(0.625, 0.778) =
        // 0.625.
        writer.setResolution(96);
        QPainter painter(&writer);
        const QRect page = painter.viewport();
        const double scale = std::min(static_cast<double>(page.width()) / size.width(),
                                      static_cast<double>(page.height()) / size.height());
        painter.scale(scale, scale);
        paint_map(painter, scene);
        painter.end();
    } else {
        QImage image(size, QImage::Format_RGB32);
        QPainter painter(&image);
        paint_map(painter, scene);
        painter.end();
        // A failed PNG encoding cancels the save, so no partial file is committed.
        if (!image.save(&file, "PNG")) {
            file.cancelWriting();
            return Status::failure("Cannot write the map to " + path + ": the picture could not be encoded");
        }
    }
    if (!file.commit())
        return Status::failure("Cannot write the map to " + path + ": " + file.errorString().toStdString());
    return {};
}

// The combo box is found by its object name, the decimal text of kStationGroupListId. The result
// is null when the tool bar or the box is absent.
QComboBox* MapCommands::station_group_list() const {
    QToolBar* bar = frame_.toolbar("MAP");
    return bar ? bar->findChild<QComboBox*>(QString::number(kStationGroupListId)) : nullptr;
}

void MapCommands::show_station_groups() {
    QComboBox* list = station_group_list();
    if (!list) return;
    // Signals are blocked while the list is refilled, so clearing it and setting the index emit
    // nothing to connected slots.
    list->blockSignals(true);
    list->clear();
    list->addItem(kAllStations);
    for (const StationGroup& g : ws_.stations.groups()) list->addItem(QString::fromStdString(g.name));
    // The window's current group text is matched case-insensitively (MatchFixedString). An unknown
    // text falls back to the all-stations entry at index 0.
    const int chosen = list->findText(QString::fromStdString(window_->station_group_text()), Qt::MatchFixedString);
    list->setCurrentIndex(chosen < 0 ? 0 : chosen);
    list->setMaxVisibleItems(10);
    list->blockSignals(false);
    // A dynamic property marks the box as connected, so repeated refills add only one connection.
    // That connection is tied to window_ and goes away with it.
    if (!list->property("map_connected").toBool()) {
        list->setProperty("map_connected", true);
        QObject::connect(list, &QComboBox::activated, window_,
                         [this] { frame_.run_command(frame_.active_child(), kStationGroupChosen); });
    }
    QToolBar* bar = frame_.toolbar("MAP");
    // The box is shown by making its tool-bar action visible.
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == list) a->setVisible(true);
}

}  // namespace kro
