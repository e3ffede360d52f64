// Short-time power spectra: where the power lies, its level in dB, the
// Parseval scaling per window, the frames' layout and the refused inputs.

#include "dsp/spectrogram.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>

namespace kro {
namespace {

// Used both to generate test sines and to rebuild the Hann taper in the Parseval check.
constexpr double kPi = std::numbers::pi;

// Sample i lies at time i / rate, so 3000 samples at 100 samples/s span 30 s. Values are narrowed
// to float because compute_spectrogram takes a float series.
std::vector<float> sine(std::size_t count, double rate, double frequency, double amplitude = 1.0) {
    std::vector<float> x(count);
    for (std::size_t i = 0; i < count; ++i)
        x[i] = static_cast<float>(amplitude * std::sin(2.0 * kPi * frequency * static_cast<double>(i) / rate));
    return x;
}

// Linear scan with a strict comparison, so on equal levels the lowest bin wins; bin 0 is the
// starting guess.
std::size_t peak_bin(const Spectrogram& s, std::size_t frame) {
    std::size_t best = 0;
    for (std::size_t k = 1; k < s.bins(); ++k)
        if (s.at(frame, k) > s.at(frame, best)) best = k;
    return best;
}

// A failed status is recorded as a non-fatal expectation with its message, so the calling test
// goes on and checks whatever compute_spectrogram left in s.
Spectrogram computed(const std::vector<float>& x, double rate, SpectrogramParams params) {
    Spectrogram s;
    const Status status = compute_spectrogram(x, rate, params, s);
    EXPECT_TRUE(status.ok()) << status.message();
    return s;
}

TEST(Spectrogram, SinePeaksAtItsFrequencyInEveryFrame) {
    struct Case {
        double rate, window_seconds, overlap, frequency;
    };
    const Case cases[] = {
        {100.0, 2.56, 90.0, 10.0},   // the demo's rate; between two bins
        {100.0, 2.56, 50.0, 1.5},    // low frequency, few periods per window
        {100.0, 1.0, 0.0, 45.0},     // near the Nyquist frequency, no overlap
        {40.0, 0.175, 75.0, 12.0},   // a window of 7 samples
        {200.0, 5.0, 95.0, 0.7},     // one window holds 3.5 periods
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " samples/s, " << c.window_seconds << " s, " << c.frequency
                                        << " Hz");
        // Thirty seconds of signal: rate * 30 samples, e.g. 3000 at 100 samples/s.
        const Spectrogram s = computed(sine(static_cast<std::size_t>(c.rate * 30.0), c.rate, c.frequency), c.rate,
                                       {c.window_seconds, c.overlap});
        // More than one frame is required so the per-frame loop checks several windows and not
        // just one.
        ASSERT_GT(s.frames(), 1u);
        // One bin width is the tolerance; e.g. 100 samples/s over a 256-sample window gives about
        // 0.39 Hz, and 40 samples/s over 7 samples about 5.7 Hz.
        const double bin_width = c.rate / static_cast<double>(s.layout.window);
        for (std::size_t f = 0; f < s.frames(); ++f)
            ASSERT_LE(std::abs(s.frequencies[peak_bin(s, f)] - c.frequency), bin_width) << "frame " << f;
    }
}

TEST(Spectrogram, ChirpPeakFollowsTheRisingFrequency) {
    // f(t) = f0 + (f1 - f0) t / T over T = 120 s at 100 samples/s.
    const double rate = 100.0, duration = 120.0, f0 = 1.0, f1 = 40.0;
    std::vector<float> x(static_cast<std::size_t>(rate * duration));
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        // The phase is the integral of f(t), f0 t + (f1 - f0) t^2 / (2T), so the instantaneous
        // frequency rises linearly from 1 Hz to 40 Hz.
        x[i] = static_cast<float>(std::sin(2.0 * kPi * (f0 * t + (f1 - f0) * t * t / (2.0 * duration))));
    }
    const Spectrogram s = computed(x, rate, {2.56, 90.0});
    const double bin_width = rate / static_cast<double>(s.layout.window);
    double previous = 0.0;
    for (std::size_t f = 0; f < s.frames(); ++f) {
        // Frame times are window centres, so the expected peak is the chirp's frequency at the
        // middle of each window.
        const double expected = f0 + (f1 - f0) * s.frame_times[f] / duration;
        const double peak = s.frequencies[peak_bin(s, f)];
        // 1.5 bins rather than one because the frequency moves by about 0.8 Hz across a 2.56 s
        // window.
        ASSERT_LE(std::abs(peak - expected), 1.5 * bin_width) << "frame " << f << " at " << s.frame_times[f] << " s";
        // Peaks must never fall from one frame to the next.
        ASSERT_GE(peak, previous) << "frame " << f;
        previous = peak;
    }
    // The last centre lies about 1.28 s before the end, where the chirp is near 39.6 Hz, so this
    // checks that the peak reached the top of the sweep.
    EXPECT_GT(previous, 35.0);
}

