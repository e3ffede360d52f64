/*
 * Tests the conversion of recorded counts into ground motion or a standard instrument's output,
 * either by a poles-and-zeros response or by an amplitude table (AFR). Each conversion accepts an
 * optional transform, so FFT results can be checked against the direct sums of
 * test::DirectSumTransform. Other tests compare outputs on cosines with analytic responses and
 * check that the AFR route cuts content above its table. They also check that bad codes, rates,
 * samples and responses are refused with the output vector left as it was.
 */
#include "dsp/conversion.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "direct_dft.hpp"
#include "dsp/conversion_codes.hpp"
#include "dsp/instruments.hpp"

namespace kro {
namespace {

double max_abs(const std::vector<double>& x) {
    double m = 0.0;
    for (double v : x) m = std::max(m, std::abs(v));
    return m;
}

// Differences are measured against the reference's largest magnitude, so 1e-9 is a relative
// tolerance; the 1e-300 floor keeps the bound positive when the reference is all zeros.
void expect_close(const std::vector<double>& fast, const std::vector<double>& reference, const std::string& what) {
    ASSERT_EQ(fast.size(), reference.size()) << what;
    const double scale = std::max(max_abs(reference), 1e-300);
    double worst = 0.0;
    for (std::size_t i = 0; i < fast.size(); ++i) worst = std::max(worst, std::abs(fast[i] - reference[i]));
    EXPECT_LE(worst, 1e-9 * scale) << what;
}

// A sine, a slow cosine, a pseudo-random term in 0..100 from (j * 7919) % 101 and a trend rising
// 0.5 per sample, so the series has a mean and a drift as well as oscillation.
std::vector<float> test_series(std::size_t n) {
    std::vector<float> x(n);
    for (std::size_t j = 0; j < n; ++j)
        x[j] = static_cast<float>(1000.0 * std::sin(0.37 * double(j)) + 300.0 * std::cos(0.05 * double(j)) +
                                  double((j * 7919) % 101) + 0.5 * double(j));
    return x;
}

// A broadband velocity sensor: 2 zeros at 0, a 1 Hz pole pair, gain in counts per nanometre.
PolesZeros velocity_sensor() {
    PolesZeros pz;
    pz.zeros = {0.0, 0.0};
    pz.poles = {{-4.44, 4.44}, {-4.44, -4.44}};
    pz.constant = 0.75;
    return pz;
}

TEST(FourierTransform, FftAgreesWithTheDirectSums) {
    const test::DirectSumTransform direct;
    // Lengths include 1, the prime 97 and non-powers of two (100, 255), so the FFT must handle
    // every length, not only powers of two; bins are compared with an absolute tolerance of 1e-12.
    for (std::size_t n : {1u, 2u, 3u, 8u, 97u, 100u, 255u}) {
        std::vector<double> x(n);
        for (std::size_t j = 0; j < n; ++j) x[j] = std::sin(1.3 * double(j)) + 0.1 * double(j % 5);
        const auto fast = fft_transform().forward(x);
        const auto slow = direct.forward(x);
        for (std::size_t k = 0; k < n; ++k) EXPECT_LT(std::abs(fast[k] - slow[k]), 1e-12) << n << " bin " << k;

        // Any spectrum, not only a Hermitian one: the inverse keeps the real part.
        std::vector<std::complex<double>> spectrum(n);
        for (std::size_t k = 0; k < n; ++k) spectrum[k] = {std::cos(0.7 * double(k)), std::sin(2.1 * double(k) + 1)};
        std::vector<double> y_fast, y_slow;
        fft_transform().inverse_real(spectrum, y_fast);
        direct.inverse_real(spectrum, y_slow);
        expect_close(y_fast, y_slow, "inverse n=" + std::to_string(n));
    }
}

TEST(Conversion, FftRoutesAgreeWithTheDirectSumsToOnePartInABillion) {
    const test::DirectSumTransform direct;
    AfrTable afr;
    afr.frequency = {0.1, 1.0, 5.0, 20.0};
    afr.amplitude = {100.0, 10.0, 8.0, 30.0};
    // Each conversion runs twice, the second time with the direct transform passed in, and the two
    // must agree to 1e-9 of the output's size for every code tried, at lengths including 1 and the
    // prime 997.
    for (std::size_t n : {1u, 2u, 997u, 1000u}) {
        const auto x = test_series(n);
        for (int code : {kPzDisplacement, kPzVelocity, kPzWoodAnderson, kPzLpsro}) {
            std::vector<double> fast, slow;
            ASSERT_TRUE(convert_by_poles_zeros(x, 40.0, code, velocity_sensor(), fast));
            ASSERT_TRUE(convert_by_poles_zeros(x, 40.0, code, velocity_sensor(), slow, direct));
            expect_close(fast, slow, "poles and zeros, code " + std::to_string(code) + " n=" + std::to_string(n));
        }
        for (int code : {kAfrDisplacement, kAfrKirnos, kAfrVegik}) {
            std::vector<double> fast, slow;
            ASSERT_TRUE(convert_by_afr(x, 40.0, code, afr, fast));
            ASSERT_TRUE(convert_by_afr(x, 40.0, code, afr, slow, direct));
            expect_close(fast, slow, "AFR, code " + std::to_string(code) + " n=" + std::to_string(n));
        }
    }
}

// Both routes turn a single sample into exactly one output of 0, whatever its value.
TEST(Conversion, OneSampleGivesZero) {
    std::vector<double> out;
    ASSERT_TRUE(convert_by_poles_zeros(std::vector<float>{123.0f}, 20.0, kPzDisplacement, velocity_sensor(), out));
    EXPECT_EQ(out, std::vector<double>{0.0});
    AfrTable flat{{0.0, 100.0}, {1.0, 1.0}};
    ASSERT_TRUE(convert_by_afr(std::vector<float>{123.0f}, 20.0, kAfrDisplacement, flat, out));
    EXPECT_EQ(out, std::vector<double>{0.0});
}

// A recording that is flat at 1e9 counts per unit makes the recording inverse 1, so a
// conversion simulates the target instrument alone: on a cosine of frequency f the middle
// of the output must be the cosine scaled by |T(f)| and, for the poles-and-zeros route,
// shifted by arg T(f).
TEST(Conversion, SimulatingAnInstrumentOnACosineMatchesItsAnalyticResponse) {
    PolesZeros flat;
    flat.constant = 1e9;
    // Amplitude 1 from 0 to 100 Hz covers the whole band up to the 25 Hz Nyquist frequency at 50
    // samples per second.
    AfrTable unit{{0.0, 100.0}, {1.0, 1.0}};
    const double sps = 50.0;
    const std::size_t n = 20000;
    struct Case {
        int pz_code, afr_code;
        StandardInstrument instrument;
        double f;
    } cases[] = {
        {kPzWoodAnderson, kAfrWoodAnderson, StandardInstrument::WoodAnderson, 0.5},
        {kPzWoodAnderson, kAfrWoodAnderson, StandardInstrument::WoodAnderson, 5.0},
        {kPzKirnos, kAfrKirnos, StandardInstrument::Kirnos, 0.2},
        {kPzWwsssp, kAfrWwsssp, StandardInstrument::Wwsssp, 1.0},
        {kPzVegik, kAfrVegik, StandardInstrument::Vegik, 2.0},
    };
    for (const auto& c : cases) {
        std::vector<float> x(n);
        for (std::size_t j = 0; j < n; ++j) x[j] = static_cast<float>(std::cos(2 * M_PI * c.f * double(j) / sps));
        const std::complex<double> t = pz_response(standard_instrument(c.instrument), c.f);
        std::vector<double> pz_out, afr_out;
        ASSERT_TRUE(convert_by_poles_zeros(x, sps, c.pz_code, flat, pz_out));
        ASSERT_TRUE(convert_by_afr(x, sps, c.afr_code, unit, afr_out));
        // Checks run every 37 samples over the middle 40 percent, indices 6000 to 13999, away from
        // the tapered ends. The AFR output is compared without a phase shift because a table holds
        // amplitudes only.
        for (std::size_t j = n * 3 / 10; j < n * 7 / 10; j += 37) {
            const double phase = 2 * M_PI * c.f * double(j) / sps;
            EXPECT_NEAR(pz_out[j], std::abs(t) * std::cos(phase + std::arg(t)), 1e-2 * std::abs(t))
                << c.pz_code << " at " << j;
            EXPECT_NEAR(afr_out[j], std::abs(t) * std::cos(phase), 1e-2 * std::abs(t)) << c.afr_code << " at " << j;
        }
    }
}

// A recording flat at low frequencies (a displacement sensor with a 1 Hz corner), so
// that the leakage of the taper is not amplified without bound at the lowest bins.
TEST(Conversion, VelocityAndDisplacementOfARecordedCosine) {
    // With no zeros and constant 0.75 |p|², the response at 0 Hz is 0.75, since the two conjugate
    // poles multiply to |p|².
    PolesZeros sensor;
    sensor.poles = {{-4.44, 4.44}, {-4.44, -4.44}};
    sensor.constant = 0.75 * std::norm(sensor.poles[0]);
    const double sps = 50.0, f = 2.0;
    const std::size_t n = 10000;
    std::vector<float> x(n);
    for (std::size_t j = 0; j < n; ++j) x[j] = static_cast<float>(500.0 * std::cos(2 * M_PI * f * double(j) / sps));
    const std::complex<double> h = pz_response(sensor, f);
    std::vector<double> dis, vel;
    ASSERT_TRUE(convert_by_poles_zeros(x, sps, kPzDisplacement, sensor, dis));
    ASSERT_TRUE(convert_by_poles_zeros(x, sps, kPzVelocity, sensor, vel));
    // The 500-count cosine divided by |H(2 Hz)| and scaled by 1e9 gives the displacement
    // amplitude, lagging by arg H. Velocity is its time derivative, -2πf times that amplitude
    // times the sine of the same phase.
    const double amplitude = 500.0 * 1e9 / std::abs(h);
    for (std::size_t j = n * 3 / 10; j < n * 7 / 10; j += 41) {
        const double phase = 2 * M_PI * f * double(j) / sps - std::arg(h);
        EXPECT_NEAR(dis[j], amplitude * std::cos(phase), 1e-2 * amplitude) << j;
        EXPECT_NEAR(vel[j], -2 * M_PI * f * amplitude * std::sin(phase), 1e-2 * 2 * M_PI * f * amplitude) << j;
    }
}

// The table spans 0.1 to 10 Hz, so the 25 Hz part of the first input must vanish, leaving what the
// 2 Hz cosine alone gives; n / 20 = 200 samples are skipped at each end.
TEST(Conversion, AfrRouteRemovesEverythingAboveTheTable) {
    AfrTable table{{0.1, 10.0}, {1.0, 1.0}};
    const double sps = 100.0;
    const std::size_t n = 4000;
    std::vector<float> x(n);
    for (std::size_t j = 0; j < n; ++j)
        x[j] = static_cast<float>(std::cos(2 * M_PI * 2.0 * double(j) / sps) + std::cos(2 * M_PI * 25.0 * double(j) / sps));
    std::vector<double> with_high, without_high;
    ASSERT_TRUE(convert_by_afr(x, sps, kAfrDisplacement, table, with_high));
    for (std::size_t j = 0; j < n; ++j) x[j] = static_cast<float>(std::cos(2 * M_PI * 2.0 * double(j) / sps));
    ASSERT_TRUE(convert_by_afr(x, sps, kAfrDisplacement, table, without_high));
    // Away from the tapered ends, where the cut content leaks a little into the kept band.
    for (std::size_t j = n / 20; j < n - n / 20; ++j) EXPECT_NEAR(with_high[j], without_high[j], 1e-3) << j;
}

// Poles-and-zeros refuses an AFR code and a zero rate; AFR refuses kAfrVelocity and a
// poles-and-zeros code. None of the four refusals touches out.
TEST(Conversion, RefusesCodesOfTheOtherRouteAndBadRates) {
    std::vector<double> out{42.0};
    const std::vector<float> x(10, 1.0f);
    AfrTable unit{{0.0, 100.0}, {1.0, 1.0}};
    EXPECT_FALSE(convert_by_poles_zeros(x, 20.0, kAfrDisplacement, velocity_sensor(), out));
    EXPECT_FALSE(convert_by_poles_zeros(x, 0.0, kPzDisplacement, velocity_sensor(), out));
    EXPECT_FALSE(convert_by_afr(x, 20.0, kAfrVelocity, unit, out)) << "VEL_A has no response";
    EXPECT_FALSE(convert_by_afr(x, 20.0, kPzWoodAnderson, unit, out));
    EXPECT_EQ(out, std::vector<double>{42.0});
}

// A sample that is not a number would spread over the whole spectrum, and
// a response beyond the number range gives no usable value: both are
// refused and leave `out` as it was.
TEST(Conversion, RefusesWhatWouldNotGiveFiniteValues) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::vector<float> x(64);
    for (std::size_t j = 0; j < x.size(); ++j) x[j] = static_cast<float>(std::cos(0.7 * double(j)));
    AfrTable unit{{0.0, 100.0}, {1.0, 1.0}};
    const PolesZeros sensor = velocity_sensor();
    PolesZeros overflowing;  // 1e9 / H(f) overflows at every f
    overflowing.constant = 1e-300;
    const struct {
        const char* name;
        std::vector<float> series;
        const PolesZeros* recording;
        const char* message_part;
    } cases[] = {
        {"NaN sample", [&] { auto y = x; y[3] = nan; return y; }(), &sensor, "not finite numbers"},
        {"infinite sample", [&] { auto y = x; y[60] = -inf; return y; }(), &sensor, "not finite numbers"},
        {"response beyond the range", x, &overflowing, "not finite numbers"},
    };
    for (const auto& c : cases) {
        std::vector<double> out{42.0};
        const Status s = convert_by_poles_zeros(c.series, 20.0, kPzDisplacement, *c.recording, out);
        EXPECT_FALSE(s) << c.name;
        EXPECT_NE(s.message().find(c.message_part), std::string::npos) << c.name << ": " << s.message();
        EXPECT_EQ(out, std::vector<double>{42.0}) << c.name;
    }
    std::vector<double> out{42.0};
    // The AFR route also refuses the NaN sample and a table with amplitude 1e308, again leaving
    // out at 42.
    EXPECT_FALSE(convert_by_afr(cases[0].series, 20.0, kAfrDisplacement, unit, out));
    AfrTable huge{{0.0, 100.0}, {1e308, 1e308}};
    EXPECT_FALSE(convert_by_afr(x, 20.0, kAfrDisplacement, huge, out));
    EXPECT_EQ(out, std::vector<double>{42.0});
}

// The two zeros at the origin make the sensor's response at 0 Hz exactly 0, for which
// recording_inverse gives -1. For a flat 2e9 response the inverse is 1e9 / 2e9 = 0.5.
TEST(Conversion, RecordingInverseOfAZeroResponseIsMinusOne) {
    EXPECT_EQ(recording_inverse(velocity_sensor(), 0.0), std::complex<double>(-1.0, 0.0));
    PolesZeros flat;
    flat.constant = 2e9;
    EXPECT_EQ(recording_inverse(flat, 3.0), std::complex<double>(0.5, 0.0));
}

}  // namespace
}  // namespace kro
