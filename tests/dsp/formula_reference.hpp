#pragma once
// The formula functions' sums as the language writes them, directly: the
// reference the FFTW paths are checked (tests) and timed (benchmarks)
// against.

#include <cmath>
#include <complex>
#include <cstddef>
#include <numbers>
#include <utility>
#include <vector>

namespace kro::test {

// y[i] = sum over k of a[k] b[i - k].
inline std::vector<double> direct_conv(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> y(a.size() + b.size() - 1, 0.0);
    for (std::size_t i = 0; i < y.size(); ++i)
        for (std::size_t k = 0; k <= i && k < a.size(); ++k)
            if (i - k < b.size()) y[i] += a[k] * b[i - k];
    return y;
}

// Amplitudes sqrt(C^2 + S^2) / (n / 2) of bins 0 ... n/2, the cosine and
// sine of 2 pi j k / n advanced by rotation.
inline std::vector<double> direct_dspectrum(const std::vector<double>& w) {
    const std::size_t n = w.size();
    std::vector<double> y(n / 2 + 1);
    for (std::size_t k = 0; k < y.size(); ++k) {
        const double step = 2.0 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n);
        const double cs = std::cos(step), sn = std::sin(step);
        double c = 1.0, s = 0.0, sum_c = 0.0, sum_s = 0.0;
        for (std::size_t j = 0; j < n; ++j) {
            sum_c += w[j] * c;
            sum_s += w[j] * s;
            const double next_c = c * cs - s * sn;
            s = s * cs + c * sn;
            c = next_c;
        }
        y[k] = std::sqrt(sum_c * sum_c + sum_s * sum_s) / (static_cast<double>(n) * 0.5);
    }
    return y;
}

// Trigonometric interpolation to n k samples, steps 1-3 as written.
inline std::vector<double> direct_interpolate(std::vector<double> w, std::size_t k) {
    const std::size_t n = w.size(), m_out = n * k;
    const double pi = std::numbers::pi;
    double mean = 0.0;
    for (double v : w) mean += v;
    mean /= static_cast<double>(n);
    for (double& v : w) v -= mean;
    std::vector<double> a(n, 0.0), b(n, 0.0);
    for (std::size_t d = 0; d < n; ++d) {
        for (std::size_t p = 0; p < n; ++p) {
            const double phase = pi * static_cast<double>(p * d) / static_cast<double>(n);
            a[d] += w[p] * std::cos(phase);
            b[d] += w[p] * std::sin(phase);
        }
        a[d] /= static_cast<double>(n);
        b[d] /= static_cast<double>(n);
    }
    std::vector<double> y(m_out, mean);
    for (std::size_t q = 0; q < m_out; ++q)
        for (std::size_t p = 0; p < n; ++p) {
            const double phase = pi * static_cast<double>(p * q) / static_cast<double>(m_out);
            y[q] += a[p] * std::cos(phase) + b[p] * std::sin(phase);
        }
    return y;
}

// In-place radix-2 transform of a power-of-two number of single-precision
// values with the sign +: bit-reversal reordering, then Danielson-Lanczos
// butterflies with twiddle factors advanced by a double-precision
// recurrence.
inline std::vector<std::complex<float>> radix2_transform_plus(std::vector<std::complex<float>> x) {
    const std::size_t n = x.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(x[i], x[j]);
    }
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const double theta = 2.0 * std::numbers::pi / static_cast<double>(len);
        const double wtemp = std::sin(0.5 * theta);
        const double wpr = -2.0 * wtemp * wtemp, wpi = std::sin(theta);
        double wr = 1.0, wi = 0.0;
        for (std::size_t m = 0; m < len / 2; ++m) {
            for (std::size_t i = m; i < n; i += len) {
                const std::size_t j = i + len / 2;
                const auto wf = std::complex<float>(static_cast<float>(wr), static_cast<float>(wi));
                const std::complex<float> t = wf * x[j];
                x[j] = x[i] - t;
                x[i] += t;
            }
            const double old = wr;
            wr = wr * wpr - wi * wpi + wr;
            wi = wi * wpr + old * wpi + wi;
        }
    }
    return x;
}

// "dpv" as written: every bin tests every sample.
inline std::vector<double> direct_dpv(const std::vector<double>& w, double lo, double hi, long long n) {
    const double h = (hi - lo) / static_cast<double>(n);
    std::vector<double> y(static_cast<std::size_t>(n), 0.0);
    for (long long j = 0; j < n; ++j) {
        for (double v : w)
            if (lo + static_cast<double>(j) * h <= v && v < lo + static_cast<double>(j) * h + h) y[j] += 1.0;
        y[j] /= static_cast<double>(w.size());
    }
    return y;
}

// Centred moving average as written: each window summed afresh.
inline std::vector<double> direct_smooth(const std::vector<double>& w, long long m) {
    std::vector<double> y(w);
    const auto n = static_cast<long long>(w.size());
    for (long long i = m; i < n - m - 1; ++i) {
        double sum = 0.0;
        for (long long j = i - m; j <= i + m; ++j) sum += w[j];
        y[i] = sum / static_cast<double>(2 * m + 1);
    }
    return y;
}

}  // namespace kro::test
