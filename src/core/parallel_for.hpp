#pragma once
// Runs fn(0) ... fn(count - 1) on up to as many threads as the machine has
// cores. Each index is handled by exactly one call, so work that writes
// only its own element gives the same result as a plain loop. An
// exception thrown by fn is rethrown on the caller's thread after every
// thread has finished (the first one, when several throw).

#include <cstddef>
#include <functional>

namespace kro {

// At most `max_threads` threads (0: one per core); fewer when count is small.
void parallel_for(std::size_t count, const std::function<void(std::size_t)>& fn, unsigned max_threads = 0);

}  // namespace kro
