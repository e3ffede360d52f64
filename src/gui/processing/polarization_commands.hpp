#pragma once
// The polarization commands of the waveform window: "Azimuth by 3
// components" (32711) on the main pane's selection with the panes of
// screen numbers 1, 2, 3 as Z, X (NS), Y (EW), stored with a pick on OK;
// the sliding-window diagrams of planarity (38), rectilinearity (22) and
// azimuth (37) drawn in the main pane; and the particle-motion window (43),
// redrawn while a selection is dragged.

#include <array>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "display/polarization_sources.hpp"
#include "display/workstation.hpp"
#include "dsp/polarization_windows.hpp"
#include "gui/frame/command_family.hpp"
#include "gui/waveform/trace_pane.hpp"

namespace kro {

class MainFrame;
class ParticleMotionWindow;

class PolarizationCommands : public CommandFamily {
public:
    PolarizationCommands(MainFrame& frame, Workstation& workstation);
    PolarizationCommands(const PolarizationCommands&) = delete;
    PolarizationCommands& operator=(const PolarizationCommands&) = delete;

    // Registers the handlers, creates the (hidden) particle-motion window
    // and hooks the panes' selection and activation.
    void install();

    void azimuth_by_three_components();
    void sliding_diagram(PolarizationMeasure measure);
    void show_particle_motion();
    // The particle motion of `pane`'s selection `marks` with the window's names.
    void draw_particle_motion(const TracePane& pane, const IntervalMarks& marks);

    ParticleMotionWindow* particle_motion_window() const { return motion_; }
    // Window length and shift of a station (defaults until set).
    SlidingWindowParams window_params(const std::string& station) const;

private:
    // One component's samples as the name resolves them, or an error text.
    struct Component {
        const TracePane* pane = nullptr;
        std::vector<float> samples;
        double sample_interval = 0.0;
    };
    std::optional<Component> component(const std::string& name, std::string& error) const;
    std::optional<std::array<Component, 3>> components(const std::array<std::string, 3>& names,
                                                       std::string& error) const;
    // The names of the panes with screen numbers 1, 2, 3 (raw or processed).
    std::optional<std::array<std::string, 3>> screen_names(bool processed) const;
    std::vector<PaneIdentity> pane_identities() const;
    void status(const std::string& text) const;
    void error_box(const std::string& text) const;

    MainFrame& frame_;
    Workstation& ws_;
    bool use_converted_ = false;
    std::map<std::string, SlidingWindowParams> windows_;  // by station name
    std::array<std::string, 3> names_;                    // used last by the diagrams and the motion window
    ParticleMotionWindow* motion_ = nullptr;              // owned by the frame
};

}  // namespace kro
