/*
 * Checks tk_coda_duration against a table of pick sets. Each set goes into a fresh KROPhases and
 * is queried for station 0, channel 1, and an empty optional means that no tau is offered.
 */
#include <gtest/gtest.h>

#include "location/magnitudes.hpp"

namespace kro {
namespace {

// The tau offered for a Tk mark: its stored coda, else the time from the
// station's first P-group pick (any channel) to the mark.
TEST(CodaDuration, UpToTheTkMark) {
    const PhaseNameTable names;
    // coda defaults to -1, and the cases that measure tau from a P pick keep that default rather
    // than having it read as a stored coda of -1.
    const auto pick = [&](int station, int channel, const char* phase, double time, double coda = -1.0) {
        SEISMIC_PHASE p;
        p.station_index = station;
        p.channel_index = channel;
        p.phase_index = names.phase_index(phase);
        p.time = time;
        p.coda = coda;
        return p;
    };
    struct Case {
        const char* name;
        std::vector<SEISMIC_PHASE> picks;
        std::optional<double> tau;
    };
    const Case cases[] = {
        {"stored coda", {pick(0, 1, "Pg", 100.0), pick(0, 1, "Tk", 180.0, 42.5)}, 42.5},
        {"from the first P of the station", {pick(0, 0, "Pn", 95.0), pick(0, 1, "Pg", 100.0), pick(0, 1, "Tk", 180.0)}, 85.0},
        {"another station's P does not count", {pick(1, 0, "Pg", 90.0), pick(0, 1, "Tk", 180.0)}, std::nullopt},
        {"no Tk on the channel", {pick(0, 1, "Pg", 100.0), pick(0, 2, "Tk", 180.0)}, std::nullopt},
        {"Tk before P", {pick(0, 1, "Pg", 200.0), pick(0, 1, "Tk", 180.0)}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KROPhases picks;
        for (const SEISMIC_PHASE& p : c.picks) picks.insert_phase(p);
        // In the second case the Pn at 95 on channel 0 is the station's earliest P-group pick, so
        // tau is 180 - 95 = 85 rather than 180 - 100 = 80.
        EXPECT_EQ(tk_coda_duration(picks, names, 0, 1), c.tau);
    }
}

}  // namespace
}  // namespace kro
