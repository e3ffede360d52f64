#pragma once
// Shorelines and borders as gmt prints them ("gmt coast -W -M" and
// "gmt coast -N1 -M"): segments headed by a line starting with '>', each
// followed by one "longitude latitude" line per point (degrees, separated
// by blanks or tabs, further columns ignored). '#' starts a comment line;
// blank lines are skipped. A segment whose header names a "Border" becomes
// a border line of the map file, any other a shoreline.

#include <string_view>
#include <vector>

#include "core/status.hpp"
#include "map/map_file.hpp"

namespace kro {

// Appends the lines of `text` to `records`, each point rounded to whole arc
// minutes (longitudes brought into [-180, 180]; a point repeating the one
// before it is left out). Fails, naming the line, on a point that is not
// two finite numbers or lies off the globe; `records` is then unchanged.
Status convert_gmt_text(std::string_view text, std::vector<MapRecord>& records);

}  // namespace kro
