#pragma once
// Whether every sample of a series is a finite number: processing refuses
// input with NaN or infinities (one such sample spreads over the whole
// result) and any result that left the number range.

#include <algorithm>
#include <cmath>
#include <span>

namespace kro {

template <typename T>
bool all_finite(std::span<const T> samples) {
    return std::all_of(samples.begin(), samples.end(), [](T v) { return std::isfinite(v); });
}

}  // namespace kro
