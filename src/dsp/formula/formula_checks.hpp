#pragma once
// Checks the built-in functions share, each answering the message that ends
// the evaluation ("Error in <function>: <what>") or nothing when the
// argument is fine.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include "core/printf_text.hpp"
#include "dsp/formula/formula_functions.hpp"

namespace kro::formula::detail {

inline std::string function_error(std::string_view function, const std::string& what) {
    return "Error in " + std::string(function) + ": " + what;
}

// A count of samples a result is made of: from 1 to kMaxSamples.
inline std::optional<std::string> check_count(std::string_view function, const char* what, long long n) {
    if (n <= 0) return function_error(function, printf_text("%s %lld is not a positive number of samples", what, n));
    if (n > kMaxSamples)
        return function_error(function,
                              printf_text("%s %lld exceeds the limit of %lld samples", what, n, kMaxSamples));
    return std::nullopt;
}

inline std::optional<std::string> check_not_empty(std::string_view function, const FormulaValue& w) {
    if (w.samples.empty()) return function_error(function, "empty signal");
    return std::nullopt;
}

// A sample interval the function divides by or derives frequencies from.
inline std::optional<std::string> check_interval(std::string_view function, double dx) {
    if (!(dx > 0.0) || !std::isfinite(dx) || !std::isfinite(1.0 / dx))
        return function_error(function, printf_text("sample interval %g is not a finite positive number", dx));
    return std::nullopt;
}

inline std::optional<std::string> check_finite(std::string_view function, const char* what, double v) {
    if (!std::isfinite(v)) return function_error(function, printf_text("%s %g is not a finite number", what, v));
    return std::nullopt;
}

}  // namespace kro::formula::detail
