/*
 * Implements the instrument-response commands of the waveform window. install() loads the
 * calibration table and binds the conversion codes and measurement commands to the dispatcher and
 * to the window's convert hook. A conversion fetches each target pane's response one pane at a
 * time, then runs the numeric conversions through parallel_for_in_steps under a progress dialog,
 * and writes back only the panes it reached. A measurement reads amplitude and period from the
 * main pane, turns them into ground amplitude by calibration or by AFR, and opens the measurement
 * dialog, whose accepted result writes amplitude fields into the stored pick. TracePane::busy
 * blocks both commands while a conversion runs.
 */
#include "gui/processing/response_commands.hpp"

#include <QApplication>
#include <QCursor>

#include "core/config.hpp"
#include "core/messenger.hpp"
#include "core/parallel_steps.hpp"
#include "dsp/afr.hpp"
#include "dsp/amplitude_period.hpp"
#include "dsp/calibration_sql.hpp"
#include "dsp/ground_amplitude.hpp"
#include "dsp/pane_filter.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/processing/measurement_dialog.hpp"
#include "gui/widgets/progress_dialog.hpp"
#include "phases/phase_key.hpp"

namespace kro {
namespace {

// The wait cursor while the object lives.
struct WaitCursor {
    // Pushes the wait cursor; the destructor restores it on every path out of the scope, including
    // early returns.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    // Copying is deleted so that each object restores exactly the one override it pushed.
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

// One pane's conversion: copied inputs, then its result.
struct ConversionJob {
    // The pane the result goes back to; series and sps are copies taken before the parallel run,
    // so the workers read no pane.
    TracePane* pane = nullptr;
    std::vector<float> series;
    double sps = 0.0;
    ConversionResponse response;
    // Filled by the worker; the status decides whether the result is applied to the pane.
    std::vector<float> result;
    Status status;
};

}  // namespace

ResponseCommands::ResponseCommands(MainFrame& frame, Workstation& workstation) : frame_(frame), ws_(workstation) {}

void ResponseCommands::install() {
    // The calibration table is loaded at install time, before any of these handlers can run.
    ws_.load_calibration_table();
    WaveformWindow& w = frame_.waveforms();
    // The window's hook and every menu command reach the same convert().
    w.hooks().convert = [this](int code) { convert(code); };
    CommandDispatcher& d = frame_.dispatcher();
    for (const ConversionCommand& c : kConversionCommands)
        d.register_handler(Receiver::Waveform, c.id, [this, code = c.code] { convert(code); });
    d.register_handler(Receiver::Waveform, 33164, [this] { measure(false); });
    d.register_handler(Receiver::Waveform, 33160, [this] { measure(true); });
    // This command measures by calib when the amplitude_default setting is nonzero, and by AFR
    // otherwise.
    d.register_handler(Receiver::Waveform, 32733,
                       [this] { measure(ws_.context.settings.amplitude_default != 0); });
}

std::string ResponseCommands::program_folder() const { return native_path(ws_.context.settings.program_folder); }

std::string ResponseCommands::afr_file_of(const ChannelDescription& channel) const {
    // An out-of-range station or channel index gives an empty path instead of indexing outside the
    // tables.
    if (channel.station_index < 0 || channel.station_index >= ws_.stations.count() || channel.channel_index < 0 ||
        channel.channel_index >= static_cast<int>(kChannelSlots))
        return {};
    const std::string& name =
        ws_.stations.at(channel.station_index).slots[static_cast<std::size_t>(channel.channel_index)].calibfile;
    // The path is also empty when afr_file_path returns none.
    return afr_file_path(program_folder(), name).value_or("");
}

ConversionSources ResponseCommands::sources_of(const TracePane& pane) const {
    ConversionSources s;
    s.sta = pane.channel().sta;
    s.chan = pane.channel().chan;
    s.span_start = pane.view().span_start;
    s.database_kind = static_cast<int>(ws_.database.kind());
    Database& db = ws_.database;
    // The lambda holds the database by reference, so it checks the connection when it is called;
    // it must not be called after ws_ is gone.
    s.query = [&db](const SqlSelect& select, std::optional<std::string>& value) -> Status {
        if (!db.main_connected()) {
            // The value is cleared before the failure is returned, so a caller never sees an old
            // value together with the error.
            value.reset();
            return Status::failure("The main database is not connected");
        }
        return query_first_text(db.main(), select, value);
    };
    s.afr_file = afr_file_of(pane.channel());
    return s;
}

void ResponseCommands::convert(int code) {
    // Re-entry guard: while busy is set, the command does nothing.
    if (TracePane::busy) return;
    WaveformWindow& w = frame_.waveforms();
    const std::vector<TracePane*> targets = w.command_targets();
    if (targets.empty()) return;
    Messenger& messenger = *ws_.context.messenger;
    // Clears the status line so that an old message does not remain next to the outcome of this
    // run.
    messenger.status_text(" ");
    TracePane::busy = true;
    // The cursor is restored only when convert returns, after the error box has closed.
    WaitCursor wait;

    // The responses come from the database and files, one pane at a time
    // and with their messages; a pane without one keeps its trace.
    std::vector<ConversionJob> jobs;
    for (TracePane* pane : targets) {
        auto response = fetch_conversion_response(code, sources_of(*pane), messenger);
        // A pane whose response could not be fetched gets no job and keeps its trace;
        // fetch_conversion_response is handed the messenger for its messages.
        if (!response) continue;
        ConversionJob job;
        job.pane = pane;
        job.series = pane->series();
        job.sps = pane->channel().sps;
        job.response = std::move(*response);
        jobs.push_back(std::move(job));
    }
    // A pane is one piece: converted whole, or left as it was when stopped.
    auto name = [&jobs](std::size_t i) { return jobs[i].pane->channel().sta + ":" + jobs[i].pane->channel().chan; };
    std::size_t done = 0;
    {
        // The progress dialog lives in its own block, so it closes before any results are applied
        // or messages shown.
        ProgressDialog progress(&w, "Converting traces");
        // The code below treats the first done jobs as finished; with three jobs stopped after
        // two, done is 2 and only jobs 0 and 1 are applied.
        done = parallel_for_in_steps(
            jobs.size(),
            [&jobs](std::size_t i) {
                ConversionJob& job = jobs[i];
                // Each worker writes only its own job entry.
                job.status = run_conversion(job.series, job.sps, job.response, job.result);
            },
            &progress, name);
    }
    std::string problems;
    for (std::size_t i = 0; i < done; ++i) {
        ConversionJob& job = jobs[i];
        // A failed conversion leaves its pane untouched and adds one line to the error text.
        if (!job.status) {
            problems += name(i) + ": " + job.status.message() + "\n";
            continue;
        }
        // The result moves into the pane together with the code that made it.
        job.pane->set_converted(std::move(job.result), code);
    }
    TracePane::busy = false;
    // For example, 5 jobs with done 3 report "2 of 5 trace(s) left as they were".
    if (done < jobs.size())
        messenger.status_text("Conversion stopped: " + std::to_string(jobs.size() - done) + " of " +
                              std::to_string(jobs.size()) + " trace(s) left as they were");
    // All failures are shown in a single error box rather than one box per pane.
    if (!problems.empty()) messenger.message_box(problems, "Error", MessageIcon::Error, MessageButtons::Ok);
}

void ResponseCommands::measure(bool by_calib) {
    if (TracePane::busy) return;
    Messenger& messenger = *ws_.context.messenger;
    TracePane* pane = frame_.waveforms().main_pane();
    if (!pane) {
        // Without a main pane the only feedback is a beep.
        messenger.beep();
        return;
    }
    std::optional<TraceInterval> interval;
    // The marked interval is passed only when present; otherwise nullopt goes to the measurement
    // together with the view's span.
    if (pane->interval().present) interval = TraceInterval{pane->interval().t1, pane->interval().t2};
    AmplitudePeriod ap;
    const TraceView& v = pane->view();
    // The processed trace's start time is the view start plus its offset, and it is passed beside
    // the view start and length.
    if (const Status s = measure_amplitude_period(pane->processed(), pane->processed_rate(),
                                                  v.span_start + pane->processed_offset(), v.span_start,
                                                  v.span_length, interval, ap);
        !s) {
        messenger.beep();
        messenger.message_box(s.message(), "Error", MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    AmplitudeMeasurement m;
    m.sta = pane->channel().sta;
    m.chan = pane->channel().chan;
    m.processed_type = pane->filter_record().type;
    m.peak_to_peak = ap.peak_to_peak;
    m.period = ap.period;
    m.t1 = ap.t1;
    m.normalize = frame_.waveforms().flags().normalize_amplitude;
    // By calib uses the calibration of the data block at t1; by AFR uses the pane's database
    // query, its AFR file and the wfdisc setting.
    const std::optional<GroundAmplitude> g =
        by_calib ? ground_amplitude_calib(m, block_calib_at(pane->data(), m.t1), messenger)
                 : ground_amplitude_afr(m, sources_of(*pane).query, afr_file_of(pane->channel()),
                                        ws_.context.settings.waveforms_from_wfdisc, messenger);
    // No ground amplitude means no dialog; both conversion functions get the messenger for their
    // reports.
    if (!g) return;
    open_measurement_dialog(*pane, g->amplitude, g->period, g->magnification, g->time);
}

void ResponseCommands::open_measurement_dialog(TracePane& pane, double amplitude, double period, double response,
                                               EpochTime t1) {
    const ChannelDescription channel = pane.channel();
    const PhaseNameTable& names = ws_.travel_times.names;
    MeasurementDialogInput input;
    input.sta = channel.sta;
    input.chan = channel.chan;
    input.amplitude = amplitude;
    input.period = period;
    input.response = response;
    input.time = t1;
    for (int i = 0; i < names.phase_count(); ++i) input.phases.push_back(names.phase_name(i));
    const Hypocentre& h = ws_.event.hypocentre;
    const auto& distance = frame_.waveforms().hooks().distance;
    // A distance is asked for only when the hypocentre is defined and the window has a distance
    // hook.
    const std::optional<double> d = h.defined && distance ? distance(channel) : std::nullopt;
    // A zero distance becomes 0.001 degrees and a missing one 5 degrees; without a hypocentre, for
    // example, the dialog gets 5.0.
    input.distance_deg = d ? (*d == 0.0 ? 0.001 : *d) : 5.0;
    input.depth_km = h.defined ? h.depth : 0.0;
    input.tk_coda_s = tk_coda_duration(ws_.event.picks, names, channel.station_index, channel.channel_index);
    const std::string filter_text = filter_description(pane.filter_record(), true);
    input.filter_text = filter_text;
    input.program_folder = program_folder();
    // The calibration table path is passed only when the table has entries.
    if (!ws_.calibration.empty())
        input.calibration_table = calibration_table_path(ws_.context.ini, ws_.context.settings.program_folder);

    KROPhases& picks = ws_.event.picks;
    // Set by the dialog's callback once store_magnitudes succeeds; after the dialog closes it
    // names the pick to update.
    std::optional<PhaseKey> stored;
    MeasurementDialog dialog(
        input, *ws_.context.messenger,
        [&](const MeasurementDialogResult& r) {
            // The key combines the pane's station and channel indices with the index of the phase
            // name chosen in the dialog.
            const PhaseKey key{channel.station_index, channel.channel_index, names.phase_index(r.phase)};
            // A failed store returns its status to the dialog and leaves stored unset.
            if (const Status s = store_magnitudes(picks, key, r.phase, r.magnitudes); !s) return s;
            stored = key;
            return Status{};
        },
        &frame_);
    // Nothing more happens unless the dialog was accepted and a store succeeded.
    if (dialog.exec() != QDialog::Accepted || !stored) return;
    SEISMIC_PHASE* p = picks.find_phase(*stored);
    // When find_phase returns null, the pick is left alone.
    if (!p) return;
    p->amplitude = static_cast<float>(amplitude);
    p->period = static_cast<float>(period);
    p->amplitude_time = t1;
    p->amplitude_measured = 1;
    // The same filter description is used here that the dialog was given.
    p->amplitude_filter = filter_text;
    // Tells the listeners that this station and channel's picks changed, so they can redraw.
    ws_.context.notifier.notify_picks_changed({{channel.sta, channel.chan}});
}

}  // namespace kro
