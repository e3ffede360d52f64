// The formula functions whose text is a direct sum ("dspectrum" O(n^2),
// "interpolate" O(n^2 + n M), "conv" O(n m)) against the FFTW versions that
// replace them, on 4,096 and 65,536 samples. The direct interpolation of
// 65,536 samples (some 10^10 sines and cosines) is left out: it runs for
// minutes.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "dsp/formula/formula_functions.hpp"
#include "dsp/formula_reference.hpp"

namespace {

constexpr long long kInterpolationFactor = 4;

std::vector<double> seismogram(std::size_t n) {
    std::vector<double> x(n);
    unsigned state = 1;
    for (std::size_t j = 0; j < n; ++j) {
        state = state * 1103515245u + 12345u;
        const double t = static_cast<double>(j) / 100.0;
        x[j] = static_cast<double>((state >> 8) % 2001) - 1000.0 + 20000.0 * std::sin(2 * M_PI * 1.5 * t);
    }
    return x;
}

kro::FormulaValue signal(std::size_t n) { return kro::FormulaValue{seismogram(n), 0.01}; }

void BM_DspectrumDirect(benchmark::State& state) {
    const auto x = seismogram(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kro::test::direct_dspectrum(x));
}
BENCHMARK(BM_DspectrumDirect)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_DspectrumFast(benchmark::State& state) {
    const auto w = signal(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kro::formula::dspectrum(w));
}
BENCHMARK(BM_DspectrumFast)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_InterpolateDirect(benchmark::State& state) {
    const auto x = seismogram(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kro::test::direct_interpolate(x, kInterpolationFactor));
}
BENCHMARK(BM_InterpolateDirect)->Arg(4096)->Unit(benchmark::kMillisecond);

void BM_InterpolateFast(benchmark::State& state) {
    const auto w = signal(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(kro::formula::interpolate(w, kInterpolationFactor));
}
BENCHMARK(BM_InterpolateFast)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

// A 4,096-sample kernel over the signal.
void BM_ConvDirect(benchmark::State& state) {
    const auto x = seismogram(static_cast<std::size_t>(state.range(0))), kernel = seismogram(4096);
    for (auto _ : state) benchmark::DoNotOptimize(kro::test::direct_conv(x, kernel));
}
BENCHMARK(BM_ConvDirect)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

void BM_ConvFast(benchmark::State& state) {
    const auto w = signal(static_cast<std::size_t>(state.range(0))), kernel = signal(4096);
    for (auto _ : state) benchmark::DoNotOptimize(kro::formula::conv(w, kernel));
}
BENCHMARK(BM_ConvFast)->Arg(4096)->Arg(65536)->Unit(benchmark::kMillisecond);

}  // namespace
