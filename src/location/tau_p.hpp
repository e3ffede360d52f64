#pragma once
// Travel times of seismic phases in a spherically symmetric Earth model by
// the tau-p method. For a ray parameter p (s/rad) each leg of a phase adds
// up, layer by layer, its epicentral distance and travel time in closed
// form: between two points of the model the slowness eta = r / v varies
// as a power of the radius (eta = a r^k), so a leg crossing the layer from
// eta1 to eta2 adds
//     distance = (acos(p / eta1) - acos(p / eta2)) / k
//     time     = (sqrt(eta1^2 - p^2) - sqrt(eta2^2 - p^2)) / k
// and a leg turning in it stops where eta = p. A phase is sampled over p,
// the samples form its branches (pieces where the distance grows or falls
// with p), and an arrival at a distance is found on every branch that
// reaches it, so triplications give all their arrivals.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"
#include "location/earth_model.hpp"

namespace kro {

struct Arrival {
    std::string phase;     // the name asked for; PKP with its branch: PKPab, PKPbc
    double distance = 0.0; // degrees
    double depth = 0.0;    // source depth, km
    double time = 0.0;     // s
    double ray_parameter = 0.0;  // s/degree
    double takeoff = 0.0;        // degrees from the downward vertical at the source
    double incidence = 0.0;      // degrees from the vertical at the receiver
};

// The names the engine knows how to build, in the order `tt` lists them
// when no phases are asked for.
const std::vector<std::string>& standard_phase_names();

class TauPModel {
public:
    // `max_layer_km`: layers of the model thicker than this are cut into
    // thinner ones, whose velocities follow the model's linearly in depth.
    explicit TauPModel(EarthModel model, double max_layer_km = 25.0);
    ~TauPModel();
    TauPModel(const TauPModel&) = delete;
    TauPModel& operator=(const TauPModel&) = delete;

    const EarthModel& model() const { return model_; }

    // Every arrival of each phase at the distance (degrees, 0-180) from a
    // source at `depth_km`, sorted by time. A phase that does not reach
    // that distance gives none; a name the engine cannot build is refused
    // with the name; a depth outside the mantle and crust (at or below the
    // core-mantle boundary) or not finite is refused. The phases of a depth
    // are prepared once and kept.
    Status arrivals(double depth_km, double distance_deg, const std::vector<std::string>& phases,
                    std::vector<Arrival>& out);

    struct Impl;

private:
    EarthModel model_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kro
