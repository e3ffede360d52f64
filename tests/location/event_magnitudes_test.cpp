/*
 * Tests the event magnitude summaries. event_magnitude_spreads collects each magnitude kind from
 * the picks into a row with a mean, a deviation and counts of values and stations.
 * refresh_event_magnitudes copies those results into the event's own fields and keeps an event
 * value that no pick carries, and event_magnitude_lines formats the result, giving "No magnitudes"
 * when there is nothing to show.
 */
#include "location/event_magnitudes.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kro {
namespace {

// The picks need no phase, because only their magnitude fields are read.
SEISMIC_PHASE pick(int station, int channel, double time) {
    SEISMIC_PHASE p;
    p.station_index = station;
    p.channel_index = channel;
    p.time = time;
    return p;
}

// Two stations, one with two channels carrying MWA: three values from two
// stations; Mb on one pick only; K and Mcoda where the analyst gave them.
CurrentEvent reviewed_event() {
    CurrentEvent event;
    SEISMIC_PHASE a = pick(0, 1, 10.0), b = pick(0, 2, 10.0), c = pick(1, 1, 20.0);
    a.mwa = 3.4f;
    b.mwa = 3.6f;
    c.mwa = 3.8f;
    c.mb = 4.1f;
    a.mcoda = 3.2;
    c.energy_class = 9.5;
    b.mplp = -1.0f;                  // absent
    c.ms = std::nanf("");            // not a value
    for (const SEISMIC_PHASE& p : {a, b, c}) event.picks.insert_phase(p);
    return event;
}

TEST(EventMagnitudes, MeanDeviationAndCountsPerKind) {
    // Rows come out as Mb, MWA, Mcoda, K; Ms and MPLP are absent because no pick holds a valid
    // value for them.
    const std::vector<MagnitudeSpread> rows = event_magnitude_spreads(reviewed_event().picks);
    struct Expected {
        const char* name;
        int values, stations;
        double mean, deviation;
    };
    const Expected expected[] = {
        {"Mb", 1, 1, 4.1, 0.0},
        {"MWA", 3, 2, 3.6, std::sqrt((0.04 + 0.0 + 0.04) / 3.0)},
        {"Mcoda", 1, 1, 3.2, 0.0},
        {"K", 1, 1, 9.5, 0.0},
    };
    // MWA: the mean of 3.4, 3.6 and 3.8 is 3.6, and the squared deviations 0.04, 0 and 0.04 over 3
    // values give about 0.163; two distinct stations carry the three values.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(rows[i].name, expected[i].name);
        EXPECT_EQ(rows[i].values, expected[i].values);
        EXPECT_EQ(rows[i].stations, expected[i].stations);
        EXPECT_NEAR(rows[i].mean, expected[i].mean, 1e-5);
        EXPECT_NEAR(rows[i].deviation, expected[i].deviation, 1e-5);
    }
}

TEST(EventMagnitudes, RefreshFollowsThePicksAndKeepsAnEventValueWithoutThem) {
    CurrentEvent event = reviewed_event();
    event.mb = 5.0f;
    event.mb_uncertainty = 0.5f;
    event.ms = 4.4f;  // from a bulletin: no pick carries Ms
    event.ms_uncertainty = 0.2f;
    refresh_event_magnitudes(event);
    EXPECT_FLOAT_EQ(event.mb, 4.1f);
    // The single Mb pick replaces the event's 5.0 +- 0.5, and with one value the uncertainty is 0.
    EXPECT_FLOAT_EQ(event.mb_uncertainty, 0.0f);
    EXPECT_FLOAT_EQ(event.ms, 4.4f);
    EXPECT_FLOAT_EQ(event.ms_uncertainty, 0.2f);

    const std::vector<std::string> lines = event_magnitude_lines(event);
    // Ms is marked "(event)" because it comes from the event and not from picks; the MWA deviation
    // of about 0.163 prints as 0.16.
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "Ms      4.40 (event)");
    EXPECT_EQ(lines[1], "Mb      4.10 +- 0.00   (1 station, 1 value)");
    EXPECT_EQ(lines[2], "MWA     3.60 +- 0.16   (2 stations, 3 values)");
}

TEST(EventMagnitudes, NothingToShow) {
    EXPECT_EQ(event_magnitude_lines(CurrentEvent{}), std::vector<std::string>{"No magnitudes"});
}

}  // namespace
}  // namespace kro
