/*
 * Maps each built-in function name to a FunctionSpec: the shape of its argument list, the message
 * for each way that list can be written wrongly, and a callback that takes the evaluated arguments
 * as CallArgs. Small constexpr helpers fill the fields that groups of functions share. Templates
 * turn the enum-selected computations into plain functions that fit the callback pointer. CallArgs
 * turns argument values into numbers, whole numbers and sample counts, and throws FormulaError
 * carrying the call's offset when an argument does not qualify.
 */
#include "dsp/formula/formula_function_table.hpp"

#include <array>
#include <cmath>
#include <string>

#include "dsp/formula/formula_lexer.hpp"

namespace kro::formula {

// i must be below values.size(). Optional arguments are tested with has first, as wave and kaiser
// do.
double CallArgs::number(std::size_t i) const {
    if (values[i].samples.empty())
        throw FormulaError{"Argument " + std::to_string(i + 1) + " of " + std::string(function) + " has no samples",
                           offset};
    return values[i].samples[0];
}

long long CallArgs::whole(std::size_t i) const {
    const double v = number(i);
    if (!std::isfinite(v))
        throw FormulaError{
            "Argument " + std::to_string(i + 1) + " of " + std::string(function) + " is not a finite number", offset};
    // Far beyond any count a function accepts, and exact in a double.
    constexpr double kLimit = 9007199254740992.0;  // 2^53
    return static_cast<long long>(std::trunc(std::fmax(-kLimit, std::fmin(kLimit, v))));
}

// The product n * per_unit is formed in double, so a large factor cannot overflow an integer. For
// a 1000-sample signal and a factor of 5, 5000 is checked against max_samples. Zero and negative n
// pass through for the callee to refuse, as extract's check_count does.
long long CallArgs::size(std::size_t i, long long per_unit) const {
    const long long n = whole(i);
    if (n > 0 && static_cast<double>(n) * static_cast<double>(per_unit) > static_cast<double>(max_samples))
        throw FormulaError{"Error in " + std::string(function) + ": more than " + std::to_string(max_samples) +
                               " samples asked for",
                           offset};
    return n;
}

namespace {

// Parse messages shared by several functions' specs.
constexpr std::string_view kNoBracket = "No bracket '('";
constexpr std::string_view kNoCloseBracket = "No close bracket ')'";
constexpr std::string_view kError = "Error";

// One signal, the messages of "abs".
constexpr FunctionSpec signal_function(std::string_view name, Result (*compute)(CallArgs&)) {
    // A single argument has no separator, so bad_separator stays empty.
    return FunctionSpec{name, ArgumentList::Fixed, 1, kNoBracket, {}, kNoCloseBracket, {}, compute};
}
// One signal, every message "Error".
constexpr FunctionSpec plain_function(std::string_view name, Result (*compute)(CallArgs&)) {
    return FunctionSpec{name, ArgumentList::Fixed, 1, kError, {}, kError, {}, compute};
}
constexpr FunctionSpec fixed_function(std::string_view name, int arguments, std::string_view no_open,
                                      std::string_view bad_separator, std::string_view no_close,
                                      Result (*compute)(CallArgs&)) {
    return FunctionSpec{name, ArgumentList::Fixed, arguments, no_open, bad_separator, no_close, {}, compute};
}
// TwoOptional reads two required expressions, then up to two optional ones.
constexpr FunctionSpec generator(std::string_view name, std::string_view no_open, std::string_view bad_separator,
                                 std::string_view no_close, Result (*compute)(CallArgs&)) {
    return FunctionSpec{name, ArgumentList::TwoOptional, 2, no_open, bad_separator, no_close, {}, compute};
}

// Each instantiation is an ordinary function without captures, so its address fits
// FunctionSpec::compute.
template <SampleFunction F>
Result map(CallArgs& a) {
    return success(map_samples(F, a.values[0]));
}
template <Reduction R>
Result reduction(CallArgs& a) {
    return reduce(R, a.values[0]);
}
template <FftPart P>
Result transform(CallArgs& a) {
    return fft_part(P, a.values[0]);
}
// Arguments are the count, the second value, and the optional third and fourth, which default to 1
// and 0. For example, gsin(100, 0.01) passes first = 1.0 and second = 0.0.
template <Wave W>
Result wave(CallArgs& a) {
    const double first = a.has(2) ? a.number(2) : 1.0;
    const double second = a.has(3) ? a.number(3) : 0.0;
    return generate(W, a.size(0), a.number(1), first, second);
}
template <PolarizationMeasure M>
Result polarize(CallArgs& a) {
    return polarization(M, a.values[0], a.values[1], a.values[2], a.number(3));
}

// Shared by the smooth, interpolate and polarization specs as their no-open message.
constexpr std::string_view kExpectOpen = "Error in formula: Expected '('";

// Lambdas without captures convert to the compute pointer. Each entry's messages are the texts
// reported for that function's malformed calls.
const std::array kFunctions{
    signal_function("abs", map<SampleFunction::Abs>),
    signal_function("sqrt", map<SampleFunction::Sqrt>),
    signal_function("exp", map<SampleFunction::Exp>),
    signal_function("log", map<SampleFunction::Log>),
    signal_function("log10", map<SampleFunction::Log10>),
    signal_function("sin", map<SampleFunction::Sin>),
    signal_function("cos", map<SampleFunction::Cos>),
    signal_function("tan", map<SampleFunction::Tan>),
    signal_function("atan", map<SampleFunction::Atan>),
    plain_function("ceil", map<SampleFunction::Ceil>),
    plain_function("floor", map<SampleFunction::Floor>),
    plain_function("revers", [](CallArgs& a) { return success(reversed(a.values[0])); }),
    plain_function("max", reduction<Reduction::Max>),
    plain_function("min", reduction<Reduction::Min>),
    plain_function("mean", reduction<Reduction::Mean>),
    plain_function("sizeof", reduction<Reduction::SizeOf>),
    plain_function("getdx", reduction<Reduction::GetDx>),
    fixed_function("extract", 3, kNoBracket, "Wrong number of arguments in function EXTRACT", kNoCloseBracket,
                   [](CallArgs& a) { return extract(a.values[0], a.whole(1), a.size(2)); }),
    signal_function("integ", [](CallArgs& a) { return success(integ(a.values[0])); }),
    signal_function("deriv", [](CallArgs& a) { return deriv(a.values[0]); }),
    signal_function("lderiv", [](CallArgs& a) { return one_sided_deriv(a.values[0]); }),
    signal_function("rderiv", [](CallArgs& a) { return one_sided_deriv(a.values[0]); }),
    fixed_function("linreg", 1, "No bracket '(' after LINREG", {}, kNoCloseBracket,
                   [](CallArgs& a) { return success(linreg(a.values[0])); }),
    fixed_function("conv", 2, kNoBracket, "number of arguments < 2 in function CONV",
                   "No close bracket or number of arguments > 2 in function CONV",
                   [](CallArgs& a) { return conv(a.values[0], a.values[1]); }),
    fixed_function("smooth", 2, kExpectOpen, "Error in smooth: wrong arguments number",
                   "Error in smooth: Expected ')'", [](CallArgs& a) { return smooth(a.values[0], a.whole(1)); }),
    fixed_function("interpolate", 2, kExpectOpen, "Error in interpolate: wrong arguments number",
                   "Error in interpolate: Expected ')'",
                   [](CallArgs& a) {
                       // Passing the signal's length as per_unit makes size check the output
                       // length, signal length times factor, against max_samples.
                       const auto n = static_cast<long long>(a.values[0].count());
                       return interpolate(a.values[0], a.size(1, n));
                   }),
    signal_function("hanning", [](CallArgs& a) { return hanning(a.values[0]); }),
    FunctionSpec{"kaiser", ArgumentList::Kaiser, 1, kNoBracket, {}, "No close bracket in function KAISER",
                 "No close bracket or number of arguments > 2 in function KAISER",
                 [](CallArgs& a) { return kaiser(a.values[0], a.has(1) ? a.number(1) : kKaiserDefaultBeta); }},
    signal_function("spectrum", transform<FftPart::Amplitude>),
    signal_function("refft", transform<FftPart::Real>),
    signal_function("imfft", transform<FftPart::Imaginary>),
    signal_function("dspectrum", [](CallArgs& a) { return dspectrum(a.values[0]); }),
    fixed_function("butter", 4, kNoBracket, kError, kNoCloseBracket,
                   [](CallArgs& a) { return butter(std::move(a.values[0]), a.number(1), a.number(2), a.whole(3)); }),
    generator("gsin", kError, kError, "No closing bracket or number of arguments > 4 in function GSIN",
              wave<Wave::Sine>),
    generator("gcos", kError, kError, "No closing bracket or number of arguments > 4 in function GCOS",
              wave<Wave::Cosine>),
    generator("gline", "Error in formula: expected '('", "Error in formula: expected ','",
              "Error in GLINE arguments number", wave<Wave::Line>),
    fixed_function("rand", 2, kError, kError, "No closing bracket in Rand",
                   [](CallArgs& a) { return rand_series(a.size(0), a.number(1)); }),
    fixed_function("dpv", 4, kNoBracket, "Wrong number of arguments in function dpv", kNoCloseBracket,
                   [](CallArgs& a) { return dpv(a.values[0], a.number(1), a.number(2), a.size(3)); }),
    fixed_function("rectilin", 4, kExpectOpen, "Error in rectilinearity: wrong arguments number",
                   "Error in rectilinearity: Expected ')'", polarize<PolarizationMeasure::Rectilinearity>),
    fixed_function("planar", 4, kExpectOpen, "Error in planarity: wrong arguments number",
                   "Error in planarity: Expected ')'", polarize<PolarizationMeasure::Planarity>),
    fixed_function("azimuth", 4, kExpectOpen, "Error in azimuth: wrong arguments number",
                   "Error in azimuth: Expected ')'", polarize<PolarizationMeasure::Azimuth>),
};

}  // namespace

// A linear search with exact, case-sensitive comparison. The pointer refers to the static table
// and stays valid for the whole run.
const FunctionSpec* find_function(std::string_view name) {
    for (const FunctionSpec& f : kFunctions)
        if (f.name == name) return &f;
    return nullptr;
}

}  // namespace kro::formula