// Power goes with the amplitude squared, so a factor a shows as 10 log10(a^2) = 20 log10(a) dB:
// +20 for 10, +40 for 100, -20 for 0.1, about +6.02 for 2.
TEST(Spectrogram, AmplitudeFactorShowsAsTwentyDecibelsPerDecade) {
    const double rate = 100.0;
    const double factors[] = {10.0, 100.0, 0.1, 2.0};
    for (const double factor : factors) {
        SCOPED_TRACE(factor);
        // 20 s at amplitude 1, then 20 s at `factor`; the window is 2 s.
        std::vector<float> x = sine(4000, rate, 5.0);
        for (std::size_t i = 2000; i < x.size(); ++i) x[i] = static_cast<float>(x[i] * factor);
        const Spectrogram s = computed(x, rate, {2.0, 50.0});
        // With 200-sample windows and a hop of 100 the first frame covers samples 0 to 199 and the
        // last starts at 3800, so each lies wholly on one side of the step at sample 2000.
        const std::size_t first = 0, last = s.frames() - 1;
        // The bin found in the first frame is read in the last one as well, so both levels belong
        // to the same frequency.
        const std::size_t bin = peak_bin(s, first);
        EXPECT_NEAR(s.at(last, bin) - s.at(first, bin), 20.0 * std::log10(factor), 0.01);
    }
}

// Sum of the density over frequency equals the taper-weighted mean square
// of each demeaned window.
TEST(Spectrogram, ParsevalHoldsInEachWindow) {
    std::mt19937 random(7);
    // A fixed seed keeps the noise reproducible; the mean of 3 makes the demeaning step matter.
    std::normal_distribution<double> noise(3.0, 2.0);
    std::vector<float> x(3000);
    for (float& v : x) v = static_cast<float>(noise(random));
    struct Case {
        double rate, window_seconds;
    };
    // 2.56 s and 2.55 s at 100 samples/s give 256 and 255 samples; 0.25 s at 20 samples/s gives 5.
    const Case cases[] = {{100.0, 2.56}, {100.0, 2.55}, {20.0, 0.25}};  // even, odd, 5 samples
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window_seconds);
        const Spectrogram s = computed(x, c.rate, {c.window_seconds, 50.0});
        const std::size_t n = s.layout.window;
        for (std::size_t f = 0; f < s.frames(); ++f) {
            // Frame f starts f * hop samples into the series, the same placement the layout uses.
            const float* w = x.data() + f * s.layout.hop;
            double mean = 0.0;
            for (std::size_t j = 0; j < n; ++j) mean += w[j];
            mean /= static_cast<double>(n);
            double energy = 0.0, taper_power = 0.0;
            for (std::size_t j = 0; j < n; ++j) {
                // A periodic Hann taper (divided by n, not n - 1); the ratio below reaches 1 only
                // if the spectrogram tapers the same way.
                const double taper = 0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(j) / static_cast<double>(n));
                energy += std::pow((w[j] - mean) * taper, 2.0);
                taper_power += taper * taper;
            }
            double integral = 0.0;
            // Converts dB back to power density and multiplies by the bin width rate / n, which
            // turns the sum over bins into the integral over frequency.
            for (std::size_t k = 0; k < s.bins(); ++k) integral += std::pow(10.0, s.at(f, k) / 10.0) * c.rate / n;
            // Dividing by the taper's own power removes the energy that tapering takes away; the
            // two sides must agree to 1e-5.
            ASSERT_NEAR(integral / (energy / taper_power), 1.0, 1e-5) << "frame " << f;
        }
    }
}

