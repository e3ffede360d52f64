#pragma once
// The commands of the map window: restore, zoom and scroll the view
// (104, 116-121), the three drawing modes (33044 simple map, 33043
// coastlines and map regions, 33041 relief), the azimuth lines (33053),
// the start point of the location at the place of the context menu
// (33054), the station-group list of the "MAP" tool bar (140), "Print map"
// (113, the view into a PNG or PDF file) and "Redraw" (114). On install it
// puts the map window into the frame's map child window and reads the map
// regions of CONTREG. The location commands of the map (32723, 33185) are
// LocationCommands'.

#include <functional>
#include <optional>
#include <string>

#include "core/status.hpp"
#include "gui/frame/command_family.hpp"

class QComboBox;

namespace kro {

class HypocentreParametersDialog;
class MainFrame;
class MapWindow;
class Workstation;

class MapCommands : public CommandFamily {
public:
    MapCommands(MainFrame& frame, Workstation& workstation);

    // The choices asked of the analyst; by default the dialogs.
    struct Choosers {
        // The file to print into; nothing means cancelled.
        std::function<std::optional<std::string>()> print_file;
        // Runs the hypocentre parameters dialog; true on OK.
        std::function<bool(HypocentreParametersDialog&)> parameters;
    };
    Choosers& choosers() { return choosers_; }

    void install();
    MapWindow& window() { return *window_; }

    // 33054: the point of the last context menu as the hypocentre's
    // latitude and longitude, offered in the hypocentre parameters dialog.
    void set_start_point();
    // The current view, drawn at the window's size, into a PNG (or, for a
    // name ending in ".pdf", a PDF) file.
    Status print_map(const std::string& path);
    // The station-group list of the tool bar, refilled and shown; done
    // whenever the map becomes the active window.
    void show_station_groups();

private:
    void load_regions();
    void set_mode(int id);
    QComboBox* station_group_list() const;

    MainFrame& frame_;
    Workstation& ws_;
    MapWindow* window_ = nullptr;
    Choosers choosers_;
};

}  // namespace kro
