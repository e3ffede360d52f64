#include "gui/data/data_area.hpp"

#include <memory>

#include "gui/data/data_commands.hpp"
#include "gui/data/foreign_format_commands.hpp"
#include "gui/frame/main_frame.hpp"

namespace kro {

void register_data_commands(MainFrame& frame) {
    Workstation* ws = frame.workstation();
    if (!ws) return;
    auto data = std::make_unique<DataCommands>(frame, *ws);
    data->install();
    frame.adopt(std::move(data));
    auto foreign_formats = std::make_unique<ForeignFormatCommands>(frame, *ws);
    foreign_formats->install();
    frame.adopt(std::move(foreign_formats));
}

}  // namespace kro
