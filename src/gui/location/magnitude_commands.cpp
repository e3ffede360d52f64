/*
 * Wires the magnitude commands into the main frame. install registers four handlers with the
 * dispatcher and subscribes this object to the event notifier once. The three waveform commands
 * work on the channel of the waveform window's main pane and beep when there is none. When the
 * user confirms, they write into the event's picks and notify picks_changed for that channel. As a
 * subscribed observer, picks_changed here recomputes the event magnitudes and refills the
 * magnitudes dialog when it is visible. That dialog is created on first use and kept for later
 * shows.
 */
#include "gui/location/magnitude_commands.hpp"

#include "display/command_dispatcher.hpp"
#include "display/workstation.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/location/magnitude_dialogs.hpp"
#include "gui/waveform/trace_pane.hpp"
#include "gui/waveform/waveform_window.hpp"
#include "location/energy_class.hpp"
#include "location/event_magnitudes.hpp"
#include "location/magnitudes.hpp"

namespace kro {

MagnitudeCommands::MagnitudeCommands(MainFrame& frame, Workstation& workstation) : frame_(frame), ws_(workstation) {}

MagnitudeCommands::~MagnitudeCommands() {
    // Unsubscribes only if install subscribed, so an object that was never installed leaves the
    // notifier alone.
    if (subscribed_) ws_.context.notifier.unsubscribe(this);
}

void MagnitudeCommands::install() {
    CommandDispatcher& d = frame_.dispatcher();
    d.register_handler(Receiver::Waveform, kCodaCommand, [this] { coda_duration(); });
    d.register_handler(Receiver::Waveform, kNomogramClassCommand, [this] { nomogram_class(); });
    d.register_handler(Receiver::Waveform, kVegikClassCommand, [this] { vegik_class(); });
    d.register_handler(Receiver::PhaseList, kEventMagnitudesCommand, [this] { show_event_magnitudes(); });
    // subscribed_ prevents a second subscription when install runs again, while the handlers are
    // registered anew each time.
    if (!subscribed_) ws_.context.notifier.subscribe(this);
    subscribed_ = true;
    frame_.update_command_states();
}

void MagnitudeCommands::coda_duration() {
    Messenger& messenger = *ws_.context.messenger;
    TracePane* pane = frame_.waveforms().main_pane();
    if (!pane) {
        messenger.beep();
        return;
    }
    const IntervalMarks& marks = pane->interval();
    // present is false until an interval has been marked on the pane.
    if (!marks.present) {
        messenger.error("Interval not selected");
        return;
    }
    const ChannelDescription channel = pane->channel();
    const PhaseNameTable& names = ws_.travel_times.names;
    std::vector<std::string> phases;
    for (int i = 0; i < names.phase_count(); ++i) phases.push_back(names.phase_name(i));
    // The coda duration is the interval length in seconds; for example, t1 = 10.0 and t2 = 52.5
    // give 42.5.
    const double length = marks.t2 - marks.t1;
    CodaDialog dialog(
        length, phases, messenger,
        [&](const std::string& phase) {
            // The phase name chosen in the dialog is mapped back to an index to form the pick key.
            const PhaseKey key{channel.station_index, channel.channel_index, names.phase_index(phase)};
            if (Status s = store_coda(ws_.event.picks, key, phase, length); !s) return s;
            ws_.context.notifier.notify_picks_changed({{channel.sta, channel.chan}});
            return Status{};
        },
        &frame_);
    dialog.exec();
}

void MagnitudeCommands::nomogram_class() {
    Messenger& messenger = *ws_.context.messenger;
    TracePane* pane = frame_.waveforms().main_pane();
    if (!pane) {
        messenger.beep();
        return;
    }
    const ChannelDescription channel = pane->channel();
    const NomogramOutcome outcome = nomogram_class_for_channel(ws_.event, ws_.stations, ws_.travel_times.names,
                                                               channel.station_index, channel.channel_index);
    if (!outcome.ok) {
        messenger.message_box(outcome.message, outcome.caption, MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    // The class is stored only when the user answers OK to the information box; Cancel leaves the
    // picks untouched.
    if (messenger.message_box(outcome.message, outcome.caption, MessageIcon::Information, MessageButtons::OkCancel) !=
        MessageAnswer::Ok)
        return;
    // The class goes to the Pg pick named in the outcome; if that pick is not found, nothing is
    // stored and nothing is shown.
    SEISMIC_PHASE* pg = ws_.event.picks.find_phase(outcome.pg);
    if (!pg) return;
    pg->energy_class = outcome.value;
    ws_.context.notifier.notify_picks_changed({{channel.sta, channel.chan}});
}

void MagnitudeCommands::vegik_class() {
    Messenger& messenger = *ws_.context.messenger;
    TracePane* pane = frame_.waveforms().main_pane();
    if (!pane) {
        messenger.beep();
        return;
    }
    const ChannelDescription channel = pane->channel();
    const PhaseNameTable& names = ws_.travel_times.names;
    const VegikInputs inputs =
        vegik_inputs(ws_.event, ws_.stations, names, channel.station_index, channel.channel_index);
    if (!inputs.ok) {
        messenger.error(inputs.message);
        return;
    }
    std::vector<std::string> phases;
    // Only phases already picked on this channel are offered, so the chosen name normally finds
    // its pick in the callback.
    for (const SEISMIC_PHASE& p : ws_.event.picks)
        if (p.station_index == channel.station_index && p.channel_index == channel.channel_index)
            phases.push_back(names.phase_name(p.phase_index));
    VegikDialog dialog(
        inputs, phases, messenger,
        [&](const std::string& phase, double k) {
            SEISMIC_PHASE* p = ws_.event.picks.find_phase(channel.station_index, channel.channel_index,
                                                         names.phase_index(phase));
            if (!p)
                return Status::failure("Phase label '" + phase +
                                       "' absent.\n Can't do association.\nCalculation result will not be saved");
            p->energy_class = k;
            ws_.context.notifier.notify_picks_changed({{channel.sta, channel.chan}});
            return Status{};
        },
        &frame_);
    dialog.exec();
}

void MagnitudeCommands::show_event_magnitudes() {
    // Created once with the frame as its Qt parent, so the frame owns it and the same instance is
    // reused.
    if (!dialog_) dialog_ = new EventMagnitudesDialog(&frame_);
    dialog_->set_lines(event_magnitude_lines(ws_.event));
    dialog_->show();
    dialog_->raise();
}

// The channel list is ignored: the whole event is recomputed, and a hidden dialog is refilled only
// when show_event_magnitudes runs again.
void MagnitudeCommands::picks_changed(const std::vector<ChannelName>&) {
    refresh_event_magnitudes(ws_.event);
    if (dialog_ && dialog_->isVisible()) dialog_->set_lines(event_magnitude_lines(ws_.event));
}

}  // namespace kro
