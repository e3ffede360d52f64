#include "dsp/formula/formula_fftw.hpp"

#include <algorithm>
#include <mutex>

#include "dsp/fourier_transform.hpp"

namespace kro::formula::detail {

void PlanDestroy::operator()(fftw_plan p) const {
    const std::lock_guard lock(fftw_planner_mutex());
    fftw_destroy_plan(p);
}

FftwPlan plan_r2c(std::size_t n, double* in, fftw_complex* out) {
    const std::lock_guard lock(fftw_planner_mutex());
    return FftwPlan(fftw_plan_dft_r2c_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE));
}

FftwPlan plan_c2r(std::size_t n, fftw_complex* in, double* out) {
    const std::lock_guard lock(fftw_planner_mutex());
    return FftwPlan(fftw_plan_dft_c2r_1d(static_cast<int>(n), in, out, FFTW_ESTIMATE));
}

std::vector<std::complex<double>> half_spectrum(std::span<const double> x, std::size_t n) {
    const std::size_t bins = n / 2 + 1;
    auto in = fftw_array<double>(n);
    auto out = fftw_array<fftw_complex>(bins);
    const FftwPlan plan = plan_r2c(n, in.get(), out.get());
    std::copy(x.begin(), x.end(), in.get());
    std::fill(in.get() + x.size(), in.get() + n, 0.0);
    fftw_execute(plan.get());
    std::vector<std::complex<double>> spectrum(bins);
    for (std::size_t k = 0; k < bins; ++k) spectrum[k] = {out[k][0], out[k][1]};
    return spectrum;
}

}  // namespace kro::formula::detail
