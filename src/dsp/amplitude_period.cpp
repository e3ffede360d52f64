/*
 * Finds the largest and smallest sample of a processed trace inside an interval and derives the
 * peak-to-peak value and the period from them. The marks are ordered, checked against the shown
 * span and the rate, turned into a half-open sample index range and scanned once. `out` is written
 * only on success.
 */
#include "dsp/amplitude_period.hpp"

#include <algorithm>
#include <cmath>

namespace kro {

Status measure_amplitude_period(std::span<const float> processed, double rate, EpochTime first_sample_time,
                                EpochTime span_start, double span_length, const std::optional<TraceInterval>& interval,
                                AmplitudePeriod& out) {
    if (processed.empty()) return Status::failure(kNoProcessedTrace);
    if (!interval) return Status::failure(kNoIntervalSelected);
    const EpochTime t1 = std::min(interval->start, interval->end);
    const EpochTime t2 = std::max(interval->start, interval->end);
    if (!std::isfinite(t1) || !std::isfinite(t2) || !std::isfinite(span_start) || !std::isfinite(span_length))
        return Status::failure(kIntervalOutsideSpan);
    if (t1 < span_start || t2 > span_start + span_length) return Status::failure(kIntervalOutsideSpan);
    if (!(rate > 0.0) || !std::isfinite(rate) || !std::isfinite(first_sample_time))
        return Status::failure("The processed trace has no valid sampling rate");

    // Samples i with first + i / rate inside [t1, t2].
    const double n = static_cast<double>(processed.size());
    // Rounding t1 up and t2 down, plus one for the half-open end, keeps only samples inside [t1,
    // t2]. For example, with first_sample_time 100.0, rate 100, t1 100.034 and t2 100.051, from =
    // ceil(3.4) = 4 and to = floor(5.1) + 1 = 6, so samples 4 and 5; clamping keeps both ends
    // within the trace.
    const double from = std::clamp(std::ceil((t1 - first_sample_time) * rate), 0.0, n);
    const double to = std::clamp(std::floor((t2 - first_sample_time) * rate) + 1.0, 0.0, n);
    const auto first = static_cast<std::size_t>(from);
    const auto last = static_cast<std::size_t>(to);
    if (first >= last) return Status::failure("The interval holds no sample of the processed trace");

    std::size_t i_max = first, i_min = first;
    for (std::size_t i = first; i < last; ++i) {
        if (!std::isfinite(processed[i])) return Status::failure("The processed trace holds values that are not numbers");
        // Strict comparisons keep the earliest index on ties, so a flat top takes the time of its
        // first sample.
        if (processed[i] > processed[i_max]) i_max = i;
        if (processed[i] < processed[i_min]) i_min = i;
    }
    AmplitudePeriod r;
    r.largest = processed[i_max];
    r.smallest = processed[i_min];
    r.t_largest = first_sample_time + static_cast<double>(i_max) / rate;
    r.t_smallest = first_sample_time + static_cast<double>(i_min) / rate;
    r.peak_to_peak = std::fabs(r.largest - r.smallest);
    // Extremes at 100.04 s and 100.09 s give a period of 2 * 0.05 = 0.1 s.
    r.period = 2.0 * std::fabs(r.t_largest - r.t_smallest);
    r.t1 = t1;
    out = r;
    return {};
}

}  // namespace kro
