#pragma once
// The event's magnitudes as the analyst reviews them: for every kind of
// station magnitude the picks carry (Mb, Ms, MPLP, MPSP, MWA, the coda
// magnitude and the energy class K), the mean, the standard deviation and
// how many values from how many stations, and keeping the event's Mb and
// Ms in step with the picks.

#include <string>
#include <vector>

#include "phases/current_event.hpp"

namespace kro {

struct MagnitudeSpread {
    std::string name;        // "Mb", "Ms", "MPLP", "MPSP", "MWA", "Mcoda", "K"
    int values = 0;          // picks with a value above 0
    int stations = 0;        // distinct stations among them
    double mean = 0.0;
    double deviation = 0.0;  // standard deviation about the mean (0 for one value)
};

// One row per kind that has values, in the order above. Every value above
// 0 counts once, as recompute_event_magnitudes counts them: the event's
// Mb and Ms are these means, and their stored uncertainties the squares of
// these deviations.
std::vector<MagnitudeSpread> event_magnitude_spreads(const KROPhases& picks);

// After the picks changed: the event's Mb and Ms (and uncertainties) from
// the picks, each only when some pick carries that magnitude, so that an
// event magnitude of another origin (a bulletin, the database) stays while
// no station value replaces it.
void refresh_event_magnitudes(CurrentEvent& event);

// "MWA    3.52 +- 0.12   (13 stations, 26 values)" per row; the event's
// Mb and Ms when no pick carries them ("Mb     4.10   (event)"); "No
// magnitudes" without any.
std::vector<std::string> event_magnitude_lines(const CurrentEvent& event);

}  // namespace kro
