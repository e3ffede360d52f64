// Any bytes as a map.pnt coastline file: the reader either refuses them or
// gives records the map then draws in a view across the 180 degree meridian.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "map/map_file.hpp"
#include "map/map_overlay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<kro::MapRecord> records;
    if (!kro::parse_map_records(bytes, records)) return 0;
    if (kro::encode_map_records(records) != bytes) __builtin_trap();
    const kro::MapView across{-60.0f, 75.0f, 150.0f, -120.0f, 90.0f};
    kro::coastline_lines(across, kro::plot_rect(800, 600, 20, 12), records);
    return 0;
}
