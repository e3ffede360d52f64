#pragma once
// Amplitude and period measured on a processed trace between two interval
// marks: the largest and the smallest sample inside the interval give the
// peak-to-peak value P = |largest - smallest| (trace units) and the period
// T = 2 |t(largest) - t(smallest)| (s), the two extremes being half a
// period apart on a harmonic wave.

#include <optional>
#include <span>
#include <string>

#include "core/status.hpp"
#include "core/time.hpp"

namespace kro {

// The messages of the checks, in the order they are made.
inline constexpr const char* kNoProcessedTrace = "Estimation of amplitude and period is done only from filtered data";
inline constexpr const char* kNoIntervalSelected = "Interval not selected";
inline constexpr const char* kIntervalOutsideSpan = "Interval out of active window range";

struct TraceInterval {
    EpochTime start = 0.0;  // epoch seconds, either order
    EpochTime end = 0.0;
};

struct AmplitudePeriod {
    double largest = 0.0, smallest = 0.0;          // trace units
    EpochTime t_largest = 0.0, t_smallest = 0.0;   // epoch seconds of the first sample of each
    double peak_to_peak = 0.0;                     // |largest - smallest|
    double period = 0.0;                           // s
    EpochTime t1 = 0.0;                            // start of the interval
};

// `processed`: samples at `first_sample_time` + i / `rate` (s); the span
// shown is [span_start, span_start + span_length]. Fails, with the messages
// above in this order, without samples, without an interval, with an
// interval end outside the span; and with a rate or times that are not
// finite, or an interval that holds no sample.
Status measure_amplitude_period(std::span<const float> processed, double rate, EpochTime first_sample_time,
                                EpochTime span_start, double span_length, const std::optional<TraceInterval>& interval,
                                AmplitudePeriod& out);

}  // namespace kro
