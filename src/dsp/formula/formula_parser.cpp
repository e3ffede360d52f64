#include "dsp/formula/formula_parser.hpp"

// Placeholder until the parser lands: every formula is refused.

namespace kro {

std::string EvaluateFormula(std::string_view, FormulaValue& value, const FormulaSources&) {
    value = FormulaValue::scalar(0);
    return "Error";
}

TraceFormulaResult EvaluateFormulaForTrace(std::string_view, std::string_view, const FormulaSources&) {
    return TraceFormulaResult{false, "Error", {}, 1.0f};
}

}  // namespace kro
