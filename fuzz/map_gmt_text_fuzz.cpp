// Any text as gmt's shoreline and border output: the converter either
// refuses it or gives records of points on the globe that map.pnt holds.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "map/gmt_text.hpp"
#include "map/map_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<kro::MapRecord> records;
    if (!kro::convert_gmt_text(text, records)) return 0;
    std::vector<kro::MapRecord> back;
    if (!kro::parse_map_records(kro::encode_map_records(records), back) || back != records) __builtin_trap();
    return 0;
}
