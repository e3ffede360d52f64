/*
 * Converts a series of float samples into a double series by scaling its whole spectrum, along one
 * of two routes chosen by the entry point called. Each route checks the code, then the rate and
 * samples, and returns early on an empty series. It detrends and tapers a double copy, transforms
 * it forward, weights each bin and transforms it back. The result is checked before it replaces
 * `out`, so a failure leaves `out` as it was. The helpers in the anonymous namespace hold no state
 * and are only used here.
 */
#include "dsp/conversion.hpp"

#include <cmath>
#include <string>

#include "dsp/butterworth.hpp"
#include "dsp/conversion_codes.hpp"
#include "dsp/finite_samples.hpp"
#include "dsp/instruments.hpp"

namespace kro {
namespace {

// Fits x against time t = j / sps by least squares and subtracts the fitted line. The caller
// returns before this on n = 0, which would otherwise divide by zero. Example with sps 1 and x {1,
// 2, 3}: t_mean 1, x_mean 2, stt 2, stx 2, slope 1, so every residual is 0.
void remove_linear_trend(std::vector<double>& x, double sps) {
    const std::size_t n = x.size();
    double t_mean = 0.0, x_mean = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        t_mean += static_cast<double>(j) / sps;
        x_mean += x[j];
    }
    t_mean /= static_cast<double>(n);
    x_mean /= static_cast<double>(n);
    double stt = 0.0, stx = 0.0;
    for (std::size_t j = 0; j < n; ++j) {
        const double dt = static_cast<double>(j) / sps - t_mean;
        stt += dt * dt;
        stx += dt * (x[j] - x_mean);
    }
    // A single sample gives stt 0, so only the mean is removed.
    const double slope = stt > 0.0 ? stx / stt : 0.0;
    for (std::size_t j = 0; j < n; ++j) x[j] -= x_mean + slope * (static_cast<double>(j) / sps - t_mean);
}

void taper_5_percent(std::vector<double>& x) {
    const auto n = static_cast<long long>(x.size());
    // The integer division leaves m = 0 for fewer than 20 samples, so no taper is applied. With n
    // = 100, m = 5 and step = pi/10.
    const long long m = n * 5 / 100;
    if (m <= 0) return;
    const double step = (M_PI / 2.0) / static_cast<double>(m);
    // The head is weighted sin(0) ... sin((m-1) step), so sample 0 becomes 0.
    for (long long j = 0; j < m; ++j) x[static_cast<std::size_t>(j)] *= std::sin(step * static_cast<double>(j));
    // The tail index j maps to n - j = m ... 1, so the weights run sin(m step) down to sin(step).
    for (long long j = n - m; j < n; ++j)
        x[static_cast<std::size_t>(j)] *= std::sin(step * static_cast<double>(n - j));
}

Status check_input(std::span<const float> series, double sps) {
    // Written as !(sps > 0.0) so that a NaN rate is refused too.
    if (!(sps > 0.0) || !std::isfinite(sps)) return Status::failure("Cannot convert: the sampling rate is not positive.");
    if (!all_finite(series))
        return Status::failure("Cannot convert: the series holds samples that are not finite numbers.");
    return {};
}

Status check_output(std::span<const double> out) {
    if (all_finite(out)) return {};
    return Status::failure("Cannot convert: the response gives values that are not finite numbers (a gain of 0 or "
                           "beyond the number range at some frequency).");
}

}  // namespace

std::complex<double> recording_inverse(const PolesZeros& recording, double f) {
    const std::complex<double> h = pz_response(recording, f);
    // With H scaled by 1e9, a gain of 1e9 at f turns into an inverse of 1.
    if (std::abs(h) != 0.0) return 1e9 / h;
    // A zero response returns -1 instead of dividing by zero.
    return {-1.0, 0.0};
}

