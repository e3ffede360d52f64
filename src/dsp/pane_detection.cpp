#include "dsp/pane_detection.hpp"

#include <utility>

#include "core/parallel_for.hpp"

namespace kro {

PaneDetectorResult run_pane_detector(PaneDetectorInput input) {
    PaneDetectorResult result;
    DetectorRun run;
    if (input.kind == DetectorKind::Velmora) {
        run = detect_onsets(input.velmora, input.raw, input.rate, input.span_start);
    } else if (!input.kro.params.filter) {
        run = detect_onsets(input.kro, input.raw, input.rate, input.span_start);
    } else if (input.processed.empty()) {
        run.status = Status::failure("No filtered data");
    } else {
        const double rate = input.processed_rate > 0.0 ? input.processed_rate : input.rate;
        run = detect_onsets(input.kro, input.processed, rate, input.span_start + input.processed_offset);
    }
    result.status = std::move(run.status);
    result.detections = std::move(run.detections);
    result.velmora = std::move(input.velmora);
    return result;
}

std::vector<PaneDetectorResult> run_pane_detectors(std::vector<PaneDetectorInput> inputs) {
    std::vector<PaneDetectorResult> results(inputs.size());
    parallel_for(inputs.size(), [&](std::size_t i) { results[i] = run_pane_detector(std::move(inputs[i])); });
    return results;
}

}  // namespace kro
