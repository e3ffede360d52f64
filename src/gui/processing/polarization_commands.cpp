/*
 * Implements the polarization commands on the trace panes. Every command resolves three component
 * names into sample series through component and components, which check that each pane holds the
 * raw or converted data asked for and that the three panes share one time span. screen_names
 * supplies default names from the panes with screen numbers 1 to 3. The azimuth command computes
 * inside its parameter dialog's callback and then stores the result on a pick. The sliding diagram
 * writes its values into the main pane's processed signal. names_ is shared by the diagrams and
 * the motion window, so the last names used in one preset the other.
 */
#include "gui/processing/polarization_commands.hpp"

#include <algorithm>
#include <cmath>

#include "core/messenger.hpp"
#include "dsp/particle_motion.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/processing/particle_motion_window.hpp"
#include "gui/processing/polarization_dialogs.hpp"
#include "phases/phase_sets.hpp"

namespace kro {

namespace {

// The selection bounds are ordered so that s0 <= s1 whichever way the mouse was dragged, and the
// sample count is made non-negative; a pane without a selection reports 0 samples.
ComponentPane describe(const TracePane& p) {
    ComponentPane c;
    c.screen_number = p.screen_number();
    c.is_main = p.is_main();
    const IntervalMarks& marks = p.interval();
    c.has_selection = marks.present;
    c.s0 = std::min(marks.t1, marks.t2);
    c.s1 = std::max(marks.t1, marks.t2);
    c.span_start = p.view().span_start;
    c.span_end = p.view().span_end();
    c.selected_samples = marks.present ? static_cast<std::size_t>(std::abs(marks.sample_count)) : 0;
    return c;
}

constexpr std::size_t kMinimumWindow = 3;

// The five zeros of a window whose covariance matrix is singular.
bool is_singular(const PolarizationResult& r) {
    // Exact float compares, so a result whose five values are all exactly zero counts as singular.
    return r.horizontal_azimuth == 0.0f && r.azimuth == 0.0f && r.exit_angle == 0.0f && r.planarity == 0.0f &&
           r.rectilinearity == 0.0f;
}

std::string channel_text(const TracePane& p) { return p.channel().sta + ":" + p.channel().chan; }

const char* measure_caption(PolarizationMeasure m) {
    switch (m) {
        case PolarizationMeasure::Planarity: return "Parameters for planarity calculation";
        case PolarizationMeasure::Rectilinearity: return "Parameters for rectilinearity calculation";
        case PolarizationMeasure::Azimuth: return "Parameters for azimuth calculation";
    }
    // Reached only by a value outside the three listed measures.
    return "Enter parameters of slide window";
}

const char* measure_name(PolarizationMeasure m) {
    switch (m) {
        case PolarizationMeasure::Planarity: return "Planarity";
        case PolarizationMeasure::Rectilinearity: return "Rectilinearity";
        case PolarizationMeasure::Azimuth: return "Azimuth";
    }
    return "";
}

}  // namespace

PolarizationCommands::PolarizationCommands(MainFrame& frame, Workstation& workstation)
    : frame_(frame), ws_(workstation) {}

// The hooks and the command methods dereference motion_, so install must run before any of them.
void PolarizationCommands::install() {
    motion_ = new ParticleMotionWindow(&frame_);
    motion_->hide();
    WaveformWindow& w = frame_.waveforms();
    // The amplitude dialog may already follow the selection: both do.
    auto previous = std::move(w.pane_hooks().interval_changed);
    w.pane_hooks().interval_changed = [this, previous](TracePane& pane, const IntervalMarks& marks) {
        if (previous) previous(pane, marks);
        // Redraws only while the window is visible, so dragging a selection costs nothing when it
        // is hidden.
        if (motion_->isVisible()) draw_particle_motion(pane, marks);
    };
    auto previous_activated = std::move(w.hooks().pane_activated);
    w.hooks().pane_activated = [this, previous_activated](TracePane& pane) {
        if (previous_activated) previous_activated(pane);
        const int screen = pane.screen_number();
        // Only screen numbers 1 to 3 map to the name fields 0 to 2; activating the pane with
        // screen 2 writes its raw or processed name into X, following its view.
        if (motion_->isVisible() && screen >= 1 && screen <= 3)
            motion_->set_name(screen - 1, component_name(pane.number(), pane.view().show_processed));
    };

    CommandDispatcher& d = frame_.dispatcher();
    d.register_handler(Receiver::Waveform, 32711, [this] { azimuth_by_three_components(); });
    d.register_handler(Receiver::Waveform, 38, [this] { sliding_diagram(PolarizationMeasure::Planarity); });
    d.register_handler(Receiver::Waveform, 22, [this] { sliding_diagram(PolarizationMeasure::Rectilinearity); });
    d.register_handler(Receiver::Waveform, 37, [this] { sliding_diagram(PolarizationMeasure::Azimuth); });
    d.register_handler(Receiver::Frame, 43, [this] { show_particle_motion(); });
    // Refreshes the command states now that these handlers exist.
    frame_.update_command_states();
}

SlidingWindowParams PolarizationCommands::window_params(const std::string& station) const {
    const auto it = windows_.find(station);
    // An unknown station gets default parameters, and no entry is added.
    return it == windows_.end() ? SlidingWindowParams{} : it->second;
}

void PolarizationCommands::status(const std::string& text) const { ws_.context.messenger->status_text(text); }

void PolarizationCommands::error_box(const std::string& text) const {
    ws_.context.messenger->message_box(text, "Error", MessageIcon::Error, MessageButtons::Ok);
}

std::vector<PaneIdentity> PolarizationCommands::pane_identities() const {
    std::vector<PaneIdentity> out;
    // One identity per pane, in panes() order, so an index resolved from this list also indexes
    // panes() (used at the lookup below).
    for (const TracePane* p : frame_.waveforms().panes()) out.push_back({p->number(), p->channel().sta, p->channel().chan});
    return out;
}

std::optional<PolarizationCommands::Component> PolarizationCommands::component(const std::string& name,
                                                                               std::string& error) const {
    const auto ids = pane_identities();
    const auto ref = resolve_component(name, ids);
    if (!ref) {
        error = "Wrong window name: " + name;
        return std::nullopt;
    }
    // at() throws if the resolved index is out of range.
    const TracePane* p = frame_.waveforms().panes().at(ref->pane);
    Component c;
    c.pane = p;
    if (ref->processed) {
        // !(rate > 0.0) also rejects NaN; the interval is the reciprocal, so 20 samples per second
        // gives 0.05 s.
        if (!p->has_processed() || !(p->processed_rate() > 0.0)) {
            error = "Window " + name + " (" + channel_text(*p) +
                    ") has no converted signal: filter or convert it first, or use its initial signal";
            return std::nullopt;
        }
        c.samples = p->processed();
        c.sample_interval = 1.0 / p->processed_rate();
    } else {
        if (p->view_data().count() == 0 || !(p->channel().sps > 0.0)) {
            error = "Window " + name + " (" + channel_text(*p) + ") holds no data over its time span";
            return std::nullopt;
        }
        c.samples = p->series();
        c.sample_interval = 1.0 / p->channel().sps;
    }
    return c;
}

std::optional<std::array<PolarizationCommands::Component, 3>> PolarizationCommands::components(
    const std::array<std::string, 3>& names, std::string& error) const {
    std::array<Component, 3> out;
    for (std::size_t i = 0; i < 3; ++i) {
        // Stops at the first name that fails, leaving that name's error text; later names are not
        // tried.
        auto c = component(names[i], error);
        if (!c) return std::nullopt;
        out[i] = std::move(*c);
    }
    // The samples are paired by index from each pane's span start: the spans must agree.
    const TraceView& v = out[0].pane->view();
    for (const Component& c : out) {
        // Half a sample of slack: at 100 samples per second, spans 0.004 s apart pass and spans
        // 0.006 s apart fail, for both start and length.
        const double tolerance = 0.5 * c.sample_interval;
        if (std::abs(c.pane->view().span_start - v.span_start) > tolerance ||
            std::abs(c.pane->view().span_length - v.span_length) > tolerance) {
            error = "The windows " + names[0] + ", " + names[1] + " and " + names[2] +
                    " show different time spans: align them in time first (\"Align in time\")";
            return std::nullopt;
        }
    }
    return out;
}

std::optional<std::array<std::string, 3>> PolarizationCommands::screen_names(bool processed) const {
    std::array<const TracePane*, 3> found{};
    for (const TracePane* p : frame_.waveforms().panes())
        if (p->screen_number() >= 1 && p->screen_number() <= 3) found[static_cast<std::size_t>(p->screen_number() - 1)] = p;
    if (std::any_of(found.begin(), found.end(), [](const TracePane* p) { return p == nullptr; })) return std::nullopt;
    std::array<std::string, 3> names;
    for (std::size_t i = 0; i < 3; ++i) names[i] = component_name(found[i]->number(), processed);
    return names;
}

void PolarizationCommands::azimuth_by_three_components() {
    WaveformWindow& w = frame_.waveforms();
    Messenger& messenger = *ws_.context.messenger;
    std::vector<ComponentPane> described;
    // described is built in panes() order, so the chosen indices address both described and
    // panes().
    for (const TracePane* p : w.panes()) described.push_back(describe(*p));
    const auto chosen = select_azimuth_panes(described, messenger);
    if (!chosen) return;
    std::array<TracePane*, 3> zxy{};
    std::array<int, 3> numbers{};
    for (std::size_t i = 0; i < 3; ++i) {
        zxy[i] = w.panes()[(*chosen)[i]];
        numbers[i] = zxy[i]->number();
    }
    // The chosen pane flagged as main supplies the selection that bounds the interval.
    const auto main_at = std::find_if(chosen->begin(), chosen->end(), [&](std::size_t i) { return described[i].is_main; });
    const ComponentPane main = described[*main_at];
    const TracePane& main_pane = *w.panes()[*main_at];

    int trace_count = 0;
    // One more than the highest pane number, as the bound for name checks; pane numbers 0, 1 and 4
    // give 5.
    for (const TracePane* p : w.panes()) trace_count = std::max(trace_count, p->number() + 1);
    const PhaseNameTable& phase_names = ws_.travel_times.names;
    std::optional<PolarizationResult> result;
    std::string phase;
    AzimuthParametersDialog dialog(
        numbers, use_converted_, active_phase_list(ws_.context.ini, phase_names),
        [&](const std::string& name) { return check_component_name(name, trace_count, messenger); },
        [&](const AzimuthRequest& request) {
            // Remembered even when the request then fails, so the next dialog opens with the same
            // choice.
            use_converted_ = request.converted;
            std::string error;
            const auto c = components(request.names, error);
            if (!c) {
                messenger.beep();
                error_box(error);
                return false;
            }
            // Two samples or fewer always give a singular covariance.
            if (main.has_selection && main.selected_samples < kMinimumWindow) {
                messenger.beep();
                error_box("The selected interval holds " + std::to_string(main.selected_samples) +
                          " samples: select a longer interval (at least " + std::to_string(kMinimumWindow) +
                          " samples) in the main window");
                return false;
            }
            result = azimuth_of_selection(main, {(*c)[0].samples, (*c)[0].sample_interval},
                                          {(*c)[1].samples, (*c)[1].sample_interval},
                                          {(*c)[2].samples, (*c)[2].sample_interval}, messenger);
            // A singular result is discarded, so the callback returns false and nothing is stored;
            // result and phase are read after exec.
            if (result && is_singular(*result)) {
                messenger.beep();
                error_box("The motion over the interval has no extent in one direction (a flat or missing "
                          "component?): its polarization cannot be measured");
                result.reset();
            }
            phase = request.phase;
            return result.has_value();
        },
        &frame_);
    // A cancelled dialog or a missing result stores nothing.
    if (dialog.exec() != QDialog::Accepted || !result) return;
    AzimuthResultDialog shown(*result, &frame_);
    if (shown.exec() != QDialog::Accepted) return;

    // The pick on the main pane's channel, else on the Z, X, Y channels.
    std::vector<std::pair<int, int>> channels = {{main_pane.channel().station_index, main_pane.channel().channel_index}};
    for (const TracePane* p : zxy) channels.emplace_back(p->channel().station_index, p->channel().channel_index);
    // An empty phase or a name unknown to the table gives index -1, which skips the store and
    // leads to the warning below.
    const int phase_index = phase.empty() ? -1 : phase_names.phase_index(phase);
    const SEISMIC_PHASE* pick =
        phase_index < 0 ? nullptr : store_polarization(ws_.event.picks, channels, phase_index, *result);
    if (!pick) {
        messenger.warning("There is no phase " + (phase.empty() ? std::string("(none chosen)") : phase) + " of " +
                          main_pane.channel().sta + " on " + channel_text(*zxy[0]) + ", " + channel_text(*zxy[1]) +
                          " or " + channel_text(*zxy[2]) + ": the azimuth is not stored. Mark the phase first.");
        return;
    }
    // The pick is on one of the component panes' channels.
    std::vector<ChannelName> changed;
    // If several component panes match the pick's channel, the last one wins, so at most one name
    // is reported.
    for (const TracePane* p : zxy)
        if (p->channel().station_index == pick->station_index && p->channel().channel_index == pick->channel_index)
            changed = {{p->channel().sta, p->channel().chan}};
    ws_.context.notifier.notify_picks_changed(changed);
    // The azimuth is shown with one decimal, so 123.46 reads "123.5".
    status("Azimuth " + QString::number(result->azimuth, 'f', 1).toStdString() + " stored with phase " +
           phase);
}

void PolarizationCommands::sliding_diagram(PolarizationMeasure measure) {
    WaveformWindow& w = frame_.waveforms();
    TracePane* current = w.main_pane();
    if (!current) {
        status("No main pane: activate the panes of the three components (title strip) first");
        return;
    }
    const std::string station = current->channel().sta;
    // Defaults come from the screen panes, processed when the main pane has a converted signal;
    // otherwise names_ keeps the last names used.
    if (const auto preset = screen_names(current->has_processed())) names_ = *preset;
    std::vector<std::string> pane_names;
    for (const TracePane* p : w.panes()) {
        // Each pane is offered by its raw name and, when it has a converted signal, by its
        // processed name too, each followed by its channel.
        pane_names.push_back(component_name(p->number(), false) + " " + channel_text(*p));
        if (p->has_processed()) pane_names.push_back(component_name(p->number(), true) + " " + channel_text(*p) + " (converted)");
    }
    SlidingWindowDialog dialog(
        measure_caption(measure), names_, window_params(station), pane_names,
        [&](const std::array<std::string, 3>& names, SlidingWindowParams params) {
            // The parameters and names are saved before validation, so the dialog reopens with
            // them even after an error.
            windows_[station] = params;
            names_ = names;
            std::string error;
            const auto c = components(names, error);
            if (!c) {
                error_box(error);
                return;
            }
            const ComponentSeries z{(*c)[0].samples, (*c)[0].sample_interval};
            const ComponentSeries x{(*c)[1].samples, (*c)[1].sample_interval};
            const ComponentSeries y{(*c)[2].samples, (*c)[2].sample_interval};
            // The sample intervals must be exactly equal; no tolerance is applied here.
            if (x.sample_interval != z.sample_interval || y.sample_interval != z.sample_interval) {
                error_box("Channels have different frequencies of discretization");
                return;
            }
            const auto diagram = sliding_polarization(z, x, y, params, measure);
            if (!diagram || diagram->values.empty()) {
                error_box("Data error: the components hold fewer samples than one shift of the window");
                return;
            }
            // Each value is drawn at the middle of its window, over the
            // fixed range of the measure.
            const double offset = (*c)[0].pane->view().span_start - current->view().span_start;
            // The display range is set to the measure's range before the values are written.
            current->view().processed = {diagram->min, diagram->max};
            // The rate is one value per step, so a 0.5 s step gives 2 values per second.
            current->set_processed(diagram->values, 1.0 / diagram->step_seconds,
                                   offset + diagram->window_seconds / 2.0, false, false);
            status(std::string(measure_name(measure)) + " of " + names[0] + ", " + names[1] + ", " + names[2] +
                   ": " + std::to_string(diagram->values.size()) + " windows drawn in " + channel_text(*current));
        },
        &frame_);
    dialog.exec();
}

void PolarizationCommands::show_particle_motion() {
    // Names are preset only when the window was hidden, so names edited in an open window are not
    // overwritten when it is shown again.
    const bool first = !motion_->isVisible();
    motion_->show();
    motion_->raise();
    if (first) {
        if (const TracePane* main = frame_.waveforms().main_pane(); main && screen_names(main->has_processed()))
            names_ = *screen_names(main->has_processed());
        motion_->set_names(names_);
    }
    // Draws the main pane's current selection at once, or shows how to make one.
    if (const TracePane* main = frame_.waveforms().main_pane(); main && main->interval().present)
        draw_particle_motion(*main, main->interval());
    else
        motion_->plot().set_note("Select a time interval in a pane (drag the mouse) to see its particle motion");
}

void PolarizationCommands::draw_particle_motion(const TracePane&, const IntervalMarks& marks) {
    // The names are read from the window's fields on every redraw, and names_ is updated so the
    // diagrams later start from them.
    names_ = motion_->names();
    std::string error;
    const auto c = components(names_, error);
    if (!c) {
        motion_->plot().set_note(QString::fromStdString(error));
        return;
    }
    // The selection starts at its earlier mark and is measured from the Z pane's span start, with
    // the absolute sample count as its length.
    const auto samples = motion_samples({(*c)[0].samples, (*c)[0].sample_interval},
                                        {(*c)[1].samples, (*c)[1].sample_interval},
                                        {(*c)[2].samples, (*c)[2].sample_interval}, std::min(marks.t1, marks.t2),
                                        (*c)[0].pane->view().span_start, static_cast<std::size_t>(std::abs(marks.sample_count)));
    if (!samples) {
        motion_->plot().set_note("No particle motion: the components differ in rate or hold fewer than 2 samples in "
                                 "the selection");
        return;
    }
    motion_->plot().set_motion(*samples);
}

}  // namespace kro
