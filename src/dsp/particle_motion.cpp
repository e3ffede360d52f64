/*
 * Prepares the samples for the particle-motion view. motion_samples cuts one common window out of
 * the three components, returned in z, x, y order. motion_projection takes any two of those
 * series, removes their means, and finds the range both axes share.
 */
#include "dsp/particle_motion.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace kro {

namespace {

// count must not exceed samples.size(); an empty copy returns before the mean, so it never divides
// by zero.
std::vector<double> without_mean(std::span<const float> samples, std::size_t count) {
    std::vector<double> out(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(count));
    if (out.empty()) return out;
    const double mean = std::accumulate(out.begin(), out.end(), 0.0) / static_cast<double>(out.size());
    for (double& v : out) v -= mean;
    return out;
}

}  // namespace

std::optional<std::array<std::vector<float>, 3>> motion_samples(ComponentSeries z, ComponentSeries x,
                                                                ComponentSeries y, EpochTime s0,
                                                                EpochTime span_start, std::size_t count) {
    const double dx = z.sample_interval;
    if (!(dx > 0.0) || x.sample_interval != dx || y.sample_interval != dx) return std::nullopt;
    if (z.samples.size() < 2 || x.samples.size() < 2 || y.samples.size() < 2) return std::nullopt;
    // Example: s0 - span_start = 2.37 s at dx = 0.01 gives index 237; a NaN or negative offset,
    // meaning s0 lies before the span, yields nothing.
    const double offset = std::trunc((s0 - span_start) / dx);
    if (!std::isfinite(offset) || offset < 0.0) return std::nullopt;
    const std::size_t shortest = std::min({z.samples.size(), x.samples.size(), y.samples.size()});
    if (offset >= static_cast<double>(shortest)) return std::nullopt;
    const auto start = static_cast<std::size_t>(offset);
    // Example: shortest 1000, start 237, count 1000 gives n = 763.
    const std::size_t n = std::min(count, shortest - start);
    if (n < 2) return std::nullopt;
    std::array<std::vector<float>, 3> out;
    const std::array<ComponentSeries, 3> components = {z, x, y};
    for (std::size_t c = 0; c < 3; ++c) {
        const auto first = components[c].samples.begin() + static_cast<std::ptrdiff_t>(start);
        out[c].assign(first, first + static_cast<std::ptrdiff_t>(n));
    }
    return out;
}

MotionProjection motion_projection(std::span<const float> horizontal, std::span<const float> vertical) {
    const std::size_t n = std::min(horizontal.size(), vertical.size());
    MotionProjection p;
    p.horizontal = without_mean(horizontal, n);
    p.vertical = without_mean(vertical, n);
    if (n == 0) return p;
    // Both series have n points here, so min and max exist.
    const auto [hmin, hmax] = std::minmax_element(p.horizontal.begin(), p.horizontal.end());
    const auto [vmin, vmax] = std::minmax_element(p.vertical.begin(), p.vertical.end());
    p.low = std::min(*hmin, *vmin);
    p.high = std::max(*hmax, *vmax);
    // A flat selection, such as all zeros, gets low -0.001 and high 0.001, so the axes never have
    // zero width.
    if (p.high - p.low < 0.0001) {
        p.low -= 0.001;
        p.high += 0.001;
    }
    return p;
}

}  // namespace kro
