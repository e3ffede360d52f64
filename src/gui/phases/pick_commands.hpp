#pragma once
// The joints between the trace panes and the event's pick list: the panes
// draw the picks of their channels and redraw them whenever the picks
// change; a marked onset opens the mark dialog whose pick (and its copies
// on the station's other shown channels) goes into the list; a dragged
// pick takes its new time; the interval commands delete, include and
// exclude the picks of a channel; the window sorts by distance from the
// current epicentre.

#include <optional>
#include <vector>

#include "core/observers.hpp"
#include "display/workstation.hpp"
#include "gui/frame/command_family.hpp"
#include "gui/waveform/trace_pane.hpp"

namespace kro {

class MainFrame;

class PickCommands final : public CommandFamily, public EventObserver {
public:
    PickCommands(MainFrame& frame, Workstation& workstation);
    ~PickCommands() override;
    PickCommands(const PickCommands&) = delete;
    PickCommands& operator=(const PickCommands&) = delete;

    // Gives the waveform window and its panes the hooks and subscribes to
    // the notifications.
    void install();

    // The picks a pane of that channel draws.
    std::vector<PickMark> marks_of(const ChannelDescription& channel) const;
    // The mark dialog for an onset marked on `pane` at `time` with that
    // uncertainty (s); the pick goes into the list when it is confirmed.
    void mark_onset(TracePane& pane, EpochTime time, double uncertainty);
    // A dragged pick released at `time`.
    void move_pick(const ChannelDescription& channel, const PickMark& mark, EpochTime time);
    // Distance in degrees from the current epicentre; nothing without one.
    std::optional<double> distance(const ChannelDescription& channel) const;

    void picks_changed(const std::vector<ChannelName>& channels) override;
    void hypocentre_changed() override {}
    void travel_times_changed() override;

private:
    void interval_picks(TracePane& pane, int id, EpochTime start, EpochTime end);
    ChannelName name_of(int station, int channel) const;

    MainFrame& frame_;
    Workstation& ws_;
    bool subscribed_ = false;
};

}  // namespace kro
