/*
 * Installs the spectrogram command family on the frame, but only when it has a workstation.
 */
#include "gui/spectrogram/spectrogram_area.hpp"

#include "gui/frame/main_frame.hpp"
#include "gui/spectrogram/spectrogram_commands.hpp"

namespace kro {

void register_spectrogram_commands(MainFrame& frame) {
    Workstation* ws = frame.workstation();
    if (!ws) return;
    frame.install_family<SpectrogramCommands>(frame, *ws);
}

}  // namespace kro
