// Any bytes as a phaselist file: every curve name the table keeps must be a
// plain file name, so that no curve file is looked for outside its folder.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "phases/phase_names.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> problems;
    const auto pairs = kro::parse_phase_list(std::string_view(reinterpret_cast<const char*>(data), size), problems);
    kro::PhaseNameTable table;
    table.assign(pairs);
    for (int i = 0; i < table.phase_count(); ++i) {
        const std::string& curve = table.curve_name(i);
        if (!curve.empty() && !kro::is_curve_file_name(curve)) std::abort();
    }
    return 0;
}
