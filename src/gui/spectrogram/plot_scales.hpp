#pragma once
// Scales of the time-frequency plot without widgets: the colour map, the
// ticks of the frequency and dB axes and the placement of frequencies on a
// linear or logarithmic axis.

#include <QRgb>
#include <string>
#include <vector>

namespace kro {

// The perceptual "viridis" colours from dark violet (0) to yellow (1);
// values outside 0 ... 1 take the end colours.
QRgb viridis(double t);

struct AxisTick {
    double value = 0.0;
    bool major = true;  // labelled
};

// Multiples of a round step (1, 2 or 5 times a power of ten) within
// lo ... hi, at most about `max_count` of them; none for an empty or
// non-finite range.
std::vector<AxisTick> linear_ticks(double lo, double hi, int max_count);
// Powers of ten within lo ... hi (0 < lo < hi) as major ticks, 2 ... 9
// times them as minor ones; when no power of ten lies in the range, the
// linear ticks instead.
std::vector<AxisTick> log_ticks(double lo, double hi);
// A tick's text: the value with no more decimals than it needs, e.g.
// "0.5", "10", "-120".
std::string tick_text(double value);

// The frequency axis: `lo` at the bottom to `hi` at the top, linear or
// logarithmic; fraction() gives 0 at lo and 1 at hi.
struct FrequencyAxis {
    double lo = 0.0;
    double hi = 1.0;
    bool log = false;
    double fraction(double f) const;
    double frequency_at(double fraction) const;
};

// The axis for bins spaced `bin_width` Hz up to `nyquist`: linear from 0,
// logarithmic from the first bin above 0 Hz.
FrequencyAxis frequency_axis(double bin_width, double nyquist, bool log);

}  // namespace kro
