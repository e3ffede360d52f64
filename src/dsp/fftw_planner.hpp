#pragma once
// FFTW buffers and plans as every transform of the program uses them.
// FFTW's planner is not reentrant: every part of the program that makes or
// destroys a plan does so under one lock, so that series can be
// transformed on several threads at once (executing a plan needs no lock).

#include <fftw3.h>

#include <cstddef>
#include <memory>
#include <mutex>
#include <new>
#include <type_traits>

namespace kro {

std::mutex& fftw_planner_mutex();

struct FftwFree {
    void operator()(void* p) const { fftw_free(p); }
};
template <typename T>
using FftwBuffer = std::unique_ptr<T[], FftwFree>;

// An aligned buffer of at least one element, so that a plan always has
// somewhere to point; std::bad_alloc when there is no memory.
template <typename T>
FftwBuffer<T> fftw_buffer(std::size_t count) {
    auto* p = static_cast<T*>(fftw_malloc(sizeof(T) * (count > 0 ? count : 1)));
    if (!p) throw std::bad_alloc();
    return FftwBuffer<T>(p);
}

struct PlanDestroy {
    void operator()(fftw_plan p) const;
};
using FftwPlan = std::unique_ptr<std::remove_pointer_t<fftw_plan>, PlanDestroy>;

// Real-to-complex of n points (n/2 + 1 bins out) and its complex-to-real
// inverse (which overwrites its input), both unnormalised, made under the
// planner lock.
FftwPlan plan_r2c(std::size_t n, double* in, fftw_complex* out);
FftwPlan plan_c2r(std::size_t n, fftw_complex* in, double* out);

}  // namespace kro
