#pragma once
// The formula language: text in, a sampled series out.
//
// A formula is parsed and evaluated in one pass by recursive descent; each
// operator and function works on whole arrays. The first error ends the
// evaluation with one message naming what was wrong and where; nothing is
// returned then. Evaluations share no state (the "rand" generator aside),
// so panes may be recomputed on several threads at once.

#include <string>
#include <string_view>
#include <vector>

#include "dsp/formula/formula_sources.hpp"
#include "dsp/formula/formula_value.hpp"

namespace kro {

// Evaluates `text` with no "current" name. Returns the error text, empty on
// success; `value` then holds the result (on failure it holds nothing of
// meaning).
std::string EvaluateFormula(std::string_view text, FormulaValue& value,
                            const FormulaSources& sources = no_formula_sources());

// The result of a trace's formula in single precision, as panes hold it.
struct TraceFormulaResult {
    bool ok = false;
    std::string error;
    std::vector<float> samples;
    float dx = 1.0f;
};

// Evaluates `text` with "current" standing for `current_name` (the trace's
// own "d%d" name).
TraceFormulaResult EvaluateFormulaForTrace(std::string_view text, std::string_view current_name,
                                           const FormulaSources& sources = no_formula_sources());

}  // namespace kro
