/*
 * Locates an event by descending a misfit surface. locate_gradient copies the observations and can
 * seed latitude and longitude from a 2-degree grid_search at the start depth. Each iteration
 * estimates the gradient from parabolas through three misfit samples per coordinate and steps
 * against it with a halving step length; when depth is free, scan_depth re-picks the depth after
 * every step. The loop ends on a flat gradient, on a move below the thresholds, or after 1000
 * iterations. The misfit then sets the origin time, and fill_residuals and residual_rms finish the
 * solution.
 */
#include "location/gradient_locator.hpp"

#include <cmath>
#include <string>

#include "location/geometry.hpp"

namespace kro {

// Gives -1 for no observations, the same marker used for a missing travel time.
double residual_rms(const std::vector<Observation>& observations) {
    if (observations.empty()) return -1.0;
    double sum = 0.0;
    for (const Observation& o : observations) sum += o.residual * o.residual;
    return std::sqrt(sum / static_cast<double>(observations.size()));
}

// Derivative at x1 of the parabola through three points, from Cramer's rule. For example, y = x²
// sampled at 0, 1 and 2 gives a = 1, b = 0 and a derivative of 2.
double parabola_derivative(double x0, double y0, double x1, double y1, double x2, double y2) {
    const double d = (x0 * x0 - x1 * x1) * (x0 - x2) - (x0 - x1) * (x0 * x0 - x2 * x2);
    // Repeated abscissas make d zero, and the returned 0 adds nothing to the gradient.
    if (d == 0.0) return 0.0;
    const double a = ((y0 - y1) * (x0 - x2) - (x0 - x1) * (y0 - y2)) / d;
    const double b = ((x0 * x0 - x1 * x1) * (y0 - y2) - (y0 - y1) * (x0 * x0 - x2 * x2)) / d;
    return 2.0 * a * x1 + b;
}

// Progress is reported before each row, and a false from step cancels the search. Only a strictly
// smaller misfit replaces the best, so ties keep the earliest point in row order.
std::optional<GridPoint> grid_search(const MisfitFunction& misfit, double depth_km, Progress* progress) {
    GridPoint best;
    for (int row = 0; row < kGridRows; ++row) {
        const int lat = -90 + 2 * row;
        if (progress && !progress->step(row, kGridRows, "latitude " + std::to_string(lat))) return std::nullopt;
        for (int lon = -180; lon <= 180; lon += 2) {
            const double f = misfit(lat, lon, depth_km);
            if (f < best.misfit) best = GridPoint{static_cast<double>(lat), static_cast<double>(lon), f};
        }
    }
    if (progress) progress->step(kGridRows, kGridRows, {});
    return best;
}

// Distances are computed once for the epicentre. Whole depths 0 to 599 km are then compared
// against the start, which wins ties, so the result is either the start or one of those depths.
double scan_depth(const MisfitFunction& misfit, double lat_deg, double lon_deg, double start_depth_km) {
    std::vector<double> distances = misfit.distances(lat_deg, lon_deg);
    double best_depth = start_depth_km;
    double best = misfit.at_distances(distances, start_depth_km);
    for (int z = 0; z < 600; ++z) {
        const double f = misfit.at_distances(distances, z);
        if (f < best) {
            best = f;
            best_depth = z;
        }
    }
    return best_depth;
}

namespace {

// A negative travel time marks a missing curve but still enters the residual.
void fill_residuals(LocationSolution& s, const TravelTimeTables& tables) {
    s.travel_time_missing = false;
    for (Observation& o : s.observations) {
        DistanceAzimuth da;
        distance_azimuth(o.latitude, o.longitude, s.latitude, s.longitude, da);
        const double t = tables.travel_time(o.phase, s.depth, da.distance);
        if (t < 0.0) s.travel_time_missing = true;
        o.residual = o.time - s.origin_time - t;
    }
}

}  // namespace

LocationSolution locate_gradient(const std::vector<Observation>& observations, const TravelTimeTables& tables,
                                 const LocatorStart& start, Progress* progress) {
    LocationSolution s;
    s.observations = observations;
    // The misfit is built over s.observations, the copy whose residuals fill_residuals later
    // rewrites.
    const MisfitFunction misfit(s.observations, tables);
    double lat = start.latitude;
    double lon = start.longitude;
    double z = start.depth;
    if (start.grid_search) {
        const std::optional<GridPoint> best = grid_search(misfit, z, progress);
        // A cancelled grid search returns at once with stopped set and every other field at its
        // default.
        if (!best) {
            s.stopped = true;
            return s;
        }
        lat = best->latitude;
        lon = best->longitude;
    }
    const bool free_depth = !start.fix_depth;
    if (!start.fix_coordinates) {
        for (int iteration = 0; iteration < 1000; ++iteration) {
            s.iterations = iteration + 1;
            // Samples are 0.01 degree apart horizontally and 1 km apart in depth. With fixed depth
            // the depth component is 0, so steps stay horizontal.
            const double f0 = misfit(lat, lon, z);
            const double d_lat = parabola_derivative(lat - 0.01, misfit(lat - 0.01, lon, z), lat, f0, lat + 0.01,
                                                     misfit(lat + 0.01, lon, z));
            const double d_lon = parabola_derivative(lon - 0.01, misfit(lat, lon - 0.01, z), lon, f0, lon + 0.01,
                                                     misfit(lat, lon + 0.01, z));
            const double d_z = free_depth ? parabola_derivative(z - 1.0, misfit(lat, lon, z - 1.0), z, f0, z + 1.0,
                                                                misfit(lat, lon, z + 1.0))
                                          : 0.0;
            const double length = std::sqrt(d_lat * d_lat + d_lon * d_lon + d_z * d_z);
            // Only exactly zero derivatives in all coordinates count as flat.
            if (length == 0.0) {
                // Flat: a minimum, unless no travel time exists all around.
                s.converged = f0 < kNoMisfit;
                break;
            }
            const double u_lat = d_lat / length;
            const double u_lon = d_lon / length;
            const double u_z = d_z / length;

            // Backtracking starts at 2.25 along the unit descent direction, which mixes degrees
            // and km, and halves until the misfit no longer rises. Because step is halved before
            // the test, at most 12 trials run, the last at about 0.0011, and that last trial is
            // kept even if worse.
            double step = 2.25;
            double t_lat = lat, t_lon = lon, t_z = z;
            double f = 0.0;
            do {
                t_lat = normalize_latitude(lat - step * u_lat);
                t_lon = normalize_longitude(lon - step * u_lon);
                t_z = free_depth ? clamp_depth(z - step * u_z) : z;
                f = misfit(t_lat, t_lon, t_z);
                step /= 2.0;
            } while (!(step < 0.001 || f <= f0));
            // Depth is rescanned at the trial epicentre and clamped to the 1–600 km range.
            if (free_depth) t_z = clamp_depth(scan_depth(misfit, t_lat, t_lon, t_z));

            // The move is measured before adopting the new point, and the point is adopted either
            // way.
            const bool converged =
                std::fabs(t_lat - lat) < 0.01 && std::fabs(t_lon - lon) < 0.01 && std::fabs(t_z - z) < 0.1;
            lat = t_lat;
            lon = t_lon;
            z = t_z;
            if (converged) {
                s.converged = true;
                break;
            }
        }
        // This final scan is not clamped, so depth can end at 0.
        if (free_depth) z = scan_depth(misfit, lat, lon, z);
    } else {
        // Fixed coordinates skip the search, keep the start point and count as converged.
        s.converged = true;
    }
    s.latitude = lat;
    s.longitude = lon;
    s.depth = z;
    s.origin_time = start.origin_time;
    // Only a searched location lets the misfit rewrite the origin time; otherwise the start's
    // origin time stands.
    if (!start.fix_coordinates) misfit(lat, lon, z, &s.origin_time);
    fill_residuals(s, tables);
    // Any missing travel time makes the rms -1, whatever the other residuals are.
    s.rms = s.travel_time_missing ? -1.0 : residual_rms(s.observations);
    return s;
}

}  // namespace kro
