/*
 * Makes and destroys FFTW plans under one process-wide mutex. Plans are returned owned by
 * FftwPlan, whose deleter takes the same lock.
 */
#include "dsp/fftw_planner.hpp"

namespace kro {

std::mutex& fftw_planner_mutex() {
    // A function-local static, so it is constructed once, on first use.
    static std::mutex m;
    return m;
}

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

}  // namespace kro
