#pragma once
// The formulas applied last, newest first, kept in the application profile
// (KRO.INI) in section "Formulas list" as "formula1" .. "formula30".
// Texts compare case-sensitively.

#include <string>
#include <string_view>
#include <vector>

#include "core/profile_file.hpp"
#include "core/status.hpp"

namespace kro {

inline constexpr std::size_t kRecentFormulaCount = 30;
inline constexpr std::string_view kRecentFormulasSection = "Formulas list";

// The non-empty entries formula1 .. formula30 in that order.
std::vector<std::string> read_recent_formulas(const ProfileFile& profile);

// Moves `text` to the front of `list` (adds it when new) and keeps the
// newest kRecentFormulaCount. An empty text, or one that a profile line
// cannot hold (a line break), changes nothing; false then.
bool remember_formula(std::vector<std::string>& list, const std::string& text);

// Replaces the section by the non-empty entries of `list` (at most
// kRecentFormulaCount, numbered from 1) and saves the profile. On failure
// the profile in memory and on disk stays as it was.
Status write_recent_formulas(ProfileFile& profile, const std::vector<std::string>& list);

}  // namespace kro
