#pragma once
// The formula language: text in, a sampled series out.
//
// A formula is parsed and evaluated in one pass by recursive descent; each
// operator and function works on whole arrays. The first error ends the
// evaluation with one message naming what was wrong and where; nothing is
// returned then. Evaluations share no state (the "rand" generator aside),
// so panes may be recomputed on several threads at once.
//
// Error texts. A fault in the text gives the language's own message
// followed by " (at character N)", N counting from 1 the character where
// the token that showed the fault begins (one past the last character at
// the end of the text): "Absent ) (at character 7)", "'foo' - undefined
// variables or function (at character 4)". A function that refuses its
// arguments is named by the place of its name. Besides the language's own
// messages the evaluator refuses: names and numbers longer than 1,023
// characters, numbers too large for a double ("1e999"), nesting deeper than
// 200 levels ("Formula nested too deeply"; a parenthesis or "^" is one
// level, a function call two), and any value with more samples than the
// limits allow. A finished result must have finite samples and a finite
// positive interval, else it is refused with a message naming the first
// bad sample ("Sample 3 of the result is not a finite number"); these
// messages name no character.

#include <string>
#include <string_view>
#include <vector>

#include "dsp/formula/formula_functions.hpp"
#include "dsp/formula/formula_sources.hpp"
#include "dsp/formula/formula_value.hpp"

namespace kro {

// Bounds of one evaluation. Hosts keep the default; a smaller bound keeps
// the work that any text can ask for small (the fuzz target uses one).
// Variables and function results longer than max_samples are refused, and
// so are calls asking for more samples than that (the points of a
// generator, the length of "extract", the bins of "dpv", the length times
// the factor of "interpolate").
struct FormulaLimits {
    long long max_samples = formula::kMaxSamples;
};

// Evaluates `text` with no "current" name. Returns the error text, empty on
// success; `value` then holds the result (on failure it holds nothing of
// meaning).
std::string EvaluateFormula(std::string_view text, FormulaValue& value,
                            const FormulaSources& sources = no_formula_sources(), const FormulaLimits& limits = {});

// The result of a trace's formula in single precision, as panes hold it.
struct TraceFormulaResult {
    bool ok = false;
    std::string error;
    std::vector<float> samples;
    float dx = 1.0f;
};

// Evaluates `text` with "current" standing for `current_name` (the trace's
// own "d%d" name). A result that single precision cannot hold (a sample
// beyond the float range, an interval that rounds to 0) is refused with a
// message naming the first such sample.
TraceFormulaResult EvaluateFormulaForTrace(std::string_view text, std::string_view current_name,
                                           const FormulaSources& sources = no_formula_sources(),
                                           const FormulaLimits& limits = {});

}  // namespace kro
