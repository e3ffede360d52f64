#pragma once
// The workbench's clipboard text: "DSP KRO", "SPS=%f" (the sampling rate
// 1/dx), "QTY=%d" (the number of samples), then one sample per line with
// "%f"; every line ends with a carriage return and a line feed.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kro::workbench {

std::string clipboard_text(const std::vector<double>& samples, double dx);

// Whether the text is meant for the workbench (begins with "DSP KRO").
bool is_workbench_clipboard(std::string_view text);

struct ClipboardData {
    std::vector<double> samples;
    double dx = 1.0;  // 1 / rate
};

// Reads clipboard text. Lines are split at runs of carriage returns and
// line feeds; a line longer than 1,022 characters is broken there and its
// rest read as the next line. Without "DSP KRO", "SPS=" and "QTY=" at the
// start of the first three lines the text is not the workbench's: nothing,
// and `error` stays empty. The "QTY=" value is not used; one number is read
// from the start of every further line. Refused with `error` set: a rate
// that is not a positive finite number, a line without a finite number,
// more than kMaxLoadedSamples lines, no sample at all.
std::optional<ClipboardData> parse_clipboard_text(std::string_view text, std::string& error);

}  // namespace kro::workbench
