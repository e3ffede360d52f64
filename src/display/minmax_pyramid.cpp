#include "display/minmax_pyramid.hpp"

#include <algorithm>
#include <limits>

namespace kro {

MinMaxPyramid::MinMaxPyramid(std::span<const float> samples) : source_(samples.data()), size_(samples.size()) {
    if (samples.size() <= kFirstGroup) return;
    std::vector<std::pair<float, float>> level;
    level.reserve((samples.size() + kFirstGroup - 1) / kFirstGroup);
    for (std::size_t i = 0; i < samples.size(); i += kFirstGroup) {
        const auto end = samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), i + kFirstGroup));
        const auto [lo, hi] = std::minmax_element(samples.begin() + static_cast<std::ptrdiff_t>(i), end);
        level.emplace_back(*lo, *hi);
    }
    levels_.push_back(std::move(level));
    while (levels_.back().size() > 1) {
        const auto& below = levels_.back();
        std::vector<std::pair<float, float>> above;
        above.reserve((below.size() + 1) / 2);
        for (std::size_t i = 0; i < below.size(); i += 2) {
            if (i + 1 == below.size()) {
                above.push_back(below[i]);
                break;
            }
            above.emplace_back(std::min(below[i].first, below[i + 1].first),
                               std::max(below[i].second, below[i + 1].second));
        }
        levels_.push_back(std::move(above));
    }
}

std::pair<float, float> MinMaxPyramid::minmax(std::span<const float> samples, std::size_t first,
                                              std::size_t last) const {
    float low = std::numeric_limits<float>::infinity();
    float high = -std::numeric_limits<float>::infinity();
    auto take_sample = [&](float v) {
        low = std::min(low, v);
        high = std::max(high, v);
    };
    auto take_group = [&](const std::pair<float, float>& g) {
        low = std::min(low, g.first);
        high = std::max(high, g.second);
    };
    // The ends up to the first whole groups, sample by sample.
    constexpr std::size_t kMask = kFirstGroup - 1;
    while (first < last && ((first & kMask) != 0 || levels_.empty())) take_sample(samples[first++]);
    while (last > first && (last & kMask) != 0) take_sample(samples[--last]);
    // Both ends now lie on group edges: at each level a group is taken at
    // either end when that end is not an edge of the next level's groups,
    // so both ends lie on the next level's edges. Groups of level l hold
    // 2^(kFirstShift + l) samples: positions become group numbers by shifts.
    for (std::size_t l = 0; l < levels_.size() && first < last; ++l) {
        const auto& level = levels_[l];
        const unsigned shift = kFirstShift + static_cast<unsigned>(l);
        std::size_t a = first >> shift;  // first group inside the run
        std::size_t b = last >> shift;   // one past the last
        if (l + 1 == levels_.size()) {
            for (; a < b; ++a) take_group(level[a]);
            break;
        }
        if ((a & 1) != 0 && a < b) take_group(level[a++]);
        if ((b & 1) != 0 && b > a) take_group(level[--b]);
        first = a << shift;
        last = b << shift;
    }
    return {low, high};
}

}  // namespace kro
