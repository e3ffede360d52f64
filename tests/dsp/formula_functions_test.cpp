/*
 * Checks the formula language's signal functions on FormulaValue, a sample vector with its sample
 * interval dx. Results are compared with hand-worked numbers or with slow reference sums from
 * formula_reference, covering convolution, smoothing, interpolation, spectra and the histogram.
 * Butterworth results are compared with the design applied forward, and the sliding polarization
 * measures with Polarize. A function that can fail returns a Result whose error text, "Error in
 * <function>: …", is compared word for word. Most checks also fix the dx a result carries, which a
 * function may keep, reset to 1 or recompute.
 */
#include "dsp/formula/formula_functions.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "dsp/butterworth.hpp"
#include "dsp/formula_reference.hpp"
#include "numerics/polarize.hpp"

namespace kro::formula {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// dx defaults to 1, which the reductions and many error cases rely on.
FormulaValue series(std::vector<double> samples, double dx = 1.0) { return FormulaValue{std::move(samples), dx}; }

// A seeded Mersenne twister gives each seed the same values on every run, within [−1, 1).
std::vector<double> random_samples(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1.0, 1.0);
    std::vector<double> x(n);
    for (double& v : x) v = dist(gen);
    return x;
}

void expect_near_all(const std::vector<double>& actual, const std::vector<double>& expected, double tolerance) {
    // ASSERT_EQ returns from this helper only, so a size mismatch skips the sample loop, which
    // would otherwise index past the shorter vector.
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "sample " << i;
}

// A failed Result is reported, but its value is still returned so the calling test goes on.
// Callers bind the returned copy to const references, which keeps it alive to the end of their
// scope.
FormulaValue value_of(const Result& r) {
    EXPECT_TRUE(r.ok()) << r.error;
    return r.value;
}

// ---- sample by sample, order, reductions ----

TEST(FormulaFunctions, SampleFunctionsMapEverySampleAndKeepOrResetDx) {
    struct Case {
        SampleFunction f;
        double in, out;
        double dx;
    };
    // Log and Log10 of a negative give 0, not NaN. Ceil and Floor reset dx to 1, while the others
    // keep 0.5. Only the first sample is compared with the expected value.
    const Case cases[] = {
        {SampleFunction::Abs, -2.5, 2.5, 0.5},       {SampleFunction::Sqrt, 6.25, 2.5, 0.5},
        {SampleFunction::Exp, 1.0, std::numbers::e, 0.5}, {SampleFunction::Log, std::numbers::e, 1.0, 0.5},
        {SampleFunction::Log, -3.0, 0.0, 0.5},       {SampleFunction::Log10, 1000.0, 3.0, 0.5},
        {SampleFunction::Log10, -0.1, 0.0, 0.5},     {SampleFunction::Sin, kPi / 6, 0.5, 0.5},
        {SampleFunction::Cos, kPi / 3, 0.5, 0.5},    {SampleFunction::Tan, kPi / 4, 1.0, 0.5},
        {SampleFunction::Atan, 1.0, kPi / 4, 0.5},   {SampleFunction::Ceil, 1.2, 2.0, 1.0},
        {SampleFunction::Ceil, -1.8, -1.0, 1.0},     {SampleFunction::Floor, -1.2, -2.0, 1.0},
    };
    for (const Case& c : cases) {
        const FormulaValue y = map_samples(c.f, series({c.in, 0.0}, 0.5));
        ASSERT_EQ(y.count(), 2u);
        EXPECT_NEAR(y.samples[0], c.out, 1e-12) << "function " << static_cast<int>(c.f) << " of " << c.in;
        EXPECT_EQ(y.dx, c.dx);
    }
    // Sqrt of a negative stays NaN, and Log of exactly 0 gives −infinity, unlike the negative case
    // above.
    EXPECT_TRUE(std::isnan(map_samples(SampleFunction::Sqrt, series({-1.0})).samples[0]));
    EXPECT_EQ(map_samples(SampleFunction::Log, series({0.0})).samples[0], -kInf);
}

TEST(FormulaFunctions, ReversedKeepsDx) {
    const FormulaValue y = reversed(series({1, 2, 3}, 0.25));
    EXPECT_EQ(y.samples, (std::vector<double>{3, 2, 1}));
    EXPECT_EQ(y.dx, 0.25);
}

TEST(FormulaFunctions, ReductionsGiveOneSampleWithDxOne) {
    const FormulaValue w = series({3, -1, 4, 2}, 0.5);
    // Each reduction gives one sample with dx 1: max 4, min −1, mean (3 − 1 + 4 + 2) / 4 = 2, and
    // count 4. GetDx returns the input's 0.5 as the sample value.
    const std::pair<Reduction, double> cases[] = {
        {Reduction::Max, 4}, {Reduction::Min, -1}, {Reduction::Mean, 2}, {Reduction::SizeOf, 4}, {Reduction::GetDx, 0.5},
    };
    for (const auto& [r, expected] : cases) {
        const FormulaValue& y = value_of(reduce(r, w));
        EXPECT_EQ(y.samples, std::vector<double>{expected}) << static_cast<int>(r);
        EXPECT_EQ(y.dx, 1.0);
    }
}

