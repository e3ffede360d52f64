#pragma once
// Worksheet files (*.wks) in the profile format: section "WORKSHEET" with
// "WINDOWS" (the number of data sets) and one section "W%d" per data set
// with its formula under "COMMAND". Overlays and samples are not stored.

#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"

namespace kro::workbench {

std::string worksheet_text(const std::vector<std::string>& formulas);

// The formulas of a worksheet (each up to 1,023 characters; a missing key
// gives an empty formula). Refused, with a message naming `name`: no
// positive "WINDOWS" value, or more data sets than a workbench holds.
Status parse_worksheet_text(std::string_view text, const std::string& name, std::vector<std::string>& formulas);

Status save_worksheet(const std::string& path, const std::vector<std::string>& formulas);
// "Error openning file %s" when the file cannot be read.
Status load_worksheet(const std::string& path, std::vector<std::string>& formulas);

}  // namespace kro::workbench
