/*
 * Carries out the formula language's arithmetic on whole series. combine hands each binary
 * operator to one template that matches the operands' lengths and picks the result's interval,
 * while negate and raise change their first operand in place. Operands arrive by value, and the
 * result is built in the storage of one of them.
 */
#include "dsp/formula/formula_arithmetic.hpp"

#include <algorithm>
#include <cmath>

namespace kro::formula {

namespace {

template <class Op>
FormulaValue apply(FormulaValue left, FormulaValue right, Op op) {
    // A right interval of 1 counts as unset. Left 0.01 with right 1 gives 0.01, left 1 with right
    // 0.02 gives 0.02, and left 0.01 with right 0.02 also gives 0.02.
    const double dx = (left.dx == right.dx || right.dx == 1.0) ? left.dx : right.dx;
    // A one-sample operand is a scalar, and the result takes the other operand's length. When both
    // have one sample, this branch decides. An empty other operand gives an empty result.
    if (left.count() == 1) {
        const double a = left.samples[0];
        for (double& b : right.samples) b = op(a, b);
        right.dx = dx;
        return right;
    }
    if (right.count() == 1) {
        const double b = right.samples[0];
        for (double& a : left.samples) a = op(a, b);
        left.dx = dx;
        return left;
    }
    // Lengths 5 and 3 give 3 samples; the left operand's tail is dropped.
    const std::size_t n = std::min(left.count(), right.count());
    left.samples.resize(n);
    for (std::size_t i = 0; i < n; ++i) left.samples[i] = op(left.samples[i], right.samples[i]);
    left.dx = dx;
    return left;
}

double divide(double a, double b) {
    // 0/0 gives 1, and any other x/0 gives 0, so no infinity or NaN comes from a zero divisor.
    if (b == 0) return a == 0 ? 1.0 : 0.0;
    return a / b;
}

double remainder_of(double a, double b) {
    if (b == 0) return a == 0 ? 1.0 : 0.0;
    // Truncation toward zero makes the sign follow the dividend: -7 % 2 has q = -3 and gives -1.
    const double q = std::trunc(a / b);
    // A quotient beyond every double: the exact remainder instead.
    return std::isfinite(q) ? a - q * b : std::fmod(a, b);
}

// Above this many factors the power is taken by std::pow: the same value
// to rounding, without a run time that grows with the exponent.
constexpr double kMaxRepeatedFactors = 64;

}  // namespace

FormulaValue combine(Operator op, FormulaValue left, FormulaValue right) {
    switch (op) {
        case Operator::Add: return apply(std::move(left), std::move(right), [](double a, double b) { return a + b; });
        case Operator::Subtract:
            return apply(std::move(left), std::move(right), [](double a, double b) { return a - b; });
        case Operator::Multiply:
            return apply(std::move(left), std::move(right), [](double a, double b) { return a * b; });
        case Operator::Divide: return apply(std::move(left), std::move(right), divide);
        case Operator::Remainder: return apply(std::move(left), std::move(right), remainder_of);
    }
    return left;
}

void negate(FormulaValue& v) {
    for (double& x : v.samples) x = -x;
}

std::string raise(FormulaValue& base, const FormulaValue& exponent) {
    if (exponent.samples.empty()) return "The exponent has no samples";
    const double e = exponent.samples[0];
    if (!std::isfinite(e)) return "The exponent is not a finite number";
    if (e < 1) {
        for (double& x : base.samples) x = std::pow(x, e);
        return {};
    }
    // An exponent of 2.5 gives 2 factors (2^2.5 = 4). An exponent of 1 runs the inner loop zero
    // times and leaves the base unchanged.
    const double n = std::trunc(e);
    if (n > kMaxRepeatedFactors) {
        for (double& x : base.samples) x = std::pow(x, n);
        return {};
    }
    const int factors = static_cast<int>(n);
    for (double& x : base.samples) {
        const double b = x;
        for (int k = 1; k < factors; ++k) x *= b;
    }
    return {};
}

}  // namespace kro::formula