TEST(FormulaFunctions, ReductionsOfAnEmptySignal) {
    const std::pair<Reduction, const char*> refused[] = {
        {Reduction::Max, "Error in max: empty signal"},
        {Reduction::Min, "Error in min: empty signal"},
        {Reduction::Mean, "Error in mean: empty signal"},
    };
    // Max, min and mean fail on no samples, while SizeOf answers 0.
    for (const auto& [r, message] : refused) EXPECT_EQ(reduce(r, series({})).error, message);
    EXPECT_EQ(value_of(reduce(Reduction::SizeOf, series({}))).samples, std::vector<double>{0});
}

// ---- extract ----

TEST(FormulaFunctions, ExtractCopiesFromSampleNumberAndZeroFillsOutside) {
    const FormulaValue w = series({10, 20, 30}, 0.1);
    struct Case {
        long long start, length;
        std::vector<double> expected;
    };
    // start counts samples from 1: start 1 with length 3 copies all three, and start 0 puts one
    // zero in front. Positions outside 1..3 read 0, so start −1 with length 5 gives 0, 0, 10, 20,
    // 30. The extreme starts must give only zeros.
    const Case cases[] = {
        {1, 3, {10, 20, 30}}, {0, 3, {0, 10, 20}},    {3, 3, {30, 0, 0}},        {2, 1, {20}},
        {-1, 5, {0, 0, 10, 20, 30}}, {-5, 2, {0, 0}}, {4, 2, {0, 0}},            {0, 5, {0, 10, 20, 30, 0}},
        {LLONG_MIN, 2, {0, 0}},      {LLONG_MAX, 2, {0, 0}},
    };
    for (const Case& c : cases) {
        const FormulaValue& y = value_of(extract(w, c.start, c.length));
        EXPECT_EQ(y.samples, c.expected) << "start " << c.start << " length " << c.length;
        EXPECT_EQ(y.dx, 0.1);
    }
}

TEST(FormulaFunctions, ExtractRefusesLengthsOutsideTheLimit) {
    const FormulaValue w = series({1, 2});
    EXPECT_EQ(extract(w, 1, 0).error, "Error in extract: length 0 is not a positive number of samples");
    EXPECT_EQ(extract(w, 1, -3).error, "Error in extract: length -3 is not a positive number of samples");
    // The limit appears in the messages as 16777216, and one more sample is refused.
    EXPECT_EQ(extract(w, 1, kMaxSamples + 1).error,
              "Error in extract: length 16777217 exceeds the limit of 16777216 samples");
}

// ---- calculus, line fit ----

TEST(FormulaFunctions, IntegIsTheRunningTrapezoid) {
    // Each output is the previous one plus dx times the mean of the two neighbouring inputs,
    // starting at 0. For {0, 2, 4} at 0.25 this gives 0, then 0.25 × 1 = 0.25, then 0.25 + 0.25 ×
    // 3 = 1.0.
    const FormulaValue y = integ(series({1, 1, 1, 1}, 0.5));
    EXPECT_EQ(y.samples, (std::vector<double>{0, 0.5, 1.0, 1.5}));
    EXPECT_EQ(y.dx, 0.5);
    expect_near_all(integ(series({0, 2, 4}, 0.25)).samples, {0, 0.25, 1.0}, 1e-15);
    EXPECT_TRUE(integ(series({})).samples.empty());
}

TEST(FormulaFunctions, DerivativesOfAParabola) {
    // w = t^2 at t = 0, 0.5, 1, 1.5.
    const FormulaValue w = series({0, 0.25, 1, 2.25}, 0.5);
    const FormulaValue& d = value_of(deriv(w));
    // Inside samples use (w[i+1] − w[i−1]) / 2dx, so i = 1 gives (1 − 0) / 1 = 1. The ends use
    // their neighbour difference over dx: 0.25 / 0.5 = 0.5 and 1.25 / 0.5 = 2.5.
    expect_near_all(d.samples, {0.5, 1.0, 2.0, 2.5}, 1e-12);  // one-sided at the ends, central inside
    EXPECT_EQ(d.dx, 0.5);
    // lderiv gives one sample fewer, each (w[i+1] − w[i]) / dx.
    const FormulaValue& l = value_of(one_sided_deriv(w));
    expect_near_all(l.samples, {0.5, 1.5, 2.5}, 1e-12);
    EXPECT_EQ(l.dx, 0.5);
    // With two samples both ends use the same difference, (3 − 1) / 0.5 = 4.
    expect_near_all(value_of(deriv(series({1, 3}, 0.5))).samples, {4, 4}, 1e-12);
}

TEST(FormulaFunctions, DerivativesRefuseTooShortSignalsAndUnusableIntervals) {
    EXPECT_EQ(deriv(series({1})).error, "Error in deriv: at least 2 samples needed");
    EXPECT_EQ(one_sided_deriv(series({})).error, "Error in lderiv: at least 2 samples needed");
    EXPECT_EQ(deriv(series({1, 2}, 0.0)).error, "Error in deriv: sample interval 0 is not a finite positive number");
    EXPECT_EQ(one_sided_deriv(series({1, 2}, kNaN)).error,
              "Error in lderiv: sample interval nan is not a finite positive number");
}

