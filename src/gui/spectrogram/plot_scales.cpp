/*
 * Provides widget-free helpers for the spectrogram plot: a colour map interpolated between fixed
 * stops, tick positions for linear and decade axes, tick labels with as few decimals as needed,
 * and the mapping between a frequency and its axis fraction. log_ticks falls back to linear_ticks
 * when no power of ten lies in its range. frequency_axis returns a log axis only when the bin
 * width gives a positive start below Nyquist.
 */
#include "gui/spectrogram/plot_scales.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace kro {

QRgb viridis(double t) {
    // Ten evenly spaced colours of the map, interpolated linearly.
    static constexpr std::array<QRgb, 10> kStops = {0x440154, 0x482878, 0x3e4a89, 0x31688e, 0x26828e,
                                                    0x1f9e89, 0x35b779, 0x6dcd59, 0xb4de2c, 0xfde725};
    // The test !(t > 0) also catches NaN, which gets the first colour; the alpha byte is set to
    // opaque.
    if (!(t > 0.0)) return 0xff000000 | kStops.front();
    if (t >= 1.0) return 0xff000000 | kStops.back();
    // For example, t = 0.5 gives at = 4.5, so stops 4 and 5 are mixed half and half; since t < 1
    // here, i + 1 stays within the table.
    const double at = t * static_cast<double>(kStops.size() - 1);
    const auto i = static_cast<std::size_t>(at);
    const double w = at - static_cast<double>(i);
    const auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a + (b - a) * w)); };
    const QRgb a = kStops[i], b = kStops[i + 1];
    return qRgb(mix(qRed(a), qRed(b)), mix(qGreen(a), qGreen(b)), mix(qBlue(a), qBlue(b)));
}

std::vector<AxisTick> linear_ticks(double lo, double hi, int max_count) {
    std::vector<AxisTick> ticks;
    if (!std::isfinite(lo) || !std::isfinite(hi) || !(hi > lo) || max_count < 1) return ticks;
    const double raw = (hi - lo) / max_count;
    // power is the largest power of ten not above raw; for 0 ... 37 with 5 ticks, raw is 7.4 and
    // power is 1, none of 1, 2 or 5 reaches 7.4, so the step is 10 and the ticks are 0, 10, 20,
    // 30.
    const double power = std::pow(10.0, std::floor(std::log10(raw)));
    double step = power * 10.0;
    for (const double m : {1.0, 2.0, 5.0})
        if (m * power >= raw) {
            step = m * power;
            break;
        }
    // The relative and absolute slack keeps a tick that equals hi from being lost to rounding.
    for (double k = std::ceil(lo / step); k * step <= hi * (1.0 + 1e-12) + 1e-300; k += 1.0) {
        const double v = k * step;
        // Values within a billionth of a step of zero are stored as exactly 0, so no label reads
        // "-0".
        ticks.push_back({std::abs(v) < step * 1e-9 ? 0.0 : v, true});
    }
    return ticks;
}

std::vector<AxisTick> log_ticks(double lo, double hi) {
    if (!(lo > 0.0) || !(hi > lo) || !std::isfinite(hi)) return {};
    const int first = static_cast<int>(std::floor(std::log10(lo)));
    const int last = static_cast<int>(std::ceil(std::log10(hi)));
    std::vector<AxisTick> ticks;
    bool any_major = false;
    for (int e = first; e <= last; ++e) {
        const double decade = std::pow(10.0, e);
        for (int m = 1; m <= 9; ++m) {
            const double v = m * decade;
            // The bounds get a relative slack of 1e-12; for lo 3 and hi 30, this gives minor ticks
            // 3 ... 9, a major tick 10, and minor ticks 20 and 30.
            if (v < lo * (1.0 - 1e-12) || v > hi * (1.0 + 1e-12)) continue;
            ticks.push_back({v, m == 1});
            any_major = any_major || m == 1;
        }
    }
    return any_major ? ticks : linear_ticks(lo, hi, 5);
}

std::string tick_text(double value) {
    char buf[32];
    for (int decimals = 0; decimals < 6; ++decimals) {
        // Tries 0 to 5 decimals and keeps the first that reads back within 1e-9 relative; 0.25,
        // for example, stops at two decimals, and a value no count fits keeps five.
        std::snprintf(buf, sizeof buf, "%.*f", decimals, value);
        if (std::abs(std::strtod(buf, nullptr) - value) <= 1e-9 * std::max(1.0, std::abs(value))) break;
    }
    return std::string(buf) == "-0" ? "0" : buf;
}

double FrequencyAxis::fraction(double f) const {
    // Frequencies below a thousandth of lo are clamped so that log10 stays finite; the fraction
    // can still fall outside 0 ... 1.
    if (log) return (std::log10(std::max(f, lo * 1e-3)) - std::log10(lo)) / (std::log10(hi) - std::log10(lo));
    return (f - lo) / (hi - lo);
}

double FrequencyAxis::frequency_at(double fraction) const {
    if (log) return lo * std::pow(hi / lo, fraction);
    return lo + fraction * (hi - lo);
}

FrequencyAxis frequency_axis(double bin_width, double nyquist, bool log) {
    // Any other case is linear from 0, with the top at 1 when nyquist is not positive.
    if (log && bin_width > 0.0 && nyquist > bin_width) return {bin_width, nyquist, true};
    return {0.0, nyquist > 0.0 ? nyquist : 1.0, false};
}

}  // namespace kro
