/*
 * Holds the phase-name table as three parallel vectors indexed by phase number: names, curve file
 * names and a loaded flag. A name map gives the reverse lookup. The table is built either from a
 * phaselist file in a folder or from a compiled-in list of pairs. Both paths go through assign and
 * finish, which append the fixed marks that have no curve, mark every curve unloaded and rebuild
 * the name map. Curve names are checked with is_curve_file_name when parsed and again in assign,
 * so a curve name can never point outside its folder.
 */
#include "phases/phase_names.hpp"

#include <filesystem>

#include "core/atomic_file.hpp"

namespace kro {

namespace {

const std::vector<std::pair<std::string, std::string>>& built_in_pairs() {
    static const std::vector<std::pair<std::string, std::string>> pairs{
        {"P", "P"},           {"S", "S"},           {"PKiKP", "pkikp"},      {"PKPdf", "PKP(df)"},
        {"Pn", "P_n"},        {"Pg", "P_g"},        {"Sn", "S_n"},           {"Sg", "S_g"},
        {"LQ", "LQ"},         {"LR", "LR"},         {"LRM", "LRM"},          {"Lg", "L_g"},
        {"Rg", "R_g"},        {"PKKPab", "PKKP(ab)"}, {"PKKPbc", "PKKP(bc)"}, {"PKKPdf", "PKKP(df)"},
        {"PKPPKP", "PKPPKP"}, {"PKP", "PKP"},       {"PKPab", "PKP(ab)"},    {"PKPbc", "PKP(bc)"},
        {"PP", "PP"},         {"PPP", "PPP"},       {"PPS", "PPS"},          {"PS", "PS"},
        {"Pb", "P_b"},        {"PcP", "P_cP"},      {"PcS", "P_cS"},         {"pPKiKP", "_pPKiKP"},
        {"pPKP", "_pPKP"},    {"SKKS", "SKKS"},     {"SKKSac", "SKKS(ac)"},  {"SKKSdf", "SKKS(df)"},
        {"SKPab", "SKP(ab)"}, {"SKPdf", "SKP(df)"}, {"SKSac", "SKS(ac)"},    {"SKSdf", "SKS(df)"},
        {"SP", "SP"},         {"SPP", "SPP"},       {"SS", "SS"},            {"SSS", "SSS"},
        {"Sb", "S_b"},        {"ScP", "S_cP"},      {"ScS", "S_cS"},         {"pP", "_pP"},
        {"pS", "_pS"},        {"sP", "_sP"},        {"sS", "_sS"},           {"sPcP", "_sP_cP"},
        {"sPKSab", "_sPKS(ab)"}, {"sPKSbc", "_sPKS(bc)"}, {"sPKSdf", "_sPKS(df)"}, {"sPKKPdf", "_sPKKP(df)"},
    };
    return pairs;
}

// A named empty string, so phase_name and curve_name can return a valid reference for an
// out-of-range index.
const std::string kEmpty;

}  // namespace

const std::vector<std::string>& phase_marks_without_curve() {
    static const std::vector<std::string> marks{"tx", "Sx", "Unk", "_", "N", "I", "E", "Tk"};
    return marks;
}

// Starts from the built-in table, so a table that is never loaded still has names and marks.
PhaseNameTable::PhaseNameTable() { load_built_in(); }

bool is_curve_file_name(std::string_view name) {
    // Any "..", even inside a longer name such as "a..b", is refused, and so is "." on its own.
    if (name.empty() || name == "." || name.find("..") != std::string_view::npos) return false;
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        // Codes below 0x20 and 0x7f (DEL) are the control characters refused here. Bytes from 0x80
        // up are allowed.
        if (c == '/' || c == '\\' || u < 0x20 || u == 0x7f) return false;
    }
    return true;
}