TEST(Spectrogram, SineLevelIsHalfTheSquaredAmplitudeOverTheBand) {
    // A sine of amplitude A carries A^2 / 2 of power whatever the window.
    const double rate = 100.0, amplitude = 300.0;
    // 1.28 s holds 128 samples, so 12.5 Hz falls exactly on bin 16 (12.5 / (100 / 128)). The
    // expected power is 300^2 / 2 = 45000.
    const Spectrogram s = computed(sine(1000, rate, 12.5, amplitude), rate, {1.28, 90.0});
    for (std::size_t f = 0; f < s.frames(); ++f) {
        double integral = 0.0;
        for (std::size_t k = 0; k < s.bins(); ++k)
            integral += std::pow(10.0, s.at(f, k) / 10.0) * rate / static_cast<double>(s.layout.window);
        ASSERT_NEAR(integral / (amplitude * amplitude / 2.0), 1.0, 1e-3) << "frame " << f;
    }
}

TEST(Spectrogram, FramesAndBinsAreLaidOutOnTheSeries) {
    const double rate = 100.0;
    const Spectrogram s = computed(sine(1000, rate, 3.0), rate, {2.56, 90.0});
    // 256 samples, a hop of round(25.6) = 26: (1000 - 256) / 26 + 1 = 29 frames.
    EXPECT_EQ(s.layout.window, 256u);
    EXPECT_EQ(s.layout.hop, 26u);
    EXPECT_EQ(s.frames(), 29u);
    // A real transform of 256 samples gives 256 / 2 + 1 = 129 bins, from 0 Hz up to the Nyquist
    // frequency.
    EXPECT_EQ(s.bins(), 129u);
    ASSERT_EQ(s.db.size(), 29u * 129u);
    // The first window's centre lies (256 - 1) / 2 = 127.5 samples in.
    EXPECT_DOUBLE_EQ(s.frame_times.front(), 127.5 / rate);
    // The last frame, index 28, starts at 28 * 26 = 728 samples.
    EXPECT_DOUBLE_EQ(s.frame_times.back(), (28.0 * 26.0 + 127.5) / rate);
    EXPECT_DOUBLE_EQ(s.frequencies.back(), 50.0);
    EXPECT_DOUBLE_EQ(s.frequencies[1], rate / 256.0);
}

// Frames are computed in parallel tasks: each row equals the spectrum of
// its window computed alone, across the boundaries between tasks.
TEST(Spectrogram, EachFrameEqualsItsWindowAlone) {
    std::mt19937 random(3);
    // Large amplitudes make any difference in rounding between the two computations show up in the
    // float results.
    std::uniform_real_distribution<float> noise(-1000.0f, 1000.0f);
    std::vector<float> x(20000);
    for (float& v : x) v = noise(random);
    const double rate = 100.0;
    // 64-sample windows with a hop of round(6.4) = 6 give (20000 - 64) / 6 + 1 = 3323 frames.
    const Spectrogram s = computed(x, rate, {0.64, 90.0});
    ASSERT_GT(s.frames(), 1000u);
    // The first frame, the last frame and a few neighbouring frames between them are each
    // recomputed alone.
    for (const std::size_t f : {std::size_t{0}, std::size_t{255}, std::size_t{256}, std::size_t{257},
                                std::size_t{777}, s.frames() - 1}) {
        // Exactly one window's worth of samples, so the lone computation yields a single frame.
        const std::vector<float> window(x.begin() + static_cast<std::ptrdiff_t>(f * s.layout.hop),
                                        x.begin() + static_cast<std::ptrdiff_t>(f * s.layout.hop + s.layout.window));
        const Spectrogram alone = computed(window, rate, {0.64, 90.0});
        ASSERT_EQ(alone.frames(), 1u);
        // Exact equality: each row must match the lone computation bit for bit.
        for (std::size_t k = 0; k < s.bins(); ++k) ASSERT_EQ(s.at(f, k), alone.at(0, k)) << "frame " << f << " bin " << k;
    }
}

TEST(Spectrogram, ConstantSeriesHasNoPower) {
    const std::vector<float> x(500, 3.25f);
    // Demeaning turns a constant into zeros, so every bin should hold the zero-power marker.
    const Spectrogram s = computed(x, 100.0, {1.0, 50.0});
    EXPECT_TRUE(std::all_of(s.db.begin(), s.db.end(), [](float v) { return v == kZeroPowerDb; }));
    const DbRange range = automatic_db_range(s);
    // When every value is equal, the automatic range is still given a span of 1 dB.
    EXPECT_NEAR(range.high - range.low, 1.0f, 1e-6f);
}

