#pragma once
// The half spectrum the formula functions' transforms share, on the
// program's FFTW buffers and plans (dsp/fftw_planner.hpp).

#include <complex>
#include <cstddef>
#include <span>
#include <vector>

#include "dsp/fftw_planner.hpp"

namespace kro::formula::detail {

// Bins 0 ... n/2 of X[k] = sum_j x[j] e^(-2 pi i j k / n), x zero-padded
// to n points (n >= x.size()).
std::vector<std::complex<double>> half_spectrum(std::span<const double> x, std::size_t n);

}  // namespace kro::formula::detail
