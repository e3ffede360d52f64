#pragma once
// "Spectrogram" (33250) of the waveform window: the spectrogram window, a
// child window of the frame, for the current (main) pane; made once, it
// then follows the pane the command last named.

#include "gui/frame/command_family.hpp"

class QMdiSubWindow;

namespace kro {

class MainFrame;
class SpectrogramWindow;
class Workstation;

inline constexpr int kSpectrogramCommand = 33250;

class SpectrogramCommands : public CommandFamily {
public:
    SpectrogramCommands(MainFrame& frame, Workstation& workstation);
    SpectrogramCommands(const SpectrogramCommands&) = delete;
    SpectrogramCommands& operator=(const SpectrogramCommands&) = delete;

    void install();
    void show_spectrogram();
    // Null until the command first ran.
    SpectrogramWindow* window() const { return window_; }

private:
    MainFrame& frame_;
    Workstation& ws_;
    SpectrogramWindow* window_ = nullptr;  // owned by its sub-window
    QMdiSubWindow* sub_ = nullptr;         // owned by the frame's area
};

}  // namespace kro