TEST(FormulaFunctions, LinregFitsTheLeastSquaresLine) {
    struct Case {
        std::vector<double> in, expected;
        double dx;
    };
    // The line is fitted over sample positions, so dx does not change it. For {0, 1, 0, 1}, the
    // positions 0..3 have mean 1.5 and the values mean 0.5. The slope is (0.75 − 0.25 − 0.25 +
    // 0.75) / 5 = 0.2, so position 0 reads 0.5 − 0.2 × 1.5 = 0.2. One sample and no samples come
    // back unchanged.
    const Case cases[] = {
        {{2, 3.5, 5, 6.5}, {2, 3.5, 5, 6.5}, 0.5},  // on a line already
        {{0, 1, 0, 1}, {0.2, 0.4, 0.6, 0.8}, 2.0},  // fit independent of dx
        {{7}, {7}, 1.0},
        {{}, {}, 1.0},
    };
    for (const Case& c : cases) {
        const FormulaValue y = linreg(series(c.in, c.dx));
        expect_near_all(y.samples, c.expected, 1e-12);
        EXPECT_EQ(y.dx, c.dx);
    }
}

// ---- convolution, smoothing ----

TEST(FormulaFunctions, ConvolutionOfShortSignals) {
    struct Case {
        FormulaValue a, b;
        std::vector<double> expected;
        double dx;
    };
    // The result has na + nb − 1 samples: {1, 2} with {1, 1} gives 1, 1 + 2 and 2. Equal intervals
    // are kept, and unequal ones give dx 1.
    const Case cases[] = {
        {series({1, 2}, 0.5), series({1, 1}, 0.5), {1, 3, 2}, 0.5},
        {series({1, 2}, 0.5), series({1, 1}, 0.25), {1, 3, 2}, 1.0},  // different intervals
        {series({3}), series({1, -1, 2}), {3, -3, 6}, 1.0},
    };
    for (const Case& c : cases) {
        const FormulaValue& y = value_of(conv(c.a, c.b));
        EXPECT_EQ(y.samples, c.expected);
        EXPECT_EQ(y.dx, c.dx);
    }
    EXPECT_EQ(conv(series({}), series({1})).error, "Error in conv: empty signal");
}

TEST(FormulaFunctions, FastConvolutionMatchesTheDirectSum) {
    // Sizes cover an equal pair, a lopsided pair in both orders, odd lengths and a 4096 pair, all
    // compared with the direct sum within 1e−10.
    const std::pair<std::size_t, std::size_t> sizes[] = {{49, 49}, {1000, 60}, {60, 1000}, {777, 513}, {4096, 4096}};
    for (const auto& [na, nb] : sizes) {
        const auto a = random_samples(na, 1), b = random_samples(nb, 2);
        expect_near_all(value_of(conv(series(a), series(b))).samples, test::direct_conv(a, b), 1e-10);
    }
}

TEST(FormulaFunctions, FastConvolutionOfHugeAndTinySamples) {
    const auto a = random_samples(1000, 15), b = random_samples(900, 16);
    const auto expected = test::direct_conv(a, b);
    // Scaling by powers of two is exact, so once scaled back the results must match the unscaled
    // direct sum. 2^950 × 2^60 puts the products near the top of the double range, and 2^−540 ×
    // 2^−480 near its bottom.
    for (const auto& [ea, eb] : {std::pair{950, 60}, {-540, -480}}) {
        std::vector<double> sa(a), sb(b);
        for (double& v : sa) v = std::ldexp(v, ea);
        for (double& v : sb) v = std::ldexp(v, eb);
        const auto y = value_of(conv(series(sa), series(sb))).samples;
        ASSERT_EQ(y.size(), expected.size());
        for (std::size_t i = 0; i < y.size(); ++i)
            EXPECT_NEAR(std::ldexp(y[i], -(ea + eb)), expected[i], 1e-10) << "2^" << ea << " 2^" << eb << " sample " << i;
    }
}

TEST(FormulaFunctions, FastConvolutionKeepsNonFiniteSamplesWhereTheDirectSumPutsThem) {
    auto a = random_samples(200, 3), b = random_samples(100, 4);
    a[10] = kInf;
    b[5] = 0.0;  // inf * 0: NaN at 15 only
    b[50] = kNaN;
    const auto expected = test::direct_conv(a, b);
    const auto y = value_of(conv(series(a), series(b))).samples;
    ASSERT_EQ(y.size(), expected.size());
    // Each output must fall in the same class as the direct sum's: finite values within tolerance,
    // NaN as NaN and infinities exactly. The NaN at b[50] and the inf at a[10] spread over many
    // outputs, not just sample 15.
    for (std::size_t i = 0; i < y.size(); ++i) {
        if (std::isfinite(expected[i])) EXPECT_NEAR(y[i], expected[i], 1e-10) << i;
        else if (std::isnan(expected[i])) EXPECT_TRUE(std::isnan(y[i])) << i;
        else EXPECT_EQ(y[i], expected[i]) << i;
    }
}

