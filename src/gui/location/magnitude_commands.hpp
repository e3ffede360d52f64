#pragma once
// The magnitude commands of the workstation, on the main pane of the
// waveform window: the coda duration of the selected interval stored in a
// pick ("code", 133), the energy class by the Rautian nomogram from the Pg
// and Sg amplitudes (33170) and by VEGIK from the P- and S-group
// amplitudes of the station (33187); and the event's magnitudes with their
// spread ("Event magnitudes", kEventMagnitudesCommand of the phase list),
// kept in step with the picks: whenever they change, the event's Mb and Ms
// follow the station values and the open dialog is refilled.

#include "core/observers.hpp"
#include "gui/frame/command_family.hpp"

namespace kro {

class EventMagnitudesDialog;
class MainFrame;
class Workstation;

inline constexpr int kCodaCommand = 133;
inline constexpr int kNomogramClassCommand = 33170;
inline constexpr int kVegikClassCommand = 33187;
inline constexpr int kEventMagnitudesCommand = 33240;

class MagnitudeCommands final : public CommandFamily, public EventObserver {
public:
    MagnitudeCommands(MainFrame& frame, Workstation& workstation);
    ~MagnitudeCommands() override;
    MagnitudeCommands(const MagnitudeCommands&) = delete;
    MagnitudeCommands& operator=(const MagnitudeCommands&) = delete;

    // Registers the handlers and follows the event's notifications.
    void install();

    void coda_duration();
    void nomogram_class();
    void vegik_class();
    void show_event_magnitudes();
    // Null until first shown.
    EventMagnitudesDialog* event_magnitudes_dialog() const { return dialog_; }

    void picks_changed(const std::vector<ChannelName>& channels) override;
    void hypocentre_changed() override {}
    void travel_times_changed() override {}

private:
    MainFrame& frame_;
    Workstation& ws_;
    EventMagnitudesDialog* dialog_ = nullptr;
    bool subscribed_ = false;
};

}  // namespace kro
