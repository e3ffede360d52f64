// The tau-p engine on iasp91: every standard phase at one source depth for
// 1,800 distances from a fresh model (the depth's preparation included),
// and one arrival lookup once the depth is prepared.

#include <benchmark/benchmark.h>

#include <stdexcept>

#include "location/tau_p.hpp"

namespace {

using namespace kro;

const EarthModel& iasp91() {
    static const EarthModel model = [] {
        EarthModel m;
        if (Status s = load_earth_model(std::string(KRO_SOURCE_DIR) + "/models", "iasp91", m); !s)
            throw std::runtime_error(s.message());
        return m;
    }();
    return model;
}

void BM_TauPAllPhases1800Distances(benchmark::State& state) {
    std::size_t arrivals = 0;
    for (auto _ : state) {
        TauPModel model(iasp91(), static_cast<double>(state.range(0)));
        std::vector<Arrival> out;
        for (int i = 0; i < 1800; ++i) {
            model.arrivals(100.0, i * 0.1, standard_phase_names(), out);
            arrivals += out.size();
        }
    }
    state.counters["arrivals"] = benchmark::Counter(static_cast<double>(arrivals), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_TauPAllPhases1800Distances)->Arg(25)->Arg(10)->ArgName("layer_km")->Unit(benchmark::kMillisecond);

void BM_TauPOneLookup(benchmark::State& state) {
    TauPModel model(iasp91());
    std::vector<Arrival> out;
    model.arrivals(100.0, 10.0, {"P"}, out);
    double d = 0.0;
    for (auto _ : state) {
        d = d > 99.0 ? 0.5 : d + 0.37;
        model.arrivals(100.0, d, {"P"}, out);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_TauPOneLookup);

}  // namespace
