// kro-cli formula eval: a formula of the formula language evaluated
// without a workbench or waveform window (every variable but the constants
// is then the scalar 0), with its length, interval and first samples.

#include <algorithm>
#include <cstdio>
#include <ostream>

#include "cli/cli.hpp"
#include "cli/options.hpp"
#include "dsp/formula/formula_functions.hpp"
#include "dsp/formula/formula_parser.hpp"

namespace kro::cli {

namespace {

constexpr const char* kFormulaUsage =
    "usage: kro-cli formula eval TEXT [--print N]\n"
    "  Evaluates TEXT and prints count, dx and the first N samples (default: up to 20).\n";

// When --print is not given, at most this many samples are printed.
constexpr int kDefaultPrinted = 20;

// %.15g gives up to 15 significant digits and drops trailing zeros, so 0.5 prints as 0.5. The
// 40-character buffer leaves room for the longest exponent form.
std::string number_text(double v) {
    char text[40];
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

int run_formula(const std::vector<std::string>& arguments, Env& env) {
    std::vector<std::string> args = arguments;
    std::string print_text;
    bool print_given = false;
    int printed = kDefaultPrinted;
    // --print must be an integer from 0 to kMaxSamples, and 0 prints only count and dx. After the
    // option is taken out, exactly the words eval and TEXT must remain.
    if (!take_option(args, "--print", print_text, print_given) ||
        (print_given && !parse_int(print_text, 0, static_cast<int>(formula::kMaxSamples), printed)) ||
        args.size() != 2 || args[0] != "eval") {
        env.err << kFormulaUsage;
        return kExitUsage;
    }
    FormulaValue value;
    // An empty return string means success. Any other text is the error message, and that message
    // is printed as it stands.
    const std::string error = EvaluateFormula(args[1], value);
    if (!error.empty()) {
        env.err << error << '\n';
        return kExitFailure;
    }
    env.out << "count=" << value.count() << '\n' << "dx=" << number_text(value.dx) << '\n';
    // The lesser of the sample count and N is printed. For example, 5 samples with the default of
    // 20 prints indices 0 to 4.
    const std::size_t shown = std::min(value.count(), static_cast<std::size_t>(printed));
    for (std::size_t i = 0; i < shown; ++i) env.out << i << ' ' << number_text(value.samples[i]) << '\n';
    return kExitOk;
}

}  // namespace

KRO_CLI_COMMAND(formula, "eval TEXT [--print N]",
                "evaluates a formula (constants, numbers, generators and functions of them); prints count, dx "
                "and the first samples",
                run_formula);

}  // namespace kro::cli
