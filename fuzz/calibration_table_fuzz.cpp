// The two-dimensional calibration table (the file of key CALIBF) through
// its parser, and a parsed table through the lookup at and between its
// axis values: neither may crash, and no count in the text may allocate
// beyond what the text holds.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dsp/calibration_table.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kro::CalibrationTable table;
    if (!table.parse(text)) return 0;
    const auto& a = table.axis1();
    const auto& b = table.axis2();
    for (std::size_t i = 0; i < a.size() && i < 64; ++i)
        for (std::size_t j = 0; j < b.size() && j < 64; ++j) {
            table.lookup(a[i], b[j]);
            if (i + 1 < a.size() && j + 1 < b.size()) table.lookup((a[i] + a[i + 1]) / 2, (b[j] + b[j + 1]) / 2);
        }
    table.lookup(a.front() - 1.0, b.front());
    table.lookup(a.back(), b.back() + 1.0);
    return 0;
}