TEST(FormulaFunctions, SmoothAveragesTheInsideAndCopiesTheEnds) {
    // Inner samples average 2m + 1 neighbours. With m = 1, sample 1 is (1 + 2 + 4) / 3 = 7/3 and
    // sample 3 is (4 + 8 + 16) / 3 = 28/3. The first sample and the last two keep their values,
    // and m = 0 returns the input unchanged.
    const FormulaValue w = series({1, 2, 4, 8, 16, 32}, 0.5);
    const FormulaValue& same = value_of(smooth(w, 0));
    EXPECT_EQ(same.samples, w.samples);
    const FormulaValue& y = value_of(smooth(w, 1));
    expect_near_all(y.samples, {1, 7.0 / 3, 14.0 / 3, 28.0 / 3, 16, 32}, 1e-12);
    EXPECT_EQ(y.dx, 0.5);
    // 2m + 1 = count: nothing lies inside.
    EXPECT_EQ(value_of(smooth(series({1, 2, 9}), 1)).samples, (std::vector<double>{1, 2, 9}));
}

TEST(FormulaFunctions, SmoothMatchesFreshWindowSums) {
    const auto x = random_samples(257, 5);
    // The half-widths run up to 128, just short of half of 257.
    for (long long m : {1, 2, 3, 7, 64, 128})
        expect_near_all(value_of(smooth(series(x), m)).samples, test::direct_smooth(x, m), 1e-13);
    // A huge sample leaves no residue once it has left the window.
    std::vector<double> spike(12, 1.0);
    spike[0] = 1e300;
    // Equality here is exact, not within a tolerance.
    EXPECT_EQ(value_of(smooth(series(spike), 1)).samples, test::direct_smooth(spike, 1));
}

TEST(FormulaFunctions, SmoothRefusesHalfWidthsThatDoNotFit) {
    const FormulaValue w = series(std::vector<double>(100, 1.0));
    // On 100 samples, 49 is the largest half-width accepted. The refusal messages quote the given
    // value, LLONG_MAX included.
    EXPECT_EQ(smooth(w, 60).error, "Error in smooth: half-width 60 longer than the signal");
    EXPECT_EQ(smooth(w, 50).error, "Error in smooth: half-width 50 longer than the signal");
    EXPECT_TRUE(smooth(w, 49).ok());
    EXPECT_EQ(smooth(w, -1).error, "Error in smooth: negative half-width -1");
    EXPECT_EQ(smooth(w, LLONG_MAX).error,
              "Error in smooth: half-width 9223372036854775807 longer than the signal");
}

// ---- interpolation ----

TEST(FormulaFunctions, FastInterpolationMatchesTheDirectSums) {
    // Each row pairs a sample count with a factor, from one sample up to 100. The result interval
    // is dx / k, so 0.02 / 8 = 0.0025 for the last row.
    const std::pair<std::size_t, long long> cases[] = {{1, 4}, {2, 3}, {7, 1}, {16, 2}, {33, 5}, {100, 8}};
    for (const auto& [n, k] : cases) {
        auto x = random_samples(n, 6);
        // The offset gives every series a non-zero mean, so the mean removal is tested too.
        for (double& v : x) v += 3.0;  // a mean to remove
        const FormulaValue& y = value_of(interpolate(series(x, 0.02), k));
        EXPECT_DOUBLE_EQ(y.dx, 0.02 / static_cast<double>(k));
        expect_near_all(y.samples, test::direct_interpolate(x, static_cast<std::size_t>(k)), 1e-11);
    }
}

TEST(FormulaFunctions, InterpolationRefusesFactorsOutsideTheLimit) {
    const FormulaValue w = series({1, 2, 3, 4});
    EXPECT_EQ(interpolate(w, 0).error, "Error in interpolate: factor 0 is not a positive number of samples");
    // 4 × 8388608 = 33554432 samples exceed 16777216 even though the factor alone does not.
    // LLONG_MAX is refused with a message about the factor alone.
    EXPECT_EQ(interpolate(w, kMaxSamples / 2).error,
              "Error in interpolate: 4 samples times 8388608 exceed the limit of 16777216");
    EXPECT_EQ(interpolate(w, LLONG_MAX).error,
              "Error in interpolate: factor 9223372036854775807 exceeds the limit of 16777216 samples");
    EXPECT_EQ(interpolate(series({}), 2).error, "Error in interpolate: empty signal");
}

// ---- windows ----

TEST(FormulaFunctions, HanningPadsToAPowerOfTwo) {
    // Five samples are padded with zeros to 8. The weights 0.5(1 − cos(2πi/7)) span the padded
    // length, so the padding stays 0. A single sample pads to 2, and its weight at i = 0 is 0.
    const FormulaValue& y = value_of(hanning(series({1, 2, 3, 4, 5}, 0.5)));
    ASSERT_EQ(y.count(), 8u);
    EXPECT_EQ(y.dx, 0.5);
    for (int i = 0; i < 5; ++i)
        EXPECT_NEAR(y.samples[i], 0.5 * (i + 1) * (1 - std::cos(2 * kPi * i / 7.0)), 1e-12) << i;
    for (int i = 5; i < 8; ++i) EXPECT_EQ(y.samples[i], 0.0);
    EXPECT_EQ(value_of(hanning(series({4}))).samples, (std::vector<double>{0, 0}));
    EXPECT_EQ(hanning(series({})).error, "Error in hanning: empty signal");
}

