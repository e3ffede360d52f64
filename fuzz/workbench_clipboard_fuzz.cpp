// Clipboard text pasted into the workbench: any bytes are taken, refused
// with a message or left alone; what is taken is finite with a positive
// interval.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "dsp/workbench/clipboard_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    const auto pasted = kro::workbench::parse_clipboard_text(text, error);
    if (pasted && !error.empty()) __builtin_trap();
    if (!pasted) return 0;
    if (pasted->samples.empty() || !(pasted->dx > 0) || !std::isfinite(pasted->dx)) __builtin_trap();
    for (const double v : pasted->samples)
        if (!std::isfinite(v)) __builtin_trap();
    return 0;
}
