/*
 * Turns a trace of float samples into onset times with one of two STA/LTA detectors. A run works
 * in a fixed order. `start` checks the parameters and the series length and resets the detector's
 * state. The shared `scan` template then feeds samples to `step` and records a detection on each
 * false-to-true change of its answer. `run` cuts the series into pieces between progress steps.
 * `run_shown` turns a refused start into an error box. The public overloads only pick the detector
 * type for these templates. Settings are read and written as text under a key built from station
 * and channel.
 */
#include "dsp/detectors.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "dsp/text_numbers.hpp"

namespace kro {
namespace {

// Every error from this file is shown in the same form: standard caption, error icon, OK button.
void error_box(Messenger& messenger, const std::string& text) {
    messenger.message_box(text, kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
}

// trunc(rate * seconds): the samples of a window (may be huge; the checks
// below keep it within the series before it becomes an integer).
double window_samples(double rate, double seconds) { return std::trunc(rate * seconds); }

// What both detectors need of their parameters: a positive rate, windows
// and a level that are positive numbers, windows of at least one sample,
// the short-term window shorter than the long-term one.
Status check_params(const DetectorParams& p, double rate) {
    // The negated comparisons also refuse NaN, which fails every comparison.
    if (!(rate > 0.0) || !std::isfinite(rate))
        return Status::failure(printf_text("The detector needs a positive sampling rate, not %g.", rate));
    if (!(p.tsta > 0.0 && p.tlta > 0.0) || !std::isfinite(p.tsta) || !std::isfinite(p.tlta))
        return Status::failure(printf_text("The detector windows must be positive numbers of seconds: Tsta %g s, "
                                           "Tlta %g s.",
                                           p.tsta, p.tlta));
    if (!(p.k > 0.0) || !std::isfinite(p.k))
        return Status::failure(printf_text("The detection level K must be a positive number, not %g.", p.k));
    // Example: at 100 samples per second, Tsta 0.005 s gives trunc(0.5) = 0 samples, so it is
    // refused.
    if (window_samples(rate, p.tsta) < 1.0 || window_samples(rate, p.tlta) < 1.0)
        return Status::failure(printf_text("The detector windows must hold at least one sample: Tsta %g s and Tlta "
                                           "%g s at %g samples per second.",
                                           p.tsta, p.tlta, rate));
    // This ceiling keeps the later casts of the window lengths to int within range.
    constexpr double kMaxWindow = std::numeric_limits<std::int32_t>::max();
    if (window_samples(rate, p.tsta) > kMaxWindow || window_samples(rate, p.tlta) > kMaxWindow)
        return Status::failure(printf_text("The detector windows may hold at most %.0f samples: Tsta %g s and Tlta "
                                           "%g s at %g samples per second.",
                                           kMaxWindow, p.tsta, p.tlta, rate));
    // This is compared in seconds; the counts after truncation may still be equal.
    if (!(p.tsta < p.tlta))
        return Status::failure(printf_text("The short-term window (Tsta %g s) must be shorter than the long-term "
                                           "one (Tlta %g s).",
                                           p.tsta, p.tlta));
    return {};
}

// A run can only answer once `needed` samples came before: a series not
// longer than that is refused rather than scanned in vain (and a window is
// never allocated beyond the series).
Status check_length(const DetectorParams& p, double rate, double needed, std::size_t samples) {
    // Example: with nLTA = 1000 the KRO detector passes 1002, so the series needs at least 1003
    // samples.
    if (needed < static_cast<double>(samples)) return {};
    return Status::failure(printf_text("The trace of %zu samples is too short for the detector windows (Tsta %g s, "
                                       "Tlta %g s at %g samples per second): the detector answers only after %.0f "
                                       "samples.",
                                       samples, p.tsta, p.tlta, rate, needed));
}

template <typename Detector>
void scan(Detector& detector, std::span<const float> samples, std::size_t count, double rate, EpochTime span_start,
          OnsetScan& state) {
    // If `next` is already past the end, `left` is 0 and nothing is fed.
    const std::size_t left = state.next < samples.size() ? samples.size() - state.next : 0;
    const std::size_t end = state.next + std::min(count, left);
    for (std::size_t i = state.next; i < end; ++i) {
        const bool above = detector.step(samples[i]);
        // Only a change from false to true adds a detection. `was_above` is carried in `state`, so
        // an edge that falls on a piece boundary is still seen once.
        if (above && !state.was_above)
            state.detections.push_back(
                {span_start + static_cast<double>(i) / rate, detector.params.tlta, detector.params.tsta});
        state.was_above = above;
    }
    state.next = end;
}

template <typename Detector>
DetectorRun run(Detector& detector, std::span<const float> samples, double rate, EpochTime span_start,
                Progress* progress) {
    DetectorRun result;
    // A refused start returns before any sample is fed, with no detections.
    result.status = detector.start(rate, samples.size());
    if (!result.status) return result;
    OnsetScan state;
    // Without progress the whole series is scanned in a single piece.
    const std::size_t piece = progress ? kDetectorPiece : samples.size();
    const auto total = static_cast<std::int64_t>(samples.size());
    while (state.next < samples.size()) {
        // The stop request is checked before each piece. A stop discards the detections found so
        // far.
        if (progress && !progress->step(static_cast<std::int64_t>(state.next), total, {})) {
            result.stopped = true;
            return result;
        }
        scan(detector, samples, piece, rate, span_start, state);
    }
    // This final step reports completion; its answer is ignored because the work is already done.
    if (progress) progress->step(total, total, {});
    result.detections = std::move(state.detections);
    return result;
}

template <typename Detector>
std::optional<DetectionList> run_shown(Detector& detector, std::span<const float> samples, double rate,
                                       EpochTime span_start, Messenger& messenger, Progress* progress) {
    DetectorRun result = run(detector, samples, rate, span_start, progress);
    if (!result.status) {
        error_box(messenger, result.status.message());
        return std::nullopt;
    }
    // A stopped run returns nothing and shows no message, unlike a refused start.
    if (result.stopped) return std::nullopt;
    return std::move(result.detections);
}

std::string detector_key(std::string_view sta, std::string_view chan) {
    return "KRO\\Detector\\" + std::string(sta) + "\\" + std::string(chan);
}

}  // namespace

DetectorParams read_detector_params(const SettingsTree& tree, std::string_view sta, std::string_view chan) {
    const std::string key = detector_key(sta, chan);
    // A missing value falls back to the given text, which is then parsed like a stored one.
    auto text = [&](std::string_view name, std::string_view fallback) {
        const auto value = tree.get_text(key, name);
        return value ? *value : std::string(fallback);
    };
    DetectorParams p;
    p.tlta = leading_double(text("Tlta", "10."));
    p.tsta = leading_double(text("Tsta", "1."));
    p.k = leading_double(text("K", "4."));
    const std::string filter = text("Filter", "0");
    // Empty text leaves the filter off. So does "0.5", while "10" turns it on, because only the
    // first character is tested.
    p.filter = !filter.empty() && filter.front() != '0';
    return p;
}

Status write_detector_params(SettingsTree& tree, std::string_view sta, std::string_view chan,
                             const DetectorParams& params, bool with_filter) {
    const std::string key = detector_key(sta, chan);
    // The three writes run in order and stop at the first failure, leaving any earlier values
    // already written.
    for (const auto& [name, value] : {std::pair{"Tlta", params.tlta}, std::pair{"Tsta", params.tsta},
                                      std::pair{"K", params.k}})
        if (Status s = tree.set_text(key, name, printf_text("%f", value)); !s) return s;
    // Without `with_filter` the stored Filter value is left as it was.
    if (with_filter) return tree.set_text(key, "Filter", params.filter ? "1" : "0");
    return {};
}

Status check_detector_settings(const DetectorParams& p) {
    // `within` rejects NaN and infinities before the range test.
    const auto within = [](double v, double low, double high) { return std::isfinite(v) && v >= low && v <= high; };
    if (!within(p.tlta, 1.0, 999.0))
        return Status::failure(printf_text("LTA must be a number of seconds from 1 to 999, not %g.", p.tlta));
    if (!within(p.tsta, 0.1, 999.0))
        return Status::failure(printf_text("STA must be a number of seconds from 0.1 to 999, not %g.", p.tsta));
    if (!(p.tsta < p.tlta))
        return Status::failure(printf_text("STA (%g s) must be shorter than LTA (%g s).", p.tsta, p.tlta));
    if (!within(p.k, 1.0, 1000.0))
        return Status::failure(printf_text("The detection level STA/LTA must be a number from 1 to 1000, not %g.", p.k));
    return {};
}

Status CKRODetector::start(double rate, std::size_t samples) {
    // The parameters are checked before the casts to int below, which rely on check_params's upper
    // limit.
    if (Status s = check_params(params, rate); !s) return s;
    const double n_lta = window_samples(rate, params.tlta);
    // Needs more than nLTA + 2 samples, matching the warm-up in `step`.
    if (Status s = check_length(params, rate, n_lta + 2.0, samples); !s) return s;
    const double n_sta = window_samples(rate, params.tsta);
    n_lta_ = static_cast<int>(n_lta);
    n_sta_ = static_cast<int>(n_sta);
    count_ = 0;
    // Resetting the run to 0 makes the first `step` start it at 1, whatever `previous_` holds from
    // an earlier run.
    equal_run_ = 0;
    sta_.reset(static_cast<std::size_t>(n_sta_));
    lta_.reset(static_cast<std::size_t>(n_lta_));
    return {};
}

bool CKRODetector::step(float v) {
    const double s = sta_.add(v);
    const double l = lta_.add(v);
    // Counts consecutive equal samples, capped at n_sta_ so it cannot grow without bound. Example
    // with nSTA = 100: after 100 equal samples it stays at 100, and `above` is false until a
    // different value arrives.
    equal_run_ = equal_run_ > 0 && v == previous_ ? std::min(equal_run_ + 1, n_sta_) : 1;
    previous_ = v;
    // A sample can be above only from index nLTA + 2 on, when count_ exceeds nLTA + 1.
    const bool above = count_ > n_lta_ + 1 && s > params.k * l && equal_run_ < n_sta_;
    ++count_;
    return above;
}

// Moves the estimate toward x by d / t and keeps d % t in a signed remainder. Once the remainder
// reaches t in size, a whole step moves into the estimate. Example with t 4, estimate 100 and x
// 111: d 11 gives estimate 102 and remainder 3. The next x 111 gives d 9, estimate 104 and
// remainder 4, which carries 1 for 105 with remainder 0.
std::uint16_t CVelmoraDetector::estimate(Estimator& est, std::uint16_t t, std::uint16_t x) {
    auto e = static_cast<std::uint16_t>(est.estimate);
    std::uint16_t d;
    if (x < e) {
        d = static_cast<std::uint16_t>(e - x);
        e = static_cast<std::uint16_t>(e - d / t);
        est.remainder = static_cast<std::int16_t>(est.remainder - d % t);
    } else {
        d = static_cast<std::uint16_t>(x - e);
        e = static_cast<std::uint16_t>(e + d / t);
        est.remainder = static_cast<std::int16_t>(est.remainder + d % t);
    }
    // C++ division truncates toward zero, so a remainder of -5 with t 4 carries -1 and keeps -1.
    const int g = static_cast<int>(est.remainder) / static_cast<int>(t);
    e = static_cast<std::uint16_t>(e + g);
    est.remainder = static_cast<std::int16_t>(static_cast<int>(est.remainder) % static_cast<int>(t));
    est.estimate = static_cast<std::int16_t>(e);
    return d;
}

std::uint16_t CVelmoraDetector::recorder_level(float v) {
    // A non-finite sample is read as 0, which maps to kZeroLevel.
    const double whole = std::isfinite(v) ? std::trunc(static_cast<double>(v)) : 0.0;
    // Example: -1.7 truncates to -1, becomes 32767 in offset binary and halves to 16383. 100000
    // clamps to 65535 and halves to 32767.
    const auto offset_binary = static_cast<std::uint16_t>(std::clamp(whole + 32768.0, 0.0, 65535.0));
    return static_cast<std::uint16_t>(offset_binary >> 1);
}

CVelmoraDetector::Fixed CVelmoraDetector::fixed_level(double k) {
    const double whole = std::trunc(k);
    Fixed f;
    f.integer = static_cast<std::uint16_t>(static_cast<long long>(whole));
    // Example: K 4.5 gives integer 4 and fraction trunc(0.5 * 65535) = 32767.
    f.fraction = static_cast<std::uint16_t>(static_cast<long long>(std::trunc((k - whole) * 65535.0)));
    return f;
}

Status CVelmoraDetector::start(double rate, std::size_t samples) {
    if (Status s = check_params(params, rate); !s) return s;
    const double n_lta = window_samples(rate, params.tlta);
    const double n_sta = window_samples(rate, params.tsta);
    // Keeps the period 2 (nLTA + nSTA) within 16 bits, so the uint16 casts below keep their value.
    if (2.0 * (n_lta + n_sta) > 65535.0)
        return Status::failure(printf_text("The fixed-point detector counts in 16 bits: 2 x (Tlta + Tsta) may hold at "
                                           "most 65535 samples (Tsta %g s, Tlta %g s at %g samples per second).",
                                           params.tsta, params.tlta, rate));
    // With K positive and below 65536, the cast of its whole part to uint16 in fixed_level fits.
    if (!(params.k < 65536.0))
        return Status::failure(printf_text("The detection level %g does not fit the fixed-point detector.", params.k));
    // The series must hold at least P + 2 samples.
    if (Status s = check_length(params, rate, 2.0 * (n_lta + n_sta) + 1.0, samples); !s) return s;
    n_lta_ = static_cast<std::uint16_t>(n_lta);
    n_sta_ = static_cast<std::uint16_t>(n_sta);
    period_ = static_cast<std::uint16_t>(2 * (n_lta_ + n_sta_));
    count_ = 0;
    k_ = fixed_level(params.k);
    // `dc_` is not reset here, so the DC level carries over from earlier runs.
    sta_ = {};
    lta_ = {};
    ratio_ = {};
    above_ = false;
    return {};
}

bool CVelmoraDetector::step(float v) {
    const std::uint16_t u = recorder_level(v);
    // d is the deviation of the level from the slow DC estimate, which has the full period as its
    // time constant. STA and LTA then average d with their own window lengths.
    const std::uint16_t d = estimate(dc_, period_, u);
    estimate(sta_, n_sta_, d);
    estimate(lta_, n_lta_, d);
    const auto s = static_cast<std::uint16_t>(sta_.estimate);
    const auto l = static_cast<std::uint16_t>(lta_.estimate);
    // With an LTA estimate of 0 the previous ratio is kept instead of dividing by zero.
    if (l != 0) {
        ratio_.integer = static_cast<std::uint16_t>(s / l);
        // The fraction approximates (s % l) / l times 65535. Example: s 300 and l 200 give integer
        // 1 and fraction 327 x 100 = 32700. Against K 1.5, whose fraction is 32767, that sample is
        // not above.
        ratio_.fraction = static_cast<std::uint16_t>((65535u / l) * (s % l));
    }
    // Compares the two fixed-point values as integer part first, then fraction.
    above_ = ratio_.integer > k_.integer || (ratio_.integer == k_.integer && ratio_.fraction >= k_.fraction);
    // No sample answers true until count_ exceeds the period.
    const bool answer = count_ > period_ && above_;
    ++count_;
    return answer;
}

void scan_onsets(CKRODetector& detector, std::span<const float> samples, std::size_t count, double rate,
                 EpochTime span_start, OnsetScan& state) {
    scan(detector, samples, count, rate, span_start, state);
}

void scan_onsets(CVelmoraDetector& detector, std::span<const float> samples, std::size_t count, double rate,
                 EpochTime span_start, OnsetScan& state) {
    scan(detector, samples, count, rate, span_start, state);
}

DetectorRun detect_onsets(CKRODetector& detector, std::span<const float> samples, double rate, EpochTime span_start,
                          Progress* progress) {
    return run(detector, samples, rate, span_start, progress);
}

DetectorRun detect_onsets(CVelmoraDetector& detector, std::span<const float> samples, double rate,
                          EpochTime span_start, Progress* progress) {
    return run(detector, samples, rate, span_start, progress);
}

std::optional<DetectionList> run_detector(CKRODetector& detector, std::span<const float> samples, double rate,
                                          EpochTime span_start, Messenger& messenger, Progress* progress) {
    return run_shown(detector, samples, rate, span_start, messenger, progress);
}

std::optional<DetectionList> run_detector(CVelmoraDetector& detector, std::span<const float> samples, double rate,
                                          EpochTime span_start, Messenger& messenger, Progress* progress) {
    return run_shown(detector, samples, rate, span_start, messenger, progress);
}

std::optional<std::span<const float>> kro_detector_input(const DetectorParams& params, std::span<const float> raw,
                                                         const std::vector<float>* processed, Messenger& messenger) {
    // Without the filter flag the raw samples are used, even when processed ones exist.
    if (!params.filter) return raw;
    if (!processed || processed->empty()) {
        error_box(messenger, "No filtered data");
        return std::nullopt;
    }
    // The span points into *processed, so that vector must outlive its use and must not be resized
    // meanwhile.
    return std::span<const float>(*processed);
}

}  // namespace kro
