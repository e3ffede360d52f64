/*
 * Writes and reads the workbench's clipboard text. clipboard_text emits the three header lines and
 * one "%f" line per sample. parse_clipboard_text splits the text with clipboard_lines and checks
 * the header prefixes. It then reads the rate and one leading number per remaining line through
 * leading_number. It returns nothing both for foreign text and for refused text; only a refusal
 * sets `error`.
 */
#include "dsp/workbench/clipboard_text.hpp"

#include <charconv>
#include <cmath>

#include "dsp/text_numbers.hpp"
#include "dsp/workbench/data_file.hpp"

namespace kro::workbench {

namespace {

// Example: a 2500-character line becomes pieces of 1022, 1022 and 456 characters.
constexpr std::size_t kLineLength = 1022;

std::vector<std::string_view> clipboard_lines(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        // Skipping whole runs of CR and LF drops blank lines, so they yield no sample.
        at = text.find_first_not_of("\r\n", at);
        if (at == std::string_view::npos) break;
        std::size_t end = text.find_first_of("\r\n", at);
        if (end == std::string_view::npos) end = text.size();
        for (; at < end; at += kLineLength) lines.push_back(text.substr(at, std::min(kLineLength, end - at)));
        at = end;
    }
    return lines;
}

bool starts_with(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// The number at the start of `text` after blanks; trailing characters are ignored.
bool leading_number(std::string_view text, double& value) {
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string_view::npos) return false;
    text.remove_prefix(start);
    // A leading '+' is stripped because std::from_chars does not accept one. A parsed "inf" or
    // "nan" is refused by the finiteness test.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0.0;
    const auto result = std::from_chars(text.data(), text.data() + text.size(), v);
    if (result.ec != std::errc() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

}  // namespace

std::string clipboard_text(const std::vector<double>& samples, double dx) {
    std::string text = "DSP KRO\r\n";
    text += printf_text("SPS=%f\r\n", 1.0 / dx);
    // The count is written as an int; the reader ignores it.
    text += printf_text("QTY=%d\r\n", static_cast<int>(samples.size()));
    for (const double v : samples) text += printf_text("%f\r\n", v);
    return text;
}

bool is_workbench_clipboard(std::string_view text) { return starts_with(text, "DSP KRO"); }

std::optional<ClipboardData> parse_clipboard_text(std::string_view text, std::string& error) {
    error.clear();
    const std::vector<std::string_view> lines = clipboard_lines(text);
    if (lines.size() < 3 || !starts_with(lines[0], "DSP KRO") || !starts_with(lines[1], "SPS=") ||
        !starts_with(lines[2], "QTY="))
        return std::nullopt;
    double rate = 0.0;
    // The reciprocal must also be finite, so a positive rate too small to invert (1/rate
    // overflowing) is refused.
    if (!leading_number(lines[1].substr(4), rate) || !(rate > 0) || !std::isfinite(1.0 / rate)) {
        error = "The sampling rate \"" + std::string(lines[1].substr(0, 40)) +
                "\" on the clipboard is not a positive number";
        return std::nullopt;
    }
    // Counted before any number is parsed, so an oversized clipboard is refused without reading
    // it.
    if (lines.size() - 3 > kMaxLoadedSamples) {
        error = "The clipboard holds more than " + std::to_string(kMaxLoadedSamples) + " samples";
        return std::nullopt;
    }
    ClipboardData data;
    data.dx = 1.0 / rate;
    data.samples.reserve(lines.size() - 3);
    for (std::size_t i = 3; i < lines.size(); ++i) {
        double v = 0.0;
        if (!leading_number(lines[i], v)) {
            // Numbered among the split lines (1-based), which skip blank lines and break long
            // ones.
            error = "Line " + std::to_string(i + 1) + " of the clipboard, \"" + std::string(lines[i].substr(0, 40)) +
                    "\", holds no finite number";
            return std::nullopt;
        }
        data.samples.push_back(v);
    }
    if (data.samples.empty()) {
        error = "The clipboard holds no samples";
        return std::nullopt;
    }
    return data;
}

}  // namespace kro::workbench
