// Short-time power densities of one hour at 100 samples per second (360,000 samples)
// with 256-sample windows overlapping by 90 % (13,837 windows of 129
// frequencies), and the colour range chosen for it.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/spectrogram.hpp"

namespace {

constexpr double kRate = 100.0;
constexpr std::size_t kHour = 360000;

std::vector<float> seismogram() {
    std::vector<float> x(kHour);
    unsigned state = 1;
    for (std::size_t j = 0; j < kHour; ++j) {
        state = state * 1103515245u + 12345u;
        const double t = static_cast<double>(j) / kRate;
        const double noise = static_cast<double>((state >> 8) % 2001) - 1000.0;
        const double event =
            t > 1800 && t < 1860 ? 20000.0 * std::sin(2 * std::numbers::pi * 1.5 * t) * std::exp(-(t - 1800) / 15) : 0;
        x[j] = static_cast<float>(5000.0 + noise + event);
    }
    return x;
}

// 2.56 s at 100 samples per second is a 256-sample window, which gives 256 / 2 + 1 = 129
// frequencies; 90 is the overlap in percent.
const kro::SpectrogramParams kParams{2.56, 90.0};

void BM_SpectrogramHour(benchmark::State& state) {
    const std::vector<float> x = seismogram();
    // s is reused by every call, and its frame count after the loop is reported as the windows
    // counter.
    kro::Spectrogram s;
    for (auto _ : state) {
        // A refused input marks the run as failed rather than reporting a time for no work.
        if (!kro::compute_spectrogram(x, kRate, kParams, s)) state.SkipWithError("refused");
        benchmark::DoNotOptimize(s.db.data());
    }
    state.counters["windows"] = static_cast<double>(s.frames());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * kHour));
}
BENCHMARK(BM_SpectrogramHour)->Unit(benchmark::kMillisecond);

void BM_SpectrogramAutomaticRange(benchmark::State& state) {
    const std::vector<float> x = seismogram();
    kro::Spectrogram s;
    // The spectrogram is computed once before the loop, so only the choice of the colour range is
    // timed.
    if (!kro::compute_spectrogram(x, kRate, kParams, s)) return state.SkipWithError("refused");
    for (auto _ : state) benchmark::DoNotOptimize(kro::automatic_db_range(s));
}
BENCHMARK(BM_SpectrogramAutomaticRange)->Unit(benchmark::kMillisecond);

}  // namespace
