#include "gui/map/map_area.hpp"

#include <memory>

#include "gui/frame/main_frame.hpp"
#include "gui/map/map_commands.hpp"

namespace kro {

void register_map_commands(MainFrame& frame) {
    Workstation* ws = frame.workstation();
    if (!ws) return;
    auto map = std::make_unique<MapCommands>(frame, *ws);
    map->install();
    frame.adopt(std::move(map));
}

}  // namespace kro
