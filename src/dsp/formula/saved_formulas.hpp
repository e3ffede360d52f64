#pragma once
// Named formulas kept in the file "SavedFormulas" of the working folder:
// for each pair, newest first, the name and then the formula text, each
// ended by one carriage return (no line feed, header or count). At most
// 20 pairs are read, each line at most 511 characters; a pair whose
// formula line is not ended at the end of the file does not count. A new
// pair is taken only while fewer than 19 are stored.

#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"

namespace kro {

struct SavedFormula {
    std::string name;
    std::string formula;
    bool operator==(const SavedFormula&) const = default;
};

inline constexpr std::string_view kSavedFormulasFileName = "SavedFormulas";
inline constexpr std::size_t kMaxSavedFormulasRead = 20;
inline constexpr std::size_t kSavedFormulasAddLimit = 19;
inline constexpr std::size_t kMaxSavedFormulaLine = 511;

// The pairs of a file's text. A line longer than kMaxSavedFormulaLine is
// cut there; a line feed right after a carriage return (a file edited
// elsewhere) belongs to the line end.
std::vector<SavedFormula> parse_saved_formulas(std::string_view text);
std::string format_saved_formulas(const std::vector<SavedFormula>& pairs);

// The store, read afresh from its file each time it is used.
class SavedFormulas {
public:
    // Reads the file at `path`. A missing file is created empty. A file
    // that exists but cannot be read (no permission, no regular file, too
    // large) gives an error and an empty store that is never written over.
    Status load(const std::string& path);

    const std::vector<SavedFormula>& pairs() const { return pairs_; }
    const std::string& path() const { return path_; }

    // Puts the pair in front and rewrites the file. Refused, with nothing
    // changed, when kSavedFormulasAddLimit pairs are stored already, when
    // the name is empty, or when a line would hold a line break or more
    // than kMaxSavedFormulaLine characters.
    Status add(const SavedFormula& pair);
    // Removes the first pair equal to `pair` (name and formula) and
    // rewrites the file; `removed` tells whether one was found (nothing is
    // written otherwise).
    Status remove(const SavedFormula& pair, bool& removed);
    // Rewrites the whole file atomically.
    Status save() const;

private:
    std::string path_;
    std::vector<SavedFormula> pairs_;
    std::string unreadable_;  // why the file could not be read; empty when it could
};

// The store's file in the working folder `folder` (a stored folder may use
// backslashes).
std::string saved_formulas_path(const std::string& folder);

}  // namespace kro
