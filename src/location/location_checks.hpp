#pragma once
// What keeps a location from passing off a point it cannot stand behind as
// a hypocentre: checks of its inputs before a locator runs and of the
// solution after it. Both locators iterate on any numbers they are given;
// these checks decide whether the numbers and the outcome make sense.

#include <vector>

#include "core/status.hpp"
#include "data/station_table.hpp"
#include "location/locator.hpp"
#include "location/travel_time_tables.hpp"

namespace kro {

// Fewest distinct station positions that fix an epicentre.
inline constexpr int kFewestStationPositions = 3;
// Positions closer than this (degrees, in latitude and in longitude) are one place.
inline constexpr double kSamePositionDegrees = 1e-3;

// Fails, saying why, unless: there are observations; each has a valid
// arrival time (is_valid_time), a travel-time curve, and the finite,
// in-range coordinates of a station whose name no other station of the
// table carries; they come from at least kFewestStationPositions distinct
// places (unless the coordinates are fixed); the start point lies in
// [-90, 90] and [-180, 180] with a valid origin time; and its depth lies
// within the depths that the curves of every picked phase cover.
Status check_location_inputs(const std::vector<Observation>& observations, const StationTable& stations,
                             const TravelTimeTables& tables, const LocatorStart& start);

// Fails, saying why, unless the solution is a finite hypocentre with a
// valid origin time, every observation has a travel time there, and the
// locator converged.
Status check_location_result(const LocationSolution& solution, const StationTable& stations,
                             const TravelTimeTables& tables);

}  // namespace kro
