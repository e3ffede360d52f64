/*
 * Checks that parallel_for runs the body exactly once per index for several thread counts and
 * sizes, including zero of each. It also checks that an exception from one index reaches the
 * caller only after every other index has run.
 */
#include "core/parallel_for.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace kro {
namespace {

TEST(ParallelFor, EveryIndexRunsOnceForAnyThreadCount) {
    for (const unsigned threads : {0u, 1u, 2u, 7u}) {
        for (const std::size_t count : {std::size_t{0}, std::size_t{1}, std::size_t{3}, std::size_t{100}}) {
            std::vector<int> hits(count, 0);
            // Each index writes only its own slot of hits, so plain int counters are enough here.
            parallel_for(count, [&](std::size_t i) { ++hits[i]; }, threads);
            EXPECT_EQ(hits, std::vector<int>(count, 1)) << "threads " << threads << ", count " << count;
        }
    }
}

TEST(ParallelFor, AFailureIsRethrownAfterTheOthersFinish) {
    std::vector<int> hits(50, 0);
    EXPECT_THROW(parallel_for(
                     hits.size(),
                     [&](std::size_t i) {
                         if (i == 10) throw std::runtime_error("pane 10");
                         ++hits[i];
                     },
                     2),
                 std::runtime_error);
    for (std::size_t i = 0; i < hits.size(); ++i) EXPECT_EQ(hits[i], i == 10 ? 0 : 1) << i;
}

}  // namespace
}  // namespace kro
