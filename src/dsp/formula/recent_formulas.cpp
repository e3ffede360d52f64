/*
 * Reads, updates and writes the newest-first list of applied formulas. Reading and writing go
 * through the profile's section, and remember_formula edits the list in memory between the two.
 */
#include "dsp/formula/recent_formulas.hpp"

#include <algorithm>

namespace kro {

namespace {
// Keys number from 1, so index 0 is "formula1".
std::string entry_key(std::size_t i) { return "formula" + std::to_string(i + 1); }
}  // namespace

std::vector<std::string> read_recent_formulas(const ProfileFile& profile) {
    std::vector<std::string> list;
    for (std::size_t i = 0; i < kRecentFormulaCount; ++i)
        if (auto text = profile.find(kRecentFormulasSection, entry_key(i)); text && !text->empty())
            list.push_back(std::move(*text));
    return list;
}

bool remember_formula(std::vector<std::string>& list, const std::string& text) {
    if (text.empty() || text.find_first_of("\r\n") != std::string::npos) return false;
    // Removes every equal copy before the text is put in front, so a text occurs at most once.
    std::erase(list, text);
    list.insert(list.begin(), text);
    // Drops the oldest entries beyond the limit.
    if (list.size() > kRecentFormulaCount) list.resize(kRecentFormulaCount);
    return true;
}

Status write_recent_formulas(ProfileFile& profile, const std::vector<std::string>& list) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& text : list) {
        if (entries.size() == kRecentFormulaCount) break;
        // Keys follow the number of entries already taken, so skipped empty texts leave no gap in
        // the numbering.
        if (!text.empty()) entries.emplace_back(entry_key(entries.size()), text);
    }
    // A copy taken before the change lets a failed save restore the section in memory.
    const ProfileFile before = profile;
    profile.replace_section(kRecentFormulasSection, entries);
    Status s = profile.save();
    if (!s) profile = before;
    return s;
}

}  // namespace kro
