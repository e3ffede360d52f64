/*
 * Converts between the file text and name/formula pairs, and keeps the store in SavedFormulas.
 * load sets the path and pairs and records why a file could not be read. add and remove change the
 * pairs in memory, then call save, and undo the change when the write fails so memory matches the
 * file. save refuses when load was never called or the file was unreadable.
 */
#include "dsp/formula/saved_formulas.hpp"

#include <algorithm>
#include <filesystem>

#include "core/atomic_file.hpp"
#include "core/config.hpp"

namespace kro {

namespace {

// Far more than 20 pairs of two full lines: anything larger is no file of ours.
constexpr std::size_t kMaxFileBytes = std::size_t{1} << 20;

// Empty when the text fits on one saved line.
Status check_line(std::string_view what, const std::string& text) {
    if (text.find_first_of("\r\n") != std::string::npos)
        return Status::failure("The formula's " + std::string(what) + " must be one line");
    if (text.size() > kMaxSavedFormulaLine)
        return Status::failure("The formula's " + std::string(what) + " is longer than " +
                               std::to_string(kMaxSavedFormulaLine) + " characters and cannot be saved");
    return {};
}

}  // namespace

std::vector<SavedFormula> parse_saved_formulas(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t i = 0;
    // Stops after 40 lines, the pairs of kMaxSavedFormulasRead. Each pass first skips a line feed
    // that directly follows the previous carriage return.
    while (i < text.size() && lines.size() < 2 * kMaxSavedFormulasRead) {
        if (text[i] == '\n' && i > 0 && text[i - 1] == '\r') ++i;
        const std::size_t end = text.find('\r', i);
        // An unterminated tail is dropped. For "a\rb\r\nc\r" the lines are "a", "b" and "c": the
        // line feed is skipped, and the odd "c" later pairs with nothing.
        if (end == std::string_view::npos) break;  // not ended: not counted
        // Only the first kMaxSavedFormulaLine characters of the line are kept. Reading still
        // resumes after its carriage return.
        lines.emplace_back(text.substr(i, std::min(end - i, kMaxSavedFormulaLine)));
        i = end + 1;
    }
    std::vector<SavedFormula> pairs;
    // Pairs consecutive lines; a trailing odd line is not used.
    for (std::size_t k = 0; k + 1 < lines.size(); k += 2) pairs.push_back({lines[k], lines[k + 1]});
    return pairs;
}

std::string format_saved_formulas(const std::vector<SavedFormula>& pairs) {
    std::string text;
    // Every line, including the last, ends with a carriage return, which parse_saved_formulas
    // needs in order to count it.
    for (const SavedFormula& p : pairs) text += p.name + '\r' + p.formula + '\r';
    return text;
}

Status SavedFormulas::load(const std::string& path) {
    path_ = path;
    // State is reset first, so a failed load leaves an empty store.
    pairs_.clear();
    unreadable_.clear();
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    // A missing file is created empty, and the result of that write is returned.
    if (status.type() == std::filesystem::file_type::not_found) return write_file_atomically(path_, std::string());
    std::string content;
    if (Status s = read_whole_file(path, content, kMaxFileBytes); !s) {
        // A non-empty reason makes save refuse, so an unreadable file is never replaced.
        unreadable_ = s.message();
        return Status::failure("The saved formulas cannot be read: " + s.message());
    }
    pairs_ = parse_saved_formulas(content);
    return {};
}

Status SavedFormulas::add(const SavedFormula& pair) {
    // Checks run before any change, so a refusal leaves the store untouched.
    if (pair.name.empty()) return Status::failure("Please enter formula name");
    if (Status s = check_line("name", pair.name); !s) return s;
    if (Status s = check_line("text", pair.formula); !s) return s;
    if (pairs_.size() >= kSavedFormulasAddLimit)
        return Status::failure(std::to_string(kSavedFormulasAddLimit) +
                               " formulas are saved already: remove one before saving another");
    // Inserted before saving because save writes pairs_. On failure it is erased again.
    pairs_.insert(pairs_.begin(), pair);
    if (Status s = save(); !s) {
        pairs_.erase(pairs_.begin());
        return s;
    }
    return {};
}

Status SavedFormulas::remove(const SavedFormula& pair, bool& removed) {
    removed = false;
    const auto it = std::find(pairs_.begin(), pairs_.end(), pair);
    if (it == pairs_.end()) return {};
    // The pair and its position are kept so a failed save can restore the list in its old order.
    const SavedFormula kept = *it;
    const auto position = it - pairs_.begin();
    pairs_.erase(it);
    if (Status s = save(); !s) {
        pairs_.insert(pairs_.begin() + position, kept);
        return s;
    }
    removed = true;
    return {};
}

Status SavedFormulas::save() const {
    if (path_.empty()) return Status::failure("The saved formulas have no file");
    if (!unreadable_.empty())
        return Status::failure("The saved formulas are not written over a file that could not be read: " + unreadable_);
    return write_file_atomically(path_, format_saved_formulas(pairs_));
}

std::string saved_formulas_path(const std::string& folder) {
    std::string dir = native_path(folder);
    if (dir.empty()) dir = "./";
    // An empty folder gives "./SavedFormulas".
    if (dir.back() != '/') dir += '/';
    return dir + std::string(kSavedFormulasFileName);
}

}  // namespace kro
