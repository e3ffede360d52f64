/*
 * Implements FourierTransform with FFTW. Each call makes its own plan and buffers, and
 * fft_transform hands out one shared instance. forward scales by 1/n, and inverse_real does not
 * scale, so inverse_real(forward(x)) gives x back within rounding. bin_frequency maps a bin index
 * of that full spectrum to a signed frequency.
 */
#include "dsp/fourier_transform.hpp"

#include <fftw3.h>

#include <cstring>
#include <stdexcept>

#include "dsp/fftw_planner.hpp"

namespace kro {
namespace {

// Real-to-complex and complex-to-real transforms of the half spectrum
// (bins 0 ... n/2); the other bins follow by symmetry.
class FftwTransform final : public FourierTransform {
public:
    std::vector<std::complex<double>> forward(std::span<const double> x) const override {
        const std::size_t n = x.size();
        std::vector<std::complex<double>> spectrum(n);
        // An empty input gives an empty spectrum without planning.
        if (n == 0) return spectrum;
        const std::size_t half = n / 2 + 1;
        auto in = fftw_buffer<double>(n);
        auto out = fftw_buffer<fftw_complex>(half);
        const FftwPlan plan = plan_r2c(n, in.get(), out.get());
        // The input is copied only after the plan is made, since FFTW planning may write over its
        // buffers.
        std::memcpy(in.get(), x.data(), n * sizeof(double));
        fftw_execute(plan.get());
        const double scale = 1.0 / static_cast<double>(n);
        for (std::size_t k = 0; k < half; ++k) spectrum[k] = {out[k][0] * scale, out[k][1] * scale};
        // Upper bins mirror the lower ones: for n = 4, bins 0 to 2 come from FFTW and bin 3 is
        // conj(bin 1).
        for (std::size_t k = half; k < n; ++k) spectrum[k] = std::conj(spectrum[n - k]);
        return spectrum;
    }

    // Re sum Y e^(+i..) equals the inverse of the Hermitian part
    // Z[k] = (Y[k] + conj(Y[n-k])) / 2, which a complex-to-real transform takes.
    void inverse_real(std::span<const std::complex<double>> spectrum, std::vector<double>& y) const override {
        const std::size_t n = spectrum.size();
        y.assign(n, 0.0);
        if (n == 0) return;
        const std::size_t half = n / 2 + 1;
        auto in = fftw_buffer<fftw_complex>(half);
        auto out = fftw_buffer<double>(n);
        const FftwPlan plan = plan_c2r(n, in.get(), out.get());
        for (std::size_t k = 0; k < half; ++k) {
            // The modulo pairs bin 0 with itself; for even n, bin n/2 also pairs with itself.
            const std::complex<double> z = 0.5 * (spectrum[k] + std::conj(spectrum[(n - k) % n]));
            in[k][0] = z.real();
            in[k][1] = z.imag();
        }
        fftw_execute(plan.get());
        std::memcpy(y.data(), out.get(), n * sizeof(double));
    }
};

}  // namespace

const FourierTransform& fft_transform() {
    static const FftwTransform transform;
    return transform;
}

double bin_frequency(long long k, long long n, double sps) {
    // Bins up to n/2 are positive, so n = 8 at 100 samples per second gives 37.5 for k = 3 and +50
    // for k = 4.
    if (k <= n / 2) return static_cast<double>(k) * sps / static_cast<double>(n);
    // Higher bins are negative: k = 5 with n = 8 at 100 gives -37.5.
    return -static_cast<double>(n - k) * sps / static_cast<double>(n);
}

}  // namespace kro
