#include "gui/spectrogram/spectrogram_area.hpp"

#include <memory>

#include "gui/frame/main_frame.hpp"
#include "gui/spectrogram/spectrogram_commands.hpp"

namespace kro {

void register_spectrogram_commands(MainFrame& frame) {
    Workstation* ws = frame.workstation();
    if (!ws) return;
    auto spectrogram = std::make_unique<SpectrogramCommands>(frame, *ws);
    spectrogram->install();
    frame.adopt(std::move(spectrogram));
}

}  // namespace kro
