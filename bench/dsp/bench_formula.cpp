// The formula the filter constructor writes for a causal band-pass,
// butter((current-mean(current)),0.7,1.4,3), on one hour at 100 samples
// per second (360,000 samples) as a trace pane evaluates it, against the
// same work done directly: mean removal on a single-precision copy, the
// design and one forward pass through the sections.

#include <benchmark/benchmark.h>

#include <cmath>
#include <numeric>
#include <vector>

#include "core/heap_tuning.hpp"
#include "dsp/butterworth.hpp"
#include "dsp/formula/formula_parser.hpp"

namespace {

// As kro and kro-cli do at their start.
const bool kHeapTuned = (kro::keep_sample_buffers_on_heap(), true);


constexpr double kRate = 100.0;
constexpr std::size_t kHour = 360000;

std::vector<double> seismogram() {
    std::vector<double> x(kHour);
    unsigned state = 1;
    for (std::size_t j = 0; j < x.size(); ++j) {
        state = state * 1103515245u + 12345u;
        const double t = double(j) / kRate;
        const double noise = double((state >> 8) % 2001) - 1000.0;
        const double event =
            t > 1800 && t < 1860 ? 20000.0 * std::sin(2 * M_PI * 1.5 * t) * std::exp(-(t - 1800) / 15) : 0;
        x[j] = 5000.0 + noise + event;
    }
    return x;
}

// Trace 0 is the hour of data; "current" stands for it.
class OneTrace final : public kro::FormulaSources {
public:
    explicit OneTrace(std::vector<double> samples) : raw_{std::move(samples), 1.0 / kRate} {}
    kro::FormulaValue trace(int k, kro::TraceDataView view) const override {
        return k == 0 && view == kro::TraceDataView::Raw ? raw_ : kro::FormulaValue::scalar(0);
    }

private:
    kro::FormulaValue raw_;
};

void BM_Formula(benchmark::State& state, const char* text) {
    const OneTrace sources(seismogram());
    for (auto _ : state) {
        const kro::TraceFormulaResult r = kro::EvaluateFormulaForTrace(text, "d0", sources);
        if (!r.ok) state.SkipWithError(r.error.c_str());
        benchmark::DoNotOptimize(r.samples.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(kHour));
}
BENCHMARK_CAPTURE(BM_Formula, CausalBandPass, "butter((current-mean(current)),0.7,1.4,3)")
    ->Unit(benchmark::kMillisecond);
// Where the time of the band-pass goes: the trace fetched and converted to
// single precision, the mean removed, the filter alone.
BENCHMARK_CAPTURE(BM_Formula, FetchOnly, "current")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Formula, MeanRemoved, "current-mean(current)")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Formula, FilterOnly, "butter(current,0.7,1.4,3)")->Unit(benchmark::kMillisecond);

void BM_DirectCausalBandPass(benchmark::State& state) {
    const std::vector<double> raw = seismogram();
    for (auto _ : state) {
        const double mean = std::accumulate(raw.begin(), raw.end(), 0.0) / double(raw.size());
        std::vector<float> x(raw.size());
        for (std::size_t i = 0; i < raw.size(); ++i) x[i] = static_cast<float>(raw[i] - mean);
        const kro::FilterSections sections = kro::design(3, "BP", 0.7, 1.4, 1.0 / kRate);
        kro::apply_sections_forward(x, sections);
        benchmark::DoNotOptimize(x.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long long>(kHour));
}
BENCHMARK(BM_DirectCausalBandPass)->Unit(benchmark::kMillisecond);

}  // namespace
