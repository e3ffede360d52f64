#pragma once
// Data files (*.dat): plain text, one sample per line written with "%f";
// no header, no sample interval.

#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"

namespace kro::workbench {

// The most samples a data file or the clipboard may bring (about a day at
// 200 samples/s), and the largest data file read.
inline constexpr std::size_t kMaxLoadedSamples = std::size_t{1} << 24;
inline constexpr std::size_t kMaxDataFileBytes = std::size_t{256} << 20;

std::string data_file_text(const std::vector<double>& samples);

// The numbers of a data file, separated by blanks and line ends. Refused
// with a message naming `name` and the line: a word that is not a finite
// number, more than `max_samples` numbers, no number at all
// ("File %s empty").
Status parse_data_file_text(std::string_view text, const std::string& name, std::vector<double>& samples,
                            std::size_t max_samples = kMaxLoadedSamples);

// Writes the samples (an empty file for none).
Status save_data_file(const std::string& path, const std::vector<double>& samples);
// Reads and parses a data file; "Error openning file %s" when it cannot be
// read.
Status load_data_file(const std::string& path, std::vector<double>& samples);

}  // namespace kro::workbench
