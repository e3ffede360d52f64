// Any bytes as a phase name: a name is either refused with a message or
// described by paths whose arrivals, in a small model, are finite and at
// the asked distance.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "location/phase_path.hpp"
#include "location/tau_p.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string name(reinterpret_cast<const char*>(data), size);
    kro::PhaseDescription phase;
    const kro::Status described = kro::describe_phase(name, phase);
    if (!described) {
        if (described.message().empty()) std::abort();
        return 0;
    }
    if (phase.paths.empty()) std::abort();
    kro::EarthModel model;
    model.name = "fuzz";
    model.moho = 35.0;
    model.cmb = 2891.0;
    model.icb = 5150.0;
    model.points = {{0, 5.8, 3.4, 2.7},     {35, 6.5, 3.8, 2.9},     {35, 8.0, 4.5, 3.3},  {2891, 13.7, 7.3, 5.6},
                    {2891, 8.0, 0.0, 9.9},  {5150, 10.3, 0.0, 12.2}, {5150, 11.0, 3.5, 12.8},
                    {6371, 11.3, 3.7, 13.1}};
    kro::TauPModel tau(model, 500.0);
    std::vector<kro::Arrival> out;
    const double distance = size > 0 ? data[0] % 181 : 0.0;
    if (!tau.arrivals(10.0, distance, {name}, out)) std::abort();
    for (const kro::Arrival& a : out)
        if (!std::isfinite(a.time) || a.time < 0.0 || a.distance != distance || !std::isfinite(a.ray_parameter))
            std::abort();
    return 0;
}
