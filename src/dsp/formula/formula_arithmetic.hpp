#pragma once
// The operators of the formula language on whole series.
//
// A binary operation takes the interval of the left operand when both are
// equal or the right one is 1, else that of the right one. A one-sample
// operand acts as a scalar against every sample of the other; otherwise
// the result is as long as the shorter operand. "/" and "%" by 0 give 0,
// and 1 when the dividend is 0 as well; "%" is L - q R with q = L/R
// truncated toward zero.

#include <string>

#include "dsp/formula/formula_value.hpp"

namespace kro::formula {

enum class Operator { Add, Subtract, Multiply, Divide, Remainder };

// Works in the storage of its operands.
FormulaValue combine(Operator op, FormulaValue left, FormulaValue right);

// Unary minus, keeps dx.
void negate(FormulaValue& v);

// "^": the exponent is the first sample of `exponent`. From 1 up, the left
// operand multiplied by itself trunc(exponent) - 1 times (2^2.5 = 4); below
// 1 the true power (2^0 = 1, 4^0.5 = 2, 2^-1 = 0.5). Keeps the interval of
// the base. Returns an error text (empty on success): an exponent without
// samples or not finite.
std::string raise(FormulaValue& base, const FormulaValue& exponent);

}  // namespace kro::formula
