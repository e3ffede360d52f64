/*
 * Checks parallel_for_in_steps, which runs items in rounds of `round`. It reports a progress step
 * before each round and a last one at the total, and returns how many items were completed. A null
 * Progress lets everything run.
 */
#include "core/parallel_steps.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "test_progress.hpp"

namespace kro {
namespace {

using test::StopAfter;

using Steps = std::vector<std::pair<std::int64_t, std::int64_t>>;

// Rounds of `round` items, a step before each; a refused step leaves the
// items from there on untouched and the others done once.
TEST(ParallelStepsProgress, RoundsStopBetweenWholeItems) {
    const struct {
        const char* name;
        std::size_t count, round;
        std::int64_t stop;
        std::size_t done;
        Steps steps;
    } cases[] = {
        {"all, rounds of two", 5, 2, 99, 5, {{0, 5}, {2, 5}, {4, 5}, {5, 5}}},
        {"stopped before the second round", 5, 2, 2, 2, {{0, 5}, {2, 5}}},
        {"stopped before anything", 5, 2, 0, 0, {{0, 5}}},
        {"one at a time", 3, 1, 99, 3, {{0, 3}, {1, 3}, {2, 3}, {3, 3}}},
        {"nothing to do", 0, 2, 99, 0, {{0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::atomic<int>> hits(c.count);
        // StopAfter refuses the first step whose done count reaches stop. With stop 2 and rounds
        // of two, the step at (2, 5) is refused, so only items 0 and 1 run and the call returns 2.
        StopAfter progress(c.stop);
        // The name callback supplies the `what` text of each step, recorded in progress.names.
        const std::size_t done = parallel_for_in_steps(
            c.count, [&](std::size_t i) { ++hits[i]; }, &progress,
            [](std::size_t i) { return "item " + std::to_string(i); }, c.round);
        EXPECT_EQ(done, c.done);
        EXPECT_EQ(progress.seen, c.steps);
        for (std::size_t i = 0; i < c.count; ++i) EXPECT_EQ(hits[i], i < c.done ? 1 : 0) << i;
        // Only cases with items check that the first step is named after item 0.
        if (c.count > 0) {
            EXPECT_EQ(progress.names.front(), "item 0");
        }
    }
}

TEST(ParallelStepsProgress, WithoutProgressEverythingRuns) {
    std::vector<std::atomic<int>> hits(7);
    // A null progress and an empty name callback leave nothing that can refuse a step, so all
    // seven items run and 7 is returned.
    EXPECT_EQ(parallel_for_in_steps(7, [&](std::size_t i) { ++hits[i]; }, nullptr, {}), 7U);
    for (const auto& h : hits) EXPECT_EQ(h, 1);
}

}  // namespace
}  // namespace kro
