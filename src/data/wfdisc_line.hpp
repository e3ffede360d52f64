#pragma once
// One line of a CSS 3.0 wfdisc file, read by fixed columns.

#include <optional>
#include <string>
#include <string_view>

#include "core/time.hpp"

namespace kro {

inline constexpr std::size_t kWfdiscLineLength = 283;

// The columns the import uses. A field that does not parse keeps the CSS
// 3.0 no-value: "-" for texts, -9999999999.999 for time and endtime, 0 for
// calib and -1 for the other numbers. Texts lose their trailing blanks.
struct WfdiscLine {
    std::string sta = "-";
    std::string chan = "-";
    EpochTime time = -9999999999.999;
    EpochTime endtime = -9999999999.999;
    long long nsamp = -1;
    float samprate = -1.0f;  // read in single precision
    double calib = 0.0;
    double calper = -1.0;
    std::string datatype = "-";
    std::string dir = "-";
    std::string dfile = "-";
    long long foff = -1;
};

// Parses a line given without its line end; nothing unless it holds exactly
// 283 characters. The values are taken as they stand: wfdisc_line_fault
// tells whether they can be used.
std::optional<WfdiscLine> parse_wfdisc_line(std::string_view line);

// Why the samples of a line cannot be stored, worded for the user ("the
// sampling rate inf is not above 0 ..."); nothing when every value the
// import uses is sound:
// - time and endtime are valid times (core/time.hpp), and so is the end of
//   the samples, time + nsamp / samprate;
// - nsamp lies in 1 ... kMaxSegmentSamples, samprate in (0, kMaxSampleRate]
//   (data/data_block.hpp), foff is 0 or more;
// - calib and calper are finite;
// - sta, chan and dfile are plain names and dir stays inside the folder of
//   the wfdisc file (data/path_names.hpp), for they become parts of paths.
std::optional<std::string> wfdisc_line_fault(const WfdiscLine& line);

}  // namespace kro
