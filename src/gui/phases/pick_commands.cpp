/*
 * Connects the waveform window's trace panes to the event's pick list in the workstation.
 * install() gives the window hooks that call back into this object for the marks to draw, dragged
 * picks, marked onsets, interval commands and station distances, and it subscribes this object to
 * the notifier. Each change to the list is announced with the names of the channels it touched,
 * and picks_changed() then redraws the matching panes.
 */
#include "gui/phases/pick_commands.hpp"

#include <algorithm>

#include "core/messenger.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/phases/pick_dialog.hpp"
#include "location/geometry.hpp"
#include "phases/phase_key.hpp"
#include "phases/phase_sets.hpp"
#include "phases/pick_intervals.hpp"
#include "phases/station_names.hpp"

namespace kro {

PickCommands::PickCommands(MainFrame& frame, Workstation& workstation) : frame_(frame), ws_(workstation) {}

PickCommands::~PickCommands() {
    // Unsubscribes only after install() has subscribed, so a family that was never installed
    // leaves the notifier alone.
    if (subscribed_) ws_.context.notifier.unsubscribe(this);
}

void PickCommands::install() {
    WaveformWindow& w = frame_.waveforms();
    PaneHooks& hooks = w.pane_hooks();
    hooks.picks = [this](const ChannelDescription& c) { return marks_of(c); };
    hooks.pick_moved = [this](const ChannelDescription& c, const PickMark& m, EpochTime t) { move_pick(c, m, t); };
    // The third argument of a pick request is not used.
    hooks.pick_requested = [this](TracePane& pane, EpochTime t, int, double uncertainty) {
        mark_onset(pane, t, uncertainty);
    };
    hooks.interval_picks = [this](TracePane& pane, int id, EpochTime start, EpochTime end) {
        interval_picks(pane, id, start, end);
    };
    w.hooks().distance = [this](const ChannelDescription& c) { return distance(c); };
    ws_.context.notifier.subscribe(this);
    subscribed_ = true;
}

ChannelName PickCommands::name_of(int station, int channel) const {
    return {station_name(ws_.stations, station), channel_name(ws_.stations, station, channel)};
}

std::vector<PickMark> PickCommands::marks_of(const ChannelDescription& channel) const {
    std::vector<PickMark> marks;
    for (const SEISMIC_PHASE& p : ws_.event.picks) {
        if (p.station_index != channel.station_index || p.channel_index != channel.channel_index) continue;
        PickMark m;
        // The pick's phase key is packed into 32 bits and stored as an int; move_pick() casts it
        // back before unpacking, so the mark still finds its pick after a drag.
        m.key = static_cast<int>(pack_phase_key(key_of(p)));
        m.phase = ws_.travel_times.names.phase_name(p.phase_index);
        m.time = p.time;
        m.included = p.included != 0;
        marks.push_back(std::move(m));
    }
    return marks;
}

void PickCommands::mark_onset(TracePane& pane, EpochTime time, double uncertainty) {
    const PhaseNameTable& names = ws_.travel_times.names;
    const ChannelDescription channel = pane.channel();
    PickForm initial;
    initial.channel_type = pick_channel_types().front();
    Messenger& messenger = *ws_.context.messenger;
    std::optional<SEISMIC_PHASE> pick;
    bool copy = false;
    // The Ok callback builds the pick from the form. When marked_pick() gives nothing, it beeps
    // and returns false, which keeps the dialog open for another try.
    PickDialog dialog(PickDialog::Mode::Mark, active_phase_list(ws_.context.ini, names), initial,
                      [&](const PickForm& form) {
                          pick = marked_pick(form, channel.station_index, channel.channel_index, time, uncertainty,
                                             names);
                          if (!pick) messenger.beep();
                          copy = form.copy_to_other_channels;
                          return pick.has_value();
                      },
                      &frame_);
    // Confirmed only when the dialog was accepted and the last Ok produced a pick; the pane's
    // temporary marker is cleared either way.
    const bool confirmed = dialog.exec() == QDialog::Accepted && pick;
    pane.clear_pick_marker();
    if (!confirmed) return;
    std::vector<int> others;
    // With copying on, collects the channel index of every shown pane of the same station,
    // including the marked pane's own channel.
    if (copy)
        for (const TracePane* p : frame_.waveforms().panes())
            if (p->channel().station_index == channel.station_index) others.push_back(p->channel().channel_index);
    std::vector<ChannelName> changed;
    // insert_marked_pick() returns the channel indices whose picks changed; they become station
    // and channel names for the notification.
    for (const int c : insert_marked_pick(ws_.event.picks, *pick, others))
        changed.push_back(name_of(channel.station_index, c));
    ws_.context.notifier.notify_picks_changed(changed);
}

void PickCommands::move_pick(const ChannelDescription& channel, const PickMark& mark, EpochTime time) {
    SEISMIC_PHASE* p = ws_.event.picks.move_phase(unpack_phase_key(static_cast<std::uint32_t>(mark.key)), time);
    // A key that move_phase() cannot find changes nothing and sends no notification.
    if (!p) return;
    p->own = 1;
    ws_.context.notifier.notify_picks_changed({{channel.sta, channel.chan}});
}

void PickCommands::interval_picks(TracePane& pane, int id, EpochTime start, EpochTime end) {
    const ChannelInterval interval{pane.channel().station_index, pane.channel().channel_index, start, end};
    // Id 33156 deletes the channel's picks between start and end. Any other id sets their included
    // flag, which is true only for 33158.
    if (id == 33156) delete_phases_in_interval(ws_.event.picks, interval, ws_.stations, ws_.context.notifier);
    else
        set_included_in_interval(ws_.event.picks, interval, id == 33158, ws_.travel_times.names, ws_.stations,
                                 ws_.context.notifier);
}

std::optional<double> PickCommands::distance(const ChannelDescription& channel) const {
    const Hypocentre& h = ws_.event.hypocentre;
    // There is no distance without a defined hypocentre, for a station index outside the station
    // list, or when distance_azimuth() fails.
    if (!h.defined || channel.station_index < 0 || channel.station_index >= ws_.stations.count()) return std::nullopt;
    const CScreenFields& s = ws_.stations.at(channel.station_index);
    DistanceAzimuth d;
    if (!distance_azimuth(h.latitude, h.longitude, s.lat, s.lon, d)) return std::nullopt;
    return d.distance;
}

void PickCommands::picks_changed(const std::vector<ChannelName>& channels) {
    for (TracePane* p : frame_.waveforms().panes()) {
        const ChannelName name{p->channel().sta, p->channel().chan};
        // An empty channel list redraws every pane; otherwise only panes whose station and channel
        // names are listed are redrawn.
        if (channels.empty() || std::find(channels.begin(), channels.end(), name) != channels.end()) p->update();
    }
}

void PickCommands::travel_times_changed() {
    // marks_of() takes phase names from the travel-time tables, so a change to them can alter any
    // pane's marks.
    for (TracePane* p : frame_.waveforms().panes()) p->update();
}

}  // namespace kro
