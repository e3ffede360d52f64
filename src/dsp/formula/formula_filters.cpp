#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "dsp/butterworth.hpp"
#include "dsp/formula/formula_checks.hpp"
#include "dsp/formula/formula_fftw.hpp"
#include "dsp/formula/formula_functions.hpp"

// Convolution ("conv") and Butterworth filtering ("butter").

namespace kro::formula {

using detail::check_not_empty;
using detail::function_error;

namespace {

// Below this many samples in the shorter signal the direct sum is faster
// than three transforms.
constexpr std::size_t kDirectConvolutionLength = 48;

// y[i] = sum over k of a[k] b[i - k], added in ascending k.
std::vector<double> direct_convolution(const std::vector<double>& a, const std::vector<double>& b) {
    std::vector<double> y(a.size() + b.size() - 1, 0.0);
    for (std::size_t k = 0; k < a.size(); ++k)
        for (std::size_t j = 0; j < b.size(); ++j) y[k + j] += a[k] * b[j];
    return y;
}

// The smallest n >= length with no prime factor above 7, which FFTW
// transforms fastest.
std::size_t transform_length(std::size_t length) {
    for (std::size_t n = length;; ++n) {
        std::size_t r = n;
        for (std::size_t f : {2, 3, 5, 7})
            while (r % f == 0) r /= f;
        if (r == 1) return n;
    }
}

// The finite samples of x scaled by a power of two (exactly) to at most 1
// in magnitude, the others 0; the exponent it takes to undo the scaling.
// Scaled, no intermediate of the transforms can overflow or underflow.
struct ScaledFinite {
    std::vector<double> samples;
    int exponent = 0;
    std::vector<std::size_t> non_finite;  // indices
};

ScaledFinite scaled_finite(const std::vector<double>& x) {
    ScaledFinite s{x, 0, {}};
    double largest = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (std::isfinite(x[i])) {
            largest = std::max(largest, std::fabs(x[i]));
        } else {
            s.non_finite.push_back(i);
            s.samples[i] = 0.0;
        }
    }
    std::frexp(largest, &s.exponent);
    for (double& v : s.samples) v = std::ldexp(v, -s.exponent);
    return s;
}

// Products of finite samples through the transform; the pairs that hold a
// non-finite sample are added directly, so infinities and NaNs land where
// the direct sum puts them instead of spreading over the whole result.
std::vector<double> fast_convolution(const std::vector<double>& a, const std::vector<double>& b) {
    const std::size_t length = a.size() + b.size() - 1;
    const std::size_t n = transform_length(length);
    const ScaledFinite fa = scaled_finite(a), fb = scaled_finite(b);
    const auto sa = detail::half_spectrum(fa.samples, n), sb = detail::half_spectrum(fb.samples, n);
    auto in = fftw_buffer<fftw_complex>(n / 2 + 1);
    auto out = fftw_buffer<double>(n);
    const FftwPlan plan = plan_c2r(n, in.get(), out.get());
    for (std::size_t k = 0; k < sa.size(); ++k) {
        const std::complex<double> p = sa[k] * sb[k];
        in[k][0] = p.real();
        in[k][1] = p.imag();
    }
    fftw_execute(plan.get());
    std::vector<double> y(length);
    for (std::size_t i = 0; i < length; ++i)
        y[i] = std::ldexp(out[i] / static_cast<double>(n), fa.exponent + fb.exponent);
    for (std::size_t k : fa.non_finite)  // a non-finite, any b
        for (std::size_t j = 0; j < b.size(); ++j) y[k + j] += a[k] * b[j];
    for (std::size_t j : fb.non_finite)  // a finite, b non-finite
        for (std::size_t k = 0; k < a.size(); ++k)
            if (std::isfinite(a[k])) y[k + j] += a[k] * b[j];
    return y;
}

}  // namespace

Result conv(const FormulaValue& w1, const FormulaValue& w2) {
    if (auto e = check_not_empty("conv", w1)) return failure(*e);
    if (auto e = check_not_empty("conv", w2)) return failure(*e);
    const std::size_t length = w1.count() + w2.count() - 1;
    if (length > static_cast<std::size_t>(kMaxSamples))
        return failure(function_error(
            "conv", printf_text("result of %zu samples exceeds the limit of %lld", length, kMaxSamples)));
    FormulaValue y{{}, w1.dx == w2.dx ? w1.dx : 1.0};
    if (std::min(w1.count(), w2.count()) <= kDirectConvolutionLength) {
        y.samples = direct_convolution(w1.samples, w2.samples);
    } else {
        y.samples = fast_convolution(w1.samples, w2.samples);
    }
    return success(std::move(y));
}

Result butter(FormulaValue w, double lfr, double hfr, long long order) {
    if (lfr == hfr) return success(std::move(w));
    const char* type = lfr == 0.0 ? "LP" : hfr != 0.0 ? "BP" : "HP";
    const int n = order > kMaxFilterOrder ? kMaxFilterOrder : order <= 1 ? 2 : static_cast<int>(order);
    if (Status s = check_cutoffs(type, lfr, hfr, w.dx); !s) return failure(function_error("butter", s.message()));
    for (double v : w.samples)
        if (std::isfinite(v) && std::fabs(v) > std::numeric_limits<float>::max())
            return failure(function_error("butter", printf_text("sample %g lies beyond single precision", v)));
    const FilterSections sections = design(n, type, lfr, hfr, w.dx);
    std::vector<float> x(w.samples.begin(), w.samples.end());
    apply_sections_forward(x, sections);
    std::copy(x.begin(), x.end(), w.samples.begin());  // the signal's own buffer takes the result
    return success(std::move(w));
}

}  // namespace kro::formula
