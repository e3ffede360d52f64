#pragma once
// The particle-motion view of a three-component selection: the samples of
// the selected interval and the three projections (E against N, N against
// Z, E against Z) drawn with their means removed on one common range.

#include <array>
#include <optional>
#include <vector>

#include "dsp/polarization_windows.hpp"

namespace kro {

// The `count` samples of each component from index
// trunc((s0 - span_start) / dx), clipped to the samples every component
// has. Nothing when the sample intervals differ or are not positive, a
// component has fewer than 2 samples, or fewer than 2 remain after clipping.
std::optional<std::array<std::vector<float>, 3>> motion_samples(ComponentSeries z, ComponentSeries x,
                                                                ComponentSeries y, EpochTime s0,
                                                                EpochTime span_start, std::size_t count);

// One projection: the horizontal and vertical series with their means
// removed (as many points as the shorter one has) and the range both axes
// share, from the smaller minimum to the larger maximum, widened by 0.001
// on each side when it is below 0.0001.
struct MotionProjection {
    std::vector<double> horizontal;
    std::vector<double> vertical;
    double low = 0.0, high = 0.0;
};
MotionProjection motion_projection(std::span<const float> horizontal, std::span<const float> vertical);

}  // namespace kro
