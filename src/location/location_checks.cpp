/*
 * Implements the two gates around a locator run. check_location_inputs runs its checks in a fixed
 * order and returns the first failure: at least one pick; each pick's time, coordinates and curve;
 * unique station names; enough distinct positions unless the coordinates are fixed; a valid start
 * point and origin time; and last the start depth. check_start_depth dereferences each pick's
 * curve without a null test, so it relies on check_observation having passed for every pick first.
 * check_location_result judges a finished solution and, when a travel time is missing, recomputes
 * station distances to name the first pick without one.
 */
#include "location/location_checks.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>

#include "core/profile_file.hpp"
#include "core/time.hpp"
#include "location/geometry.hpp"
#include "phases/station_names.hpp"

namespace kro {

namespace {

// Formats into a 64-character buffer; snprintf cuts longer text short rather than overrunning it.
// The default gives four decimals, e.g. 45.0 becomes "45.0000".
std::string number_text(double value, const char* format = "%.4f") {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// The bounds are inclusive, so 90 and -180 pass; NaN and infinities fail on isfinite.
bool valid_position(double lat, double lon) {
    return std::isfinite(lat) && std::isfinite(lon) && lat >= -90.0 && lat <= 90.0 && lon >= -180.0 && lon <= 180.0;
}

// The station name and the phase name joined by a space, as the messages quote a pick.
std::string pick_name(const Observation& o, const StationTable& stations, const TravelTimeTables& tables) {
    return station_name(stations, o.station) + " " + tables.names.phase_name(o.phase);
}

std::string place_text(double lat, double lon, double depth) {
    return "latitude " + number_text(lat) + ", longitude " + number_text(lon) + ", depth " +
           number_text(depth, "%.2f") + " km";
}

// Reports only the first problem, in the order time, coordinates, curve; a null curve and a curve
// marked unavailable fail alike.
Status check_observation(const Observation& o, const StationTable& stations, const TravelTimeTables& tables) {
    if (!is_valid_time(o.time))
        return Status::failure("The pick " + pick_name(o, stations, tables) + " has no valid arrival time");
    if (!valid_position(o.latitude, o.longitude))
        return Status::failure("Station " + station_name(stations, o.station) +
                               " has no valid coordinates (latitude " + number_text(o.latitude) + ", longitude " +
                               number_text(o.longitude) + ")");
    const TravelTimeCurve* c = tables.curve(o.phase);
    if (!c || !c->available)
        return Status::failure("The pick " + pick_name(o, stations, tables) + " has no travel-time curve");
    return {};
}

// Each station name stands for one station.
Status check_unique_stations(const std::vector<Observation>& observations, const StationTable& stations) {
    std::unordered_map<std::string, int> first;
    for (const Observation& o : observations) {
        const std::string name = station_name(stations, o.station);
        // The key is the upper-cased name, so names differing only in case count as one; many
        // picks of the same station index pass, but a second index under the same key fails.
        const auto [it, added] = first.emplace(to_upper(name), o.station);
        if (!added && it->second != o.station)
            return Status::failure("Station " + name + " appears more than once in the station table: its picks " +
                                   "cannot be placed");
    }
    return {};
}

// Greedy clustering: each observation is compared with the positions kept so far and is kept only
// when none lies within kSamePositionDegrees in both latitude and longitude. For (10, 20),
// (10.0005, 20.0005) and (11, 20) the count is 2.
int distinct_positions(const std::vector<Observation>& observations) {
    std::vector<std::pair<double, double>> places;
    for (const Observation& o : observations) {
        const bool known = std::any_of(places.begin(), places.end(), [&](const auto& p) {
            return std::fabs(p.first - o.latitude) < kSamePositionDegrees &&
                   std::fabs(p.second - o.longitude) < kSamePositionDegrees;
        });
        if (!known) places.emplace_back(o.latitude, o.longitude);
    }
    return static_cast<int>(places.size());
}

// The start depth lies where every picked phase has travel times.
Status check_start_depth(const std::vector<Observation>& observations, const TravelTimeTables& tables, double depth) {
    // The extremes make the first phase set both bounds; each further phase narrows them to the
    // intersection of the [front, back] depth spans, taking front() as the shallowest and back()
    // as the deepest. P over 0-700 km and Pg over 0-40 km leave 0-40 km.
    double shallowest = -1e300, deepest = 1e300;
    std::vector<int> phases;
    for (const Observation& o : observations) {
        // Each phase counts once, however many picks carry it, so `phases` also drives the message
        // text below.
        if (std::find(phases.begin(), phases.end(), o.phase) != phases.end()) continue;
        phases.push_back(o.phase);
        const TravelTimeCurve& c = *tables.curve(o.phase);
        shallowest = std::max(shallowest, static_cast<double>(c.depths.front()));
        deepest = std::min(deepest, static_cast<double>(c.depths.back()));
    }
    std::string ranges;
    for (const int phase : phases) {
        const TravelTimeCurve& c = *tables.curve(phase);
        ranges += (ranges.empty() ? "" : ", ") + tables.names.phase_name(phase) + " " +
                  number_text(c.depths.front(), "%g") + "-" + number_text(c.depths.back(), "%g") + " km";
    }
    // An empty intersection, e.g. spans 0-40 and 100-700, fails before the start depth is looked
    // at.
    if (shallowest > deepest)
        return Status::failure("The travel-time curves of the picked phases share no depth (" + ranges + ")");
    // Written as a negated range test so that a NaN depth also fails.
    if (!(depth >= shallowest && depth <= deepest))
        return Status::failure("The start depth " + number_text(depth, "%g") + " km lies outside the depths the " +
                               "travel-time curves of the picked phases cover (" + ranges + ")");
    return {};
}

}  // namespace

Status check_location_inputs(const std::vector<Observation>& observations, const StationTable& stations,
                             const TravelTimeTables& tables, const LocatorStart& start) {
    // Tested first so that every later check and the distinct-position count has at least one
    // pick.
    if (observations.empty()) return Status::failure("No included picks to locate");
    for (const Observation& o : observations)
        if (Status s = check_observation(o, stations, tables); !s) return s;
    if (Status s = check_unique_stations(observations, stations); !s) return s;
    // With fixed coordinates no epicentre is solved, so the count of distinct stations is not
    // needed.
    if (!start.fix_coordinates) {
        const int places = distinct_positions(observations);
        if (places < kFewestStationPositions)
            return Status::failure("The picks come from " + std::to_string(places) + " distinct station position(s); " +
                                   "an epicentre needs at least " + std::to_string(kFewestStationPositions));
    }
    if (!valid_position(start.latitude, start.longitude))
        return Status::failure("The start point needs a latitude in [-90, 90] and a longitude in [-180, 180]");
    if (!is_valid_time(start.origin_time)) return Status::failure("The start point has no valid origin time");
    return check_start_depth(observations, tables, start.depth);
}

Status check_location_result(const LocationSolution& s, const StationTable& stations, const TravelTimeTables& tables) {
    // Finiteness is checked first so that place_text below only ever formats finite numbers.
    if (!valid_position(s.latitude, s.longitude) || !std::isfinite(s.depth) || !is_valid_time(s.origin_time) ||
        !std::isfinite(s.rms))
        return Status::failure("The location gave no finite hypocentre");
    const std::string where = place_text(s.latitude, s.longitude, s.depth);
    if (s.travel_time_missing || s.rms < 0.0) {
        std::string which;
        // Recomputes each pick's distance to the solution and takes the first whose travel time is
        // negative; if none is found `which` stays empty and the message goes without it.
        for (const Observation& o : s.observations) {
            DistanceAzimuth da;
            distance_azimuth(o.latitude, o.longitude, s.latitude, s.longitude, da);
            if (tables.travel_time(o.phase, s.depth, da.distance) < 0.0) {
                which = ": the curve of " + tables.names.phase_name(o.phase) + " has no time for station " +
                        station_name(stations, o.station) + " at " + number_text(da.distance, "%.2f") + " degrees";
                break;
            }
        }
        return Status::failure("The location stopped at " + where + " where not every pick has a travel time" +
                               which + "; try another start point or the grid search");
    }
    // Reached only by a finite solution with every travel time present, so an unconverged one
    // reports its step count and place.
    if (!s.converged)
        return Status::failure("The location did not converge: it stopped after " + std::to_string(s.iterations) +
                               " step(s) at " + where + "; try another start point or the grid search");
    return {};
}

}  // namespace kro
