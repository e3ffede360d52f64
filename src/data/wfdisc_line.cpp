/*
 * Reads one fixed-column wfdisc line into a WfdiscLine and judges whether its values can be used.
 * parse_wfdisc_line cuts each field by its 1-based column and width, and read_text and read_number
 * overwrite a member only when the field holds a usable value, so every other member keeps its
 * no-value default. wfdisc_line_fault then checks the members in a fixed order and returns the
 * first problem as text for the user, with numbers written by number_text.
 */
#include "data/wfdisc_line.hpp"

#include <charconv>
#include <cmath>
#include <cstdio>

#include "data/data_block.hpp"
#include "data/path_names.hpp"

namespace kro {

namespace {

// Column `column` (1-based) of `width` characters.
std::string_view field(std::string_view line, std::size_t column, std::size_t width) {
    // Column must be at least 1 and no further than one past the line's end, or substr throws;
    // parse_wfdisc_line's length check keeps every field it asks for inside the line.
    return line.substr(column - 1, width);
}

std::string_view strip(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

void read_text(std::string_view f, std::string& out) {
    // Trailing blanks go; leading blanks are part of the value.
    while (!f.empty() && (f.back() == ' ' || f.back() == '\0')) f.remove_suffix(1);
    // An all-blank or all-NUL field leaves `out` as it was, so the text keeps its "-" default.
    if (!f.empty()) out = std::string(f);
}

template <typename T>
void read_number(std::string_view f, T& out) {
    f = strip(f);
    // from_chars accepts no leading '+', so it is dropped first: "  +100.0  " becomes "100.0" and
    // reads as 100.
    if (!f.empty() && f.front() == '+') f.remove_prefix(1);
    T value{};
    const auto [ptr, ec] = std::from_chars(f.data(), f.data() + f.size(), value);
    // The whole stripped field must be consumed: "12abc" or an empty field leaves `out` unchanged.
    if (ec == std::errc() && ptr == f.data() + f.size() && !f.empty()) out = value;
}

std::string number_text(double v) {
    char text[32];
    // Fifteen significant digits, so 1000000 prints as "1000000" and an infinite rate as "inf".
    std::snprintf(text, sizeof text, "%.15g", v);
    return text;
}

}  // namespace

std::optional<WfdiscLine> parse_wfdisc_line(std::string_view line) {
    // With exactly 283 characters every field below, the last ending at column 256, lies inside
    // the line.
    if (line.size() != kWfdiscLineLength) return std::nullopt;
    WfdiscLine w;
    read_text(field(line, 1, 6), w.sta);
    read_text(field(line, 8, 8), w.chan);
    read_number(field(line, 17, 17), w.time);
    read_number(field(line, 62, 17), w.endtime);
    read_number(field(line, 80, 8), w.nsamp);
    read_number(field(line, 89, 11), w.samprate);
    read_number(field(line, 101, 16), w.calib);
    read_number(field(line, 118, 16), w.calper);
    read_text(field(line, 144, 2), w.datatype);
    read_text(field(line, 149, 64), w.dir);
    read_text(field(line, 214, 32), w.dfile);
    read_number(field(line, 247, 10), w.foff);
    return w;
}

std::optional<std::string> wfdisc_line_fault(const WfdiscLine& line) {
    if (!is_plain_name(line.sta)) return "the station " + quoted_name(line.sta) + " cannot name a folder";
    if (!is_plain_name(line.chan)) return "the channel " + quoted_name(line.chan) + " cannot be part of a file name";
    if (!is_valid_time(line.time))
        return "time " + number_text(line.time) + " is not a time between the years 1 and 9999";
    if (!is_valid_time(line.endtime))
        return "endtime " + number_text(line.endtime) + " is not a time between the years 1 and 9999";
    // The count is compared as a double so it can be set against kMaxSegmentSamples directly.
    if (line.nsamp < 1 || static_cast<double>(line.nsamp) > kMaxSegmentSamples)
        return "nsamp " + std::to_string(line.nsamp) + " is not a sample count from 1 to " +
               number_text(kMaxSegmentSamples);
    const double rate = line.samprate;
    // Written as a negated test so that a NaN rate, for which both comparisons are false, is
    // refused.
    if (!(rate > 0.0 && rate <= kMaxSampleRate))
        return "samprate " + number_text(rate) + " is not a sampling rate above 0 and at most " +
               number_text(kMaxSampleRate);
    // The rate is known to be positive here, so the division is defined; time 0, nsamp 100 at 50
    // gives an end of 2 seconds.
    if (!is_valid_time(line.time + static_cast<double>(line.nsamp) / rate))
        return "nsamp " + std::to_string(line.nsamp) + " at samprate " + number_text(rate) +
               " ends after the year 9999";
    if (line.foff < 0) return "foff " + std::to_string(line.foff) + " is not a byte offset";
    if (!std::isfinite(line.calib)) return "calib " + number_text(line.calib) + " is not a number";
    if (!std::isfinite(line.calper)) return "calper " + number_text(line.calper) + " is not a number";
    if (!is_plain_name(line.dfile)) return "dfile " + quoted_name(line.dfile) + " is not a file name";
    // The import joins dir without its blanks.
    std::string dir = line.dir;
    // Every blank is removed, inner ones too, before the path is checked.
    std::erase(dir, ' ');
    if (!stays_inside(dir)) return "dir " + quoted_name(line.dir) + " leads out of the folder of the wfdisc file";
    return std::nullopt;
}

}  // namespace kro
