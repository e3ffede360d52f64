#pragma once
// The coastline file "map.pnt": a headerless sequence of 6-byte
// little-endian records (code, latitude, longitude), read to its end.
//   code       unsigned 16-bit: above 1000 starts a new line (pen up),
//              1000 or below continues the current line (pen down)
//   latitude   signed 16-bit, arc minutes
//   longitude  signed 16-bit, arc minutes
// The converter writes kMapCoastStart for a shoreline and kMapBorderStart
// for a political border, so the map can draw the two differently; any
// other code above 1000 is drawn as a shoreline.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"

namespace kro {

inline constexpr std::uint16_t kMapCoastStart = 1001;
inline constexpr std::uint16_t kMapBorderStart = 1002;
inline constexpr std::uint16_t kMapContinue = 1;
inline constexpr std::size_t kMapRecordBytes = 6;
// The largest map.pnt read: 40 MiB, seven million points, far beyond any
// shoreline set a seismologist's map needs.
inline constexpr std::size_t kMaxMapFileBytes = std::size_t{40} << 20;

struct MapRecord {
    std::uint16_t code = kMapContinue;
    std::int16_t lat_minutes = 0;  // arc minutes, [-5400, 5400]
    std::int16_t lon_minutes = 0;  // arc minutes, [-10800, 10800]
    bool starts_line() const { return code > 1000; }
    double latitude() const { return lat_minutes / 60.0; }
    double longitude() const { return lon_minutes / 60.0; }
    bool operator==(const MapRecord&) const = default;
};

// The records of the bytes of a map.pnt. Fails, naming the problem, when
// the length is no whole number of records or a record's latitude or
// longitude lies outside the globe.
Status parse_map_records(std::string_view bytes, std::vector<MapRecord>& records);
// A map.pnt file (a regular file of at most kMaxMapFileBytes).
Status read_map_file(const std::string& path, std::vector<MapRecord>& records);
// The bytes of a map.pnt holding `records`.
std::string encode_map_records(const std::vector<MapRecord>& records);

}  // namespace kro
