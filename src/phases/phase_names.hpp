#pragma once
// The phase-name table: every phase name a pick can carry, the name of its
// travel-time curve, and whether that curve is loaded. Fixed for the run
// once loaded; the travel-time tables mark the curves available.

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kro {

class PhaseNameTable {
public:
    // The built-in table.
    PhaseNameTable();

    // Reads `folder`/phaselist (parse_phase_list). When there is no such
    // file, or it cannot be read (then with the reason in `problems`), the
    // built-in pairs are used. Either way the eight marks "tx", "Sx", "Unk",
    // "_", "N", "I", "E", "Tk" follow with no curve. Every curve starts not
    // available. Returns whether the file was read.
    bool load(const std::string& folder, std::vector<std::string>* problems = nullptr);
    // Replaces the table by the built-in pairs and the eight marks.
    void load_built_in();
    // Replaces the table by these pairs and the eight marks.
    void assign(const std::vector<std::pair<std::string, std::string>>& pairs);

    int phase_count() const { return static_cast<int>(names_.size()); }
    // Empty for an index outside the table.
    const std::string& phase_name(int index) const;
    const std::string& curve_name(int index) const;
    // -1 when the name is not in the table; a repeated name gives its last index.
    int phase_index(std::string_view name) const;

    bool curve_available(int index) const;
    void set_curve_available(int index, bool available);
    // A pick of this phase may take part in computations: it has a curve
    // name and the curve is loaded.
    bool may_include(int index) const { return !curve_name(index).empty() && curve_available(index); }

private:
    void finish();

    std::vector<std::string> names_;
    std::vector<std::string> curves_;
    std::vector<char> available_;
    std::unordered_map<std::string, int> index_;
};

// The pairs of a phaselist file: whitespace-separated words taken two at a
// time (phase name, curve name); an odd last word is left over. A curve
// name becomes the name of a file in the travel-time folder, so one that
// is no plain file name (is_curve_file_name) is refused: its phase keeps
// an empty curve name and `problems` says so with the line.
std::vector<std::pair<std::string, std::string>> parse_phase_list(std::string_view text,
                                                                  std::vector<std::string>& problems);

// A name that stays inside its folder as a file name: not empty, not "."
// and without '/', '\\', ".." or control characters.
bool is_curve_file_name(std::string_view name);

// The phase names of the eight marks that have no travel-time curve.
const std::vector<std::string>& phase_marks_without_curve();

}  // namespace kro