TEST(FormulaFunctions, KaiserWindowCentredOnThePaddedLength) {
    const std::vector<double> x = {1, 2, 3, 4, 5, 6, 7, 8};
    for (double beta : {kKaiserDefaultBeta, 0.5, 2.0}) {
        const FormulaValue& y = value_of(kaiser(series(x, 0.25), beta));
        ASSERT_EQ(y.count(), 8u);
        EXPECT_EQ(y.samples[4], x[4]) << beta;
        for (int i = 0; i < 8; ++i) {
            // With r = 2(i − 4)/8, sample 4 has r = 0 and weight 1, and sample 0 has r = −1. The
            // tolerance is 1e−6 relative to each sample.
            const double r = 2.0 * (i - 4) / 8.0;
            const double w = std::cyl_bessel_i(0.0, beta * kPi * std::sqrt(1 - r * r)) / std::cyl_bessel_i(0.0, beta * kPi);
            EXPECT_NEAR(y.samples[i], w * x[i], 1e-6 * x[i]) << "beta " << beta << " sample " << i;
        }
    }
    // Three samples pad to 4, and the added sample stays 0.
    const FormulaValue& padded = value_of(kaiser(series({1, 1, 1}), kKaiserDefaultBeta));
    ASSERT_EQ(padded.count(), 4u);
    EXPECT_EQ(padded.samples[3], 0.0);
}

TEST(FormulaFunctions, KaiserWithExtremeBeta) {
    // With β = 1e10, every weight but the centre's is 0. For four samples the centre is index 2.
    const FormulaValue& y = value_of(kaiser(series({1, 1, 1, 1}), 1e10));
    EXPECT_EQ(y.samples, (std::vector<double>{0, 0, 1, 0}));
    EXPECT_EQ(kaiser(series({1}), kNaN).error, "Error in kaiser: beta nan is not a usable number");
    EXPECT_EQ(kaiser(series({1}), 1e308).error, "Error in kaiser: beta 1e+308 is not a usable number");
}

// ---- transforms ----

TEST(FormulaFunctions, SpectrumOfAHundredSamplesHasSixtyFourBins) {
    // 100 samples pad to 128, which gives 64 bins. The bin spacing is 1 / (128 × 0.01) = 1/1.28
    // Hz, and this becomes the result dx.
    const FormulaValue& sine = value_of(generate(Wave::Sine, 100, 0.01, 12.5, 0.0));
    for (FftPart part : {FftPart::Amplitude, FftPart::Real, FftPart::Imaginary}) {
        const FormulaValue& y = value_of(fft_part(part, sine));
        ASSERT_EQ(y.count(), 64u);
        EXPECT_DOUBLE_EQ(y.dx, 1.0 / 1.28);
    }
    // 12.5 Hz lies on bin 16 of 1/1.28 Hz.
    const auto amplitude = value_of(fft_part(FftPart::Amplitude, sine)).samples;
    // 12.5 × 1.28 = 16, so the peak falls exactly on bin 16.
    EXPECT_EQ(std::max_element(amplitude.begin(), amplitude.end()) - amplitude.begin(), 16);
}

TEST(FormulaFunctions, TransformSignConventionIsPlus) {
    // X[1] of cos and sin over one period of 8 samples with e^(+2 pi i j k / N).
    std::vector<double> c(8), s(8);
    for (int j = 0; j < 8; ++j) {
        c[j] = std::cos(2 * kPi * j / 8);
        s[j] = std::sin(2 * kPi * j / 8);
    }
    // With the plus sign, cos over one period has X[1] = N/2 = 4 on the real part, and sin gives
    // +4 on the imaginary part where the minus sign would give −4.
    EXPECT_NEAR(value_of(fft_part(FftPart::Real, series(c))).samples[1], 4.0, 1e-12);
    EXPECT_NEAR(value_of(fft_part(FftPart::Imaginary, series(c))).samples[1], 0.0, 1e-12);
    EXPECT_NEAR(value_of(fft_part(FftPart::Imaginary, series(s))).samples[1], 4.0, 1e-12);
    EXPECT_NEAR(value_of(fft_part(FftPart::Amplitude, series(s))).samples[1], 1.0, 1e-12);  // 4 / (8 div 2)
}

TEST(FormulaFunctions, TransformsMatchTheSinglePrecisionRadix2Transform) {
    // The reference transforms the input in single precision, padded with zeros to a power of two
    // no smaller than 2. The tolerance grows with √n to allow for float rounding. Amplitude
    // divides |X| by count/2 in integer division, so five samples divide by 2.
    for (std::size_t count : {2u, 5u, 64u, 100u, 1000u}) {
        const auto x = random_samples(count, 7);
        std::size_t n = 2;
        while (n < count) n *= 2;
        std::vector<std::complex<float>> data(n);
        for (std::size_t j = 0; j < count; ++j) data[j] = static_cast<float>(x[j]);
        const auto reference = test::radix2_transform_plus(data);
        const double tolerance = 1e-5 * std::sqrt(static_cast<double>(n));
        const auto re = value_of(fft_part(FftPart::Real, series(x))).samples;
        const auto im = value_of(fft_part(FftPart::Imaginary, series(x))).samples;
        const auto amp = value_of(fft_part(FftPart::Amplitude, series(x))).samples;
        ASSERT_EQ(re.size(), n / 2);
        for (std::size_t k = 0; k < n / 2; ++k) {
            EXPECT_NEAR(re[k], reference[k].real(), tolerance) << count << " bin " << k;
            EXPECT_NEAR(im[k], reference[k].imag(), tolerance) << count << " bin " << k;
            EXPECT_NEAR(amp[k], std::abs(reference[k]) / static_cast<double>(count / 2), tolerance) << count << " bin " << k;
        }
    }
}

