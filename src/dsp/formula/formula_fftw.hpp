#pragma once
// FFTW arrays and plans for the transforms of the formula functions. Plans
// are made and destroyed under the program's one FFTW planner lock, so the
// functions may run on several threads at once.

#include <fftw3.h>

#include <complex>
#include <cstddef>
#include <memory>
#include <span>
#include <vector>

namespace kro::formula::detail {

struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
template <typename T>
using FftwArray = std::unique_ptr<T[], FftwFree>;

// At least one element, so that a plan always has somewhere to point.
template <typename T>
FftwArray<T> fftw_array(std::size_t count) {
    auto* p = static_cast<T*>(fftw_malloc(sizeof(T) * (count > 0 ? count : 1)));
    if (!p) throw std::bad_alloc();
    return FftwArray<T>(p);
}

struct PlanDestroy {
    void operator()(fftw_plan p) const;
};
using FftwPlan = std::unique_ptr<std::remove_pointer_t<fftw_plan>, PlanDestroy>;

// Real-to-complex of n points (n/2 + 1 bins out) and its complex-to-real
// inverse (which overwrites its input), both unnormalised.
FftwPlan plan_r2c(std::size_t n, double* in, fftw_complex* out);
FftwPlan plan_c2r(std::size_t n, fftw_complex* in, double* out);

// Bins 0 ... n/2 of X[k] = sum_j x[j] e^(-2 pi i j k / n), x zero-padded
// to n points (n >= x.size()).
std::vector<std::complex<double>> half_spectrum(std::span<const double> x, std::size_t n);

}  // namespace kro::formula::detail
