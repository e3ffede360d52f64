#include "gui/processing/processing_area.hpp"

#include <memory>

#include "gui/frame/main_frame.hpp"
#include "gui/processing/detector_commands.hpp"
#include "gui/processing/polarization_commands.hpp"
#include "gui/processing/response_commands.hpp"

namespace kro {

void register_processing_commands(MainFrame& frame) {
    auto detectors = std::make_unique<DetectorCommands>(frame.waveforms(), frame.dispatcher(), frame.context());
    detectors->install();
    frame.adopt(std::move(detectors));
    Workstation* ws = frame.workstation();
    if (!ws) return;
    auto polarization = std::make_unique<PolarizationCommands>(frame, *ws);
    polarization->install();
    frame.adopt(std::move(polarization));
    auto response = std::make_unique<ResponseCommands>(frame, *ws);
    response->install();
    frame.adopt(std::move(response));
}

}  // namespace kro
