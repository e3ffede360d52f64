// Data-file text of the workbench: any bytes are read as samples or refused
// with a message; what is read is finite and written back.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "dsp/workbench/data_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<double> samples;
    const kro::Status s = kro::workbench::parse_data_file_text(text, "fuzz.dat", samples);
    if (s.ok() != s.message().empty() || (!s.ok() && !samples.empty())) __builtin_trap();
    for (const double v : samples)
        if (!std::isfinite(v)) __builtin_trap();
    kro::workbench::data_file_text(samples);
    return 0;
}
