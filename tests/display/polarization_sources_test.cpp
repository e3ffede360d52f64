// Component names of the polarization dialogs and the pick that receives a
// three-component azimuth.

#include "display/polarization_sources.hpp"

#include <gtest/gtest.h>

namespace kro {
namespace {

TEST(ResolveComponent, NamesResolveToPanesByNumberOrChannel) {
    // Pane numbers need not follow the order of the stack.
    const std::vector<PaneIdentity> panes = {{3, "FUR", "HHZ"}, {0, "FUR", "HHN"}, {12, "BUG", "HHE"}};
    struct Case {
        const char* name;
        std::optional<std::size_t> pane;
        bool processed;
    };
    const Case cases[] = {
        {"d3", 0, false},       {"t3", 0, true},           {"d0", 1, false},        {" t12 ", 2, true},
        {"FUR:HHN", 1, false},  {"BUG:HHE:t", 2, true},    {"d4", std::nullopt, false},
        {"x3", std::nullopt, false}, {"d", std::nullopt, false},  {"d-1", std::nullopt, false},
        {"d3a", std::nullopt, false}, {"FUR:HHE", std::nullopt, false}, {"FUR:HHN:s", std::nullopt, false},
        {"", std::nullopt, false}, {"d99999999999", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto ref = resolve_component(c.name, panes);
        ASSERT_EQ(ref.has_value(), c.pane.has_value());
        if (!ref) continue;
        EXPECT_EQ(ref->pane, *c.pane);
        EXPECT_EQ(ref->processed, c.processed);
    }
}

TEST(StorePolarization, TheFirstChannelWithThePhaseTakesTheResult) {
    KROPhases picks;
    SEISMIC_PHASE p;
    p.station_index = 1;
    p.channel_index = 0;  // HHZ
    p.phase_index = 5;
    p.time = 100.0;
    p.own = 0;
    picks.insert_phase(p);
    p.phase_index = 6;
    p.time = 110.0;
    picks.insert_phase(p);

    PolarizationResult r;
    r.horizontal_azimuth = 240.0f;  // from the horizontals alone: not the one stored
    r.azimuth = 231.5f;
    r.exit_angle = 28.0f;
    r.planarity = 0.9f;
    r.rectilinearity = 0.95f;

    // Searched on the main channel (HHE) first, then on Z: the Z pick takes it.
    const std::vector<std::pair<int, int>> channels = {{1, 2}, {1, 0}, {1, 1}};
    SEISMIC_PHASE* stored = store_polarization(picks, channels, 5, r);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->channel_index, 0);
    EXPECT_EQ(stored->azimuth_valid, 1);
    EXPECT_FLOAT_EQ(stored->azimuth, 231.5f);
    EXPECT_FLOAT_EQ(stored->emergence_angle, 28.0f);
    EXPECT_FLOAT_EQ(stored->planarity, 0.9f);
    EXPECT_FLOAT_EQ(stored->rectilinearity, 0.95f);
    EXPECT_EQ(stored->own, 1);
    // The other phase of the channel is left alone.
    EXPECT_EQ(picks.find_phase(1, 0, 6)->azimuth_valid, 0);

    // No such phase on those channels: nothing changes.
    EXPECT_EQ(store_polarization(picks, channels, 7, r), nullptr);
    const std::vector<std::pair<int, int>> other_station = {{2, 0}};
    EXPECT_EQ(store_polarization(picks, other_station, 6, r), nullptr);
    EXPECT_EQ(picks.find_phase(1, 0, 6)->azimuth_valid, 0);
}

}  // namespace
}  // namespace kro
