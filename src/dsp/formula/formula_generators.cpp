#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/formula/formula_checks.hpp"
#include "dsp/formula/formula_functions.hpp"

// Generated series ("gsin", "gcos", "gline", "rand") and the relative
// histogram ("dpv").

namespace kro::formula {

using detail::check_count;
using detail::check_finite;
using detail::check_not_empty;
using detail::function_error;

namespace {

const char* wave_name(Wave kind) {
    switch (kind) {
        case Wave::Sine: return "gsin";
        case Wave::Cosine: return "gcos";
        case Wave::Line: return "gline";
    }
    return "";
}

std::optional<std::string> check_spacing(std::string_view function, double spacing) {
    if (!(spacing > 0.0) || !std::isfinite(spacing))
        return function_error(function, printf_text("spacing %g is not a finite positive number", spacing));
    return std::nullopt;
}

// The one generator of the program run: state = state * 214013 + 2531011
// modulo 2^32, starting at 1 and never reseeded.
class RandomGenerator {
public:
    // The next `count` values r / 32767 into out; a series is drawn under
    // the lock, so series drawn at once on several threads do not
    // interleave.
    void draw(std::vector<double>& out) {
        const std::lock_guard lock(mutex_);
        for (double& v : out) {
            state_ = state_ * 214013u + 2531011u;
            const std::uint32_t r = (state_ >> 16) & 32767u;
            v = static_cast<double>(r) / 32767.0;
        }
    }

private:
    std::mutex mutex_;
    std::uint32_t state_ = 1;
};

RandomGenerator& generator() {
    static RandomGenerator g;
    return g;
}

}  // namespace

Result generate(Wave kind, long long points, double spacing, double first, double second) {
    const char* name = wave_name(kind);
    if (auto e = check_count(name, "points", points)) return failure(*e);
    if (auto e = check_spacing(name, spacing)) return failure(*e);
    const bool line = kind == Wave::Line;
    if (auto e = check_finite(name, line ? "slope" : "frequency", first)) return failure(*e);
    if (auto e = check_finite(name, line ? "intercept" : "phase", second)) return failure(*e);
    FormulaValue y{std::vector<double>(static_cast<std::size_t>(points)), spacing};
    for (std::size_t i = 0; i < y.samples.size(); ++i) {
        const double t = spacing * static_cast<double>(i);
        switch (kind) {
            case Wave::Sine: y.samples[i] = std::sin(2.0 * std::numbers::pi * first * t + second); break;
            case Wave::Cosine: y.samples[i] = std::cos(2.0 * std::numbers::pi * first * t + second); break;
            case Wave::Line: y.samples[i] = first * t + second; break;
        }
    }
    return success(std::move(y));
}

Result rand_series(long long points, double spacing) {
    if (auto e = check_count("rand", "points", points)) return failure(*e);
    if (auto e = check_spacing("rand", spacing)) return failure(*e);
    FormulaValue y{std::vector<double>(static_cast<std::size_t>(points)), spacing};
    generator().draw(y.samples);
    return success(std::move(y));
}

Result dpv(const FormulaValue& w, double lo, double hi, long long n) {
    if (auto e = check_count("dpv", "number of bins", n)) return failure(*e);
    if (auto e = check_finite("dpv", "lower bound", lo)) return failure(*e);
    if (auto e = check_finite("dpv", "upper bound", hi)) return failure(*e);
    if (!(hi > lo)) return failure(function_error("dpv", printf_text("upper bound %g does not lie above the lower bound %g", hi, lo)));
    const double h = (hi - lo) / static_cast<double>(n);
    if (!std::isfinite(h) || !(h > 0.0))
        return failure(function_error("dpv", printf_text("bin width %g is not a finite positive number", h)));
    if (auto e = check_not_empty("dpv", w)) return failure(*e);
    FormulaValue y{std::vector<double>(static_cast<std::size_t>(n), 0.0), 1.0};
    // Bin j counts lo + j h <= v < lo + j h + h. The bin is found from
    // (v - lo) / h and its neighbours are tested with that very condition,
    // so a value on a rounded boundary counts in every bin that holds it.
    const auto holds = [&](long long j, double v) {
        const double edge = lo + static_cast<double>(j) * h;
        return edge <= v && v < edge + h;
    };
    for (double v : w.samples) {
        const double t = std::floor((v - lo) / h);
        if (!(t >= -1.0 && t <= static_cast<double>(n))) continue;  // also NaN
        const auto j = static_cast<long long>(t);
        for (long long c = j - 1; c <= j + 1; ++c)
            if (c >= 0 && c < n && holds(c, v)) y.samples[static_cast<std::size_t>(c)] += 1.0;
    }
    for (double& c : y.samples) c /= static_cast<double>(w.count());
    return success(std::move(y));
}

}  // namespace kro::formula
