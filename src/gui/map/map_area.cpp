/*
 * Installs the map command family on the main frame, but only when the frame has a workstation.
 */
#include "gui/map/map_area.hpp"

#include "gui/frame/main_frame.hpp"
#include "gui/map/map_commands.hpp"

namespace kro {

void register_map_commands(MainFrame& frame) {
    Workstation* ws = frame.workstation();
    if (!ws) return;
    frame.install_family<MapCommands>(frame, *ws);
}

}  // namespace kro
