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
// depth where that region begins and name the discontinuity there: the
// depth of the line above the name is given again below it. Names are
// read in any case. Blank lines and text after '#' are ignored in both. A
// density column may be missing in either (0 then); two more numbers may
// follow it (Qp and Qs, as in PREM's file), checked like the others and
// not kept. Depths lie within 0-10000 km, velocities within 0-50 km/s,
// densities within 0-50 g/cm3.

#include <cstddef>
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
    // .nd file or, for .tvel and for a name an .nd file does not give,
    // from the velocities: the core-mantle boundary is the shallowest
    // discontinuity above which Vs is above 0 and below which it is 0; the
    // Moho is the discontinuity at which Vp first reaches 7.6 km/s going
    // down from the surface (NaN when Vp first reaches it at the surface,
    // within a layer or only in the core: the model has no crust); the
    // inner-core boundary is the first discontinuity below the
    // core-mantle boundary below which Vs is again above 0 (NaN: none).
    double moho = 0.0;
    double cmb = 0.0;
    double icb = 0.0;
};

// The model in `text`; `name` becomes the model's name. Refused with the
// number of the line: a depth smaller than the one before, a depth given
// more than twice, a velocity that is negative, not finite or (Vp) 0, a
// line that is not numbers, a first depth other than 0, a last depth that
// is not the centre's (above 6000 km), no core-mantle boundary; in an .nd
// file also a name that does not stand at a discontinuity, a name given
// twice, and named discontinuities out of order (Moho, core-mantle
// boundary, inner-core boundary from the top). `model` is only changed
// when the text is accepted.
Status read_tvel_model(std::string_view text, std::string name, EarthModel& model);
Status read_nd_model(std::string_view text, std::string name, EarthModel& model);

// Largest model file read: the shipped models are a few kB.
inline constexpr std::size_t kMaxEarthModelBytes = std::size_t{1} << 20;

// By the file's extension (".tvel" or ".nd"); a file that cannot be read,
// or is larger than kMaxEarthModelBytes, is refused with its path before
// it is read. The model's name is the file's name without its extension.
Status read_earth_model_file(const std::string& path, EarthModel& model);

// The models folder: "models" in the program folder. A model's file is
// "<name>.tvel" or "<name>.nd" there; `earth_model_names` lists the names
// (sorted, each once) of the files found whose name is a model name:
// letters, digits, '_' and '-'.
std::string earth_model_folder(const std::string& program_folder);
std::vector<std::string> earth_model_names(const std::string& folder);
// The model `name` of `folder`, or a file path (a name holding '/' or
// ending in ".tvel" or ".nd"). A name is looked up as "<name>.tvel", then
// "<name>.nd", in `folder` only: anything but a model name is refused.
// Refused when there is no such model, with the names `folder` holds.
Status load_earth_model(const std::string& folder, const std::string& name, EarthModel& model);

}  // namespace kro
