#pragma once
// The variable names of the formula language, matched on the lower-cased
// identifier: the constants pi, e and deg; "current"; workbench data sets
// w0..w31; trace views d0..d23 (raw over the span), t0..t23 (processed),
// sd0..sd23 (raw inside the selected interval), st0..st23 (processed inside
// it); and STA:CHAN, STA:CHAN:t, STA:CHAN:s, STA:CHAN:st for a channel the
// sources know, in the same four views. The number after a prefix is
// written in decimal digits only.

#include <optional>
#include <string>
#include <string_view>

#include "dsp/formula/formula_sources.hpp"

namespace kro::formula {

inline constexpr int kDataSets = 32;
inline constexpr int kTraces = 24;

inline constexpr double kPi = 3.141592653589793;
inline constexpr double kE = 2.718281828459045;
inline constexpr double kDegreesPerRadian = 57.29577951308232;

struct VariableName {
    enum class Kind { Constant, Current, DataSet, Trace, Channel };
    Kind kind = Kind::Constant;
    double constant = 0;  // Constant
    int index = 0;        // DataSet, Trace
    TraceView view = TraceView::Raw;  // Trace, Channel
    std::string station, channel;     // Channel
};

// The variable `name` (lower-cased) stands for, or nothing when it is no
// variable name.
std::optional<VariableName> parse_variable_name(std::string_view name, const FormulaSources& sources);

}  // namespace kro::formula