TEST(FormulaFunctions, TransformLimitsAndShortSignals) {
    // 65536 samples give 32768 bins. One sample more and the amplitude comes back as a single 0
    // with dx 1 rather than an error.
    EXPECT_EQ(value_of(fft_part(FftPart::Real, series(std::vector<double>(65536, 1.0)))).count(), 32768u);
    const FormulaValue& over = value_of(fft_part(FftPart::Amplitude, series(std::vector<double>(65537, 1.0), 0.01)));
    EXPECT_EQ(over.samples, std::vector<double>{0.0});
    EXPECT_EQ(over.dx, 1.0);
    // The amplitude of one sample is refused, while the real part of one sample returns the sample
    // unchanged.
    EXPECT_EQ(fft_part(FftPart::Amplitude, series({3})).error, "Error in spectrum: at least 2 samples needed");
    EXPECT_EQ(value_of(fft_part(FftPart::Real, series({3}))).samples, std::vector<double>{3});
    EXPECT_EQ(fft_part(FftPart::Imaginary, series({})).error, "Error in imfft: empty signal");
    EXPECT_EQ(fft_part(FftPart::Real, series({1, 2}, 0.0)).error,
              "Error in refft: sample interval 0 is not a finite positive number");
}

TEST(FormulaFunctions, DirectSpectrumMatchesTheRotatedSums) {
    for (std::size_t n : {1u, 2u, 5u, 64u, 101u, 1000u}) {
        const auto x = random_samples(n, 8);
        const FormulaValue& y = value_of(dspectrum(series(x, 0.01)));
        // dspectrum pads nothing: n samples give bins spaced 1 / (n dx).
        EXPECT_DOUBLE_EQ(y.dx, 1.0 / (static_cast<double>(n) * 0.01));
        expect_near_all(y.samples, test::direct_dspectrum(x), 1e-10);
    }
    // A cosine of amplitude 2 on bin 3 of 32 samples; the last sample is bin 16.
    std::vector<double> c(32);
    for (int j = 0; j < 32; ++j) c[j] = 2 * std::cos(2 * kPi * 3 * j / 32);
    const auto y = value_of(dspectrum(series(c))).samples;
    // 32 samples give 32/2 + 1 = 17 bins, the last at Nyquist. The scaling makes a cosine of
    // amplitude 2 read 2.0 at its bin.
    ASSERT_EQ(y.size(), 17u);
    EXPECT_NEAR(y[3], 2.0, 1e-12);
    EXPECT_NEAR(y[16], 0.0, 1e-12);
    EXPECT_EQ(dspectrum(series({})).error, "Error in dspectrum: empty signal");
}

// ---- Butterworth ----

TEST(FormulaFunctions, ButterEqualsDesignAndOneForwardPass) {
    const auto x = random_samples(500, 9);
    struct Case {
        double lfr, hfr;
        long long order;
        const char* type;
        int designed_order;
    };
    // The type follows from the cut-offs: lfr 0 gives low-pass, hfr 0 gives high-pass, and both
    // set give band-pass. The order is held to 2..10, so 0, 1 and −7 become 2 and 15 becomes 10.
    // Results must equal one forward pass of that design over single-precision samples, sample for
    // sample.
    const Case cases[] = {
        {0, 2, 0, "LP", 2},  {0, 2, 1, "LP", 2},  {0, 5, 15, "LP", 10}, {0.5, 2, 3, "BP", 3},
        {1, 0, 4, "HP", 4},  {1, 0, -7, "HP", 2}, {0.5, 20, 10, "BP", 10},
    };
    for (const Case& c : cases) {
        const FormulaValue& y = value_of(butter(series(x, 0.01), c.lfr, c.hfr, c.order));
        std::vector<float> expected(x.begin(), x.end());
        apply_sections_forward(expected, design(c.designed_order, c.type, c.lfr, c.hfr, 0.01));
        EXPECT_EQ(y.samples, std::vector<double>(expected.begin(), expected.end())) << c.type << " " << c.order;
        EXPECT_EQ(y.dx, 0.01);
    }
    const FormulaValue w = series(x, 0.01);
    // Equal cut-offs return the input unchanged.
    EXPECT_EQ(value_of(butter(w, 1.5, 1.5, 3)).samples, x);
}

TEST(FormulaFunctions, ButterRefusesCutOffsTheDesignCannotHold) {
    const FormulaValue w = series({1, 2, 3}, 0.01);
    // At dx 0.01 the Nyquist frequency is 50 Hz, so 60 is refused. NaN, a lower cut-off above the
    // upper and infinity are refused too. Only the message prefix is checked.
    for (const auto& [lfr, hfr] : {std::pair{0.0, 60.0}, {0.0, kNaN}, {2.0, 1.0}, {kInf, 0.0}}) {
        const Result r = butter(w, lfr, hfr, 2);
        EXPECT_EQ(r.error.rfind("Error in butter: ", 0), 0u) << lfr << " " << hfr << ": " << r.error;
    }
    // 1e39 lies past the largest float, about 3.4e38.
    EXPECT_EQ(butter(series({1e39}, 0.01), 0, 2, 2).error, "Error in butter: sample 1e+39 lies beyond single precision");
}

