#pragma once
// The 41 built-in functions of the formula language: how each one's
// argument list is written, the messages for a list written wrongly, and
// the computation its arguments go to.

#include <cstddef>
#include <string_view>
#include <vector>

#include "dsp/formula/formula_functions.hpp"
#include "dsp/formula/formula_value.hpp"

namespace kro::formula {

// The arguments of one call, in order, and where the call is (for messages
// about an argument).
struct CallArgs {
    std::vector<FormulaValue> values;
    std::string_view function;
    std::size_t offset = 0;

    bool has(std::size_t i) const { return i < values.size(); }
    // The first sample of argument i. Throws FormulaError when it has none.
    double number(std::size_t i) const;
    // The first sample of argument i truncated toward zero. Throws
    // FormulaError when it has none or it is not a finite number.
    long long whole(std::size_t i) const;
};

enum class ArgumentList {
    Fixed,        // exactly `arguments` expressions separated by ","
    Kaiser,       // W, then ")" or "," b ")"
    TwoOptional,  // two expressions, then up to three tokens: ")" ends the
                  // list, "," reads an optional argument (the first two are
                  // kept, a third is dropped), any other token is passed over
};

struct FunctionSpec {
    std::string_view name;
    ArgumentList list = ArgumentList::Fixed;
    int arguments = 1;  // Fixed only
    std::string_view no_open;       // the token after the name is not "("
    std::string_view bad_separator; // an argument is not followed by ","
    std::string_view no_close;      // the last argument is not followed by ")"
    std::string_view no_close_after_optional;  // Kaiser: b is not followed by ")"
    Result (*compute)(CallArgs& args) = nullptr;
};

// The function called `name` (lower-case), or null.
const FunctionSpec* find_function(std::string_view name);

}  // namespace kro::formula
