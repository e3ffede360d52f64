#pragma once
// Amplitude-frequency responses (AFR) of recording channels: a table of
// frequency (Hz) and amplitude rows in ascending frequency, from the FAP
// column of CALIBRATION or from a channel's AFR file.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"

namespace kro {

struct AfrTable {
    std::vector<double> frequency;  // Hz, ascending
    std::vector<double> amplitude;

    std::size_t size() const { return frequency.size(); }
    bool empty() const { return frequency.empty(); }
};

// FAP text: rows separated by carriage return, line feed, '|' or ';'; blank
// rows and rows beginning with "FAP" or "CAL" are skipped; every other row
// holds frequency, amplitude and (unused) phase. A row without two numbers,
// or a frequency below the previous one, is an error naming the row; `out`
// is then left as it was. Text with no rows gives an empty table.
Status parse_fap_text(std::string_view text, AfrTable& out);

// AFR file text: a count followed by that many "frequency amplitude"
// pairs. A bad count (beyond the pairs the text holds, or above 1000000),
// a non-numeric pair or descending frequencies give an error naming `path`;
// `out` is then left as it was.
Status parse_afr_file_text(std::string_view text, const std::string& path, AfrTable& out);
// Reads the file at `path` (a regular file of at most 64 MiB) as above.
// A file that is missing or unreadable is an error naming the file.
Status read_afr_file(const std::string& path, AfrTable& out);

// Where a channel's AFR file lives: <working folder>/RESPONSE/<name>.
// Backslashes in the stored name are read as folder separators. Nothing
// for an empty name or one that would leave the RESPONSE folder (absolute,
// or with a ".." part).
std::optional<std::string> afr_file_path(const std::string& working_folder, std::string_view name);

// The amplitude at f (Hz) by linear interpolation between neighbouring
// rows, or the amplitude of a row at exactly f. Outside the table:
double afr_amplitude_or_zero(const AfrTable& table, double f);  // 0
double afr_amplitude_clamped(const AfrTable& table, double f);  // first or last amplitude

}  // namespace kro
