/*
 * Tests the formula evaluator. Each test feeds formula text to EvaluateFormula, which returns an
 * error string and fills a double-precision FormulaValue, or to EvaluateFormulaForTrace, which
 * returns single-precision samples, an ok flag and an error, and substitutes the caller's name for
 * "current". The text is evaluated against a FormulaSources: FakeSources answers from tables and
 * records each trace and channel request, SineTraces computes sines, and some tests use
 * no_formula_sources(). The expect_values and expect_errors helpers drive most tests. Other tests
 * compare function calls with direct calls into formula::, filter formulas with the Butterworth
 * code, and threaded runs with sequential ones.
 */
#include "dsp/formula/formula_parser.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/parallel_for.hpp"
#include "dsp/butterworth.hpp"
#include "dsp/formula/formula_functions.hpp"

namespace kro {
namespace {

// Data sets and traces from tables; every request is recorded.
class FakeSources : public FormulaSources {
public:
    // Data set k answers "w<k>"; a missing key falls back to scalar 0, so an unset set such as w31
    // still evaluates.
    std::map<int, FormulaValue> sets;
    // Keyed by index and view, because the same index under "d", "t", "sd" or "st" must reach a
    // different entry.
    std::map<std::pair<int, TraceView>, FormulaValue> traces;
    // Keys hold station and channel in lower case; the parser is expected to fold the case before
    // calling channel().
    std::map<std::tuple<std::string, std::string, TraceView>, FormulaValue> channels;

    // Mutable so the const overrides can log every call; tests check that a formula asks exactly
    // once with the expected key.
    mutable std::vector<std::pair<int, TraceView>> trace_requests;
    mutable std::vector<std::tuple<std::string, std::string, TraceView>> channel_requests;

