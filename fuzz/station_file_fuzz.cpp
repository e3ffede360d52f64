// Any bytes as a kro-cli station file: a table the reader accepts holds
// only stations with coordinates in range and names that appear once.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

#include "core/profile_file.hpp"
#include "location/station_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kro::StationTable table;
    if (!kro::parse_station_text(std::string_view(reinterpret_cast<const char*>(data), size), "fuzz", table)) return 0;
    std::set<std::string> names;
    for (int i = 0; i < table.count(); ++i) {
        const kro::CScreenFields& s = table.at(i);
        if (!(s.lat >= -90.0f && s.lat <= 90.0f && s.lon >= -180.0f && s.lon <= 180.0f && std::isfinite(s.elev)))
            std::abort();
        if (!names.insert(kro::to_upper(s.name)).second) std::abort();
    }
    return 0;
}