std::vector<std::pair<std::string, std::string>> parse_phase_list(std::string_view text,
                                                                  std::vector<std::string>& problems) {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::string phase;
    int line = 1;
    std::size_t at = 0;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (at < text.size()) {
        if (blank(text[at])) {
            // Only '\n' advances the line count. Because words are counted as they are read, a
            // refused curve is reported with the line where that curve word stands.
            if (text[at++] == '\n') ++line;
            continue;
        }
        const std::size_t begin = at;
        while (at < text.size() && !blank(text[at])) ++at;
        std::string word(text.substr(begin, at - begin));
        // An empty `phase` means the next word is a phase name. A non-empty one means the next
        // word is its curve. An odd last word stays in `phase` and is dropped when the loop ends.
        if (phase.empty()) {
            phase = std::move(word);
            continue;
        }
        if (!is_curve_file_name(word)) {
            problems.push_back("phaselist line " + std::to_string(line) + ": the curve name of phase " + phase +
                               " is no plain file name (it holds '/', '\\', '..' or a control character); " +
                               phase + " has no curve");
            // The pair is still kept with an empty curve, so the phase remains in the table but
            // may_include is false for it.
            word.clear();
        }
        pairs.emplace_back(std::move(phase), std::move(word));
        phase.clear();
    }
    return pairs;
}

bool PhaseNameTable::load(const std::string& folder, std::vector<std::string>* problems) {
    std::string path = folder;
    // A folder given without a trailing '/' gets one, so "tables" and "tables/" both lead to
    // "tables/phaselist".
    if (!path.empty() && path.back() != '/') path += '/';
    path += "phaselist";
    std::error_code ec;
    std::string text;
    // If the file is missing, or its existence cannot be checked (the error goes to `ec`), the
    // built-in table is used and nothing is added to `problems`.
    if (!std::filesystem::exists(path, ec)) {
        load_built_in();
        return false;
    }
    if (Status s = read_whole_file(path, text); !s) {
        if (problems) problems->push_back(s.message() + "; the built-in phase names are used");
        load_built_in();
        return false;
    }
    std::vector<std::string> found;
    const auto pairs = parse_phase_list(text, found);
    // Parse problems are passed on, but the file still counts as read, so this returns true.
    if (problems) problems->insert(problems->end(), found.begin(), found.end());
    assign(pairs);
    return true;
}

void PhaseNameTable::load_built_in() { assign(built_in_pairs()); }

void PhaseNameTable::assign(const std::vector<std::pair<std::string, std::string>>& pairs) {
    names_.clear();
    curves_.clear();
    for (const auto& [name, curve] : pairs) {
        // Pairs with an empty name are skipped, so they take no index.
        if (name.empty()) continue;
        names_.push_back(name);
        // The curve check is repeated for pairs that did not come through parse_phase_list.
        curves_.push_back(is_curve_file_name(curve) ? curve : std::string());
    }
    finish();
}

void PhaseNameTable::finish() {
    // The marks are always appended after the loaded names, so their indices depend on how many
    // names came before them.
    for (const std::string& mark : phase_marks_without_curve()) {
        names_.push_back(mark);
        curves_.emplace_back();
    }
    // Every reload resets every curve to not available, so the travel-time tables must mark them
    // again afterwards.
    available_.assign(names_.size(), 0);
    index_.clear();
    // Later indices overwrite earlier ones. A name that also appears among the marks therefore
    // resolves to the mark's index.
    for (std::size_t i = 0; i < names_.size(); ++i) index_[names_[i]] = static_cast<int>(i);
}

const std::string& PhaseNameTable::phase_name(int index) const {
    return index >= 0 && index < phase_count() ? names_[static_cast<std::size_t>(index)] : kEmpty;
}

const std::string& PhaseNameTable::curve_name(int index) const {
    return index >= 0 && index < phase_count() ? curves_[static_cast<std::size_t>(index)] : kEmpty;
}

int PhaseNameTable::phase_index(std::string_view name) const {
    // A std::string is built from the view because the map key type is std::string.
    const auto it = index_.find(std::string(name));
    return it == index_.end() ? -1 : it->second;
}

bool PhaseNameTable::curve_available(int index) const {
    return index >= 0 && index < phase_count() && available_[static_cast<std::size_t>(index)] != 0;
}

void PhaseNameTable::set_curve_available(int index, bool available) {
    // Indices outside the table are ignored.
    if (index >= 0 && index < phase_count()) available_[static_cast<std::size_t>(index)] = available ? 1 : 0;
}

}  // namespace kro