    // Unlike trace() and channel(), this lookup is not recorded.
    FormulaValue data_set(int k) const override {
        const auto it = sets.find(k);
        return it == sets.end() ? FormulaValue::scalar(0) : it->second;
    }
    // Logs the request before lookup, so a miss is recorded too and still yields scalar 0.
    FormulaValue trace(int k, TraceView view) const override {
        trace_requests.emplace_back(k, view);
        const auto it = traces.find({k, view});
        return it == traces.end() ? FormulaValue::scalar(0) : it->second;
    }
    // Matches station and channel under any view. A station or channel with no entry here makes
    // the name undefined, whatever views the table holds.
    bool has_channel(std::string_view station, std::string_view channel) const override {
        for (const auto& [key, value] : channels)
            if (std::get<0>(key) == station && std::get<1>(key) == channel) return true;
        return false;
    }
    // Needs an exact (station, channel, view) key; a known pair with a missing view yields scalar
    // 0, not an error.
    FormulaValue channel(std::string_view station, std::string_view channel, TraceView view) const override {
        channel_requests.emplace_back(std::string(station), std::string(channel), view);
        const auto it = channels.find({std::string(station), std::string(channel), view});
        return it == channels.end() ? FormulaValue::scalar(0) : it->second;
    }
};

// Builds a series from its samples and sample interval dx, in the same order FormulaValue's
// aggregate init takes them.
FormulaValue series(std::vector<double> samples, double dx) { return FormulaValue{std::move(samples), dx}; }

// w1: three samples at 0.5 s; w2: two at 0.25 s; w3: one sample at 0.1 s;
// w4 = [1, 2], w5 = [1, 1]; w9: no samples.
FakeSources workbench() {
    // w0 = [4, -1, 7, 2] at 0.01 s is the only set with four samples; MAX, mean and sizeof tests
    // rely on it.
    FakeSources s;
    s.sets[0] = series({4, -1, 7, 2}, 0.01);
    s.sets[1] = series({1, 2, 3}, 0.5);
    s.sets[2] = series({10, 20}, 0.25);
    s.sets[3] = series({5}, 0.1);
    s.sets[4] = series({1, 2}, 1.0);
    s.sets[5] = series({1, 1}, 1.0);
    // The empty w9 drives the "has no samples" errors for exponents and function arguments.
    s.sets[9] = series({}, 1.0);
    return s;
}

// Renders dx and samples for failure messages, since FormulaValue has no stream operator here.
std::string show(const FormulaValue& v) {
    std::string text = "dx " + std::to_string(v.dx) + ":";
    for (double x : v.samples) text += " " + std::to_string(x);
    return text;
}

// One expected success: the formula, every expected sample, and dx, which defaults to 1.0 for
// plain numbers.
struct ValueCase {
    const char* text;
    std::vector<double> samples;
    double dx = 1.0;
};

// ASSERT rather than EXPECT on the error and the length stops the whole test at the first failing
// case, so the sample loop never indexes past a short result.
void expect_values(const std::vector<ValueCase>& cases, const FormulaSources& sources) {
    for (const auto& c : cases) {
        FormulaValue v;
        const std::string error = EvaluateFormula(c.text, v, sources);
        ASSERT_EQ(error, "") << c.text;
        ASSERT_EQ(v.samples.size(), c.samples.size()) << c.text << " gave " << show(v);
        for (std::size_t i = 0; i < c.samples.size(); ++i)
            EXPECT_DOUBLE_EQ(v.samples[i], c.samples[i]) << c.text << " sample " << i;
        EXPECT_DOUBLE_EQ(v.dx, c.dx) << c.text;
    }
}

// Pins evaluation rules by result. "2^3^2" = 512 means ^ groups right (2^9, not 8^2 = 64),
// "10-4-3" = 3 means - groups left, "-2^2" = 4 means unary minus binds tighter than ^, and
// division or remainder by zero gives 0, or 1 when the numerator is also 0.
TEST(FormulaParser, PrecedenceAssociativityAndOperators) {
    expect_values(
        {
            {"2^3^2", {512}},
            {"-2^2", {4}},
            {"2^1", {2}},
            {"2^2.7", {4}},
            {"2^0", {1}},
            {"4^0.5", {2}},
            {"2^-1", {0.5}},
            {"2+3*4", {14}},
            {"(2+3)*4", {20}},
            {"10-4-3", {3}},
            {"16/4/2", {2}},
            {"2*3^2", {18}},
            {"7%3", {1}},
            {"-7%3", {-1}},
            {"7.5%2", {1.5}},
            {"1%0.1", {0}},
            {"5/0", {0}},
            {"0/0", {1}},
            {"5%0", {0}},
            {"0%0", {1}},
            {"+3", {3}},
            {"-(2+1)", {-3}},
            {"2*-3", {-6}},
            {"((((7))))", {7}},
        },
        no_formula_sources());
}

// A number or name ends at the first character that cannot continue it, and anything after a
// complete expression is ignored: "3 4" gives 3 and "w1 = 3" gives w1. Names are case-insensitive,
// "w01" reaches set 1, and "current" with no caller's name is 0.
TEST(FormulaParser, NumbersNamesAndTrailingText) {
    const FakeSources sources = workbench();
    expect_values(
        {
            {"1e3", {1000}},
            {"1E2", {100}},
            {"1e-3", {-2}},
            {"2w", {2}},
            {".5", {0.5}},
            {"5.", {5}},
            {"2.5e1x", {25}},
            {"pi", {3.141592653589793}},
            {"PI", {3.141592653589793}},
            {"Pi", {3.141592653589793}},
            {"e", {2.718281828459045}},
            {"DEG", {57.29577951308232}},
            {" \t 3", {3}},
            {"3 4", {3}},
            {"3)", {3}},
            {"3 $", {3}},
            {"w1 = 3", {1, 2, 3}, 0.5},
            {"w1 w2", {1, 2, 3}, 0.5},
            {"W1", {1, 2, 3}, 0.5},
            {"w01", {1, 2, 3}, 0.5},
            {"w31", {0}},
            {"current", {0}},
            {"current+1", {1}},
        },
        sources);
}

// Traced from the cases: a one-sample operand is applied to every sample (w1*w3 = 5*[1,2,3]). Two
// longer series give the shorter length (w1+w2 = [1+10, 2+20]), with dx taken from the right
// operand. A series exponent contributes only its first sample: w1^w2 = [1^10, 2^10, 3^10] = [1,
// 1024, 59049].
TEST(FormulaParser, IntervalAndLengthOfArithmetic) {
    const FakeSources sources = workbench();
    expect_values(
        {
            {"w1+1", {2, 3, 4}, 0.5},
            {"1+w1", {2, 3, 4}, 0.5},
            {"2*w1", {2, 4, 6}, 0.5},
            {"w1/2", {0.5, 1, 1.5}, 0.5},
            {"w1+w2", {11, 22}, 0.25},
            {"w2+w1", {11, 22}, 0.5},
            {"w2-w0", {6, 21}, 0.01},
            {"w1*w3", {5, 10, 15}, 0.1},
            {"w3*w1", {5, 10, 15}, 0.5},
            {"-w1", {-1, -2, -3}, 0.5},
            {"w1^2", {1, 4, 9}, 0.5},
            {"w1^w2", {1, 1024, 59049}, 0.5},
            {"w1%2", {1, 0, 1}, 0.5},
        },
        sources);
}

// One expected failure: formula text and the exact error string, including its "(at character n)"
// suffix.
struct ErrorCase {
    std::string text;
    std::string message;
};

// Each failing text must also fail through the trace entry point, leaving no samples. "d0" is only
// a valid caller's name and plays no part in these formulas.
void expect_errors(const std::vector<ErrorCase>& cases, const FormulaSources& sources) {
    for (const auto& c : cases) {
        FormulaValue v;
        EXPECT_EQ(EvaluateFormula(c.text, v, sources), c.message) << c.text;
        const TraceFormulaResult t = EvaluateFormulaForTrace(c.text, "d0", sources);
        EXPECT_FALSE(t.ok) << c.text;
        EXPECT_TRUE(t.samples.empty()) << c.text;
    }
}

// Positions are 1-based and point where parsing stopped: "(2+3" reports 5, one past the end, and "
// " reports 4, after the skipped blanks. Valid names are w0–w31 and d, t, sd, st 0–23, so w32 and
// d24 are undefined. A name or number may have up to 1023 characters.
TEST(FormulaParser, SyntaxErrorsNameTheirPlace) {
    const FakeSources sources = workbench();
    expect_errors(
        {
            {"", "Error (at character 1)"},
            {"   ", "Error (at character 4)"},
            {"(2+3", "Absent ) (at character 5)"},
            {"((2+3)*4", "Absent ) (at character 9)"},
            {"(2 3)", "Absent ) (at character 4)"},
            {"--3", "Error (at character 2)"},
            {"+-3", "Error (at character 2)"},
            {"2*", "Error (at character 3)"},
            {"2+*3", "Error (at character 3)"},
            {"$", "Error (at character 1)"},
            {"=3", "Error (at character 1)"},
            {"()", "Error (at character 2)"},
            {"2^", "Error (at character 3)"},
            {"foo", "'foo' - undefined variables or function (at character 1)"},
            {"FOO+1", "'foo' - undefined variables or function (at character 1)"},
            {"w1 foo", "'foo' - undefined variables or function (at character 4)"},
            {"w_0", "'w_0' - undefined variables or function (at character 1)"},
            {"w32", "'w32' - undefined variables or function (at character 1)"},
            {"d24", "'d24' - undefined variables or function (at character 1)"},
            {"t24", "'t24' - undefined variables or function (at character 1)"},
            {"sd24", "'sd24' - undefined variables or function (at character 1)"},
            {"st24", "'st24' - undefined variables or function (at character 1)"},
            {"w-1", "'w' - undefined variables or function (at character 1)"},
            {"w1x", "'w1x' - undefined variables or function (at character 1)"},
            {"2*kiv:bhz", "'kiv:bhz' - undefined variables or function (at character 3)"},
            {"1e999", "Number out of range: '1e999' (at character 1)"},
            {"1+" + std::string(400, '9'), "Number out of range: '" + std::string(400, '9') + "' (at character 3)"},
            {".", "'.' is not a number (at character 1)"},
            {"2+.e5", "'.e5' is not a number (at character 3)"},
            {std::string(1024, 'a'), "Name longer than 1023 characters (at character 1)"},
            {"1+" + std::string(1024, '1'), "Number longer than 1023 characters (at character 3)"},
            {std::string(1023, 'a'), "'" + std::string(1023, 'a') + "' - undefined variables or function (at character 1)"},
            {"2^w9", "The exponent has no samples (at character 2)"},
        },
        sources);
}

// Builds n openings, the literal 1, then n closings: nested("(", 2, ")") gives "((1))".
TEST(FormulaParser, DeepNestingIsRefusedBeforeTheStackRunsOut) {
    const auto nested = [](const std::string& open, int n, const std::string& close) {
        std::string text;
        for (int i = 0; i < n; ++i) text += open;
        text += "1";
        for (int i = 0; i < n; ++i) text += close;
        return text;
    };
    // Each case says whether the text must evaluate; refused ones must fail with the nesting error
    // rather than crash.
    struct Case {
        std::string text;
        bool accepted;
    } cases[] = {
        {nested("(", 150, ")"), true},
        {nested("-(", 150, ")"), true},
        {nested("(", 5000, ")"), false},
        {nested("abs(", 5000, ")"), false},
        {nested("1^", 5000, ""), false},
        {nested("2*(", 5000, ")"), false},
    };
    // Refused text is only checked by prefix, so the reported character is not pinned.
    for (const auto& c : cases) {
        FormulaValue v;
        const std::string error = EvaluateFormula(c.text, v);
        if (c.accepted)
            EXPECT_EQ(error, "") << c.text.substr(0, 10);
        else
            EXPECT_TRUE(error.starts_with("Formula nested too deeply (at character ")) << error;
    }
}

// How each function's argument list must be written: `arguments` required
// arguments, and the message when "(" is missing, a separator is wrong, or
// ")" is missing.
struct ListCase {
    // Name as written in formulas, in lower case; the test also upper-cases it to check
    // case-insensitivity.
    const char* name;
    // Count of arguments the test supplies, each written as w1; it is also the number of
    // separators checked against bad_separator.
    int arguments;
    // Message when the name is not followed by "(": at end of text, before a stray token, or
    // before "=".
    const char* no_open;
    const char* bad_separator;  // null: one argument
    // Message when the argument list ends, or meets a stray token, where ")" is due.
    const char* no_close;
};

// Each function's own wording is expected verbatim; several report only "Error".
const ListCase kListCases[] = {
    {"abs", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"sqrt", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"exp", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"log", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"log10", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"sin", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"cos", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"tan", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"atan", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"ceil", 1, "Error", nullptr, "Error"},
    {"floor", 1, "Error", nullptr, "Error"},
    {"revers", 1, "Error", nullptr, "Error"},
    {"max", 1, "Error", nullptr, "Error"},
    {"min", 1, "Error", nullptr, "Error"},
    {"mean", 1, "Error", nullptr, "Error"},
    {"sizeof", 1, "Error", nullptr, "Error"},
    {"getdx", 1, "Error", nullptr, "Error"},
    {"extract", 3, "No bracket '('", "Wrong number of arguments in function EXTRACT", "No close bracket ')'"},
    {"integ", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"deriv", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"lderiv", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"rderiv", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"linreg", 1, "No bracket '(' after LINREG", nullptr, "No close bracket ')'"},
    {"conv", 2, "No bracket '('", "number of arguments < 2 in function CONV",
     "No close bracket or number of arguments > 2 in function CONV"},
    {"smooth", 2, "Error in formula: Expected '('", "Error in smooth: wrong arguments number",
     "Error in smooth: Expected ')'"},
    {"interpolate", 2, "Error in formula: Expected '('", "Error in interpolate: wrong arguments number",
     "Error in interpolate: Expected ')'"},
    {"hanning", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"kaiser", 1, "No bracket '('", nullptr, "No close bracket in function KAISER"},
    {"spectrum", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"refft", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"imfft", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"dspectrum", 1, "No bracket '('", nullptr, "No close bracket ')'"},
    {"butter", 4, "No bracket '('", "Error", "No close bracket ')'"},
    {"gsin", 2, "Error", "Error", "No closing bracket or number of arguments > 4 in function GSIN"},
    {"gcos", 2, "Error", "Error", "No closing bracket or number of arguments > 4 in function GCOS"},
    {"gline", 2, "Error in formula: expected '('", "Error in formula: expected ','", "Error in GLINE arguments number"},
    {"rand", 2, "Error", "Error", "No closing bracket in Rand"},
    {"dpv", 4, "No bracket '('", "Wrong number of arguments in function dpv", "No close bracket ')'"},
    {"rectilin", 4, "Error in formula: Expected '('", "Error in rectilinearity: wrong arguments number",
     "Error in rectilinearity: Expected ')'"},
    {"planar", 4, "Error in formula: Expected '('", "Error in planarity: wrong arguments number",
     "Error in planarity: Expected ')'"},
    {"azimuth", 4, "Error in formula: Expected '('", "Error in azimuth: wrong arguments number",
     "Error in azimuth: Expected ')'"},
};

// Appends the position suffix every error carries, so expected strings are built the same way the
// evaluator reports them.
std::string at(const std::string& message, std::size_t character) {
    return message + " (at character " + std::to_string(character) + ")";
}

// For each listed function, builds misspelled calls and the position each error must name, then
// checks them through both entry points.
TEST(FormulaParser, EveryFunctionReportsAMisspelledArgumentList) {
    const FakeSources sources = workbench();
    for (const ListCase& c : kListCases) {
        const std::string name = c.name;
        const std::string upper = [&] {
            std::string u = name;
            for (char& ch : u)
                if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
            return u;
        }();
        std::vector<ErrorCase> cases;
        // The name alone, or followed by something other than "(".
        cases.push_back({name, at(c.no_open, name.size() + 1)});
        // "1+" and the space shift the stray w1 to name.size() + 4, so the error must point at the
        // token after the name, not at the name.
        cases.push_back({"1+" + upper + " w1", at(c.no_open, name.size() + 4)});
        cases.push_back({name + "=w1", at(c.no_open, name.size() + 1)});
        // The required arguments, one of them followed by ";".
        std::string args = name + "(w1";
        // After each required argument but the last, puts ";" in place of ","; the error must name
        // the ";", at args.size() + 1.
        for (int i = 1; i < c.arguments; ++i) {
            cases.push_back({args + ";", at(c.bad_separator, args.size() + 1)});
            args += ",w1";
        }
        // Kaiser is skipped because its second argument is optional and is checked in the next
        // test.
        if (c.bad_separator == nullptr && name != "kaiser") {
            // A second argument where only one is taken.
            cases.push_back({args + ",w1)", at(c.no_close, args.size() + 1)});
        }
        // All of them, then the end of the text or a stray token.
        const bool generator = name == "gsin" || name == "gcos" || name == "gline";
        // The generators are skipped because their optional arguments change what may follow; the
        // next test covers them.
        if (!generator) {
            cases.push_back({args, at(c.no_close, args.size() + 1)});
            // The blank makes the stray w1 start at args.size() + 2, where the error must point.
            cases.push_back({args + " w1)", at(c.no_close, args.size() + 2)});
        }
        expect_errors(cases, sources);
    }
}

// Covers gsin, gcos and gline calls that are cut off, carry five or six arguments, or have stray
// tokens after two, each reported with the function's no_close message at the given position.
TEST(FormulaParser, OptionalArgumentsOfTheGenerators) {
    const FakeSources sources = workbench();
    for (const char* name : {"gsin", "gcos", "gline"}) {
        // The table is searched rather than indexed so the expected messages stay defined in one
        // place.
        const ListCase& c = *std::find_if(std::begin(kListCases), std::end(kListCases),
                                          [&](const ListCase& l) { return std::string(l.name) == name; });
        const std::string n = name;
        expect_errors(
            {
                {n + "(3,0.1", at(c.no_close, n.size() + 7)},
                {n + "(3,0.1,1,0,5)", at(c.no_close, n.size() + 13)},
                {n + "(3,0.1,1,0,5,6)", at(c.no_close, n.size() + 13)},
                {n + "(3,0.1 1 2 3)", at(c.no_close, n.size() + 13)},
            },
            sources);
    }
    // The kaiser window's optional b is followed by ")".
    expect_errors({{"kaiser(w1,2", at("No close bracket or number of arguments > 2 in function KAISER", 12)},
                   {"kaiser(w1,2,3)", at("No close bracket or number of arguments > 2 in function KAISER", 12)}},
                  sources);
}

// A "d" prefix selects the raw view, "t" processed, "sd" selected raw and "st" selected processed,
// in any case. Each formula must make exactly one trace request with the parsed index and view.
TEST(FormulaParser, TraceVariablesReachTheSourceWithTheirView) {
    struct Case {
        const char* text;
        int index;
        TraceView view;
    } cases[] = {
        {"d3", 3, TraceView::Raw},      {"D0", 0, TraceView::Raw},
        {"t0", 0, TraceView::Processed}, {"t23", 23, TraceView::Processed},
        {"sd23", 23, TraceView::SelectedRaw}, {"SD5", 5, TraceView::SelectedRaw},
        {"st1", 1, TraceView::SelectedProcessed},
    };
    for (const auto& c : cases) {
        // A fresh source per case keeps trace_requests to this formula's calls alone.
        FakeSources sources;
        sources.traces[{c.index, c.view}] = series({1, 2}, 0.01);
        FormulaValue v;
        ASSERT_EQ(EvaluateFormula(c.text, v, sources), "") << c.text;
        ASSERT_EQ(sources.trace_requests.size(), 1u) << c.text;
        EXPECT_EQ(sources.trace_requests[0], std::make_pair(c.index, c.view)) << c.text;
        EXPECT_EQ(v.samples, (std::vector<double>{1, 2})) << c.text;
        EXPECT_DOUBLE_EQ(v.dx, 0.01) << c.text;
    }
}

// "station:channel" selects the raw view. The suffixes ":t", ":s" and ":st", in any case, select
// the other views. The request must arrive in lower case.
TEST(FormulaParser, StationChannelNamesReachTheSourceWithTheirView) {
    struct Case {
        const char* text;
        TraceView view;
    } cases[] = {
        {"KIV:BHZ", TraceView::Raw},
        {"kiv:bhz:t", TraceView::Processed},
        {"Kiv:Bhz:S", TraceView::SelectedRaw},
        {"KIV:BHZ:st", TraceView::SelectedProcessed},
    };
    for (const auto& c : cases) {
        FakeSources sources;
        // Fills every view so the lookup always hits and only the recorded request tells the views
        // apart.
        for (TraceView view : {TraceView::Raw, TraceView::Processed, TraceView::SelectedRaw,
                               TraceView::SelectedProcessed})
            sources.channels[{"kiv", "bhz", view}] = FormulaValue::scalar(static_cast<double>(view));
        FormulaValue v;
        ASSERT_EQ(EvaluateFormula(c.text, v, sources), "") << c.text;
        ASSERT_EQ(sources.channel_requests.size(), 1u) << c.text;
        EXPECT_EQ(sources.channel_requests[0], std::make_tuple(std::string("kiv"), std::string("bhz"), c.view))
            << c.text;
    }
    // Only "kiv:bhz" exists. An unknown suffix, two suffixes, an empty channel or an unknown
    // station must make the whole name undefined.
    FakeSources sources;
    sources.channels[{"kiv", "bhz", TraceView::Raw}] = FormulaValue::scalar(1);
    expect_errors(
        {
            {"kiv:bhz:x", "'kiv:bhz:x' - undefined variables or function (at character 1)"},
            {"kiv:bhz:st:t", "'kiv:bhz:st:t' - undefined variables or function (at character 1)"},
            {"kiv:", "'kiv:' - undefined variables or function (at character 1)"},
            {"obn:bhz", "'obn:bhz' - undefined variables or function (at character 1)"},
        },
        sources);
}

// EvaluateFormulaForTrace puts the caller's name in place of "current", in any case. For
// "CURRENT-t3" that yields d3 - t3 = [1-9, -2-9, 3-9] = [-8, -11, -6], and an empty name makes
// current 0.
TEST(FormulaParser, CurrentStandsForTheCallersName) {
    FakeSources sources;
    sources.traces[{3, TraceView::Raw}] = series({1, -2, 3}, 0.02);
    sources.traces[{3, TraceView::Processed}] = series({9}, 1.0);
    struct Case {
        const char* text;
        const char* current;
        std::vector<float> samples;
        float dx;
    } cases[] = {
        {"current*2", "d3", {2, -4, 6}, 0.02f},
        {"CURRENT-t3", "D3", {-8, -11, -6}, 0.02f},
        {"current", "pi", {3.14159265f}, 1.0f},
        {"current+1", "", {1}, 1.0f},
    };
    // Results are single-precision, so samples compare as float vectors and dx with
    // EXPECT_FLOAT_EQ.
    for (const auto& c : cases) {
        const TraceFormulaResult r = EvaluateFormulaForTrace(c.text, c.current, sources);
        ASSERT_TRUE(r.ok) << c.text << ": " << r.error;
        EXPECT_EQ(r.error, "");
        EXPECT_EQ(r.samples, c.samples) << c.text;
        EXPECT_FLOAT_EQ(r.dx, c.dx) << c.text;
    }
    // A caller's name that is not a valid name, including "current" itself, fails at character 3,
    // where "current" stands in "1+current", and quotes the caller's name.
    for (const char* current : {"nonsense", "current", "abs"}) {
        const TraceFormulaResult r = EvaluateFormulaForTrace("1+current", current, sources);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.error, "'" + std::string(current) + "' - undefined variables or function (at character 3)");
    }
}

// A result is refused if any sample is not finite or dx is not positive and finite. The trace path
// also refuses values that do not fit a float: w5's dx of 1e-300 and the sample 1e300 pass as
// doubles but fail there.
TEST(FormulaParser, ResultsAHostCannotHoldAreRefused) {
    FakeSources sources;
    const double inf = std::numeric_limits<double>::infinity();
    // The infinity at index 1 explains why the w1 cases report sample 1; multiplying it by 0 in
    // "w1*0+1" yields NaN, which is still refused.
    sources.sets[1] = series({1, inf, 3}, 0.5);
    sources.sets[2] = series({1, std::nan(""), 3}, 0.5);
    sources.sets[3] = series({1, 2}, 0.0);
    sources.sets[4] = series({1, 2}, -0.01);
    sources.sets[5] = series({1, 2}, 1e-300);
    sources.sets[6] = series({1, 2}, inf);
    struct Case {
        const char* text;
        const char* double_error;  // EvaluateFormula
        const char* trace_error;   // EvaluateFormulaForTrace
    } cases[] = {
        {"w1", "Sample 1 of the result is not a finite number", "Sample 1 of the result is not a finite number"},
        {"w2*0", "Sample 1 of the result is not a finite number", "Sample 1 of the result is not a finite number"},
        {"w1*0+1", "Sample 1 of the result is not a finite number", "Sample 1 of the result is not a finite number"},
        {"1e300*1e300", "Sample 0 of the result is not a finite number",
         "Sample 0 of the result is not a finite number"},
        {"0^-1", "Sample 0 of the result is not a finite number", "Sample 0 of the result is not a finite number"},
        {"w3", "The sample interval of the result is not a positive number",
         "The sample interval of the result is not a positive number"},
        {"w4", "The sample interval of the result is not a positive number",
         "The sample interval of the result is not a positive number"},
        {"w6", "The sample interval of the result is not a positive number",
         "The sample interval of the result is not a positive number"},
        {"w5", "", "The sample interval of the result does not fit single precision"},
        {"1e300", "", "Sample 0 of the result is too large for single precision"},
        {"2^(1e300*1e300)", "The exponent is not a finite number (at character 2)",
         "The exponent is not a finite number (at character 2)"},
    };
    for (const auto& c : cases) {
        FormulaValue v;
        EXPECT_EQ(EvaluateFormula(c.text, v, sources), c.double_error) << c.text;
        // An empty caller's name is used since none of these formulas mentions "current".
        const TraceFormulaResult r = EvaluateFormulaForTrace(c.text, "", sources);
        EXPECT_EQ(r.error, c.trace_error) << c.text;
        EXPECT_FALSE(r.ok) << c.text;
        EXPECT_TRUE(r.samples.empty()) << c.text;
    }
}

// Numeric arguments are cut to whole numbers where they count. extract uses a 1-based start and
// zero-pads outside the data, so extract(w1,3,3) = [3, 0, 0], and 1.9 and 2.9 become 1 and 2. A
// series argument supplies its first sample: w1+1 starts at 2. gline(n,dx,slope,offset) with
// defaults slope 1 and offset 0 gives offset + slope*i*dx, e.g. 1 + 2*0.5*i = [1, 2, 3].
TEST(FormulaParser, FunctionsGetTheirArgumentsTruncatedWhereTheyCount) {
    const FakeSources sources = workbench();
    expect_values(
        {
            {"conv(w4,w5)", {1, 3, 2}},
            {"extract(w1,0,3)", {0, 1, 2}, 0.5},
            {"extract(w1,3,3)", {3, 0, 0}, 0.5},
            {"extract(w1,1.9,2.9)", {1, 2}, 0.5},
            {"extract(w1,-0.5,2)", {0, 1}, 0.5},
            {"extract(w1,w1+1,1)", {2}, 0.5},
            {"MAX(w0)", {7}},
            {"Min(w0)", {-1}},
            {"mean(w0)", {3}},
            {"sizeof(w0)", {4}},
            {"getdx(w0)", {0.01}},
            {"revers(w1)", {3, 2, 1}, 0.5},
            {"abs(-w1)", {1, 2, 3}, 0.5},
            {"ceil(w1/2)", {1, 1, 2}},
            {"integ(gline(4,0.5,0,1))", {0, 0.5, 1, 1.5}, 0.5},
            {"gline(3,0.5)", {0, 0.5, 1}, 0.5},
            {"gline(3,0.5,2)", {0, 1, 2}, 0.5},
            {"gline(3,0.5,2,1)", {1, 2, 3}, 0.5},
            {"gline(3,0.5 7)", {0, 0.5, 1}, 0.5},
            {"gline(3.9,0.5,2,1)", {1, 2, 3}, 0.5},
            {"kaiser(w1,0)", {1, 2, 3, 0}, 0.5},
            {"butter(w1,2,2,3)", {1, 2, 3}, 0.5},
            {"2*max(w0)+1", {15}},
            {"w1 max(w0)", {1, 2, 3}, 0.5},
        },
        sources);
}

TEST(FormulaParser, EachFunctionNameReachesItsComputation) {
    // w6 is 256 samples of a sine plus a small repeating ramp, and d0–d2 are cosines of three
    // frequencies. Each call's result is compared exactly with the formula:: function on the same
    // inputs, so the wrong routine or argument order cannot pass.
    FakeSources sources = workbench();
    std::vector<double> wave(256);
    for (std::size_t i = 0; i < wave.size(); ++i) wave[i] = std::sin(0.1 * double(i)) + 0.01 * double(i % 7);
    sources.sets[6] = series(wave, 0.01);
    for (int k = 0; k < 3; ++k) {
        std::vector<double> component(wave.size());
        for (std::size_t i = 0; i < wave.size(); ++i) component[i] = std::cos(0.05 * double(i) * (k + 1));
        sources.traces[{k, TraceView::Raw}] = series(std::move(component), 0.01);
    }
    const FormulaValue w6 = sources.sets[6];
    const FormulaValue d0 = sources.trace(0, TraceView::Raw), d1 = sources.trace(1, TraceView::Raw),
                       d2 = sources.trace(2, TraceView::Raw);
    using namespace formula;
    // Shorthand for the expected result of a per-sample function on w6.
    const auto map = [&](SampleFunction f) { return success(map_samples(f, w6)); };
    const std::vector<std::pair<std::string, Result>> cases{
        {"abs(w6)", map(SampleFunction::Abs)},
        {"sqrt(w4)", success(map_samples(SampleFunction::Sqrt, sources.sets[4]))},
        {"exp(w6)", map(SampleFunction::Exp)},
        {"log(w4)", success(map_samples(SampleFunction::Log, sources.sets[4]))},
        {"log10(w4)", success(map_samples(SampleFunction::Log10, sources.sets[4]))},
        {"sin(w6)", map(SampleFunction::Sin)},
        {"cos(w6)", map(SampleFunction::Cos)},
        {"tan(w6)", map(SampleFunction::Tan)},
        {"atan(w6)", map(SampleFunction::Atan)},
        {"ceil(w6)", map(SampleFunction::Ceil)},
        {"floor(w6)", map(SampleFunction::Floor)},
        {"revers(w6)", success(reversed(w6))},
        {"max(w6)", reduce(Reduction::Max, w6)},
        {"min(w6)", reduce(Reduction::Min, w6)},
        {"mean(w6)", reduce(Reduction::Mean, w6)},
        {"sizeof(w6)", reduce(Reduction::SizeOf, w6)},
        {"getdx(w6)", reduce(Reduction::GetDx, w6)},
        {"extract(w6,10,20)", extract(w6, 10, 20)},
        {"integ(w6)", success(integ(w6))},
        {"deriv(w6)", deriv(w6)},
        {"lderiv(w6)", one_sided_deriv(w6)},
        {"rderiv(w6)", one_sided_deriv(w6)},
        {"linreg(w6)", success(linreg(w6))},
        {"conv(w6,d0)", conv(w6, d0)},
        {"smooth(w6,3)", smooth(w6, 3)},
        {"interpolate(w6,3)", interpolate(w6, 3)},
        {"hanning(w6)", hanning(w6)},
        {"kaiser(w6)", kaiser(w6, kKaiserDefaultBeta)},
        {"kaiser(w6,4)", kaiser(w6, 4)},
        {"spectrum(w6)", fft_part(FftPart::Amplitude, w6)},
        {"refft(w6)", fft_part(FftPart::Real, w6)},
        {"imfft(w6)", fft_part(FftPart::Imaginary, w6)},
        {"dspectrum(w6)", dspectrum(w6)},
        {"butter(w6,1,10,4)", butter(w6, 1, 10, 4)},
        {"butter(w6,0,5,1)", butter(w6, 0, 5, 1)},
        {"gsin(50,0.02)", generate(Wave::Sine, 50, 0.02, 1.0, 0.0)},
        {"gsin(50,0.02,3,0.5)", generate(Wave::Sine, 50, 0.02, 3, 0.5)},
        {"gcos(50,0.02,3)", generate(Wave::Cosine, 50, 0.02, 3, 0.0)},
        {"gline(50,0.02,3,-1)", generate(Wave::Line, 50, 0.02, 3, -1)},
        {"dpv(w6,-1,1,8)", dpv(w6, -1, 1, 8)},
        {"rectilin(d0,d1,d2,5)", polarization(PolarizationMeasure::Rectilinearity, d0, d1, d2, 5)},
        {"planar(d0,d1,d2,5.5)", polarization(PolarizationMeasure::Planarity, d0, d1, d2, 5.5)},
        {"azimuth(d0,d1,d2,7)", polarization(PolarizationMeasure::Azimuth, d0, d1, d2, 7)},
    };
    // Each expected result must itself succeed, or the exact comparison would check nothing.
    for (const auto& [text, expected] : cases) {
        ASSERT_TRUE(expected.ok()) << text << ": " << expected.error;
        FormulaValue v;
        ASSERT_EQ(EvaluateFormula(text, v, sources), "") << text;
        EXPECT_EQ(v.samples, expected.value.samples) << text;
        EXPECT_EQ(v.dx, expected.value.dx) << text;
    }
    // "rand" draws from the one generator of the program: three values in
    // [0, 1] at the requested spacing.
    FormulaValue r;
    // Only length, range and dx are checked, as the drawn values vary; the count 3.7 is cut to 3.
    ASSERT_EQ(EvaluateFormula("rand(3.7,0.1)", r), "");
    ASSERT_EQ(r.count(), 3u);
    for (double x : r.samples) EXPECT_TRUE(x >= 0 && x <= 1) << x;
    EXPECT_DOUBLE_EQ(r.dx, 0.1);
}

// Argument and computation failures carry the position where the function's name begins: character
// 3 in "1+max(w9)", character 9 for rectilin after "abs(w1)+".
TEST(FormulaParser, ArgumentsAndComputationsThatAreRefused) {
    const FakeSources sources = workbench();
    expect_errors(
        {
            {"extract(w1,1,1e300*1e300)", "Argument 3 of extract is not a finite number (at character 1)"},
            {"extract(w1,w9,1)", "Argument 2 of extract has no samples (at character 1)"},
            {"gsin(w9,0.1)", "Argument 1 of gsin has no samples (at character 1)"},
            {"1+max(w9)", "Error in max: empty signal (at character 3)"},
            {"2*extract(w1,1,0)", "Error in extract: length 0 is not a positive number of samples (at character 3)"},
            {"smooth(w1,-1)", "Error in smooth: negative half-width -1 (at character 1)"},
            {"abs(w1)+rectilin(w1,w2,w1,2)",
             "Error in rectilinearity: arguments have different sample interval (at character 9)"},
        },
        sources);
}

// The formula the filter constructor writes for a causal band-pass, and its
// zero-phase form, against the same filter applied directly to the
// mean-removed single-precision samples.
TEST(FormulaParser, FilterConstructorFormulasEqualTheDirectFilter) {
    std::vector<double> raw(3000);
    unsigned state = 7;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        // A fixed state update seeded with 7 makes the noise the same on every run, so exact
        // comparison stays reproducible.
        state = state * 1103515245u + 12345u;
        raw[i] = 2000.0 + double((state >> 8) % 501) + 800.0 * std::sin(2 * M_PI * 1.1 * double(i) / 100.0);
    }
    FakeSources sources;
    sources.traces[{4, TraceView::Raw}] = series(raw, 0.01);
    double mean = 0;
    for (double x : raw) mean += x;
    // The direct reference removes the mean in double precision and only then rounds to float, as
    // the formula's current-mean(current) is expected to.
    mean /= double(raw.size());
    std::vector<float> direct(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) direct[i] = static_cast<float>(raw[i] - mean);
    // Third-order band-pass from 0.7 to 1.4 with the trace's 0.01 s interval; sections.count above
    // zero shows the design produced filter sections.
    const FilterSections sections = design(3, "BP", 0.7, 1.4, 0.01);
    ASSERT_GT(sections.count, 0);
    std::vector<float> causal = direct, zero_phase = direct;
    apply_sections_forward(causal, sections);
    // The zero-phase reference is apply_sections with its third argument true; it must equal the
    // formula's filter, reverse, filter, reverse chain.
    apply_sections(zero_phase, sections, true);

