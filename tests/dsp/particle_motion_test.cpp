// The samples and projections of the particle-motion window.

#include "dsp/particle_motion.hpp"

#include <gtest/gtest.h>

namespace kro {
namespace {

TEST(MotionSamples, TakesTheSelectionFromEachComponentClippedToTheShortest) {
    // y holds 1000 plus its index, so its samples can be told apart from z and x.
    std::vector<float> z(100), x(100), y(80);
    for (std::size_t i = 0; i < 100; ++i) z[i] = x[i] = static_cast<float>(i);
    for (std::size_t i = 0; i < 80; ++i) y[i] = static_cast<float>(1000 + i);
    const double dx = 0.01;
    // 0.105 s after the span start: index trunc(10.5) = 10, 20 samples.
    const auto s = motion_samples({z, dx}, {x, dx}, {y, dx}, 1000.105, 1000.0, 20);
    ASSERT_TRUE(s);
    EXPECT_EQ((*s)[0].size(), 20u);
    EXPECT_EQ((*s)[0].front(), 10.0f);
    EXPECT_EQ((*s)[2].front(), 1010.0f);
    // Past the end of the shortest (y: 80 samples) the window is clipped.
    const auto clipped = motion_samples({z, dx}, {x, dx}, {y, dx}, 1000.705, 1000.0, 50);
    ASSERT_TRUE(clipped);
    EXPECT_EQ((*clipped)[1].size(), 10u);
}

// Each case leaves fewer than two usable samples or mismatched intervals. An interval of 0 is
// refused, a start at -1.0 falls before the span start of 0.0, and 0.5 is index 50, past 50
// samples. A start of 0.495 is index 49, leaving one sample, and a count of 1 selects one.
TEST(MotionSamples, NothingForMismatchedOrTooShortInput) {
    const std::vector<float> a(50, 1.0f), one(1, 1.0f);
    struct Case {
        const char* what;
        ComponentSeries z, x, y;
        EpochTime s0;
        std::size_t count;
    };
    const Case cases[] = {
        {"rates differ", {a, 0.01}, {a, 0.02}, {a, 0.01}, 0.0, 10},
        {"zero interval", {a, 0.0}, {a, 0.0}, {a, 0.0}, 0.0, 10},
        {"one sample", {a, 0.01}, {one, 0.01}, {a, 0.01}, 0.0, 10},
        {"before the span", {a, 0.01}, {a, 0.01}, {a, 0.01}, -1.0, 10},
        {"after the samples", {a, 0.01}, {a, 0.01}, {a, 0.01}, 0.5, 10},
        {"one sample left", {a, 0.01}, {a, 0.01}, {a, 0.01}, 0.495, 10},
        {"one sample selected", {a, 0.01}, {a, 0.01}, {a, 0.01}, 0.1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(motion_samples(c.z, c.x, c.y, c.s0, 0.0, c.count));
    }
}

TEST(MotionProjection, RemovesTheMeansAndSharesOneRange) {
    // The means removed are 12 for h and 0 for v's first three points, giving -2, 0, 2 and -1, 5,
    // -4. Both axes then share the range -4 to 5.
    const std::vector<float> h = {10, 12, 14}, v = {-1, 5, -4, 99};  // v is longer: 3 points
    const MotionProjection p = motion_projection(h, v);
    ASSERT_EQ(p.horizontal.size(), 3u);
    ASSERT_EQ(p.vertical.size(), 3u);
    EXPECT_DOUBLE_EQ(p.horizontal[0], -2.0);
    EXPECT_DOUBLE_EQ(p.vertical[1], 5.0);
    EXPECT_DOUBLE_EQ(p.low, -4.0);
    EXPECT_DOUBLE_EQ(p.high, 5.0);

    // A motion without extent gets a small range around it.
    const std::vector<float> flat = {3, 3, 3};
    // With the means removed, all points are zero, so a range of ±0.001 is used.
    const MotionProjection still = motion_projection(flat, flat);
    EXPECT_DOUBLE_EQ(still.low, -0.001);
    EXPECT_DOUBLE_EQ(still.high, 0.001);
}

}  // namespace
}  // namespace kro
