#pragma once
// The marks the panes read from the main database when the waveform window
// shows them: the station's system events (EVENTLIST, command 33080) and
// the channel's stored picks (ARRIVAL, command 32772).

#include <optional>
#include <vector>

#include "display/workstation.hpp"
#include "gui/frame/command_family.hpp"
#include "gui/waveform/trace_pane.hpp"

namespace kro {

class WaveformWindow;

class DatabaseMarks : public CommandFamily {
public:
    DatabaseMarks(WaveformWindow& window, Workstation& workstation);

    // Gives the window's panes the hooks.
    void install();

    // System events of the channel's station over the span (whole seconds);
    // none while the window's flag is off or the database is closed. A
    // failed query is shown with the driver's text.
    std::vector<EpochTime> system_events(const ChannelDescription& channel, EpochTime start, EpochTime end) const;
    // The channel's stored picks over the span; none while the flag is off
    // or the database is closed. A failed query shows "Error reading
    // eventlist !" and gives nothing, so the pane keeps its marks.
    std::optional<std::vector<PickMark>> stored_picks(const ChannelDescription& channel, EpochTime start,
                                                      EpochTime end) const;

private:
    WaveformWindow& window_;
    Workstation& ws_;
};

}  // namespace kro
