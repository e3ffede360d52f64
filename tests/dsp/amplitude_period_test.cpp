/*
 * Checks measure_amplitude_period on synthetic sines. A marked interval holding one crest and one
 * trough gives twice the amplitude and the period, and its failure checks run in a fixed order,
 * each with its own message. Non-finite samples are refused only when they fall inside the
 * interval, and a processed trace that starts later than the span is read at its own times. Each
 * call passes the samples, the rate, the trace start, the span start, the span length, an optional
 * interval and the result to fill.
 */
#include "dsp/amplitude_period.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace kro {
namespace {

// A real epoch start, so the tests' times carry the magnitude of real ones; at kRate 100 a sample
// step is 0.01 s.
constexpr double kT0 = 1623467852.0;
constexpr double kRate = 100.0;

// amplitude * sin(2 pi t / period) sampled at kRate from kT0 for `seconds`.
std::vector<float> sine(double amplitude, double period, double seconds, double phase = 0.0) {
    // The sample count truncates seconds times rate: 20 s gives 2000 samples.
    std::vector<float> x(static_cast<std::size_t>(seconds * kRate));
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(amplitude * std::sin(6.283185307179586 * (i / kRate) / period + phase));
    return x;
}

TEST(AmplitudePeriod, ASineGivesTwiceItsAmplitudeAndItsPeriod) {
    struct Case {
        double amplitude, period, phase;
    };
    // Phases that put the extremes between samples.
    const Case cases[] = {{500.0, 0.8, 0.0}, {2.5, 2.0, 0.3}, {1e5, 0.13, 1.1}, {0.01, 5.3, 2.0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        const std::vector<float> x = sine(c.amplitude, c.period, 20.0, c.phase);
        // An interval holding one crest (after 3 s) and the trough after it.
        const double crest = (0.25 - c.phase / 6.283185307179586) * c.period +
                             c.period * std::ceil((3.0 - (0.25 - c.phase / 6.283185307179586) * c.period) / c.period);
        const double from = crest - 0.1 * c.period, to = crest + 0.65 * c.period;
        AmplitudePeriod r;
        // The interval is passed later end first, so the measurement must accept marks in either
        // order.
        ASSERT_TRUE(measure_amplitude_period(x, kRate, kT0, kT0, 20.0, TraceInterval{kT0 + to, kT0 + from}, r));
        // The sampled extremes lie within half a step of the true ones.
        const double step_loss = 1.0 - std::cos(6.283185307179586 * 0.5 / kRate / c.period);
        EXPECT_NEAR(r.peak_to_peak, 2.0 * c.amplitude, 2.0 * c.amplitude * step_loss + 1e-3 * c.amplitude);
        // The period may be off by two sample steps, 0.02 s.
        EXPECT_NEAR(r.period, c.period, 2.0 / kRate);
        EXPECT_EQ(r.t1, kT0 + from) << "the earlier mark starts the interval";
        EXPECT_GT(r.largest, 0.0);
        EXPECT_LT(r.smallest, 0.0);
    }
}

TEST(AmplitudePeriod, ChecksComeInOrderWithTheirMessages) {
    const std::vector<float> x = sine(1.0, 1.0, 10.0);
    const TraceInterval inside{kT0 + 1.0, kT0 + 2.0};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<float> samples;
        std::optional<TraceInterval> interval;
        double rate;
        const char* message;
    };
    // Each case passes every check before the one it targets. The empty trace without an interval
    // reports the missing trace, so the trace is checked first. A NaN start counts as outside the
    // span, and 1.001 to 1.002 s at 100 per second holds no sample.
    const Case cases[] = {
        {"no processed trace, no interval either", {}, std::nullopt, kRate, kNoProcessedTrace},
        {"no interval", x, std::nullopt, kRate, kNoIntervalSelected},
        {"end after the span", x, TraceInterval{kT0 + 5.0, kT0 + 10.5}, kRate, kIntervalOutsideSpan},
        {"start before the span", x, TraceInterval{kT0 - 0.1, kT0 + 1.0}, kRate, kIntervalOutsideSpan},
        {"not a time", x, TraceInterval{nan, kT0 + 1.0}, kRate, kIntervalOutsideSpan},
        {"no rate", x, inside, 0.0, "The processed trace has no valid sampling rate"},
        {"between two samples", x, TraceInterval{kT0 + 1.001, kT0 + 1.002}, kRate,
         "The interval holds no sample of the processed trace"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AmplitudePeriod r;
        // The period is seeded with 42 so that any write made on a failure shows.
        r.period = 42.0;
        const Status s = measure_amplitude_period(c.samples, c.rate, kT0, kT0, 10.0, c.interval, r);
        ASSERT_FALSE(s);
        EXPECT_EQ(s.message(), c.message);
        EXPECT_EQ(r.period, 42.0) << "a failure leaves the result alone";
    }
}

TEST(AmplitudePeriod, SamplesThatAreNotNumbersAreRefused) {
    std::vector<float> x = sine(1.0, 1.0, 10.0);
    // Sample 150 lies at 1.5 s: inside the first interval [1, 2] but not the second [2, 3].
    x[150] = std::numeric_limits<float>::infinity();
    AmplitudePeriod r;
    EXPECT_FALSE(measure_amplitude_period(x, kRate, kT0, kT0, 10.0, TraceInterval{kT0 + 1.0, kT0 + 2.0}, r));
    EXPECT_TRUE(measure_amplitude_period(x, kRate, kT0, kT0, 10.0, TraceInterval{kT0 + 2.0, kT0 + 3.0}, r));
}

TEST(AmplitudePeriod, AnOffsetProcessedTraceIsReadAtItsOwnTimes) {
    // A trace starting 0.5 s into the span: the crest at its sample 20 lies at 0.7 s.
    const std::vector<float> x = sine(3.0, 0.8, 5.0);
    AmplitudePeriod r;
    // The trace starts 0.5 s after the span start within a 10 s span, and its sample 20 (0.2 s at
    // 100 per second) is the crest. The trough is half a period later, at 1.1 s.
    ASSERT_TRUE(measure_amplitude_period(x, kRate, kT0 + 0.5, kT0, 10.0, TraceInterval{kT0 + 0.55, kT0 + 1.25}, r));
    EXPECT_NEAR(r.t_largest, kT0 + 0.7, 1e-6);  // epoch seconds carry about 1e-7 s
    EXPECT_NEAR(r.t_smallest, kT0 + 1.1, 1e-6);
    EXPECT_NEAR(r.period, 0.8, 1e-6);
}

}  // namespace
}  // namespace kro
