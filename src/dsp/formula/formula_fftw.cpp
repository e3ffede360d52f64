/*
 * Computes the non-negative-frequency half of a real series' discrete Fourier transform with an
 * FFTW real-to-complex plan. The input is zero-padded to n points, and the output is copied into
 * standard complex numbers.
 */
#include "dsp/formula/formula_fftw.hpp"

#include <algorithm>

#include "dsp/fftw_planner.hpp"

namespace kro::formula::detail {

std::vector<std::complex<double>> half_spectrum(std::span<const double> x, std::size_t n) {
    // n = 8 gives 5 bins and n = 7 gives 4.
    const std::size_t bins = n / 2 + 1;
    auto in = fftw_buffer<double>(n);
    auto out = fftw_buffer<fftw_complex>(bins);
    const FftwPlan plan = plan_r2c(n, in.get(), out.get());
    std::copy(x.begin(), x.end(), in.get());
    std::fill(in.get() + x.size(), in.get() + n, 0.0);
    fftw_execute(plan.get());
    std::vector<std::complex<double>> spectrum(bins);
    for (std::size_t k = 0; k < bins; ++k) spectrum[k] = {out[k][0], out[k][1]};
    return spectrum;
}

}  // namespace kro::formula::detail
