#pragma once
// One data set of the workbench: a sampled series with the part of it that
// its panel shows, the formula that defines it and up to eight curves drawn
// over it.

#include <array>
#include <string>
#include <vector>

namespace kro::workbench {

// The most data sets a workbench holds.
inline constexpr int kMaxDataSets = 32;
inline constexpr int kOverlaySlots = 8;
// Longest formula a data set keeps, and the longest the command line gives.
inline constexpr std::size_t kMaxFormulaLength = 1023;
inline constexpr std::size_t kMaxCommandLength = 255;

// A rectangle in window pixels, y growing downwards; right and bottom lie
// just outside.
struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const PixelRect&) const = default;
};

// A curve drawn over a data set, in its own colour.
struct Overlay {
    std::string formula;
    std::vector<double> samples;  // empty: nothing drawn
    double dx = 1.0;              // s
};

struct DataSet {
    std::vector<double> samples;
    double dx = 1.0;  // sample interval, s; 1 also stands for "no interval"
    // Indices of the first and last sample shown; may lie outside the samples.
    int first = 0;
    int last = 0;
    // Value range shown.
    double top = 0.0;
    double bottom = 0.0;
    // Extremes of the samples at the last fill.
    double data_maximum = 0.0;
    double data_minimum = 0.0;
    std::string formula;
    std::string error;  // message of the last evaluation, empty on success
    bool shown = true;
    bool fixed = false;  // not recomputed from its formula
    bool logarithmic = false;
    std::array<Overlay, kOverlaySlots> overlays;
    PixelRect panel;  // from the layout
    PixelRect plot;

    int count() const { return static_cast<int>(samples.size()); }
};

// Replaces the samples and shows them whole: first = 0, last = count - 1,
// top and bottom and the data extremes at the largest and smallest finite
// sample (0 when there is none).
void fill(DataSet& set, std::vector<double> samples, double dx);

// The largest and smallest finite sample; false when there is none.
bool finite_extremes(const std::vector<double>& samples, double& maximum, double& minimum);

}  // namespace kro::workbench