    const TraceFormulaResult one_pass = EvaluateFormulaForTrace("butter((current-mean(current)),0.7,1.4,3)", "d4", sources);
    ASSERT_TRUE(one_pass.ok) << one_pass.error;
    // Exact vector equality: the formula path must give bit-identical floats, not just close ones.
    EXPECT_EQ(one_pass.samples, causal);
    EXPECT_FLOAT_EQ(one_pass.dx, 0.01f);

    const TraceFormulaResult two_passes = EvaluateFormulaForTrace(
        "revers(butter(revers(butter((current-mean(current)),0.700000,1.400000,3)),0.700000,1.400000,3))", "d4",
        sources);
    ASSERT_TRUE(two_passes.ok) << two_passes.error;
    EXPECT_EQ(two_passes.samples, zero_phase);
}

// Raw trace k: a sine of frequency k + 1 over 1,000 samples at 0.01 s.
class SineTraces final : public FormulaSources {
public:
    // The view is ignored, so any prefix gives the same sine; every call builds a fresh vector.
    FormulaValue trace(int k, TraceView) const override {
        std::vector<double> samples(1000);
        for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = std::sin(0.01 * double(i) * (k + 1));
        return series(std::move(samples), 0.01);
    }
};

// Each of 24 formulas subtracts another trace from its own "current" and applies ^, * and %.
// Results computed with parallel_for must equal the same formulas run one at a time, sample for
// sample.
TEST(FormulaParser, EvaluationsOnSeveralThreadsMatchOneAtATime) {
    const SineTraces sources;
    std::vector<std::string> formulas;
    for (int k = 0; k < 24; ++k)
        formulas.push_back("(current-d" + std::to_string((k + 5) % 24) + ")^3*" + std::to_string(k) + "%0.3");
    const auto evaluate = [&](std::size_t k) { return EvaluateFormulaForTrace(formulas[k], "d" + std::to_string(k), sources); };
    // together is sized in advance so each parallel task writes only its own slot and the vector
    // never reallocates.
    std::vector<TraceFormulaResult> one_at_a_time, together(formulas.size());
    for (std::size_t k = 0; k < formulas.size(); ++k) one_at_a_time.push_back(evaluate(k));
    parallel_for(formulas.size(), [&](std::size_t k) { together[k] = evaluate(k); });
    for (std::size_t k = 0; k < formulas.size(); ++k) {
        ASSERT_TRUE(one_at_a_time[k].ok) << one_at_a_time[k].error;
        EXPECT_EQ(together[k].samples, one_at_a_time[k].samples) << formulas[k];
    }
}

}  // namespace
}  // namespace kro
