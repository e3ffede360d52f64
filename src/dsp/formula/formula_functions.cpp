#include "dsp/formula/formula_functions.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "dsp/formula/formula_checks.hpp"

// Sample-wise functions, reductions, extraction, calculus, line fit and
// moving average.

namespace kro::formula {

using detail::check_count;
using detail::check_interval;
using detail::check_not_empty;
using detail::function_error;

namespace {

double apply(SampleFunction f, double v) {
    switch (f) {
        case SampleFunction::Abs: return std::fabs(v);
        case SampleFunction::Sqrt: return std::sqrt(v);
        case SampleFunction::Exp: return std::exp(v);
        case SampleFunction::Log: return v >= 0.0 ? std::log(v) : 0.0;
        case SampleFunction::Log10: return v >= 0.0 ? std::log10(v) : 0.0;
        case SampleFunction::Sin: return std::sin(v);
        case SampleFunction::Cos: return std::cos(v);
        case SampleFunction::Tan: return std::tan(v);
        case SampleFunction::Atan: return std::atan(v);
        case SampleFunction::Ceil: return std::ceil(v);
        case SampleFunction::Floor: return std::floor(v);
    }
    return v;
}

const char* reduction_name(Reduction r) {
    switch (r) {
        case Reduction::Max: return "max";
        case Reduction::Min: return "min";
        case Reduction::Mean: return "mean";
        case Reduction::SizeOf: return "sizeof";
        case Reduction::GetDx: return "getdx";
    }
    return "";
}

}  // namespace

FormulaValue map_samples(SampleFunction f, const FormulaValue& w) {
    FormulaValue y = w;
    for (double& v : y.samples) v = apply(f, v);
    if (f == SampleFunction::Ceil || f == SampleFunction::Floor) y.dx = 1.0;
    return y;
}

FormulaValue reversed(const FormulaValue& w) {
    FormulaValue y = w;
    std::reverse(y.samples.begin(), y.samples.end());
    return y;
}

Result reduce(Reduction r, const FormulaValue& w) {
    switch (r) {
        case Reduction::SizeOf: return success(FormulaValue::scalar(static_cast<double>(w.count())));
        case Reduction::GetDx: return success(FormulaValue::scalar(w.dx));
        case Reduction::Max:
        case Reduction::Min:
        case Reduction::Mean: break;
    }
    if (auto e = check_not_empty(reduction_name(r), w)) return failure(*e);
    const auto& s = w.samples;
    if (r == Reduction::Max) return success(FormulaValue::scalar(*std::max_element(s.begin(), s.end())));
    if (r == Reduction::Min) return success(FormulaValue::scalar(*std::min_element(s.begin(), s.end())));
    double sum = 0.0;
    for (double v : s) sum += v;
    return success(FormulaValue::scalar(sum / static_cast<double>(s.size())));
}

Result extract(const FormulaValue& w, long long start, long long length) {
    if (auto e = check_count("extract", "length", length)) return failure(*e);
    FormulaValue y{std::vector<double>(static_cast<std::size_t>(length), 0.0), w.dx};
    const auto n = static_cast<long long>(w.count());
    // Result position i holds sample number start + i, index start - 1 + i.
    // Written without forming start - 1 + length, which may overflow.
    if (start > n || start < 1 - length) return success(std::move(y));
    const long long first_out = start >= 1 ? 0 : 1 - start;  // first position inside w
    const long long first_in = start >= 1 ? start - 1 : 0;
    const long long copied = std::min(length - first_out, n - first_in);
    std::copy_n(w.samples.begin() + first_in, copied, y.samples.begin() + first_out);
    return success(std::move(y));
}

FormulaValue integ(const FormulaValue& w) {
    FormulaValue y{std::vector<double>(w.count(), 0.0), w.dx};
    for (std::size_t i = 1; i < w.count(); ++i)
        y.samples[i] = y.samples[i - 1] + w.dx * (w.samples[i - 1] + w.samples[i]) / 2.0;
    return y;
}

Result deriv(const FormulaValue& w) {
    if (w.count() < 2) return failure(function_error("deriv", "at least 2 samples needed"));
    if (auto e = check_interval("deriv", w.dx)) return failure(*e);
    const auto& x = w.samples;
    const std::size_t n = x.size();
    FormulaValue y{std::vector<double>(n), w.dx};
    // The slope at t[i] of the parabola through the three samples around
    // it; with equal spacing it is the central difference.
    for (std::size_t i = 1; i + 1 < n; ++i) y.samples[i] = (x[i + 1] - x[i - 1]) / (2.0 * w.dx);
    y.samples[0] = (x[1] - x[0]) / w.dx;
    y.samples[n - 1] = (x[n - 1] - x[n - 2]) / w.dx;
    return success(std::move(y));
}

Result one_sided_deriv(const FormulaValue& w) {
    if (w.count() < 2) return failure(function_error("lderiv", "at least 2 samples needed"));
    if (auto e = check_interval("lderiv", w.dx)) return failure(*e);
    FormulaValue y{std::vector<double>(w.count() - 1), w.dx};
    for (std::size_t i = 0; i + 1 < w.count(); ++i) y.samples[i] = (w.samples[i + 1] - w.samples[i]) / w.dx;
    return success(std::move(y));
}

FormulaValue linreg(const FormulaValue& w) {
    const std::size_t n = w.count();
    FormulaValue y{std::vector<double>(n), w.dx};
    if (n == 0) return y;
    // Least squares about the means of t and w; the line's value at t[i]
    // does not depend on dx, so the fit runs over the sample numbers.
    const double nn = static_cast<double>(n);
    const double ti_mean = (nn - 1.0) / 2.0;
    double w_mean = 0.0;
    for (double v : w.samples) w_mean += v;
    w_mean /= nn;
    double sxy = 0.0, sxx = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
        const double d = static_cast<double>(i) - ti_mean;
        sxy += d * (w.samples[i] - w_mean);
        sxx += d * d;
    }
    const double slope = sxx > 0.0 ? sxy / sxx : 0.0;  // per sample
    for (std::size_t i = 0; i < n; ++i) y.samples[i] = w_mean + slope * (static_cast<double>(i) - ti_mean);
    return y;
}

Result smooth(const FormulaValue& w, long long m) {
    if (m < 0) return failure(function_error("smooth", printf_text("negative half-width %lld", m)));
    if (m == 0) return success(w);
    const auto n = static_cast<long long>(w.count());
    if (m > (n - 1) / 2) return failure(function_error("smooth", printf_text("half-width %lld longer than the signal", m)));
    // Each window of B = 2m + 1 samples covers the tail of one block of B
    // samples and the head of the next: its sum is a suffix sum plus a
    // prefix sum, both plain sums of the samples, so a large value leaves
    // no rounding residue behind once it has left the window.
    const long long b = 2 * m + 1;
    const auto& x = w.samples;
    std::vector<double> prefix(x.size()), suffix(x.size());
    for (long long i = 0; i < n; ++i)
        prefix[i] = (i % b == 0) ? x[i] : prefix[i - 1] + x[i];
    for (long long i = n - 1; i >= 0; --i)
        suffix[i] = (i % b == b - 1 || i == n - 1) ? x[i] : suffix[i + 1] + x[i];
    FormulaValue y = w;
    for (long long i = m; i < n - m - 1; ++i) {
        const long long lo = i - m, hi = i + m;
        const double sum = lo % b == 0 ? prefix[hi] : suffix[lo] + prefix[hi];
        y.samples[i] = sum / static_cast<double>(b);
    }
    return success(std::move(y));
}

}  // namespace kro::formula