Status convert_by_poles_zeros(std::span<const float> series, double sps, int code, const PolesZeros& recording,
                              std::vector<double>& out, const FourierTransform& transform) {
    // The code is checked before the samples, so a wrong code is reported even when the series is
    // bad.
    if (!is_pz_conversion(code))
        return Status::failure("Code " + std::to_string(code) + " is not a poles-and-zeros conversion.");
    if (Status s = check_input(series, sps); !s) return s;
    const long long n = static_cast<long long>(series.size());
    std::vector<double> x(series.begin(), series.end());
    if (n == 0) {
        out.clear();
        return {};
    }
    remove_linear_trend(x, sps);
    taper_5_percent(x);

    StandardInstrument instrument{};
    const bool simulate = simulated_instrument(code, instrument);
    const PolesZeros* target = simulate ? &standard_instrument(instrument) : nullptr;

    std::vector<std::complex<double>> spectrum = transform.forward(x);
    // Zeroing bin 0 drops any DC left after detrending.
    spectrum[0] = 0.0;
    // The loop indexes bins 1 to n - 1, so it relies on `forward` giving at least n bins.
    for (long long k = 1; k < n; ++k) {
        const double f = bin_frequency(k, n, sps);
        std::complex<double> t(1.0, 0.0);
        // Velocity multiplies by i 2 pi f. A simulated instrument uses its complex response. Every
        // other code keeps t = 1.
        if (code == kPzVelocity)
            t = {0.0, kResponseTwoPi * f};
        else if (target)
            t = pz_response(*target, f);
        auto& bin = spectrum[static_cast<std::size_t>(k)];
        // Both amplitude and phase are corrected, because the complex inverse and the complex
        // target are multiplied in.
        bin = bin * recording_inverse(recording, f) * t;
    }
    std::vector<double> result;
    transform.inverse_real(spectrum, result);
    // The check runs before the move, so `out` changes only on success.
    if (Status s = check_output(result); !s) return s;
    out = std::move(result);
    return {};
}

Status convert_by_afr(std::span<const float> series, double sps, int code, const AfrTable& afr,
                      std::vector<double>& out, const FourierTransform& transform) {
    if (!is_afr_conversion(code))
        return Status::failure("Code " + std::to_string(code) + " is not a conversion by the AFR.");
    if (Status s = check_input(series, sps); !s) return s;
    const long long n = static_cast<long long>(series.size());
    if (n == 0) {
        out.clear();
        return {};
    }
    // The mean is summed in long double over the float samples, so rounding in the sum over long
    // series stays small.
    std::vector<float> xs(series.begin(), series.end());
    long double sum = 0.0L;
    for (float v : xs) sum += v;
    const long double mean = sum / static_cast<long double>(n);
    for (float& v : xs) v = static_cast<float>(v - mean);
    taper(xs, 5);

    StandardInstrument instrument{};
    const bool simulate = simulated_instrument(code, instrument);
    const PolesZeros* target = simulate ? &standard_instrument(instrument) : nullptr;

    // The spectrum with e^(+i..) is the conjugate of `forward`'s; the real
    // gains are symmetric, so scaling this one and inverting with e^(+i..)
    // gives the same real result as the e^(-i..) inverse of the conjugate.
    std::vector<std::complex<double>> spectrum = transform.forward(std::vector<double>(xs.begin(), xs.end()));
    // Only bins 1 to n/2 are visited, and each gain is also applied to its mirror bin n - k.
    for (long long k = 1; k <= n / 2; ++k) {
        const double f = sps * static_cast<double>(k) / static_cast<double>(n);
        // Only the magnitude of the target is used, so no phase is applied.
        const double magnitude = target ? std::abs(pz_response(*target, f)) : 1.0;
        // The factor n here cancels the division by n after the inverse for every scaled bin. Bin
        // 0 is not scaled, so it ends at 1/n of its value.
        const double g = afr_amplitude_or_zero(afr, f) * static_cast<double>(n) * magnitude;
        spectrum[static_cast<std::size_t>(k)] *= g;
        // For even n the Nyquist bin has k = n - k. With n = 8 and k = 4 it is scaled once, not
        // twice.
        if (n - k != k) spectrum[static_cast<std::size_t>(n - k)] *= g;
    }
    std::vector<double> result;
    transform.inverse_real(spectrum, result);
    // Divides by n after the inverse, undoing the factor n applied in the loop.
    for (double& v : result) v /= static_cast<double>(n);
    if (Status s = check_output(result); !s) return s;
    out = std::move(result);
    return {};
}

std::vector<float> to_single_precision(std::span<const double> samples) {
    // Narrows each double to float.
    return std::vector<float>(samples.begin(), samples.end());
}

}  // namespace kro
