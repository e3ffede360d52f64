#pragma once
// The STA/LTA detectors of the waveform window's panes: "Start detector
// STA\LTA" (33132) opens the sheet "Detector parms" on the current pane's
// detectors, whose Apply sets the parameters of the active panes and runs
// the detector on them; "clear list of detections" (33134) clears their
// detections. The runs of several panes go on in parallel on copies of
// their samples; their results reach the panes afterwards.

#include "core/app_context.hpp"
#include "display/command_dispatcher.hpp"
#include "dsp/pane_detection.hpp"
#include "gui/frame/command_family.hpp"

namespace kro {

class TracePane;
class WaveformWindow;

class DetectorCommands : public CommandFamily {
public:
    DetectorCommands(WaveformWindow& window, CommandDispatcher& dispatcher, AppContext& ctx);

    // Registers the handlers of 33132 and 33134.
    void install();

    // The sheet on the main pane's detectors; nothing without a main pane.
    void open_sheet();
    // Gives the active panes the parameters of one detector and keeps them
    // as the channels' detector settings (the filter flag only from the
    // KRO detector, which alone uses it).
    void set_params(DetectorKind kind, const DetectorParams& params);
    // Runs one detector on every active pane under the busy flag and the
    // wait cursor. A pane whose run is refused keeps its detections; the
    // reasons are shown together afterwards.
    void run(DetectorKind kind);
    // Clears the detections of the active panes.
    void clear();

private:
    WaveformWindow& window_;
    CommandDispatcher& dispatcher_;
    AppContext& ctx_;
};

// The copied inputs of a run on a pane.
PaneDetectorInput detector_input(const TracePane& pane, DetectorKind kind);

}  // namespace kro
