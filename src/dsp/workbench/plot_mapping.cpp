/*
 * Maps between a data set's samples and plot pixels, on linear or log10 axes, and formats numbers
 * for ticks and readouts. PlotMapping copies the set's view when built, so it must be rebuilt
 * after first, last, top, bottom, dx or the logarithmic flag change. x_of_index and x_of_time map
 * forward, and time_at and value_at invert them.
 */
#include "dsp/workbench/plot_mapping.hpp"

#include <cmath>

#include "dsp/text_numbers.hpp"

namespace kro::workbench {

namespace {

constexpr double kLogFloor = 1e-10;
constexpr int kMaxLogTicks = 100;

// A span of zero (or not finite) is taken as 1 so nothing divides by zero.
double safe_span(double span) { return span != 0 && std::isfinite(span) ? span : 1.0; }

}  // namespace

PlotMapping::PlotMapping(const DataSet& set, const PixelRect& plot)
    : plot_(plot),
      log_(set.logarithmic),
      dx_(set.dx),
      first_(set.first),
      last_(set.last),
      t0_(set.first * set.dx),
      t1_(set.last * set.dx),
      top_(set.top),
      bottom_(set.bottom) {
    if (log_) {
        // On log axes, non-positive ends are replaced: a first index of 0 makes t0 one dx, and a
        // bottom of 0 or below becomes 1e-10.
        if (!(t0_ > 0)) t0_ = dx_;
        if (!(t1_ > 0)) t1_ = dx_;
        if (!(bottom_ > 0)) bottom_ = kLogFloor;
    }
}

std::optional<double> PlotMapping::x_of_index(double i) const {
    // Example: first 0, last 100 and a width of 400 put index 50 at left + 200.
    if (!log_) return plot_.left + (i - first_) * plot_.width() / safe_span(last_ - first_);
    return x_of_time(i * dx_);
}

std::optional<double> PlotMapping::x_of_time(double t) const {
    if (!log_) return plot_.left + (t - t0_) * plot_.width() / safe_span(t1_ - t0_);
    // On a log axis a non-positive time has no position.
    if (!(t > 0) || !(t0_ > 0) || !(t1_ > 0)) return std::nullopt;
    const double a = std::log10(t0_);
    return plot_.left + (std::log10(t) - a) * plot_.width() / safe_span(std::log10(t1_) - a);
}

double PlotMapping::y_of_value(double v) const {
    if (!log_) return plot_.bottom - (v - bottom_) * plot_.height() / safe_span(top_ - bottom_);
    // Non-positive values are pinned to the plot's bottom edge.
    if (!(v > 0)) return plot_.bottom;
    return plot_.bottom - std::log10(v / bottom_) * plot_.height() / safe_span(std::log10(top_ / bottom_));
}

double PlotMapping::time_at(double x) const {
    const double part = (x - plot_.left) / safe_span(plot_.width());
    if (!log_) return (first_ + part * (last_ - first_)) * dx_;
    const double a = std::log10(t0_);
    return std::pow(10.0, a + part * (std::log10(t1_) - a));
}

double PlotMapping::value_at(double y) const {
    const double part = (plot_.bottom - y) / safe_span(plot_.height());
    if (!log_) return bottom_ + part * (top_ - bottom_);
    return bottom_ * std::pow(10.0, part * std::log10(top_ / bottom_));
}

std::vector<double> value_ticks(const DataSet& set) {
    std::vector<double> ticks;
    if (!set.logarithmic) {
        // Five ticks from the bottom, with the top itself excluded: bottom 0 and top 10 give 0, 2,
        // 4, 6, 8.
        for (int j = 0; j < 5; ++j) ticks.push_back(set.bottom + j * (set.top - set.bottom) / 5);
        return ticks;
    }
    // Log ticks step down by tenths from the top, e.g. top 1000 and bottom 1 give 1000, 100, 10,
    // 1, capped at kMaxLogTicks.
    for (double v = set.top; v >= set.bottom && v > 0 && ticks.size() < kMaxLogTicks; v /= 10) ticks.push_back(v);
    return ticks;
}

std::vector<double> decade_times(double from, double to) {
    std::vector<double> times;
    if (!std::isfinite(to)) return times;
    // Candidates are the powers 1e-6 up to 1e308; those below `from` are skipped and the loop
    // stops past `to`.
    for (int e = -6; e <= 308; ++e) {
        const double t = std::pow(10.0, e);
        if (t > to) break;
        if (t >= from) times.push_back(t);
    }
    return times;
}

std::string trimmed_number(const char* format, double v) {
    std::string text = printf_text(format, v);
    if (text.find('.') == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    return text;
}

std::string one_sample_text(double v) { return trimmed_number(v >= 100 ? "%.7f" : "%.20f", v); }

std::string readout_text(double x, double y) {
    const double a = std::abs(y);
    // Y gets 1, 3, 5 or 7 decimals as |y| is at least 100, above 10, at least 1, or smaller; X
    // always gets 3.
    const char* format = a >= 100 ? "Y=%.1f X=%.3f" : a > 10 ? "Y=%.3f X=%.3f" : a >= 1 ? "Y=%.5f X=%.3f" : "Y=%.7f X=%.3f";
    return printf_text(format, y, x);
}

}  // namespace kro::workbench
