/*
 * Runs the STA/LTA detectors on the waveform window's command-target panes and keeps their
 * parameters. open_sheet() shows the detector sheet for the main pane. The sheet's Apply first
 * stores the parameters on every target through set_params(), then runs the detector through
 * run(). run() copies each pane's inputs, runs them all under BusyDetecting and a progress dialog,
 * then hands the results back to the panes by index. TracePane::busy is set for the whole run, and
 * open_sheet() checks it.
 */
#include "gui/processing/detector_commands.hpp"

#include <QApplication>
#include <string>
#include <vector>

#include "core/messenger.hpp"
#include "gui/processing/detector_sheet.hpp"
#include "gui/waveform/waveform_window.hpp"
#include "gui/widgets/progress_dialog.hpp"

namespace kro {

namespace {

// The busy flag, the wait cursor and the status text while detectors run;
// all restored however the run ends.
class BusyDetecting {
public:
    explicit BusyDetecting(Messenger& messenger) : messenger_(messenger) {
        TracePane::busy = true;
        QApplication::setOverrideCursor(Qt::WaitCursor);
        messenger_.status_text("Detecting...");
    }
    ~BusyDetecting() {
        messenger_.status_text(" ");
        QApplication::restoreOverrideCursor();
        TracePane::busy = false;
    }
    BusyDetecting(const BusyDetecting&) = delete;
    BusyDetecting& operator=(const BusyDetecting&) = delete;

private:
    Messenger& messenger_;
};

std::string channel_text(const TracePane& pane) { return pane.channel().sta + ":" + pane.channel().chan; }

}  // namespace

PaneDetectorInput detector_input(const TracePane& pane, DetectorKind kind) {
    PaneDetectorInput input;
    input.kind = kind;
    input.kro.params = pane.detectors().kro.params;
    input.velmora = pane.detectors().velmora;
    input.raw = pane.series();
    input.rate = pane.channel().sps;
    input.span_start = pane.view().span_start;
    // The processed samples are copied only for the KRO detector, with its filter on, when the
    // pane has processed data; otherwise those input fields keep their defaults.
    if (kind == DetectorKind::Kro && input.kro.params.filter && pane.has_processed()) {
        input.processed = pane.processed();
        input.processed_rate = pane.processed_rate();
        input.processed_offset = pane.processed_offset();
    }
    return input;
}

DetectorCommands::DetectorCommands(WaveformWindow& window, CommandDispatcher& dispatcher, AppContext& ctx)
    : window_(window), dispatcher_(dispatcher), ctx_(ctx) {}

void DetectorCommands::install() {
    dispatcher_.register_handler(Receiver::Waveform, 33132, [this] { open_sheet(); });
    dispatcher_.register_handler(Receiver::Waveform, 33134, [this] { clear(); });
}

void DetectorCommands::open_sheet() {
    const TracePane* current = window_.main_pane();
    // Nothing opens while a detection run is going on.
    if (TracePane::busy) return;
    if (!current) {
        window_.command_targets();  // says in the status bar how to get one
        return;
    }
    DetectorSheet::Actions actions;
    actions.apply = [this](DetectorKind kind, const DetectorParams& params) {
        set_params(kind, params);
        run(kind);
    };
    actions.clear = [this] { clear(); };
    DetectorSheet sheet(&window_, current->detectors(), *ctx_.messenger, std::move(actions));
    sheet.exec();
}

void DetectorCommands::set_params(DetectorKind kind, const DetectorParams& params) {
    std::string problems;
    for (TracePane* pane : window_.command_targets()) {
        pane->set_detector_params(kind, params);
        const ChannelDescription& c = pane->channel();
        // A failed write still leaves the pane with its new parameters; the problem is collected
        // as a sta:chan line.
        if (Status s = write_detector_params(ctx_.user_settings, c.sta, c.chan, params, kind == DetectorKind::Kro); !s)
            problems += channel_text(*pane) + ": " + s.message() + "\n";
    }
    // All failed writes are reported together in one error message.
    if (!problems.empty()) ctx_.messenger->error(problems);
}

void DetectorCommands::run(DetectorKind kind) {
    const std::vector<TracePane*> targets = window_.command_targets();
    if (targets.empty()) return;
    std::vector<PaneDetectorInput> inputs;
    inputs.reserve(targets.size());
    for (const TracePane* pane : targets) inputs.push_back(detector_input(*pane, kind));
    std::vector<PaneDetectorResult> results;
    {
        BusyDetecting busy(*ctx_.messenger);
        ProgressDialog progress(&window_, "Detecting");
        results = run_pane_detectors(std::move(inputs), &progress);
    }
    std::vector<std::string> problems;
    std::size_t stopped = 0;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Results pair with targets by index. A stopped run leaves its pane untouched, a
        // successful one replaces the pane's detections, and a failed one adds a sta:chan line.
        // For example, three panes with one stopped and one failing give the stopped status text
        // and a one-line error.
        if (results[i].stopped) ++stopped;
        else if (results[i].status) targets[i]->take_detector_result(results[i].detections, results[i].velmora);
        else problems.push_back(channel_text(*targets[i]) + ": " + results[i].status.message());
    }
    if (stopped > 0)
        ctx_.messenger->status_text("Detection stopped: " + std::to_string(stopped) +
                                    " channel(s) keep their detections");
    if (problems.empty()) return;
    // With a single target, the error is shown without the channel prefix.
    if (targets.size() == 1) {
        ctx_.messenger->error(results.front().status.message());
        return;
    }
    std::string text;
    for (const std::string& p : problems) text += p + "\n";
    ctx_.messenger->error(text);
}

void DetectorCommands::clear() {
    for (TracePane* pane : window_.command_targets()) pane->clear_detections();
}

}  // namespace kro
