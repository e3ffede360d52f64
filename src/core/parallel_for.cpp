/*
 * Hands indices out through a shared atomic counter to the started threads and to the calling
 * thread. The first exception thrown is kept under a mutex and rethrown once every thread has
 * joined.
 */
#include "core/parallel_for.hpp"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace kro {

void parallel_for(std::size_t count, const std::function<void(std::size_t)>& fn, unsigned max_threads) {
    if (count == 0) return;
    unsigned threads = max_threads ? max_threads : std::max(1u, std::thread::hardware_concurrency());
    // Never more threads than indices: a count of 3 on an 8-core machine gives 3 threads.
    threads = static_cast<unsigned>(std::min<std::size_t>(threads, count));
    if (threads <= 1) {
        for (std::size_t i = 0; i < count; ++i) fn(i);
        return;
    }
    std::atomic<std::size_t> next{0};
    std::exception_ptr failure;
    std::mutex failure_mutex;
    auto worker = [&] {
        for (std::size_t i = next++; i < count; i = next++) {
            try {
                fn(i);
            } catch (...) {
                const std::lock_guard lock(failure_mutex);
                if (!failure) failure = std::current_exception();
            }
        }
    };
    std::vector<std::thread> pool;
    pool.reserve(threads - 1);
    // The caller runs the worker itself, so only threads - 1 extra threads are started.
    for (unsigned t = 1; t < threads; ++t) pool.emplace_back(worker);
    worker();
    for (std::thread& t : pool) t.join();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace kro
