#pragma once
// Station coordinates from a plain text file, for kro-cli and tests when
// the station table does not come from the main database.

#include <string>
#include <string_view>

#include "core/status.hpp"
#include "data/station_table.hpp"

namespace kro {

// One station per line: "STA LAT LON ELEV_KM [CHAN ...]" (degrees, km,
// '.' as the decimal separator); blank lines and text after '#' are
// ignored. Latitudes lie in [-90, 90], longitudes in [-180, 180],
// elevations in [-12, 10] km; a station name appears once (ignoring case).
// Every channel slot of a station carries the station's coordinates. A
// malformed line fails with its line number and `table` stays as it was;
// so does a file that cannot be read (missing, no regular file, larger
// than kMaxTextFileBytes).
Status read_station_file(const std::string& path, StationTable& table);

// The same on the text of a file; `source` names it in messages.
Status parse_station_text(std::string_view text, const std::string& source, StationTable& table);

// The slot of `channel` at `station`, added in the first free slot when
// missing (coordinates from the station); -1 when all 24 are taken.
int ensure_channel(StationTable& table, int station, const std::string& channel);

}  // namespace kro
