#include "dsp/formula/formula_functions.hpp"

// Placeholder until the function library lands: every function refuses.

namespace kro::formula {

namespace {
Result not_built() { return failure("Error"); }
}  // namespace

FormulaValue map_samples(SampleFunction, const FormulaValue& w) { return w; }
FormulaValue reversed(const FormulaValue& w) { return w; }
Result reduce(Reduction, const FormulaValue&) { return not_built(); }
Result extract(const FormulaValue&, long long, long long) { return not_built(); }
FormulaValue integ(const FormulaValue& w) { return w; }
Result deriv(const FormulaValue&) { return not_built(); }
Result one_sided_deriv(const FormulaValue&) { return not_built(); }
FormulaValue linreg(const FormulaValue& w) { return w; }
Result conv(const FormulaValue&, const FormulaValue&) { return not_built(); }
Result smooth(const FormulaValue&, long long) { return not_built(); }
Result interpolate(const FormulaValue&, long long) { return not_built(); }
Result hanning(const FormulaValue&) { return not_built(); }
Result kaiser(const FormulaValue&, double) { return not_built(); }
Result fft_part(FftPart, const FormulaValue&) { return not_built(); }
Result dspectrum(const FormulaValue&) { return not_built(); }
Result butter(const FormulaValue&, double, double, long long) { return not_built(); }
Result generate(Wave, long long, double, double, double) { return not_built(); }
Result rand_series(long long, double) { return not_built(); }
Result dpv(const FormulaValue&, double, double, long long) { return not_built(); }
Result polarization(PolarizationMeasure, const FormulaValue&, const FormulaValue&, const FormulaValue&, double) {
    return not_built();
}

}  // namespace kro::formula
