#pragma once
// A spherically symmetric Earth model: P and S velocities and density at
// depths from the surface to the centre, read from the usual layered text
// forms. Between two points of a layer the velocities vary smoothly; a
// depth given twice is a discontinuity (the first line holds the values
// above it, the second those below).
//
// ".tvel": two header lines, then "depth Vp Vs density" per line (km, km/s,
// km/s, g/cm3). ".nd": the same lines without a header; the lines "mantle",
// "outer-core" and "inner-core" (also "moho", "cmb", "icb") stand at the
// depth where that region begins and name the discontinuity there. Blank
// lines and text after '#' are ignored in both. A density column may be
// missing in either (0 then).

#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"

namespace kro {

struct ModelPoint {
    double depth = 0.0;    // km below the surface
    double vp = 0.0;       // km/s
    double vs = 0.0;       // km/s; 0 in a fluid
    double density = 0.0;  // g/cm3
};

struct EarthModel {
    std::string name;                // the file's name without its extension
    std::vector<ModelPoint> points;  // depth not decreasing; 0 first, the radius last
    double radius = 6371.0;          // km, the depth of the last point
    // Depths (km) of the named discontinuities, found from the names of an
    // .nd file or, for .tvel, from the velocities: the Moho is the
    // shallowest discontinuity below which Vp reaches 7.6 km/s (none: NaN,
    // the model has no crust); the core-mantle boundary is the
    // discontinuity below which Vs is 0; the inner-core boundary the one
    // below which Vs is again above 0.
    double moho = 0.0;
    double cmb = 0.0;
    double icb = 0.0;
};

// The model in `text`; `name` becomes the model's name. Refused with the
// number of the line: a depth smaller than the one before, a depth given
// more than twice, a velocity that is negative, not finite or (Vp) 0, a
// line that is not numbers, a first depth other than 0, a last depth that
// is not the centre's (above 6000 km), no core-mantle boundary.
Status read_tvel_model(std::string_view text, std::string name, EarthModel& model);
Status read_nd_model(std::string_view text, std::string name, EarthModel& model);
// By the file's extension (".tvel" or ".nd"); a file that cannot be read,
// or is larger than a model can be, is refused with its path.
Status read_earth_model_file(const std::string& path, EarthModel& model);

// The models folder: "models" in the program folder. A model's file is
// "<name>.tvel" or "<name>.nd" there; `earth_model_names` lists the names
// (sorted) of the files found.
std::string earth_model_folder(const std::string& program_folder);
std::vector<std::string> earth_model_names(const std::string& folder);
// The model `name` of `folder`, or a file path (a name holding '/' or
// ending in ".tvel" or ".nd"). Refused when there is no such model.
Status load_earth_model(const std::string& folder, const std::string& name, EarthModel& model);

}  // namespace kro
