#include "location/tau_p.hpp"

namespace kro {

struct TauPModel::Impl {};

const std::vector<std::string>& standard_phase_names() {
    static const std::vector<std::string> names;
    return names;
}

TauPModel::TauPModel(EarthModel model, double) : model_(std::move(model)), impl_(std::make_unique<Impl>()) {}
TauPModel::~TauPModel() = default;

Status TauPModel::arrivals(double, double, const std::vector<std::string>&, std::vector<Arrival>&) {
    return Status::failure("not yet");
}

}  // namespace kro
