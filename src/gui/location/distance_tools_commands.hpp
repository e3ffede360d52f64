#pragma once
// The distance tools of the waveform window: "Estimate distance to
// epicenter..." (32717) on the main pane's station, "Azimuth and distance
// from coordinates specified ..." (33182), "Azimuth by P-wave arrivals"
// (32768) and "Automatic adjustment of phases..." (32724, the "Set phases"
// dialog on the main pane). Results that change the event reach the
// windows through the workstation's notifier.

#include <optional>

#include "display/channel_source.hpp"
#include "display/workstation.hpp"
#include "gui/frame/command_family.hpp"

namespace kro {

class MainFrame;

class DistanceToolsCommands final : public CommandFamily {
public:
    DistanceToolsCommands(MainFrame& frame, Workstation& workstation);

    // Registers the handlers.
    void install();

    void estimate_distance();
    void distance_calculator();
    void azimuth_by_p_arrivals();
    void set_phases();

private:
    // The channel of the main pane, none without one.
    std::optional<ChannelDescription> active_trace() const;

    MainFrame& frame_;
    Workstation& ws_;
    double depth_km_ = 5.0;  // of the distance from two phases, kept between runs
};

}  // namespace kro
