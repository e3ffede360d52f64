#pragma once
// STA/LTA onset detectors and the detection list of a trace pane.
//
// CKRODetector compares running variances: a sample is "above" when the
// short-term variance exceeds K times the long-term one, once more than
// nLTA + 1 samples came before it. A short-term window of equal values is
// never above: its running variance is 0 but for rounding, which must not
// trigger on a constant trace. CVelmoraDetector is a data logger's
// detector in 16-bit fixed point: exponential estimators of the DC level
// and of the short- and long-term mean deviation, and their ratio against
// K. A run records one detection per rising edge of "above".

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/messenger.hpp"
#include "core/progress.hpp"
#include "core/settings_tree.hpp"
#include "core/status.hpp"
#include "core/time.hpp"
#include "dsp/moving_variance.hpp"

namespace kro {

struct DetectorParams {
    double tlta = 10.0;   // long-term window, s
    double tsta = 1.0;    // short-term window, s
    double k = 4.0;       // detection level, STA/LTA
    bool filter = false;  // detect on the filtered trace (CKRODetector only)
    bool operator==(const DetectorParams&) const = default;
};

// Reads "Tlta", "Tsta", "K" and "Filter" under "KRO\Detector\<sta>\<chan>";
// missing values take "10.", "1.", "4." and "0". Filter is on when its text
// starts with anything but '0'.
DetectorParams read_detector_params(const SettingsTree& tree, std::string_view sta, std::string_view chan);
// Writes Tlta, Tsta and K ("%f") under "KRO\Detector\<sta>\<chan>", and
// Filter ("1" or "0") when `with_filter` is set.
Status write_detector_params(SettingsTree& tree, std::string_view sta, std::string_view chan,
                             const DetectorParams& params, bool with_filter);

// The ranges the detector sheet accepts: Tlta 1-999 s, Tsta 0.1-999 s and
// shorter than Tlta, K 1-1000, all finite.
Status check_detector_settings(const DetectorParams& params);

class CKRODetector {
public:
    DetectorParams params;

    // Prepares a run over `samples` samples at `rate` samples per second:
    // nLTA = trunc(rate * Tlta), nSTA = trunc(rate * Tsta), fresh windows,
    // count 0. Refused: a rate, windows or a level K that are not positive
    // numbers, a short-term window not shorter than the long-term one,
    // windows shorter than one sample, and a series the long-term window
    // cannot fill (fewer than nLTA + 3 samples).
    Status start(double rate, std::size_t samples);
    // Feeds one sample; true when it is above the detection level.
    bool step(float v);

    int n_lta() const { return n_lta_; }
    int n_sta() const { return n_sta_; }

private:
    int n_lta_ = 0, n_sta_ = 0;
    std::int32_t count_ = 0;
    CAverage sta_, lta_;
    float previous_ = 0.0f;
    std::int32_t equal_run_ = 0;  // how many of the latest samples are equal
};

class CVelmoraDetector {
public:
    DetectorParams params;  // `filter` is not used: it always reads the raw trace

    // One exponential estimator: estimate and remainder.
    struct Estimator {
        std::int16_t estimate = 0;
        std::int16_t remainder = 0;
    };
    // Unsigned 16.16 fixed point.
    struct Fixed {
        std::uint16_t integer = 0;
        std::uint16_t fraction = 0;
    };

    // Prepares a run over `samples` samples: window lengths as unsigned
    // 16-bit sample counts, K in fixed point, STA and LTA estimators and
    // count reset; the DC estimator keeps its level from earlier runs.
    // Refused as for CKRODetector, and windows too long for 16 bits at this
    // rate, a K of 65536 or more, and a series of no more than P + 1 samples.
    Status start(double rate, std::size_t samples);
    bool step(float v);

    // One step of an estimator with time constant t; gives the deviation of
    // x from the estimate before the step.
    static std::uint16_t estimate(Estimator& e, std::uint16_t t, std::uint16_t x);
    // A signed sample on the recorder's scale: its whole part in offset
    // binary (+32768, held within 0 ... 65535), halved into 0 ... 32767, so
    // that a sample of 0 is kZeroLevel and the sign never wraps.
    static std::uint16_t recorder_level(float v);
    static constexpr std::int16_t kZeroLevel = 16384;
    // K as integer part and fraction * 65535.
    static Fixed fixed_level(double k);

    std::uint16_t n_lta() const { return n_lta_; }
    std::uint16_t n_sta() const { return n_sta_; }
    std::uint16_t period() const { return period_; }  // P = 2 (nLTA + nSTA)
    Fixed ratio() const { return ratio_; }

private:
    std::uint16_t n_lta_ = 0, n_sta_ = 0, period_ = 0;
    std::int32_t count_ = 0;
    Fixed k_{};
    Estimator dc_{kZeroLevel, 0};  // starts at the level of a zero sample
    Estimator sta_{}, lta_{};
    Fixed ratio_{};
    bool above_ = false;
};

struct Detection {
    EpochTime time = 0.0;  // onset
    double tlta = 0.0;     // windows in force, s
    double tsta = 0.0;
};
using DetectionList = std::vector<Detection>;

// What a run gives: the detections, or the reason the start was refused.
struct DetectorRun {
    Status status;
    DetectionList detections;
    bool stopped = false;  // stopped when asked: no detections
};

// A started detector's run over a series fed in pieces: the detector keeps
// its state from one piece to the next, so the detections are the same
// however the series is cut.
struct OnsetScan {
    std::size_t next = 0;    // index of the next sample to feed
    bool was_above = false;  // the answer to the sample before it
    DetectionList detections;
};
// Feeds samples [scan.next, scan.next + count) of `samples` (as many as
// are left) to a detector whose start accepted the series.
void scan_onsets(CKRODetector& detector, std::span<const float> samples, std::size_t count, double rate,
                 EpochTime span_start, OnsetScan& scan);
void scan_onsets(CVelmoraDetector& detector, std::span<const float> samples, std::size_t count, double rate,
                 EpochTime span_start, OnsetScan& scan);

// Samples a detector run takes between two progress steps.
inline constexpr std::size_t kDetectorPiece = std::size_t{1} << 20;

// Runs a detector over a pane's samples (n samples from span_start at rate
// samples per second) and gives one detection per rising edge, at
// span_start + i / rate. Touches nothing but the detector. With `progress`
// the samples go in pieces of kDetectorPiece with a step (samples done of
// all) before each; asked to stop, the run gives `stopped` and nothing.
DetectorRun detect_onsets(CKRODetector& detector, std::span<const float> samples, double rate, EpochTime span_start,
                          Progress* progress = nullptr);
DetectorRun detect_onsets(CVelmoraDetector& detector, std::span<const float> samples, double rate,
                          EpochTime span_start, Progress* progress = nullptr);

// As detect_onsets; a refused start (see `start`) is shown as an error
// message and gives nothing, as does a stopped run (without a message).
std::optional<DetectionList> run_detector(CKRODetector& detector, std::span<const float> samples, double rate,
                                          EpochTime span_start, Messenger& messenger, Progress* progress = nullptr);
std::optional<DetectionList> run_detector(CVelmoraDetector& detector, std::span<const float> samples, double rate,
                                          EpochTime span_start, Messenger& messenger, Progress* progress = nullptr);

// The input of the KRO detector: the processed samples with `filter` on
// (the message "No filtered data" when the pane has none), else the raw ones.
std::optional<std::span<const float>> kro_detector_input(const DetectorParams& params, std::span<const float> raw,
                                                         const std::vector<float>* processed, Messenger& messenger);

}  // namespace kro
