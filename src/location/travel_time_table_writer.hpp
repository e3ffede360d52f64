#pragma once
// Travel-time table sets made from computed arrivals (the tau-p engine of an
// Earth model): one curve file per phase in the format of
// travel_time_curve.hpp, named by the phase's curve name, and the phaselist
// file naming them, so that TravelTimeTables::load reads the folder like any
// other set.
//
// A point of a curve holds the first arrival of its phase there (the
// earliest of its branches), -1 where the phase has none; the title line
// names the phase and the model and says so.
//
// The phaselist written is the folder's own when it has one, else the
// built-in table, with its pairs unchanged, followed by the phases of the
// set it lacks. A phase takes its curve name from that table; a phase the
// table lacks takes the curve name of the built-in table, else its own name.
//
// Nothing is written over but these files:
// - a curve file of the set: a file named by the curve name of one of its
//   phases that is a readable travel-time curve file (a set made before, or
//   another curve of the same phase);
// - the phaselist, when it is readable and every curve name in it is a
//   plain file name (its pairs are kept, see above).
// Anything else under one of those names (a file of another kind, a folder,
// a link, a file that cannot be read), or a curve name the phaselist gives
// to another phase, stops the writing before anything is written.

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/progress.hpp"
#include "core/status.hpp"
#include "location/tau_p.hpp"

namespace kro {

// The points FROM, FROM + STEP, ... TO of one axis (depths in km, distances
// in degrees).
struct AxisRange {
    double from = 0.0;
    double to = 0.0;
    double step = 0.0;
};

// At least two points (a curve needs two) and at most kMaxAxisPoints; steps
// of at least kMinAxisStep, so that the points stay apart in the curve
// file's single precision.
inline constexpr int kMaxAxisPoints = 10000;
inline constexpr double kMinAxisStep = 0.001;
// The values of all curves of a set, held in memory until they are written.
inline constexpr std::int64_t kMaxTableSetValues = 20'000'000;

// The points of `range` within [low, high]. Refused, with the reason: a
// number that is not finite, a step below kMinAxisStep, TO not above FROM,
// TO - FROM not a whole number of steps, an end outside [low, high], more
// than kMaxAxisPoints points. Each point is rounded to 1e-6 and the last is
// TO itself.
Status axis_values(const AxisRange& range, double low, double high, std::vector<double>& values);

// The phases whose arrivals a curve of `phase` holds the first of: the
// direct waves P and S whichever way they leave the source (P and p, S and
// s), as the locators take the first arrival of a deep source near its
// epicentre; any other phase alone.
std::vector<std::string> phases_of_curve(const std::string& phase);

// The arrivals of one phase at a source depth (km) and distance (degrees),
// in any order; none where the phase does not exist. A failure stops the set.
using PhaseArrivals =
    std::function<Status(double depth_km, double distance_deg, const std::string& phase, std::vector<Arrival>& out)>;

struct TableSetRequest {
    std::string model_name;           // for the title lines
    std::vector<std::string> phases;  // distinct, without blanks
    std::vector<double> depths;       // km, ascending, as axis_values gives them
    std::vector<double> distances;    // degrees, ascending
};

// What writing a set into a folder does.
struct TableSetPlan {
    std::string folder;
    bool create_folder = false;                                   // the folder is not there yet
    std::vector<std::string> curve_names;                         // parallel to the request's phases
    std::vector<std::pair<std::string, std::string>> phase_list;  // the phaselist to write
};

// Checks the request (phases, axes, the number of values) and the folder:
// it is a folder, or is missing in a folder that exists (it is then
// created); the files to be written may be written over (see above).
// Reads the folder's phaselist; writes nothing.
Status plan_table_set(const std::string& folder, const TableSetRequest& request, TableSetPlan& plan);

// Plans, computes every point (progress once per depth; stopping writes
// nothing), plans again (the folder may have changed meanwhile), then
// writes the curve files and last the phaselist. A failure of `arrivals`,
// or a time that is not finite or lies outside [0, kCurveNumberLimit],
// writes nothing and names phase, depth and distance. `written` receives
// the plan that was carried out.
Status write_table_set(const std::string& folder, const TableSetRequest& request, const PhaseArrivals& arrivals,
                       Progress* progress, TableSetPlan* written = nullptr);

}  // namespace kro
