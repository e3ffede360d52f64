/*
 * Reads and writes the preselected phase sets and the active-set number in a ProfileFile section,
 * and builds the list of names offered for picking. A list text is split on ',' and ';'. Each name
 * is checked against the PhaseNameTable, so names that are not in the table never reach the
 * caller. active_phase_list falls back to the whole table whenever the chosen set is 3, out of
 * range, or leaves no names.
 */
#include "phases/phase_sets.hpp"

#include <algorithm>

namespace kro {

namespace {
// The size passed to get_text when a list text is read.
constexpr std::size_t kListTextSize = 1024;
// Names longer than this are left out of the offered list.
constexpr std::size_t kLongestName = 15;
}  // namespace

const std::vector<std::string>& phase_set_keys() {
    static const std::vector<std::string> keys = {"Teleseismic", "Regional", "Local"};
    return keys;
}

std::vector<std::string> parse_phase_set(std::string_view text, const PhaseNameTable& names) {
    std::vector<std::string> out;
    std::string name;
    auto finish = [&] {
        // Empty names are dropped here, so ";;" and a trailing ";" add nothing. The same name
        // listed twice is kept twice.
        if (!name.empty() && names.phase_index(name) >= 0) out.push_back(name);
        name.clear();
    };
    for (const char c : text) {
        if (c == ',' || c == ';') finish();
        else if (c != ' ' && c != '\t' && c != '\r' && c != '\n') name.push_back(c);
    }
    finish();
    return out;
}

std::string phase_set_text(const std::vector<std::string>& names) {
    std::string text;
    // Writing "P;Pn;" reads back as P, Pn, because the trailing ";" yields an empty name that is
    // dropped.
    for (const auto& n : names) text += n + ";";
    return text;
}

std::vector<std::string> phase_set_list(const ProfileFile& ini, std::string_view key, const PhaseNameTable& names) {
    return parse_phase_set(ini.get_text(kPhaseSetSection, key, "", kListTextSize), names);
}

Status write_phase_set(ProfileFile& ini, std::string_view key, const std::vector<std::string>& names) {
    return ini.write(kPhaseSetSection, key, phase_set_text(names));
}

int active_phase_set(const ProfileFile& ini) {
    const int set = ini.get_int(kPhaseSetSection, "ACTIVE", kAllPhasesSet);
    // An out-of-range value, such as -1 or 7, counts as 3 (all phases), the same as a missing key.
    return set >= 0 && set <= kAllPhasesSet ? set : kAllPhasesSet;
}

Status write_active_phase_set(ProfileFile& ini, int set) {
    // Only 0 to 3 are written, so an invalid number never reaches the file.
    if (set < 0 || set > kAllPhasesSet) return Status::failure("The active set of phases must be 0 to 3");
    return ini.write(kPhaseSetSection, "ACTIVE", std::to_string(set));
}

std::vector<std::string> active_phase_list(const ProfileFile& ini, const PhaseNameTable& names) {
    std::vector<std::string> all;
    for (int i = 0; i < names.phase_count(); ++i) all.push_back(names.phase_name(i));
    const int set = active_phase_set(ini);
    if (set >= kAllPhasesSet) return all;
    // `set` is 0 to 2 here, after the clamp in active_phase_set and the check above, so it is a
    // valid index into the three keys.
    std::vector<std::string> list = phase_set_list(ini, phase_set_keys()[static_cast<std::size_t>(set)], names);
    std::erase_if(list, [](const std::string& n) { return n.size() > kLongestName; });
    // If every listed name is unknown or too long, the whole table is offered instead of an empty
    // list.
    if (list.empty()) return all;
    for (const auto& mark : phase_marks_without_curve()) list.push_back(mark);
    return list;
}

}  // namespace kro
