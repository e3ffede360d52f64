#pragma once
// The phase sets: named lists of phase names kept in section
// "PRESELECTED PHASES" of KRO.INI ("Teleseismic", "Regional", "Local"),
// the choice of the active set (key ACTIVE: 0-2 one of them, 3 all
// phases) and the names the mark dialog offers for picking.

#include <string>
#include <string_view>
#include <vector>

#include "core/profile_file.hpp"
#include "core/status.hpp"
#include "phases/phase_names.hpp"

namespace kro {

inline constexpr std::string_view kPhaseSetSection = "PRESELECTED PHASES";
inline constexpr int kAllPhasesSet = 3;

// The keys of the three sets, by set number 0-2.
const std::vector<std::string>& phase_set_keys();

// The names of a list text: separated by "," or ";", blanks and tabs
// skipped wherever they occur, empty names and names not in the table
// dropped; in list order.
std::vector<std::string> parse_phase_set(std::string_view text, const PhaseNameTable& names);

// The text the list editor writes: each name followed by ";".
std::string phase_set_text(const std::vector<std::string>& names);

// The names of the list of `key` (one of phase_set_keys()), parsed as above.
std::vector<std::string> phase_set_list(const ProfileFile& ini, std::string_view key, const PhaseNameTable& names);
// Writes `names` to the list of `key` as phase_set_text gives them.
Status write_phase_set(ProfileFile& ini, std::string_view key, const std::vector<std::string>& names);

// The active set number (ACTIVE, default 3; values outside 0-3 count as 3).
int active_phase_set(const ProfileFile& ini);
Status write_active_phase_set(ProfileFile& ini, int set);

// The names offered for picking: every name of the table when the set is
// 3 or its list is empty; otherwise the list's names (at most 15
// characters) followed by the eight marks without a curve.
std::vector<std::string> active_phase_list(const ProfileFile& ini, const PhaseNameTable& names);

}  // namespace kro
