/*
 * Summarises the station magnitudes carried by the picks and keeps the event's Mb and Ms in step
 * with them. event_magnitude_spreads walks a fixed table of kinds, each a name plus an accessor
 * into a pick. For each kind it averages the finite positive values, counts distinct stations and
 * takes the population standard deviation. event_magnitude_lines formats those rows and adds the
 * event's own Mb or Ms when no pick supplies it. refresh_event_magnitudes reruns
 * recompute_event_magnitudes but restores a previous Mb or Ms that would otherwise become the
 * no-magnitude marker.
 */
#include "location/event_magnitudes.hpp"

#include <cmath>
#include <cstdio>
#include <set>

#include "location/event_recompute.hpp"

namespace kro {

namespace {

// A captureless lambda converts to the function pointer, and each reads one field of a pick
// widened to double.
struct Kind {
    const char* name;
    double (*value)(const SEISMIC_PHASE&);
};

// The table order is the row order of the output.
constexpr Kind kKinds[] = {
    {"Mb", [](const SEISMIC_PHASE& p) { return double(p.mb); }},
    {"Ms", [](const SEISMIC_PHASE& p) { return double(p.ms); }},
    {"MPLP", [](const SEISMIC_PHASE& p) { return double(p.mplp); }},
    {"MPSP", [](const SEISMIC_PHASE& p) { return double(p.mpsp); }},
    {"MWA", [](const SEISMIC_PHASE& p) { return double(p.mwa); }},
    {"Mcoda", [](const SEISMIC_PHASE& p) { return p.mcoda; }},
    {"K", [](const SEISMIC_PHASE& p) { return p.energy_class; }},
};

// Zero, negatives, NaN and infinities all mean no value.
bool counts(double v) { return std::isfinite(v) && v > 0.0; }

// The name is left-aligned in six columns and the mean takes five columns with two decimals; the
// text is truncated at 127 characters.
std::string line(const char* name, double mean, const char* rest) {
    char text[128];
    std::snprintf(text, sizeof text, "%-6s %5.2f %s", name, mean, rest);
    return text;
}

}  // namespace

std::vector<MagnitudeSpread> event_magnitude_spreads(const KROPhases& picks) {
    std::vector<MagnitudeSpread> rows;
    for (const Kind& kind : kKinds) {
        double sum = 0.0;
        std::set<int> stations;
        MagnitudeSpread row;
        row.name = kind.name;
        for (const SEISMIC_PHASE& p : picks) {
            const double v = kind.value(p);
            if (!counts(v)) continue;
            sum += v;
            ++row.values;
            stations.insert(p.station_index);
        }
        // A kind with no values gives no row, so the vector may be shorter than the table.
        if (row.values == 0) continue;
        row.stations = static_cast<int>(stations.size());
        row.mean = sum / row.values;
        // A second pass uses the same filter, and dividing by n rather than n-1 gives 0 for a
        // single value.
        double squares = 0.0;
        for (const SEISMIC_PHASE& p : picks)
            if (const double v = kind.value(p); counts(v)) squares += (v - row.mean) * (v - row.mean);
        row.deviation = std::sqrt(squares / row.values);
        rows.push_back(std::move(row));
    }
    return rows;
}

void refresh_event_magnitudes(CurrentEvent& event) {
    // Saved first because recompute writes kNoEventMagnitude when no pick has a positive value;
    // the mean and its uncertainty are restored together.
    const float mb = event.mb, ms = event.ms, mb_unc = event.mb_uncertainty, ms_unc = event.ms_uncertainty;
    recompute_event_magnitudes(event);
    if (event.mb == kNoEventMagnitude) {
        event.mb = mb;
        event.mb_uncertainty = mb_unc;
    }
    if (event.ms == kNoEventMagnitude) {
        event.ms = ms;
        event.ms_uncertainty = ms_unc;
    }
}

std::vector<std::string> event_magnitude_lines(const CurrentEvent& event) {
    std::vector<std::string> lines;
    const std::vector<MagnitudeSpread> rows = event_magnitude_spreads(event.picks);
    const auto has = [&](const char* name) {
        for (const MagnitudeSpread& r : rows)
            if (r.name == name) return true;
        return false;
    };
    // The event's own value is shown only when no row of that kind exists.
    if (!has("Mb") && event.mb != kNoEventMagnitude) lines.push_back(line("Mb", event.mb, "(event)"));
    if (!has("Ms") && event.ms != kNoEventMagnitude) lines.push_back(line("Ms", event.ms, "(event)"));
    for (const MagnitudeSpread& r : rows) {
        char rest[96];
        std::snprintf(rest, sizeof rest, "+- %.2f   (%d station%s, %d value%s)", r.deviation, r.stations,
                      r.stations == 1 ? "" : "s", r.values, r.values == 1 ? "" : "s");
        lines.push_back(line(r.name.c_str(), r.mean, rest));
    }
    if (lines.empty()) lines.emplace_back("No magnitudes");
    return lines;
}

}  // namespace kro
