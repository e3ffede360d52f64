/*
 * Installs the DataCommands and ForeignFormatCommands families on the frame, both bound to its
 * workstation.
 */
#include "gui/data/data_area.hpp"

#include "gui/data/data_commands.hpp"
#include "gui/data/foreign_format_commands.hpp"
#include "gui/frame/main_frame.hpp"

namespace kro {

void register_data_commands(MainFrame& frame) {
    Workstation* ws = frame.workstation();
    if (!ws) return;
    frame.install_family<DataCommands>(frame, *ws);
    frame.install_family<ForeignFormatCommands>(frame, *ws);
}

}  // namespace kro
