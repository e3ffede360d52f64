#include <cmath>
#include <complex>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "dsp/formula/formula_checks.hpp"
#include "dsp/formula/formula_fftw.hpp"
#include "dsp/formula/formula_functions.hpp"

// Windows ("hanning", "kaiser"), spectra ("spectrum", "refft", "imfft",
// "dspectrum") and trigonometric interpolation ("interpolate"). The sums
// the language defines directly are computed with FFTW; they give the
// same values within rounding.

namespace kro::formula {

using detail::check_interval;
using detail::check_not_empty;
using detail::function_error;

namespace {

// N = 2; while N < count, N doubles.
long long padded_length(std::size_t count) {
    long long n = 2;
    while (n < static_cast<long long>(count)) n *= 2;
    return n;
}

std::optional<std::string> check_window_input(const char* name, const FormulaValue& w) {
    if (auto e = check_not_empty(name, w)) return e;
    if (padded_length(w.count()) > kMaxSamples)
        return function_error(
            name, printf_text("%zu samples padded to a power of two exceed the limit of %lld", w.count(), kMaxSamples));
    return std::nullopt;
}

// The interval of a spectrum of n points of samples dx apart.
std::optional<std::string> check_spectrum_interval(const char* name, double dx, long long n) {
    if (auto e = check_interval(name, dx)) return e;
    const double df = 1.0 / (static_cast<double>(n) * dx);
    if (!(df > 0.0) || !std::isfinite(df))
        return function_error(name, printf_text("sample interval %g gives no finite frequency step", dx));
    return std::nullopt;
}

// I0(x) e^-|x|: Abramowitz and Stegun 9.8.1 for |x| <= 3.75, 9.8.2 above.
// Scaled so that the ratio of two values stays finite for any beta.
double bessel_i0_scaled(double x) {
    const double ax = std::fabs(x);
    if (ax <= 3.75) {
        const double t = (x / 3.75) * (x / 3.75);
        const double i0 =
            1.0 +
            t * (3.5156229 + t * (3.0899424 + t * (1.2067492 + t * (0.2659732 + t * (0.0360768 + t * 0.0045813)))));
        return i0 * std::exp(-ax);
    }
    const double t = 3.75 / ax;
    const double p =
        0.39894228 +
        t * (0.01328592 +
             t * (0.00225319 +
                  t * (-0.00157565 +
                       t * (0.00916281 + t * (-0.02057706 + t * (0.02635537 + t * (-0.01647633 + t * 0.00392377)))))));
    return p / std::sqrt(ax);
}

// I0(x) / I0(xb) for |x| <= |xb|.
double bessel_i0_ratio(double x, double xb) {
    return bessel_i0_scaled(x) / bessel_i0_scaled(xb) * std::exp(std::fabs(x) - std::fabs(xb));
}

const char* fft_name(FftPart part) {
    switch (part) {
        case FftPart::Amplitude: return "spectrum";
        case FftPart::Real: return "refft";
        case FftPart::Imaginary: return "imfft";
    }
    return "";
}

}  // namespace

Result hanning(const FormulaValue& w) {
    if (auto e = check_window_input("hanning", w)) return failure(*e);
    const long long n = padded_length(w.count());
    FormulaValue y{std::vector<double>(static_cast<std::size_t>(n), 0.0), w.dx};
    const double span = static_cast<double>(n - 1);
    for (std::size_t i = 0; i < w.count(); ++i)
        y.samples[i] = 0.5 * w.samples[i] * (1.0 - std::cos(2.0 * std::numbers::pi * static_cast<double>(i) / span));
    return success(std::move(y));
}

Result kaiser(const FormulaValue& w, double beta) {
    if (auto e = check_window_input("kaiser", w)) return failure(*e);
    const double xb = beta * std::numbers::pi;
    if (!std::isfinite(xb))
        return failure(function_error("kaiser", printf_text("beta %g is not a usable number", beta)));
    const long long n = padded_length(w.count());
    FormulaValue y{std::vector<double>(static_cast<std::size_t>(n), 0.0), w.dx};
    const double half = static_cast<double>(n / 2);
    for (std::size_t i = 0; i < w.count(); ++i) {
        const double c = static_cast<double>(i) - half;
        const double r = 2.0 * c / static_cast<double>(n);
        y.samples[i] = bessel_i0_ratio(xb * std::sqrt(1.0 - r * r), xb) * w.samples[i];
    }
    return success(std::move(y));
}

Result fft_part(FftPart part, const FormulaValue& w) {
    const char* name = fft_name(part);
    if (auto e = check_not_empty(name, w)) return failure(*e);
    const long long n = padded_length(w.count());
    if (n > kMaxTransformPoints) return success(FormulaValue::scalar(0.0));
    if (part == FftPart::Amplitude && w.count() < 2) return failure(function_error(name, "at least 2 samples needed"));
    if (auto e = check_spectrum_interval(name, w.dx, n)) return failure(*e);
    // FFTW's forward transform has the sign -; for real data the sign +
    // gives its complex conjugate.
    const auto x = detail::half_spectrum(w.samples, static_cast<std::size_t>(n));
    FormulaValue y{std::vector<double>(static_cast<std::size_t>(n / 2)), 1.0 / (static_cast<double>(n) * w.dx)};
    const double half_count = static_cast<double>(w.count() / 2);
    for (std::size_t k = 0; k < y.samples.size(); ++k) {
        switch (part) {
            case FftPart::Amplitude: y.samples[k] = std::abs(x[k]) / half_count; break;
            case FftPart::Real: y.samples[k] = x[k].real(); break;
            case FftPart::Imaginary: y.samples[k] = -x[k].imag(); break;
        }
    }
    return success(std::move(y));
}

Result dspectrum(const FormulaValue& w) {
    if (auto e = check_not_empty("dspectrum", w)) return failure(*e);
    const auto n = static_cast<long long>(w.count());
    if (auto e = check_spectrum_interval("dspectrum", w.dx, n)) return failure(*e);
    // Bins 0 ... n/2: the sums C and S are the real part and the negated
    // imaginary part of the forward transform.
    const auto x = detail::half_spectrum(w.samples, w.count());
    FormulaValue y{std::vector<double>(x.size()), 1.0 / (static_cast<double>(n) * w.dx)};
    const double scale = static_cast<double>(n) * 0.5;
    for (std::size_t k = 0; k < x.size(); ++k) y.samples[k] = std::abs(x[k]) / scale;
    return success(std::move(y));
}

Result interpolate(const FormulaValue& w, long long k) {
    if (auto e = check_not_empty("interpolate", w)) return failure(*e);
    if (auto e = detail::check_count("interpolate", "factor", k)) return failure(*e);
    const std::size_t n = w.count();
    if (k > kMaxSamples / static_cast<long long>(n))
        return failure(function_error(
            "interpolate", printf_text("%zu samples times %lld exceed the limit of %lld", n, k, kMaxSamples)));
    const std::size_t kk = static_cast<std::size_t>(k), m_out = n * kk;

    // 1. Mean removed.
    double mean = 0.0;
    for (double v : w.samples) mean += v;
    mean /= static_cast<double>(n);
    std::vector<double> x(w.samples);
    for (double& v : x) v -= mean;

    // 2. a[d] - i b[d] = (1/n) sum_p x[p] e^(-i pi p d / n): bins 0 ... n-1
    //    of the 2n-point transform of x padded with zeros.
    auto coef = detail::half_spectrum(x, 2 * n);
    for (auto& c : coef) c /= static_cast<double>(n);

    // 3. y[q] = m + Re sum_p (a[p] - i b[p]) e^(i pi p q / M). With
    //    q = s k + r the phase splits into e^(i pi p s / n) e^(i pi p r / M):
    //    for each r, a 2n-point inverse transform of the coefficients turned
    //    by e^(i pi p r / M) gives y[s k + r] for all s. The real part of a
    //    sum over bins 0 ... n-1 is the complex-to-real transform of the
    //    bins halved (bin 0 taken real).
    auto in = fftw_buffer<fftw_complex>(n + 1);
    auto out = fftw_buffer<double>(2 * n);
    const FftwPlan plan = plan_c2r(2 * n, in.get(), out.get());
    FormulaValue y{std::vector<double>(m_out), w.dx / static_cast<double>(k)};
    const double step = std::numbers::pi / static_cast<double>(m_out);
    for (std::size_t r = 0; r < kk; ++r) {
        in[0][0] = coef[0].real();
        in[0][1] = 0.0;
        for (std::size_t p = 1; p < n; ++p) {
            const double phase = step * static_cast<double>(p * r);  // p r < M: exact
            const std::complex<double> z = 0.5 * coef[p] * std::complex<double>(std::cos(phase), std::sin(phase));
            in[p][0] = z.real();
            in[p][1] = z.imag();
        }
        in[n][0] = in[n][1] = 0.0;
        fftw_execute(plan.get());
        for (std::size_t s = 0; s < n; ++s) y.samples[s * kk + r] = mean + out[s];
    }
    return success(std::move(y));
}

}  // namespace kro::formula