TEST(Spectrogram, AutomaticRangeSpansTheValuesButNotTheSilence) {
    const double rate = 100.0;
    // A sine, then a stretch of zeros (a data gap) that has no power.
    std::vector<float> x = sine(3000, rate, 10.0, 50.0);
    // From 15 s on the series is zero, so windows lying wholly in that stretch have no power.
    std::fill(x.begin() + 1500, x.end(), 0.0f);
    const Spectrogram s = computed(x, rate, {2.56, 50.0});
    const DbRange range = automatic_db_range(s, 0.02, 120.0f);
    EXPECT_EQ(range.high, *std::max_element(s.db.begin(), s.db.end()));
    // The top is the largest value in the frames and the bottom is exactly 120 dB below it, so the
    // zero-power frames of the gap do not pull the bottom down.
    EXPECT_FLOAT_EQ(range.low, range.high - 120.0f);
}

TEST(Spectrogram, RefusesWhatCannotGiveASpectrogram) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        const char* what;
        std::size_t samples;
        double rate;
        SpectrogramParams params;
    };
    // For scale, 100 million samples with 256-sample windows and a hop of 26 would mean about 3.85
    // million frames of 129 bins, some 496 million values.
    const Case cases[] = {
        {"NaN rate", 1000, nan, {2.56, 90.0}},
        {"zero rate", 1000, 0.0, {2.56, 90.0}},
        {"negative rate", 1000, -100.0, {2.56, 90.0}},
        {"infinite rate", 1000, inf, {2.56, 90.0}},
        {"NaN window", 1000, 100.0, {nan, 90.0}},
        {"infinite window", 1000, 100.0, {inf, 90.0}},
        {"zero window", 1000, 100.0, {0.0, 90.0}},
        {"negative window", 1000, 100.0, {-1.0, 90.0}},
        {"window of 3 samples", 1000, 100.0, {0.03, 90.0}},
        {"window longer than the series", 1000, 100.0, {10.01, 90.0}},
        {"window of 1e300 s", 1000, 100.0, {1e300, 90.0}},
        {"negative overlap", 1000, 100.0, {2.56, -1.0}},
        {"overlap of 100 %", 1000, 100.0, {2.56, 100.0}},
        {"NaN overlap", 1000, 100.0, {2.56, nan}},
        {"too many values", 100'000'000, 100.0, {2.56, 90.0}},
        {"too many values, huge series", std::numeric_limits<std::size_t>::max() / 2, 1e6, {1.0, 99.0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Preset fields let the loop check that a refused input leaves the layout untouched.
        SpectrogramLayout layout{7, 7, 7, 7};
        const Status status = spectrogram_layout(c.samples, c.rate, c.params, layout);
        EXPECT_FALSE(status.ok());
        EXPECT_FALSE(status.message().empty());
        EXPECT_EQ(layout.window, 7u);
    }
    SpectrogramLayout edge;
    // A 1000-sample window on 1000 samples fits once, whatever the overlap.
    EXPECT_TRUE(spectrogram_layout(1000, 100.0, {10.0, 99.0}, edge).ok()) << "a window as long as the series";
    EXPECT_EQ(edge.frames, 1u);
    // 4 samples is accepted where 3 is refused.
    EXPECT_TRUE(spectrogram_layout(1000, 100.0, {0.04, 0.0}, edge).ok()) << "a window of 4 samples";
}

TEST(Spectrogram, RefusesNonFiniteSamplesAndKeepsTheResult) {
    const float values[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                            -std::numeric_limits<float>::infinity()};
    // A valid earlier result in s, so the loop can check that a failed call leaves it alone.
    Spectrogram before = computed(sine(500, 100.0, 5.0), 100.0, {1.0, 50.0});
    for (const float bad : values) {
        SCOPED_TRACE(bad);
        std::vector<float> x = sine(500, 100.0, 5.0);
        x[321] = bad;
        Spectrogram s = before;
        const Status status = compute_spectrogram(x, 100.0, {1.0, 50.0}, s);
        EXPECT_FALSE(status.ok());
        // The message must name the index of the bad sample.
        EXPECT_NE(status.message().find("321"), std::string::npos) << status.message();
        EXPECT_EQ(s.db, before.db);
    }
}

}  // namespace
}  // namespace kro
