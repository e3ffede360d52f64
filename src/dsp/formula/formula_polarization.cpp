/*
 * Computes a rectilinearity, planarity or azimuth series from three components that share one
 * sample interval. Each position gets the measure that Polarize returns for a window of samples
 * starting there. The result is as long as the shortest component, and its first window-length
 * samples stay 0.
 */
#include <algorithm>
#include <cmath>
#include <vector>

#include "dsp/formula/formula_checks.hpp"
#include "dsp/formula/formula_functions.hpp"
#include "numerics/polarize.hpp"

// Sliding-window polarization measures ("rectilin", "planar", "azimuth").

namespace kro::formula {

using detail::function_error;

namespace {

const char* measure_name(PolarizationMeasure m) {
    switch (m) {
        case PolarizationMeasure::Rectilinearity: return "rectilinearity";
        case PolarizationMeasure::Planarity: return "planarity";
        case PolarizationMeasure::Azimuth: return "azimuth";
    }
    // Reached only for a value outside the three enumerators; the error messages then name no
    // function.
    return "";
}

// The first n samples of x followed by `zeros` zeros.
std::vector<double> padded(const FormulaValue& x, std::size_t n, std::size_t zeros) {
    std::vector<double> p(n + zeros, 0.0);
    std::copy_n(x.samples.begin(), n, p.begin());
    return p;
}

}  // namespace

Result polarization(PolarizationMeasure m, const FormulaValue& z, const FormulaValue& x, const FormulaValue& y,
                    double window) {
    const char* name = measure_name(m);
    // Exact comparison: intervals that differ only by rounding are refused as well.
    if (x.dx != z.dx || y.dx != z.dx) return failure(function_error(name, "arguments have different sample interval"));
    const std::size_t n = std::min({z.count(), x.count(), y.count()});
    // Written as a negated range test so that a NaN window is refused too, as is any window longer
    // than the shortest component.
    if (!(window >= 0.0 && window <= static_cast<double>(n)))
        return failure(function_error(name, printf_text("wrong sliding window length %.0f", std::trunc(window) + 0.0)));
    // A fractional window is truncated, so 2.7 gives L = 2.
    const auto length = static_cast<std::size_t>(window);
    FormulaValue result{std::vector<double>(n, 0.0), z.dx};
    // With an empty window every sample keeps its 0.
    if (length == 0) return success(std::move(result));
    // Window s holds samples s ... s + L - 1; those at or after n are 0.
    const auto zp = padded(z, n, length), xp = padded(x, n, length), yp = padded(y, n, length);
    // Starting at s = L leaves samples 0 to L-1 at 0.
    for (std::size_t s = length; s < n; ++s) {
        const PolarizationResult r = Polarize(zp.data() + s, xp.data() + s, yp.data() + s, length);
        switch (m) {
            case PolarizationMeasure::Rectilinearity: result.samples[s] = r.rectilinearity; break;
            case PolarizationMeasure::Planarity: result.samples[s] = r.planarity; break;
            case PolarizationMeasure::Azimuth: result.samples[s] = r.azimuth; break;
        }
    }
    return success(std::move(result));
}

}  // namespace kro::formula