// ---- generators, histogram ----

TEST(FormulaFunctions, GeneratedSeries) {
    struct Case {
        Wave kind;
        double first, second;
        std::vector<double> expected;
    };
    // Four points at dx 0.25. sin(2π · 1 · t) at t = 0, 0.25, 0.5, 0.75 gives 0, 1, 0, −1. The
    // line with slope 2 and intercept 1 gives 1, 1.5, 2, 2.5.
    const Case cases[] = {
        {Wave::Sine, 1.0, 0.0, {0, 1, 0, -1}},
        {Wave::Sine, 0.5, kPi / 2, {1, std::sqrt(0.5), 0, -std::sqrt(0.5)}},
        {Wave::Cosine, 1.0, 0.0, {1, 0, -1, 0}},
        {Wave::Line, 2.0, 1.0, {1, 1.5, 2, 2.5}},
    };
    for (const Case& c : cases) {
        const FormulaValue& y = value_of(generate(c.kind, 4, 0.25, c.first, c.second));
        expect_near_all(y.samples, c.expected, 1e-12);
        EXPECT_EQ(y.dx, 0.25);
    }
}

TEST(FormulaFunctions, GeneratorsRefuseCountsAndNumbersOutOfRange) {
    const std::pair<Result, const char*> cases[] = {
        {generate(Wave::Sine, 0, 0.1, 1, 0), "Error in gsin: points 0 is not a positive number of samples"},
        {generate(Wave::Cosine, -2, 0.1, 1, 0), "Error in gcos: points -2 is not a positive number of samples"},
        {generate(Wave::Line, kMaxSamples + 1, 0.1, 1, 0),
         "Error in gline: points 16777217 exceeds the limit of 16777216 samples"},
        {generate(Wave::Sine, 5, 0.0, 1, 0), "Error in gsin: spacing 0 is not a finite positive number"},
        {generate(Wave::Sine, 5, -0.1, 1, 0), "Error in gsin: spacing -0.1 is not a finite positive number"},
        {generate(Wave::Line, 5, kInf, 1, 0), "Error in gline: spacing inf is not a finite positive number"},
        {generate(Wave::Sine, 5, 0.1, kNaN, 0), "Error in gsin: frequency nan is not a finite number"},
        {generate(Wave::Cosine, 5, 0.1, 1, kInf), "Error in gcos: phase inf is not a finite number"},
        {generate(Wave::Line, 5, 0.1, 1, -kInf), "Error in gline: intercept -inf is not a finite number"},
        {rand_series(0, 0.1), "Error in rand: points 0 is not a positive number of samples"},
        {rand_series(3, kNaN), "Error in rand: spacing nan is not a finite positive number"},
    };
    for (const auto& [result, message] : cases) EXPECT_EQ(result.error, message);
}

TEST(FormulaFunctions, RandDrawsValuesBetweenZeroAndOne) {
    const FormulaValue& y = value_of(rand_series(1000, 0.5));
    ASSERT_EQ(y.count(), 1000u);
    EXPECT_EQ(y.dx, 0.5);
    for (double v : y.samples) {
        EXPECT_GE(v, 0.0);
        EXPECT_LE(v, 1.0);
    }
}

TEST(FormulaFunctions, DpvCountsEachBinRelativeToTheSignal) {
    // Bins of width 1 start at 0: 0 and 0.5, 1 and 1.5, 2 and 2.5 fill one bin each. 3, −0.1, NaN
    // and inf fall in no bin but still count in the total of 10, so each bin reads 2/10.
    const FormulaValue w = series({0, 0.5, 1, 1.5, 2, 2.5, 3, -0.1, kNaN, kInf}, 0.01);
    const FormulaValue& y = value_of(dpv(w, 0, 3, 3));
    EXPECT_EQ(y.samples, (std::vector<double>{0.2, 0.2, 0.2}));
    EXPECT_EQ(y.dx, 1.0);
    // Bins on edges that do not add up exactly count as the condition says.
    std::vector<double> x = random_samples(2000, 10);
    // Seventy values from 0.1 in steps of 0.01 land on or next to computed bin edges. The result
    // must equal the reference exactly.
    for (int i = 0; i < 70; ++i) x.push_back(0.1 + 0.01 * i);
    for (const auto& [lo, hi, n] : {std::tuple{0.1, 0.7, 60LL}, {-1.0, 1.0, 7LL}, {-0.3, 0.2, 1000LL}})
        EXPECT_EQ(value_of(dpv(series(x), lo, hi, n)).samples, test::direct_dpv(x, lo, hi, n)) << lo << " " << hi;
}

