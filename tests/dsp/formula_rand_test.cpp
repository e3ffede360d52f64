// The "rand" generator is one state for the whole program run, so the
// values it gives after start-up are checked in a program of their own.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "dsp/formula/formula_functions.hpp"

namespace kro::formula {
namespace {

TEST(FormulaRand, FirstValuesFromStateOneThenSeriesDrawnAtOnceStayWhole) {
    const Result first = rand_series(3, 0.1);
    ASSERT_TRUE(first.ok()) << first.error;
    EXPECT_EQ(first.value.samples, (std::vector<double>{41 / 32767.0, 18467 / 32767.0, 6334 / 32767.0}));
    EXPECT_EQ(first.value.dx, 0.1);
    const Result next = rand_series(2, 1.0);
    EXPECT_EQ(next.value.samples, (std::vector<double>{26500 / 32767.0, 19169 / 32767.0}));

    // The generator's sequence after these five values.
    constexpr std::size_t kThreads = 4, kEach = 5000;
    std::vector<double> sequence;
    std::uint32_t state = 1;
    for (std::size_t i = 0; i < 5 + kThreads * kEach; ++i) {
        state = state * 214013u + 2531011u;
        if (i >= 5) sequence.push_back(static_cast<double>((state >> 16) & 32767u) / 32767.0);
    }
    std::vector<std::vector<double>> drawn(kThreads);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&drawn, t] { drawn[t] = rand_series(kEach, 1.0).value.samples; });
    for (auto& t : threads) t.join();
    // Each series is one run of the sequence, and the runs tile it.
    std::vector<std::size_t> starts;
    for (const auto& d : drawn) {
        ASSERT_EQ(d.size(), kEach);
        bool found = false;
        for (std::size_t start = 0; start + kEach <= sequence.size() && !found; start += kEach)
            if (std::equal(d.begin(), d.end(), sequence.begin() + static_cast<std::ptrdiff_t>(start))) {
                starts.push_back(start);
                found = true;
            }
        EXPECT_TRUE(found);
    }
    std::sort(starts.begin(), starts.end());
    EXPECT_EQ(starts, (std::vector<std::size_t>{0, kEach, 2 * kEach, 3 * kEach}));
}

}  // namespace
}  // namespace kro::formula
