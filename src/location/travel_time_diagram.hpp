#pragma once
// The curves of the diagram of travel times ("Diagram of hodographs"): for
// the first phases of the phase-name table, the travel time from one
// source depth at whole-degree distances, split where the phase does not
// exist.

#include <string>
#include <vector>

#include "location/travel_time_tables.hpp"

namespace kro {

struct DiagramPoint {
    double distance_deg = 0.0;
    double time_s = 0.0;
};

struct DiagramCurve {
    std::string phase;
    // Runs of neighbouring distances at which the phase exists, in order
    // of distance; a single point is a run of its own.
    std::vector<std::vector<DiagramPoint>> pieces;
};

struct DiagramLayout {
    int phase_count = 10;        // the first phases of the table
    double depth_km = 33.0;      // source depth
    int last_distance_deg = 169; // distances 0, 1, ... this
};

// The curves of the first `layout.phase_count` phases that have a travel
// time at one distance at least; phases without any are left out.
std::vector<DiagramCurve> travel_time_diagram(const TravelTimeTables& tables, const DiagramLayout& layout = {});

// The largest travel time of the curves (s); 0 without curves.
double diagram_latest_time(const std::vector<DiagramCurve>& curves);

// A round axis end for values up to `value`: 1, 2 or 5 times a power of
// ten, at least `value`; 1 for values of 0 or less and for non-finite ones.
double round_axis_end(double value);

}  // namespace kro
