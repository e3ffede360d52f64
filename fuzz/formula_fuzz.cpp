// Any text through the formula language, as the workbench evaluates it and
// as a trace pane does with "current" bound: no input may crash, overflow
// the stack or run away with memory. Variables w0-w2 and the traces hold a
// few samples so that the arithmetic and the functions see real series.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dsp/formula/formula_parser.hpp"

namespace {

class SmallSources final : public kro::FormulaSources {
public:
    kro::FormulaValue data_set(int k) const override {
        switch (k) {
            case 0: return kro::FormulaValue{{0.5, -1.0, 2.0, 0.0, 3.5, -2.0, 1.0, 0.25}, 0.01};
            case 1: return kro::FormulaValue{{1.0, 2.0, 3.0}, 0.5};
            case 2: return kro::FormulaValue{{}, 1.0};
            default: return kro::FormulaValue::scalar(0);
        }
    }
    kro::FormulaValue trace(int k, kro::TraceView) const override {
        kro::FormulaValue v{std::vector<double>(64), 0.01};
        for (std::size_t i = 0; i < v.samples.size(); ++i) v.samples[i] = std::sin(0.3 * double(i) * (k + 1));
        return v;
    }
    bool has_channel(std::string_view station, std::string_view channel) const override {
        return station == "kiv" && channel == "bhz";
    }
    kro::FormulaValue channel(std::string_view, std::string_view, kro::TraceView) const override {
        return kro::FormulaValue{{1.0, -1.0, 1.0, -1.0}, 0.02};
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const SmallSources sources;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kro::FormulaValue value;
    const std::string error = kro::EvaluateFormula(text, value, sources);
    if (error.empty()) {
        for (double x : value.samples)
            if (!std::isfinite(x)) __builtin_trap();
    }
    const kro::TraceFormulaResult r = kro::EvaluateFormulaForTrace(text, "d0", sources);
    if (r.ok != r.error.empty()) __builtin_trap();
    return 0;
}