TEST(FormulaFunctions, DpvRefusals) {
    const FormulaValue w = series({1, 2});
    // 1e308 − (−1e308) overflows to infinity, so the bin width is refused even though both bounds
    // are finite.
    const std::pair<Result, const char*> cases[] = {
        {dpv(w, 0, 1, 0), "Error in dpv: number of bins 0 is not a positive number of samples"},
        {dpv(w, 0, 1, kMaxSamples + 1), "Error in dpv: number of bins 16777217 exceeds the limit of 16777216 samples"},
        {dpv(w, 1, 1, 5), "Error in dpv: upper bound 1 does not lie above the lower bound 1"},
        {dpv(w, 2, 1, 5), "Error in dpv: upper bound 1 does not lie above the lower bound 2"},
        {dpv(w, kNaN, 1, 5), "Error in dpv: lower bound nan is not a finite number"},
        {dpv(w, 0, kInf, 5), "Error in dpv: upper bound inf is not a finite number"},
        {dpv(w, -1e308, 1e308, 5), "Error in dpv: bin width inf is not a finite positive number"},
        {dpv(series({}), 0, 1, 5), "Error in dpv: empty signal"},
    };
    for (const auto& [result, message] : cases) EXPECT_EQ(result.error, message);
}

// ---- polarization ----

struct Components {
    FormulaValue z, x, y;
};

Components three_components(std::size_t n, double dx) {
    return {series(random_samples(n, 11), dx), series(random_samples(n, 12), dx), series(random_samples(n, 13), dx)};
}

TEST(FormulaFunctions, SlidingPolarizationOverWindowsFromEachSample) {
    const Components c = three_components(100, 0.02);
    const PolarizationMeasure measures[] = {PolarizationMeasure::Rectilinearity, PolarizationMeasure::Planarity,
                                            PolarizationMeasure::Azimuth};
    for (PolarizationMeasure m : measures) {
        // The length is a count of samples. Outputs 0..4 stay 0, and from 5 on each output is
        // Polarize over the five samples starting there, with any sample past the end read as 0.
        const FormulaValue& y = value_of(polarization(m, c.z, c.x, c.y, 5.0));
        ASSERT_EQ(y.count(), 100u);
        EXPECT_EQ(y.dx, 0.02);
        for (int s = 0; s < 5; ++s) EXPECT_EQ(y.samples[s], 0.0);
        for (std::size_t s = 5; s < 100; ++s) {
            double z[5] = {}, x[5] = {}, yy[5] = {};  // past the end: 0
            for (std::size_t i = 0; i < 5 && s + i < 100; ++i) {
                z[i] = c.z.samples[s + i];
                x[i] = c.x.samples[s + i];
                yy[i] = c.y.samples[s + i];
            }
            const PolarizationResult r = Polarize(z, x, yy, 5);
            const double expected = m == PolarizationMeasure::Rectilinearity ? r.rectilinearity
                                    : m == PolarizationMeasure::Planarity    ? r.planarity
                                                                             : r.azimuth;
            EXPECT_EQ(y.samples[s], expected) << static_cast<int>(m) << " window " << s;
        }
        // A fractional length is truncated.
        EXPECT_EQ(value_of(polarization(m, c.z, c.x, c.y, 5.9)).samples, y.samples);
    }
}

TEST(FormulaFunctions, SlidingPolarizationLengthsAndIntervals) {
    const Components c = three_components(100, 0.02);
    // A length of 0 gives all zeros. A shorter component limits the output to its 40 samples.
    EXPECT_EQ(value_of(polarization(PolarizationMeasure::Planarity, c.z, c.x, c.y, 0.0)).samples,
              std::vector<double>(100, 0.0));
    const FormulaValue shorter = series(random_samples(40, 14), 0.02);
    EXPECT_EQ(value_of(polarization(PolarizationMeasure::Planarity, c.z, shorter, c.y, 3.0)).count(), 40u);
    const FormulaValue other_dx = series(c.y.samples, 0.01);
    // Unequal intervals are refused, and so are lengths above the shortest component's count,
    // negative lengths and NaN. The message shows the length truncated.
    const std::pair<Result, const char*> cases[] = {
        {polarization(PolarizationMeasure::Rectilinearity, c.z, c.x, other_dx, 5.0),
         "Error in rectilinearity: arguments have different sample interval"},
        {polarization(PolarizationMeasure::Planarity, c.z, other_dx, c.y, 5.0),
         "Error in planarity: arguments have different sample interval"},
        {polarization(PolarizationMeasure::Azimuth, c.z, c.x, c.y, 100.5),
         "Error in azimuth: wrong sliding window length 100"},
        {polarization(PolarizationMeasure::Rectilinearity, c.z, c.x, c.y, 101.0),
         "Error in rectilinearity: wrong sliding window length 101"},
        {polarization(PolarizationMeasure::Rectilinearity, c.z, c.x, c.y, -0.5),
         "Error in rectilinearity: wrong sliding window length 0"},
        {polarization(PolarizationMeasure::Planarity, c.z, shorter, c.y, 41.0),
         "Error in planarity: wrong sliding window length 41"},
        {polarization(PolarizationMeasure::Planarity, c.z, c.x, c.y, kNaN),
         "Error in planarity: wrong sliding window length nan"},
    };
    for (const auto& [result, message] : cases) EXPECT_EQ(result.error, message);
    // A length equal to all 100 samples is accepted.
    EXPECT_TRUE(polarization(PolarizationMeasure::Azimuth, c.z, c.x, c.y, 100.0).ok());
}

}  // namespace
}  // namespace kro::formula
