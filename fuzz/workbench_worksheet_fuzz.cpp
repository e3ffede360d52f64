// Worksheet files of the workbench: any bytes give at most 32 formulas of at
// most 1,023 characters, which a workbench takes without evaluating them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/workbench/workbench.hpp"
#include "dsp/workbench/worksheet_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> formulas;
    if (!kro::workbench::parse_worksheet_text(text, "fuzz.wks", formulas)) return 0;
    if (formulas.empty() || formulas.size() > kro::workbench::kMaxDataSets) __builtin_trap();
    kro::workbench::Workbench workbench;
    workbench.set_evaluator([](std::string_view, kro::FormulaValue&, const kro::FormulaSources&) -> std::string {
        __builtin_trap();
    });
    workbench.load_formulas(formulas);
    if (workbench.formulas() != formulas) __builtin_trap();
    kro::workbench::worksheet_text(formulas);
    return 0;
}
