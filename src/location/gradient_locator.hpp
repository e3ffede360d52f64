#pragma once
// "Estimate location of hypo": gradient descent on the misfit over
// latitude, longitude and depth, optionally from the best point of a grid
// over the whole globe, with a depth scan after every step.

#include <optional>

#include "core/progress.hpp"
#include "location/locator.hpp"
#include "location/misfit.hpp"

namespace kro {

// Caption of the progress of the grid search.
inline constexpr const char* kGridSearchCaption = "Start point estimation by method of complete enumeration";

// The grid search: the misfit at latitudes -90, -88 ... 90 and longitudes
// -180, -178 ... 180 at `depth_km`; the first point with the smallest
// misfit. With `progress` it reports each of the 91 latitude rows before
// it starts on it, and gives nothing when asked to stop.
struct GridPoint {
    double latitude = 0.0;
    double longitude = 0.0;
    double misfit = 1e20;
};
inline constexpr int kGridRows = 91;
std::optional<GridPoint> grid_search(const MisfitFunction& misfit, double depth_km, Progress* progress = nullptr);

// Depth (km) among 0, 1 ... 599 with the smallest misfit at the epicentre,
// starting from the misfit at `start_depth_km` (the first smallest wins).
double scan_depth(const MisfitFunction& misfit, double lat_deg, double lon_deg, double start_depth_km);

// The derivative at x1 of the parabola through (x0, y0), (x1, y1), (x2, y2); 0 when degenerate.
double parabola_derivative(double x0, double y0, double x1, double y1, double x2, double y2);

// Locates from `observations` (sorted by time). At most 1000 steps. The
// solution is whatever point the iteration ended at: check_location_inputs
// before and check_location_result after tell whether it is a hypocentre.
// `progress` follows the grid search; a stopped one gives a solution that
// is only `stopped`.
LocationSolution locate_gradient(const std::vector<Observation>& observations, const TravelTimeTables& tables,
                                 const LocatorStart& start, Progress* progress = nullptr);

}  // namespace kro
