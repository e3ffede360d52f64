#pragma once
// "Spectrogram" (33250) of the waveform window: the spectrogram window for
// the current (main) pane, opened once and then following the pane the
// command last named.

namespace kro {

class MainFrame;
class SpectrogramWindow;
class Workstation;

inline constexpr int kSpectrogramCommand = 33250;

class SpectrogramCommands {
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
    SpectrogramWindow* window_ = nullptr;  // owned by the frame
};

}  // namespace kro
