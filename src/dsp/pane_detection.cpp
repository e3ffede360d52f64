/*
 * Detector runs over several panes advance in lockstep. start_scan picks the samples each detector
 * reads and starts it. run_pane_detectors then loops: it sums progress, collects the running
 * scans, asks the progress object whether to go on, and advances every running scan by one piece
 * in parallel. advance feeds scan_onsets, which moves scan.next; at the end the detections move
 * into the result. Each round touches each scan from one task only, so the tasks share no scan.
 */
#include "dsp/pane_detection.hpp"

#include <span>
#include <string>
#include <utility>

#include "core/parallel_for.hpp"

namespace kro {

namespace {

// One pane's run between two pieces: which detector reads which samples.
struct PaneScan {
    PaneDetectorInput input;
    std::span<const float> samples;  // of input's vectors, whose buffers moving keeps
    double rate = 0.0;
    EpochTime start = 0.0;
    OnsetScan scan;
    PaneDetectorResult result;
    bool running = false;  // started and not at its end
};

// A refused start leaves running false, so the loop never advances that scan and its result keeps
// the refusal status.
PaneScan start_scan(PaneDetectorInput input) {
    PaneScan p;
    p.input = std::move(input);
    PaneDetectorInput& in = p.input;
    p.samples = in.raw;
    p.rate = in.rate;
    p.start = in.span_start;
    // Only a filtering KRO detector switches to the processed buffer; its start shifts by
    // processed_offset (span_start 100 with offset 0.5 gives 100.5).
    if (in.kind == DetectorKind::Kro && in.kro.params.filter) {
        if (in.processed.empty()) {
            p.result.status = Status::failure("No filtered data");
            return p;
        }
        p.samples = in.processed;
        p.rate = in.processed_rate > 0.0 ? in.processed_rate : in.rate;
        p.start = in.span_start + in.processed_offset;
    }
    p.result.status = in.kind == DetectorKind::Velmora ? in.velmora.start(p.rate, p.samples.size())
                                                       : in.kro.start(p.rate, p.samples.size());
    p.running = static_cast<bool>(p.result.status);
    return p;
}

void advance(PaneScan& p, std::size_t count) {
    if (p.input.kind == DetectorKind::Velmora)
        scan_onsets(p.input.velmora, p.samples, count, p.rate, p.start, p.scan);
    else
        scan_onsets(p.input.kro, p.samples, count, p.rate, p.start, p.scan);
    // A scan not yet at its end keeps running and continues in the next round.
    if (p.scan.next < p.samples.size()) return;
    p.running = false;
    p.result.detections = std::move(p.scan.detections);
}

}  // namespace

PaneDetectorResult run_pane_detector(PaneDetectorInput input) {
    std::vector<PaneDetectorInput> one;
    one.push_back(std::move(input));
    // No progress object is passed, so the single run finishes in one advance.
    return std::move(run_pane_detectors(std::move(one)).front());
}

std::vector<PaneDetectorResult> run_pane_detectors(std::vector<PaneDetectorInput> inputs, Progress* progress) {
    std::vector<PaneScan> scans(inputs.size());
    parallel_for(inputs.size(), [&](std::size_t i) { scans[i] = start_scan(std::move(inputs[i])); });
    std::int64_t total = 0;
    for (const PaneScan& p : scans)
        if (p.running) total += static_cast<std::int64_t>(p.samples.size());
    // Without progress the piece is the largest size_t, so each running scan ends in its first
    // advance and the second round finds none running.
    const std::size_t piece = progress ? kDetectorPiece : static_cast<std::size_t>(-1);
    bool stopped = false;
    while (!stopped) {
        std::vector<std::size_t> running;
        std::int64_t done = 0;
        for (std::size_t i = 0; i < scans.size(); ++i) {
            // done sums every scan's position, while total counts only the scans that started.
            done += static_cast<std::int64_t>(scans[i].scan.next);
            if (scans[i].running) running.push_back(i);
        }
        if (running.empty()) break;
        // When step returns false, every still-running scan is marked stopped; continue then
        // re-tests the loop condition, which ends the loop.
        if (progress && !progress->step(done, total, std::to_string(running.size()) + " channel(s)")) {
            for (const std::size_t i : running) {
                scans[i].result.stopped = true;
                scans[i].running = false;
            }
            stopped = true;
            continue;
        }
        parallel_for(running.size(), [&](std::size_t k) { advance(scans[running[k]], piece); });
    }
    // Completion is reported only when the runs were not stopped.
    if (progress && !stopped) progress->step(total, total, {});
    std::vector<PaneDetectorResult> results;
    results.reserve(scans.size());
    for (PaneScan& p : scans) {
        // The Velmora detector goes back with every result, including refused and stopped ones,
        // carrying its DC level.
        p.result.velmora = std::move(p.input.velmora);
        results.push_back(std::move(p.result));
    }
    return results;
}

}  // namespace kro
