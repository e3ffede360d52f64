#pragma once
// The spectrogram area: the spectrogram child window of the current pane.

namespace kro {

class MainFrame;

// Registers "Spectrogram" with the frame (nothing without a workstation).
void register_spectrogram_commands(MainFrame& frame);

}  // namespace kro
