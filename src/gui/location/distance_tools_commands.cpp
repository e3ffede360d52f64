/*
 * Binds four waveform-window commands of the dispatcher to the distance tools, each opening a
 * modal dialog parented to the main frame. The main pane's channel is read again on every command:
 * it names the station and channel of the two-phase distance, preselects the reference station and
 * seeds the phase dialog. The plane-wave path chains two dialogs, the reference-station chooser
 * and then the fit's result, and only an accepted result is applied to the event.
 */
#include "gui/location/distance_tools_commands.hpp"

#include "gui/frame/main_frame.hpp"
#include "gui/location/distance_tools_dialogs.hpp"
#include "gui/location/set_phases_dialog.hpp"

namespace kro {

DistanceToolsCommands::DistanceToolsCommands(MainFrame& frame, Workstation& workstation)
    : frame_(frame), ws_(workstation) {}

void DistanceToolsCommands::install() {
    CommandDispatcher& d = frame_.dispatcher();
    d.register_handler(Receiver::Waveform, 32717, [this] { estimate_distance(); });
    d.register_handler(Receiver::Waveform, 33182, [this] { distance_calculator(); });
    d.register_handler(Receiver::Waveform, 32768, [this] { azimuth_by_p_arrivals(); });
    d.register_handler(Receiver::Waveform, 32724, [this] { set_phases(); });
}

std::optional<ChannelDescription> DistanceToolsCommands::active_trace() const {
    // Only the main pane counts; with none the optional stays empty, and each caller decides what
    // that means.
    if (const TracePane* p = frame_.waveforms().main_pane()) return p->channel();
    return std::nullopt;
}

void DistanceToolsCommands::estimate_distance() {
    const std::optional<ChannelDescription> trace = active_trace();
    // Without a pane there is no station to measure from, so the command beeps, hints in the
    // status line and opens nothing.
    if (!trace) {
        ws_.context.messenger->beep();
        ws_.context.messenger->status_text("No pane is active: click the title strip of a pane to activate it");
        return;
    }
    // depth_km_ goes in by reference, so a depth taken by Calculate becomes the preset of the next
    // run.
    TwoPhaseDistanceDialog dialog(ws_, trace->station_index, trace->channel_index, depth_km_, &frame_);
    dialog.exec();
}

void DistanceToolsCommands::distance_calculator() {
    DistanceAzimuthDialog dialog(ws_.event.hypocentre, *ws_.context.messenger, &frame_);
    dialog.exec();
}

void DistanceToolsCommands::azimuth_by_p_arrivals() {
    const std::optional<ChannelDescription> trace = active_trace();
    // With no active pane -1 is passed, which matches no row, so the list opens with nothing
    // chosen.
    ReferenceStationDialog chooser(ws_.stations, trace ? trace->station_index : -1, *ws_.context.messenger, &frame_);
    // Cancel, or a station index below zero, ends the command before any fit is made.
    if (chooser.exec() != QDialog::Accepted || chooser.station() < 0) return;
    const int reference = chooser.station();
    const PlaneWaveFit fit = fit_plane_wave(ws_.event, ws_.stations, reference);
    // A failed fit shows its own message and leaves the event untouched.
    if (!fit.ok) {
        ws_.context.messenger->message_box(fit.message, "KRO error", MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    PlaneWaveResultDialog result(fit, &frame_);
    // The event changes only when the analyst accepts the shown result.
    if (result.exec() == QDialog::Accepted) accept_plane_wave(ws_.event, reference, fit, ws_.context.notifier);
}

void DistanceToolsCommands::set_phases() {
    SetPhasesDialog dialog(ws_, active_trace(), &frame_);
    dialog.exec();
}

}  // namespace kro
