#pragma once
// parallel_for in rounds with a progress step between them: long work over
// many independent items (a conversion of each pane) shows how far it has
// come and stops between two rounds when asked. Every item is either done
// whole or not touched.

#include <cstddef>
#include <functional>
#include <string>

#include "core/progress.hpp"

namespace kro {

// Runs fn(0) ... fn(count - 1) as parallel_for does, `round` items at a
// time (0: one per core). Before each round progress->step(first item of
// the round, count, name(first item)); at the end step(count, count, "").
// Gives how many items were done: count, or fewer when a step answered
// false (the items from there on are not run). Without `progress` all
// items run at once.
std::size_t parallel_for_in_steps(std::size_t count, const std::function<void(std::size_t)>& fn, Progress* progress,
                                  const std::function<std::string(std::size_t)>& name, std::size_t round = 0);

}  // namespace kro
