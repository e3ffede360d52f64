/*
 * Tests the Butterworth designer, which turns an order, a type ("LP", "HP", "BP", "BR") and
 * cut-offs into a cascade of biquad sections, and the pane filter built on it. magnitude evaluates
 * that cascade on the unit circle so the tests can check gains at chosen frequencies. Other tests
 * check section counts, refusal of cut-offs outside the designable range, stability at the range
 * ends, zero-phase symmetry and the taper. The pane tests pass filter_pane a rate in samples per
 * second, where design takes a sample interval, and check clamping, mean removal and that refused
 * input leaves the series untouched.
 */
#include "dsp/butterworth.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <string>
#include <vector>

#include "dsp/pane_filter.hpp"

namespace kro {
namespace {

// |H(e^(i 2 pi f ts))| of the designed cascade.
double magnitude(const FilterSections& f, double freq, double ts) {
    // z^-1 on the unit circle at frequency freq; with ts = 0.01 and freq = 25 Hz the angle is
    // -π/2, a quarter turn.
    const std::complex<double> z1 = std::polar(1.0, -2.0 * M_PI * freq * ts);  // z^-1
    std::complex<double> h = 1.0;
    // The cascade's response is the product of each section's ratio of quadratics in z^-1, over
    // the first f.count sections only; the float coefficients are widened to double so the check
    // adds little rounding of its own.
    for (int i = 0; i < f.count; ++i) {
        const Biquad& q = f.section[static_cast<std::size_t>(i)];
        h *= (double(q.b0) + double(q.b1) * z1 + double(q.b2) * z1 * z1) /
             (double(q.a0) + double(q.a1) * z1 + double(q.a2) * z1 * z1);
    }
    return std::abs(h);
}

// The count is ceil(order / 2) for LP and HP, so order 3 gives 2 and order 10 gives 5, and it
// equals the order for BP and BR; an unknown type, order 0 and order 11 all give an empty design
// with count 0.
TEST(Butterworth, SectionCountsFollowTheOrder) {
    struct Case {
        int order;
        const char* type;
        int sections;
    } cases[] = {{1, "LP", 1}, {2, "LP", 1}, {3, "LP", 2}, {10, "LP", 5}, {3, "HP", 2}, {1, "BP", 1},
                 {3, "BP", 3}, {10, "BP", 10}, {9, "BR", 9}, {4, "XX", 0}, {0, "LP", 0}, {11, "BP", 0}};
    for (const auto& c : cases)
        EXPECT_EQ(design(c.order, c.type, 1.0, 5.0, 0.01).count, c.sections) << c.order << " " << c.type;
}

TEST(Butterworth, LowPassSectionsHaveUnitDcGainAndNormalisedDenominator) {
    // Each section on its own, not just the product, must pass DC with gain 1. At z = 1 a
    // section's gain is the sum of its numerator coefficients over the sum of its denominator
    // ones, and a0 is checked to be exactly 1 first.
    for (int order : {1, 2, 3, 6, 10}) {
        const FilterSections f = design(order, "LP", 0.0, 2.5, 0.01);
        for (int i = 0; i < f.count; ++i) {
            const Biquad& q = f.section[static_cast<std::size_t>(i)];
            EXPECT_EQ(q.a0, 1.0f);
            const double gain = (double(q.b0) + q.b1 + q.b2) / (1.0 + q.a1 + q.a2);
            EXPECT_NEAR(gain, 1.0, 1e-5) << "order " << order << " section " << i;
        }
    }
}

// At every cut-off the magnitude must be 1/√2, the -3 dB point, for every order tried. The band
// cases use √8 ≈ 2.83 Hz, the geometric centre of 1 and 8 Hz, as the pass (BP) or stop (BR)
// frequency; an edge a type does not use is passed as 0.
TEST(Butterworth, EveryDesignIsDownByThreeDecibelsAtItsCutOffs) {
    const double half_power = 1.0 / std::sqrt(2.0);
    const double ts = 0.01;
    struct Case {
        const char* type;
        double fl, fh;
        std::vector<double> cutoffs;
        double pass, stop;  // a frequency in the pass band and one in the stop band
    } cases[] = {
        {"LP", 0.0, 5.0, {5.0}, 0.5, 30.0},
        {"HP", 2.0, 0.0, {2.0}, 20.0, 0.1},
        {"BP", 1.0, 8.0, {1.0, 8.0}, std::sqrt(8.0), 40.0},
        {"BR", 1.0, 8.0, {1.0, 8.0}, 30.0, std::sqrt(8.0)},
    };
    for (const auto& c : cases)
        for (int order : {1, 2, 3, 4, 7}) {
            const FilterSections f = design(order, c.type, c.fl, c.fh, ts);
            for (double fc : c.cutoffs)
                EXPECT_NEAR(magnitude(f, fc, ts), half_power, 2e-3) << c.type << " order " << order << " at " << fc;
            EXPECT_NEAR(magnitude(f, c.pass, ts), 1.0, 2e-2) << c.type << " order " << order;
            EXPECT_LT(magnitude(f, c.stop, ts), 0.3) << c.type << " order " << order;
        }
}

// The Gaussian pulse sits at index 4000, the exact middle of 8001 samples, so
// forward-then-backward filtering must give an output mirror-symmetric about it, checked 299
// samples to each side to within 1e-4 of the peak.
TEST(Butterworth, ZeroPhaseKeepsASymmetricPulseSymmetric) {
    const int n = 8001, centre = 4000;  // long enough for the forward pass to ring out
    std::vector<float> x(n, 0.0f);
    for (int i = -20; i <= 20; ++i) x[static_cast<std::size_t>(centre + i)] = static_cast<float>(std::exp(-i * i / 50.0));
    const FilterSections f = design(4, "BP", 0.5, 5.0, 0.01);
    apply_sections(x, f, true);
    double peak = 0.0;
    for (float v : x) peak = std::max(peak, double(std::abs(v)));
    // A tiny peak would let the symmetry check pass trivially on an all-zero result.
    ASSERT_GT(peak, 0.01);
    for (int i = 1; i < 300; ++i)
        EXPECT_NEAR(x[static_cast<std::size_t>(centre - i)], x[static_cast<std::size_t>(centre + i)], 1e-4 * peak)
            << i;

    // A single forward pass over an impulse starts from rest, so every output before index 4000
    // stays exactly zero.
    std::vector<float> causal(n, 0.0f);
    causal[centre] = 1.0f;
    apply_sections(causal, f, false);
    EXPECT_EQ(causal[centre - 1], 0.0f) << "a causal filter does not answer before the pulse";
}

// At 100 samples per second a design holds cut-offs from 0.05 Hz to
// 49.95 Hz; a band may also open down to 0 Hz. Everything else is refused
// with a message that names the limit, and designs nothing.
TEST(Butterworth, CutOffsOutsideWhatTheDesignHoldsAreRefused) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
    struct Case {
        const char* type;
        double fl, fh, ts;
        const char* message_part;  // nullptr: accepted
    } cases[] = {
        {"LP", 0.0, 1e-30, 0.01, "upper cut-off 1e-30 Hz lies below 0.05 Hz, the lowest"},
        {"HP", 1e-30, 0.0, 0.01, "lower cut-off 1e-30 Hz lies below 0.05 Hz"},
        {"BP", 1e-30, 5.0, 0.01, "0 opens the band down to 0 Hz"},
        {"BR", -1.0, 5.0, 0.01, "lower cut-off -1 Hz lies below"},
        {"LP", 0.0, 0.0499, 0.01, "lies below 0.05 Hz"},
        {"LP", 0.0, nan, 0.01, "upper cut-off is not a finite number"},
        {"HP", inf, 0.0, 0.01, "lower cut-off is not a finite number"},
        {"LP", 0.0, 60.0, 0.01, "upper cut-off 60 Hz does not lie below the Nyquist frequency of the data (50 Hz)"},
        {"HP", 60.0, 0.0, 0.01, "lower cut-off 60 Hz does not lie below the Nyquist frequency"},
        {"BR", 1.0, 50.0, 0.01, "upper cut-off 50 Hz does not lie below the Nyquist"},
        {"BP", 1.0, 49.99, 0.01, "lies above 49.95 Hz, the highest"},
        {"BP", 6.0, 5.0, 0.01, "lower cut-off 6 Hz lies above the upper one (5 Hz)"},
        {"LP", 0.0, 5.0, 0.0, "positive sampling rate"},
        {"LP", 0.0, 5.0, nan, "positive sampling rate"},
        {"LP", 0.0, 5.0, 1e-320, "positive sampling rate"},
        {"XX", 1.0, 5.0, 0.01, "Unknown filter type"},
        {"LP", 0.0, 0.05, 0.01, nullptr},
        {"HP", 49.95, 0.0, 0.01, nullptr},
        {"BP", 0.0, 5.0, 0.01, nullptr},
        {"BR", 0.0, 5.0, 0.01, nullptr},
        {"BP", 5.0, 5.0, 0.01, nullptr},
        {"LP", nan, 5.0, 0.01, nullptr},  // LP does not use fl, HP not fh
        {"HP", 5.0, inf, 0.01, nullptr},
    };
    // Each case runs through both check_cutoffs and an order-4 design, so the two must agree: a
    // refused case designs no section, an accepted one at least one. At the limits, 0.05 Hz and
    // 49.95 Hz pass while 0.0499 and 49.99 fail; equal band edges (5, 5) pass; an interval of
    // 1e-320 is refused like 0 or NaN.
    for (const auto& c : cases) {
        // std::to_string prints six fixed decimals, so 1e-30 shows as 0.000000 in this label,
        // while the message under test names it as 1e-30.
        const std::string what = std::string(c.type) + " " + std::to_string(c.fl) + " " + std::to_string(c.fh);
        const Status s = check_cutoffs(c.type, c.fl, c.fh, c.ts);
        const FilterSections f = design(4, c.type, c.fl, c.fh, c.ts);
        if (c.message_part) {
            EXPECT_FALSE(s) << what;
            EXPECT_NE(s.message().find(c.message_part), std::string::npos) << what << ": " << s.message();
            EXPECT_EQ(f.count, 0) << what;
        } else {
            EXPECT_TRUE(s) << what << ": " << s.message();
            EXPECT_GT(f.count, 0) << what;
        }
    }
}

// Every design the check lets through, at the ends of the range, filters
// noise into finite values of the noise's size: no order or type turns
// unstable or overflows there.
TEST(Butterworth, EveryAcceptedCutOffGivesAStableFilter) {
    const double ts = 0.01;
    // A fixed-seed linear congruential generator gives the same 20000 samples every run; (state >>
    // 8) % 2001 lies in 0..2000, so samples span -1000 to 1000.
    const std::vector<float> input = [] {
        std::vector<float> x(20000);
        unsigned state = 7;
        for (float& v : x) {
            state = state * 1103515245u + 12345u;
            v = static_cast<float>((state >> 8) % 2001) - 1000.0f;
        }
        return x;
    }();
    struct Case {
        const char* type;
        double fl, fh;
    } cases[] = {
        {"LP", 0.0, lowest_cutoff(ts)},  {"LP", 0.0, highest_cutoff(ts)}, {"HP", lowest_cutoff(ts), 0.0},
        {"HP", highest_cutoff(ts), 0.0}, {"BP", lowest_cutoff(ts), highest_cutoff(ts)},
        {"BP", 0.0, lowest_cutoff(ts)},  {"BR", lowest_cutoff(ts), highest_cutoff(ts)},
        {"BR", 0.0, highest_cutoff(ts)},
    };
    // Every order from kMinFilterOrder to kMaxFilterOrder is designed and run zero-phase; the
    // bound of 3000 is three times the largest input sample.
    for (const auto& c : cases)
        for (int order = kMinFilterOrder; order <= kMaxFilterOrder; ++order) {
            const FilterSections f = design(order, c.type, c.fl, c.fh, ts);
            ASSERT_GT(f.count, 0) << c.type << " order " << order;
            auto x = input;
            apply_sections(x, f, true);
            float peak = 0.0f;
            for (float v : x) {
                ASSERT_TRUE(std::isfinite(v)) << c.type << " " << c.fl << "-" << c.fh << " order " << order;
                peak = std::max(peak, std::abs(v));
            }
            EXPECT_LT(peak, 3000.0f) << c.type << " " << c.fl << "-" << c.fh << " order " << order;
        }
}

// At 5 percent, 19 samples give a taper length of 0, while 100 samples give 5. The first five
// samples rise as sin(π/2 · i/5), from 0 at index 0. The last five fall from sin(π/2 · 5/5) = 1 at
// index 95 to sin(π/2 · 1/5) at index 99. Indices 5 to 94 stay 1.
TEST(Butterworth, TaperLengthFollowsThePercentage) {
    std::vector<float> short_series(19, 1.0f);
    taper(short_series, 5);
    EXPECT_EQ(short_series, std::vector<float>(19, 1.0f)) << "m = 0 tapers nothing";

    std::vector<float> x(100, 1.0f);
    taper(x, 5);
    EXPECT_EQ(x[0], 0.0f);
    EXPECT_NEAR(x[4], std::sin(M_PI / 2 / 5 * 4), 1e-6);
    EXPECT_EQ(x[5], 1.0f);
    EXPECT_EQ(x[94], 1.0f);
    EXPECT_NEAR(x[95], std::sin(M_PI / 2 / 5 * 5), 1e-6);
    EXPECT_NEAR(x[99], std::sin(M_PI / 2 / 5 * 1), 1e-6);
}

// The same generator as the stability input but with seed 12345 and the higher bits; the +300
// offset puts values in -700..1300, so the series has a mean for filter_pane to remove.
std::vector<float> noise(int n) {
    std::vector<float> x(static_cast<std::size_t>(n));
    unsigned state = 12345;
    for (float& v : x) {
        state = state * 1103515245u + 12345u;
        v = static_cast<float>((state >> 16) % 2001) - 1000.0f + 300.0f;
    }
    return x;
}

// Sets only these five fields; every other field keeps the value of a default-constructed
// FilterRecord.
FilterRecord record(int type, float low, float high, int order, bool zero_phase) {
    FilterRecord r;
    r.type = type;
    r.low = low;
    r.high = high;
    r.order = order;
    r.zero_phase = zero_phase;
    return r;
}

// Results are compared sample for sample, so clamping must give exactly the filter of the clamped
// value. Orders 0 and -3 act as 1 and order 12 as 10. At 100 samples per second an upper edge of
// 60 Hz acts as 49.9 Hz. The last line shows the upper edge does change the output, so that
// equality is not trivial.
TEST(FilterPane, ClampsTheOrderAndTheUpperCutOff) {
    const auto input = noise(2000);
    auto filtered = [&](const FilterRecord& r) {
        auto x = input;
        EXPECT_TRUE(filter_pane(x, 100.0, r));
        return x;
    };
    EXPECT_EQ(filtered(record(kBandPass, 1, 10, 0, true)), filtered(record(kBandPass, 1, 10, 1, true)));
    EXPECT_EQ(filtered(record(kBandPass, 1, 10, -3, true)), filtered(record(kBandPass, 1, 10, 1, true)));
    EXPECT_EQ(filtered(record(kBandPass, 1, 10, 12, true)), filtered(record(kBandPass, 1, 10, 10, true)));
    EXPECT_EQ(filtered(record(kBandPass, 1, 60, 4, false)), filtered(record(kBandPass, 1, 49.9f, 4, false)));
    EXPECT_NE(filtered(record(kBandPass, 1, 40, 4, false)), filtered(record(kBandPass, 1, 49.9f, 4, false)));
}

TEST(FilterPane, RemovesTheMeanAndTapersBeforeFiltering) {
    std::vector<float> x(100, 250.0f);
    ASSERT_TRUE(filter_pane(x, 100.0, record(kLowPass, 0, 10, 2, false)));
    for (float v : x) EXPECT_EQ(v, 0.0f) << "a constant is only its mean";

    // The causal high-pass starts from rest, so its first output is b0 times the first input,
    // which the taper has already made 0.
    auto y = noise(1000);
    ASSERT_TRUE(filter_pane(y, 100.0, record(kHighPass, 1, 0, 3, false)));
    EXPECT_EQ(y[0], 0.0f) << "the tapered first sample is 0 and a causal filter keeps it so";
}

// The pane lowers an upper cut-off at or above the Nyquist frequency and
// takes the rest as it is: what the design cannot hold, samples that are
// not numbers, and a result beyond single precision are refused with a
// message, and the series stays as it was.
TEST(FilterPane, RefusesWhatWouldNotGiveAFiniteResult) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    const auto input = noise(2000);
    // A 3 Hz wave near the top of the single-precision range: the sections
    // of the band-pass swing it beyond.
    std::vector<float> huge_wave(2000);
    // 1e38 is about a third of the largest float, about 3.4e38; a 3 Hz wave at 100 samples per
    // second lies inside the 1-10 Hz band, so the band-pass passes it.
    for (std::size_t i = 0; i < huge_wave.size(); ++i)
        huge_wave[i] = 1e38f * static_cast<float>(std::sin(2.0 * M_PI * 3.0 * static_cast<double>(i) / 100.0));
    struct Case {
        const char* name;
        FilterRecord record;
        double sps;
        std::vector<float> series;
        const char* message_part;
    } cases[] = {
        {"tiny low-pass", record(kLowPass, 0, 1e-30f, 4, true), 100.0, input, "lies below 0.05 Hz"},
        {"tiny high-pass", record(kHighPass, 1e-30f, 0, 4, true), 100.0, input, "lies below 0.05 Hz"},
        {"infinite low-pass", record(kLowPass, 0, inf, 4, true), 100.0, input, "not a finite number"},
        {"NaN band edge", record(kBandPass, nan, 5, 4, true), 100.0, input, "not a finite number"},
        {"high-pass beyond Nyquist", record(kHighPass, 60, 0, 4, true), 100.0, input, "Nyquist"},
        {"band above its top", record(kBandReject, 45, 40, 4, true), 100.0, input, "lies above the upper one"},
        {"rate too low for the lowered top", record(kLowPass, 0, 5, 4, true), 0.1, input, "upper cut-off"},
        {"infinite rate", record(kLowPass, 0, 5, 4, true), inf, input, "sampling rate"},
        {"NaN sample", record(kLowPass, 0, 5, 4, true), 100.0, {1.0f, nan, 2.0f}, "not finite numbers"},
        {"infinite sample", record(kHighPass, 1, 0, 4, true), 100.0, {1.0f, 2.0f, -inf}, "not finite numbers"},
        {"overflowing result", record(kBandPass, 1, 10, 4, true), 100.0, huge_wave, "single-precision range"},
    };
    // After every refusal the series must keep its length and every value; NaN never equals
    // itself, so a sample counts as unchanged when both sides are NaN.
    for (auto& c : cases) {
        auto x = c.series;
        const Status s = filter_pane(x, c.sps, c.record);
        EXPECT_FALSE(s) << c.name;
        EXPECT_NE(s.message().find(c.message_part), std::string::npos) << c.name << ": " << s.message();
        EXPECT_EQ(x.size(), c.series.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            EXPECT_TRUE(x[i] == c.series[i] || (std::isnan(x[i]) && std::isnan(c.series[i])))
                << c.name << " changed sample " << i;
    }
    // The default band-pass 0-5 Hz on a channel of 10 per second: the top at
    // the Nyquist frequency is lowered, the band opens down to 0 Hz.
    auto x = noise(200);
    EXPECT_TRUE(filter_pane(x, 10.0, default_filter_record()));
    for (float v : x) EXPECT_TRUE(std::isfinite(v));
}

TEST(FilterPane, RefusesRecordsWithoutADesign) {
    const auto input = noise(200);
    // Types with no design, kSpwwss among them, and a zero rate are refused, and the series is
    // left exactly as given.
    for (int type : {int(kSpwwss), 7, -1, 1004}) {
        auto x = input;
        EXPECT_FALSE(filter_pane(x, 100.0, record(type, 1, 5, 4, true))) << type;
        EXPECT_EQ(x, input) << "data stay as they were, type " << type;
    }
    auto x = input;
    EXPECT_FALSE(filter_pane(x, 0.0, record(kBandPass, 1, 5, 4, true)));
    EXPECT_EQ(x, input);
}

}  // namespace
}  // namespace kro
