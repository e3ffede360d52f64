/*
 * Splits the indices into rounds of `round` items and asks `progress` before each round. Each
 * round runs through parallel_for, so a request to stop takes effect only between two rounds.
 */
#include "core/parallel_steps.hpp"

#include <algorithm>
#include <thread>

#include "core/parallel_for.hpp"

namespace kro {

std::size_t parallel_for_in_steps(std::size_t count, const std::function<void(std::size_t)>& fn, Progress* progress,
                                  const std::function<std::string(std::size_t)>& name, std::size_t round) {
    if (!progress) {
        parallel_for(count, fn);
        return count;
    }
    if (round == 0) round = std::max(1u, std::thread::hardware_concurrency());
    const auto total = static_cast<std::int64_t>(count);
    for (std::size_t first = 0; first < count; first += round) {
        if (!progress->step(static_cast<std::int64_t>(first), total, name(first))) return first;
        const std::size_t size = std::min(round, count - first);
        // The round-relative index i maps back to first + i: count 10 with round 4 runs 0-3, 4-7
        // and then 8-9.
        parallel_for(size, [&](std::size_t i) { fn(first + i); });
    }
    progress->step(total, total, {});
    return count;
}

}  // namespace kro
