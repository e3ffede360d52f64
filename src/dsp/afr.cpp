/*
 * Turns the two text forms of an amplitude-frequency response into an AfrTable, and reads
 * amplitudes from it by frequency. Both parsers build a local table, round each value to single
 * precision and reject descending frequencies. Only then do they move the table into `out`. The
 * lookups rely on that ascending order for their binary search.
 */
#include "dsp/afr.hpp"

#include <algorithm>

#include "core/atomic_file.hpp"
#include "dsp/text_numbers.hpp"

namespace kro {
namespace {

// Caps the announced count, so `1 + 2 * rows` below cannot overflow.
constexpr long kMaxAfrRows = 1000000;

// Values are read as single-precision numbers, as the tables were written.
double as_single(double v) { return static_cast<double>(static_cast<float>(v)); }

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

Status check_ascending(const AfrTable& t, const std::string& where) {
    // Equal neighbours pass. The reported row is 1-based among kept rows, so frequencies 1, 2, 1.5
    // fail at row 3.
    for (std::size_t i = 1; i < t.size(); ++i)
        if (t.frequency[i] < t.frequency[i - 1])
            return Status::failure(where + ": frequency " + std::to_string(t.frequency[i]) + " of row " +
                                   std::to_string(i + 1) + " is below the row before; rows must ascend.");
    return {};
}

}  // namespace

Status parse_fap_text(std::string_view text, AfrTable& out) {
    AfrTable t;
    int row = 0;
    for (std::string_view line : split_lines(text, "\r\n|;")) {
        // Counts every piece, skipped ones included, so a parse error names the row as it stands
        // in the text.
        ++row;
        const auto words = split_words(line);
        if (words.empty() || starts_with(words[0], "FAP") || starts_with(words[0], "CAL")) continue;
        double f = 0.0, a = 0.0;
        // Only the first two words are read, and a phase or anything after it is not checked.
        if (words.size() < 2 || !parse_whole_double(words[0], f) || !parse_whole_double(words[1], a))
            return Status::failure("AFR table, row " + std::to_string(row) + ": \"" + std::string(line) +
                                   "\" is not frequency, amplitude and phase.");
        t.frequency.push_back(as_single(f));
        t.amplitude.push_back(as_single(a));
    }
    if (Status s = check_ascending(t, "AFR table"); !s) return s;
    out = std::move(t);
    return {};
}

Status parse_afr_file_text(std::string_view text, const std::string& path, AfrTable& out) {
    // Line breaks carry no meaning here: the count and pairs come from the word sequence, and
    // words past the last pair are ignored.
    const auto words = split_words(text);
    long count = 0;
    if (words.empty() || !parse_whole_long(words[0], count) || count < 0 || count > kMaxAfrRows)
        return Status::failure("AFR file " + path + ": the first number must be the count of rows (0 to " +
                               std::to_string(kMaxAfrRows) + ").");
    const auto rows = static_cast<std::size_t>(count);
    // For example, a count of 3 needs 7 words; with only 6, the message reports (6 - 1) / 2 = 2
    // rows found.
    if (words.size() < 1 + 2 * rows)
        return Status::failure("AFR file " + path + " is truncated: " + std::to_string(count) + " rows announced, " +
                               std::to_string((words.size() - 1) / 2) + " found.");
    AfrTable t;
    for (std::size_t i = 0; i < rows; ++i) {
        double f = 0.0, a = 0.0;
        if (!parse_whole_double(words[1 + 2 * i], f) || !parse_whole_double(words[2 + 2 * i], a))
            return Status::failure("AFR file " + path + ", row " + std::to_string(i + 1) + ": \"" +
                                   std::string(words[1 + 2 * i]) + " " + std::string(words[2 + 2 * i]) +
                                   "\" is not a frequency and an amplitude.");
        t.frequency.push_back(as_single(f));
        t.amplitude.push_back(as_single(a));
    }
    if (Status s = check_ascending(t, "AFR file " + path); !s) return s;
    out = std::move(t);
    return {};
}

Status read_afr_file(const std::string& path, AfrTable& out) {
    std::string text;
    if (Status s = read_whole_file(path, text); !s) return Status::failure("AFR file: " + s.message() + ".");
    return parse_afr_file_text(text, path, out);
}

std::optional<std::string> afr_file_path(const std::string& working_folder, std::string_view name) {
    std::string file(name);
    // Replaced before the checks, so a leading backslash or a backslash-separated .. part is
    // refused like its slash form.
    std::replace(file.begin(), file.end(), '\\', '/');
    if (file.empty() || file.front() == '/') return std::nullopt;
    for (std::string_view part : split_lines(file, "/"))
        if (part == "..") return std::nullopt;
    std::string folder = working_folder;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // For example, folder /w and name a\b.afr give /w/RESPONSE/a/b.afr, while an empty folder
    // gives a relative path.
    return folder + "RESPONSE/" + file;
}

namespace {

// Index of the first row with frequency >= f, or size() when none.
std::size_t first_not_below(const AfrTable& t, double f) {
    return static_cast<std::size_t>(std::lower_bound(t.frequency.begin(), t.frequency.end(), f) - t.frequency.begin());
}

double interpolate(const AfrTable& t, std::size_t i, double f) {
    // An exact match needs no left neighbour, which covers i == 0 when f equals the first
    // frequency.
    if (t.frequency[i] == f) return t.amplitude[i];
    const double f0 = t.frequency[i - 1], f1 = t.frequency[i];
    // Here frequency[i - 1] < f < frequency[i], so duplicate frequencies cannot divide by zero.
    // For example, rows (1, 10) and (3, 20) at f = 2 give 10 + 10 * 1 / 2 = 15.
    return t.amplitude[i - 1] + (t.amplitude[i] - t.amplitude[i - 1]) * (f - f0) / (f1 - f0);
}

}  // namespace

double afr_amplitude_or_zero(const AfrTable& t, double f) {
    // The negated range test also sends NaN to 0.
    if (t.empty() || !(f >= t.frequency.front() && f <= t.frequency.back())) return 0.0;
    return interpolate(t, first_not_below(t, f), f);
}

double afr_amplitude_clamped(const AfrTable& t, double f) {
    if (t.empty()) return 0.0;
    // NaN and any f at or below the first frequency take the first amplitude. Past both checks, f
    // lies strictly inside the table, so the index found is at least 1.
    if (!(f > t.frequency.front())) return t.amplitude.front();
    if (f >= t.frequency.back()) return t.amplitude.back();
    return interpolate(t, first_not_below(t, f), f);
}

}  // namespace kro
