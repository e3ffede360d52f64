// Any bytes as the "SavedFormulas" file: at most 20 pairs of lines of at
// most 511 characters each, and what is read is written back the same.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dsp/formula/saved_formulas.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto pairs = kro::parse_saved_formulas(text);
    if (pairs.size() > kro::kMaxSavedFormulasRead) __builtin_trap();
    for (const auto& p : pairs)
        if (p.name.size() > kro::kMaxSavedFormulaLine || p.formula.size() > kro::kMaxSavedFormulaLine) __builtin_trap();
    bool one_line_each = true;
    for (const auto& p : pairs)
        if (p.name.find('\r') != std::string::npos || p.formula.find('\r') != std::string::npos ||
            p.name.starts_with('\n') || p.formula.starts_with('\n'))
            one_line_each = false;
    if (one_line_each && kro::parse_saved_formulas(kro::format_saved_formulas(pairs)) != pairs) __builtin_trap();
    return 0;
}
