#pragma once
// The computations behind the built-in functions of the formula language,
// on whole arrays. The parser reads each function's argument list, turns
// count arguments into whole numbers (the first sample truncated toward
// zero) and calls one of these; they check what the parser cannot (sizes,
// ranges, intervals) and answer a message in the style of the language's
// own when they refuse.
//
// "keeps dx" below: the result has the interval of the (first) signal.
// Every count that sizes a result must lie from 1 to kMaxSamples; numbers
// that become samples or intervals (spacing, frequencies, bounds) must be
// finite; functions that divide by dx or derive frequencies from it need a
// finite, positive dx.

#include <string>

#include "dsp/formula/formula_value.hpp"

namespace kro::formula {

// No result may hold more samples than this (about a day at 200 samples/s);
// larger requests are refused before anything is allocated.
inline constexpr long long kMaxSamples = 1LL << 24;

// A function's value, or the message that ends the evaluation.
struct Result {
    FormulaValue value;
    std::string error;  // empty on success
    bool ok() const { return error.empty(); }
};
inline Result success(FormulaValue v) { return Result{std::move(v), {}}; }
inline Result failure(std::string message) { return Result{FormulaValue::scalar(0), std::move(message)}; }

// Sample by sample, keeps dx ("ceil" and "floor" give dx 1): abs, sqrt (no
// guard for negatives), exp, log and log10 (0 for negative samples), sin,
// cos, tan, atan (radians), ceil, floor.
enum class SampleFunction { Abs, Sqrt, Exp, Log, Log10, Sin, Cos, Tan, Atan, Ceil, Floor };
FormulaValue map_samples(SampleFunction f, const FormulaValue& w);

// "revers": the samples in reverse order, keeps dx.
FormulaValue reversed(const FormulaValue& w);

// One number, dx 1: largest, smallest, mean, count, interval. Max, min and
// mean of an empty signal are refused.
enum class Reduction { Max, Min, Mean, SizeOf, GetDx };
Result reduce(Reduction r, const FormulaValue& w);

// "extract": `length` samples from sample number `start` (numbered from 1);
// positions outside w are 0 (start may be any number); keeps dx.
Result extract(const FormulaValue& w, long long start, long long length);

// "integ": running trapezoid integral from 0; keeps dx.
FormulaValue integ(const FormulaValue& w);
// "deriv": three-point derivative, one-sided at both ends; keeps dx.
// At least 2 samples.
Result deriv(const FormulaValue& w);
// "lderiv", "rderiv": count - 1 differences over dx; keeps dx. At least 2
// samples.
Result one_sided_deriv(const FormulaValue& w);
// "linreg": the least-squares line over t = i dx, at every t; keeps dx.
// One sample gives itself, no samples nothing.
FormulaValue linreg(const FormulaValue& w);
// "conv": full convolution, count1 + count2 - 1 samples; dx of w1 when both
// intervals are equal, else 1. Neither signal may be empty.
Result conv(const FormulaValue& w1, const FormulaValue& w2);
// "smooth": centred moving average over 2m + 1 samples; keeps dx. m = 0
// returns w; a negative m, or 2m + 1 above the count, is refused.
Result smooth(const FormulaValue& w, long long m);
// "interpolate": trigonometric interpolation to count * k samples, dx / k.
// w must not be empty.
Result interpolate(const FormulaValue& w, long long k);

// "hanning", "kaiser": the window over the signal zero-padded to a power of
// two (at least 2); keeps dx. w must not be empty; beta * pi must be finite.
Result hanning(const FormulaValue& w);
inline constexpr double kKaiserDefaultBeta = 7.865;
Result kaiser(const FormulaValue& w, double beta);

// "spectrum", "refft", "imfft": first half of the transform of the signal
// zero-padded to a power of two, X[k] = sum x[j] e^(+2 pi i j k / N);
// N/2 samples with dx 1/(N w.dx). Longer than 65,536 points: the scalar 0.
// "spectrum" divides by count div 2, so it needs at least 2 samples; the
// other two need one.
enum class FftPart { Amplitude, Real, Imaginary };
inline constexpr long long kMaxTransformPoints = 65536;
Result fft_part(FftPart part, const FormulaValue& w);
// "dspectrum": the amplitude spectrum of the signal at its own length,
// bins 0 .. count div 2 (count div 2 + 1 samples, the last one the Nyquist
// bin of an even count) divided by count/2, dx 1/(count w.dx).
Result dspectrum(const FormulaValue& w);

// "butter": Butterworth filter, one forward pass in single precision;
// lfr = hfr returns w; lfr = 0 low-pass at hfr; hfr != 0 band-pass; else
// high-pass at lfr; the order is clamped to 2..10. Cut-offs the design
// cannot hold at w.dx, and finite samples beyond single precision, are
// refused with the reason.
Result butter(FormulaValue w, double lfr, double hfr, long long order);

// "gsin", "gcos": points samples of sin / cos(2 pi v spacing i + fi);
// "gline": points samples of a (spacing i) + b; dx = spacing.
enum class Wave { Sine, Cosine, Line };
Result generate(Wave kind, long long points, double spacing, double first, double second);

// "rand": points samples in [0, 1] from the one generator of the program
// run (state starts at 1, never reseeded); dx = spacing. A series is drawn
// whole: series drawn at once on several threads do not interleave.
Result rand_series(long long points, double spacing);

// "dpv": n-bin histogram of w over [lo, hi), each count divided by the
// number of samples; dx 1. lo < hi, both finite; w must not be empty.
Result dpv(const FormulaValue& w, double lo, double hi, long long n);

// "rectilin", "planar", "azimuth": the measure over a sliding window of
// `window` samples of the components Z, X, Y (degrees for the azimuth);
// the first `window` results are 0; dx of z. `window` is compared with the
// signal length before it is truncated.
enum class PolarizationMeasure { Rectilinearity, Planarity, Azimuth };
Result polarization(PolarizationMeasure m, const FormulaValue& z, const FormulaValue& x, const FormulaValue& y,
                    double window);

}  // namespace kro::formula
