#include "location/earth_model.hpp"

namespace kro {

Status read_tvel_model(std::string_view, std::string, EarthModel&) { return Status::failure("not yet"); }
Status read_nd_model(std::string_view, std::string, EarthModel&) { return Status::failure("not yet"); }
Status read_earth_model_file(const std::string& path, EarthModel&) { return Status::failure("not yet: " + path); }
std::string earth_model_folder(const std::string& program_folder) { return program_folder + "models"; }
std::vector<std::string> earth_model_names(const std::string&) { return {}; }
Status load_earth_model(const std::string&, const std::string& name, EarthModel&) {
    return Status::failure("not yet: " + name);
}

}  // namespace kro
