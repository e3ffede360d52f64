/*
 * Installs the processing command families on the main frame: the detector commands always, and
 * the polarization and response commands only when the frame has a workstation.
 */
#include "gui/processing/processing_area.hpp"

#include "gui/frame/main_frame.hpp"
#include "gui/processing/detector_commands.hpp"
#include "gui/processing/polarization_commands.hpp"
#include "gui/processing/response_commands.hpp"

namespace kro {

void register_processing_commands(MainFrame& frame) {
    frame.install_family<DetectorCommands>(frame.waveforms(), frame.dispatcher(), frame.context());
    Workstation* ws = frame.workstation();
    if (!ws) return;
    frame.install_family<PolarizationCommands>(frame, *ws);
    frame.install_family<ResponseCommands>(frame, *ws);
}

}  // namespace kro
