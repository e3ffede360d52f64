#pragma once
// From samples to plot pixels and back, on linear or logarithmic axes, and
// the ticks and labels of a panel. Pixel y grows downwards: the top value
// lies on the upper edge of the plot, the bottom value on the lower edge.

#include <optional>
#include <string>
#include <vector>

#include "dsp/workbench/data_set.hpp"

namespace kro::workbench {

class PlotMapping {
public:
    // The shown range of `set` (first, last, top, bottom, dx, logarithmic)
    // over `plot`.
    PlotMapping(const DataSet& set, const PixelRect& plot);

    // x of sample i; nothing on logarithmic axes when i dx is not positive.
    std::optional<double> x_of_index(double i) const;
    // x of a time in s (overlays: sample j at j dx of the overlay).
    std::optional<double> x_of_time(double t) const;
    // y of a value, not rounded and not clamped; logarithmic axes put
    // values <= 0 on the lower edge.
    double y_of_value(double v) const;

    // The time (s) and value under a pixel: the inverse of the above.
    double time_at(double x) const;
    double value_at(double y) const;

    // Shown times of the first and last index (s); on logarithmic axes a
    // non-positive end is replaced by dx.
    double time_from() const { return t0_; }
    double time_to() const { return t1_; }

private:
    PixelRect plot_;
    bool log_;
    double dx_;
    double first_, last_;
    double t0_, t1_;        // shown times
    double top_, bottom_;   // value range; on log axes bottom_ is the base b
};

// Value ticks: linear axes 5 at bottom + j (top - bottom) / 5, j = 0..4;
// logarithmic axes every decade from top downwards while not below bottom,
// at most 100.
std::vector<double> value_ticks(const DataSet& set);

// Powers of ten from 1e-6 upwards that lie within [from, to] (s), where the
// dotted vertical lines of logarithmic axes stand.
std::vector<double> decade_times(double from, double to);

// printf text with the trailing zeros after the decimal point removed
// ("%.3f" of 2 gives "2.").
std::string trimmed_number(const char* format, double v);
// A data set of one sample shows its value: "%.7f" when at least 100, else
// "%.20f", trailing zeros removed.
std::string one_sample_text(double v);
// The status-bar readout of the value Y and time X under the cursor, with
// fewer decimals for larger values.
std::string readout_text(double x, double y);

}  // namespace kro::workbench
