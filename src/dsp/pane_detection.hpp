#pragma once
// The detectors of a trace pane and one detector run over a pane's
// samples, as a pure function of copied inputs: the runs of several panes
// go on in parallel and give what they give one pane at a time.

#include <vector>

#include "core/progress.hpp"
#include "core/status.hpp"
#include "core/time.hpp"
#include "dsp/detectors.hpp"

namespace kro {

enum class DetectorKind { Kro, Velmora };

// What every trace pane owns: one detector of each kind (their parameters,
// and the Velmora detector's DC level, which outlives its runs) and the
// detections of the latest run.
struct PaneDetectors {
    CKRODetector kro;
    CVelmoraDetector velmora;
    DetectionList detections;
};

// A pane's detector run, with copies of all it reads.
struct PaneDetectorInput {
    DetectorKind kind = DetectorKind::Kro;
    CKRODetector kro;
    CVelmoraDetector velmora;
    std::vector<float> raw;         // the raw series over the displayed span
    double rate = 0.0;              // of `raw`, samples per second
    EpochTime span_start = 0.0;     // time of raw[0]
    std::vector<float> processed;   // the pane's processed buffer; empty: none
    double processed_rate = 0.0;    // samples per second
    double processed_offset = 0.0;  // s from span_start to processed[0]
};

struct PaneDetectorResult {
    // Refused: why ("No filtered data", or the detector's own reason); the
    // pane then keeps its detections.
    Status status;
    DetectionList detections;
    CVelmoraDetector velmora;  // as the run left it (its DC level)
    // Stopped when asked before the run's end: nothing to take, the pane
    // keeps its detections and its detectors.
    bool stopped = false;
};

// The KRO detector reads the processed buffer when its filter flag is set
// ("No filtered data" without one), else the raw series; the Velmora
// detector always reads the raw series.
PaneDetectorResult run_pane_detector(PaneDetectorInput input);
// run_pane_detector of every input, in parallel; results in input order.
// With `progress` all runs advance together by kDetectorPiece samples
// between two steps (samples done of all); asked to stop, every run not
// finished by then is `stopped`. The detections do not depend on the cut.
std::vector<PaneDetectorResult> run_pane_detectors(std::vector<PaneDetectorInput> inputs,
                                                   Progress* progress = nullptr);

}  // namespace kro
