/*
 * Turns a worksheet's formula list into profile text and back via ProfileFile: the count under
 * WORKSHEET/WINDOWS, and each formula under COMMAND in sections W0, W1 and so on. Saving first
 * checks the target with check_replaceable_file, then writes the whole text in one atomic
 * replacement. Loading reads at most kMaxProfileBytes and passes the text to parse_worksheet_text,
 * which enforces the count limits and replaces the caller's list only once every formula has been
 * read.
 */
#include "dsp/workbench/worksheet_file.hpp"

#include "core/atomic_file.hpp"
#include "core/profile_file.hpp"
#include "dsp/workbench/data_set.hpp"
#include "dsp/workbench/file_target.hpp"

namespace kro::workbench {

namespace {

constexpr const char* kSection = "WORKSHEET";
constexpr const char* kCount = "WINDOWS";
constexpr const char* kFormula = "COMMAND";

std::string section_of(std::size_t k) { return "W" + std::to_string(k); }

// A formula stays on its one line.
std::string one_line(std::string text) {
    // A profile value ends at the line end, so "a\r\nb" is stored as "a  b".
    for (char& c : text)
        if (c == '\r' || c == '\n') c = ' ';
    return text;
}

}  // namespace

std::string worksheet_text(const std::vector<std::string>& formulas) {
    ProfileFile profile;
    profile.set(kSection, kCount, std::to_string(formulas.size()));
    for (std::size_t k = 0; k < formulas.size(); ++k) profile.set(section_of(k), kFormula, one_line(formulas[k]));
    return profile.text();
}

Status parse_worksheet_text(std::string_view text, const std::string& name, std::vector<std::string>& formulas) {
    ProfileFile profile;
    profile.parse(text);
    // A missing or unreadable count defaults to 0 and is refused below.
    const int count = profile.get_int(kSection, kCount, 0);
    if (count <= 0) return Status::failure("File " + name + " holds no work sheet (no positive WINDOWS value)");
    if (count > kMaxDataSets)
        return Status::failure("File " + name + " holds " + std::to_string(count) + " data sets; a work area holds at most " +
                               std::to_string(kMaxDataSets));
    std::vector<std::string> read;
    for (int k = 0; k < count; ++k)
        read.push_back(profile.get_text(section_of(static_cast<std::size_t>(k)), kFormula, "", kMaxFormulaLength + 1));
    // The caller's list is replaced only on success; on refusal it stays as it was.
    formulas = std::move(read);
    return {};
}

Status save_worksheet(const std::string& path, const std::vector<std::string>& formulas) {
    if (Status s = check_replaceable_file(path); !s) return s;
    return write_file_atomically(path, worksheet_text(formulas));
}

Status load_worksheet(const std::string& path, std::vector<std::string>& formulas) {
    std::string content;
    // The read error is appended after the open_error text.
    if (Status s = read_whole_file(path, content, kMaxProfileBytes); !s)
        return Status::failure(open_error(path) + "\n" + s.message());
    return parse_worksheet_text(content, path, formulas);
}

}  // namespace kro::workbench
