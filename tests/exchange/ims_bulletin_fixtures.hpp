/*
 * Builds IMS 1.0 bulletin text for the parser and loader tests by padding each field into fixed
 * character columns of space-filled lines. put and put_left write one field into a line and
 * lengthen it when needed. origin_line and phase_line start from a blank line of full width and
 * place fixed or caller-given values in their columns. typical_bulletin joins a title, an event
 * line, headers, one origin, two magnitude lines and four phase lines into one text. add_station
 * puts a named station with its channel names into a StationTable for the load tests.
 */
#pragma once
// Small IMS 1.0 bulletin texts for tests, each field in its columns.

#include <initializer_list>
#include <string>

#include "data/station_table.hpp"

namespace kro::ims_fixtures {

inline constexpr const char* kOriginHeader =
    "   Date       Time        Err   RMS Latitude Longitude  Smaj  Smin  Az Depth   Err Ndef Nsta Gap  mdist  Mdist "
    "Qual   Author      OrigID";
inline constexpr const char* kMagnitudeHeader = "Magnitude  Err Nsta Author      OrigID";
inline constexpr const char* kPhaseHeader =
    "Sta     Dist  EvAz Phase        Time      TRes  Azim AzRes   Slow   SRes Def   SNR       Amp   Per Qual "
    "Magnitude    ArrID";

// Writes `text` right-aligned in columns first..last of `line`.
inline void put(std::string& line, std::size_t first, std::size_t last, const std::string& text) {
    // Columns are inclusive, so columns 24..28 give a width of 5. A text longer than the width
    // keeps only its first width characters.
    const std::size_t width = last - first + 1;
    const std::string t = text.size() > width ? text.substr(0, width) : text;
    // Lengthens the line only when column `last` does not exist yet; a line that is already long
    // enough keeps its length.
    if (line.size() <= last) line.resize(last + 1, ' ');
    // Right alignment starts the text at first + width - t.size(). For example, "0.52" in columns
    // 24..28 starts at column 25, leaving one space before it.
    line.replace(first + width - t.size(), t.size(), t);
}

// Writes `text` left-aligned from column `first`.
inline void put_left(std::string& line, std::size_t first, const std::string& text) {
    // Unlike put, the text is neither cut nor bounded by a last column, so a long text runs on
    // into later columns or past the current end.
    if (line.size() < first + text.size()) line.resize(first + text.size(), ' ');
    line.replace(first, text.size(), text);
}

inline std::string event_line(const std::string& id, const std::string& region) {
    return "EVENT " + id + " " + region + "\n";
}

// A full origin line of 136 characters and its line feed.
inline std::string origin_line(const std::string& date, const std::string& time, const std::string& lat = "38.1234",
                               const std::string& lon = "22.5678", const std::string& depth = "10.0") {
    // Starting from 136 spaces fixes the line length even when the trailing fields are blank,
    // because put_left never shortens a line.
    std::string line(136, ' ');
    put_left(line, 0, date);
    put_left(line, 11, time);
    // Fields the tests never vary get fixed values; only date, time, position and depth come from
    // the arguments.
    put(line, 24, 28, "0.52");
    put(line, 30, 34, "0.71");
    put(line, 36, 43, lat);
    put(line, 45, 53, lon);
    put(line, 71, 75, depth);
    put(line, 83, 86, "25");
    put(line, 88, 91, "14");
    put(line, 93, 95, "87");
    put_left(line, 111, "a");
    put_left(line, 118, "IDC");
    put_left(line, 128, "12345678");
    return line + "\n";
}

// The defaults describe the first phase line of typical_bulletin (FUR P). Tests override single
// fields with designated initializers, and an empty string leaves that field's columns blank.
struct PhaseFields {
    std::string station = "FUR";
    std::string distance = "12.34";
    std::string phase = "P";
    std::string time = "03:20:12.345";
    std::string residual = "-0.4";
    std::string azimuth = "123.4";
    std::string defining = "TAS";
    std::string amplitude = "21.4";
    std::string period = "0.85";
    char first_motion = 'c';
    char onset = 'i';
    std::string magnitude_type = "mb";
    std::string magnitude = "4.3";
};

// A phase line of 122 characters and its line feed.
inline std::string phase_line(const PhaseFields& f) {
    // Starting from 122 spaces means every fixed-column index written below, up to 121, already
    // exists.
    std::string line(122, ' ');
    put_left(line, 0, f.station);
    put(line, 6, 11, f.distance);
    put(line, 13, 17, "45.6");
    put_left(line, 19, f.phase);
    put_left(line, 28, f.time);
    put(line, 41, 45, f.residual);
    put(line, 47, 51, f.azimuth);
    put_left(line, 73, f.defining);
    put(line, 77, 81, "12.1");
    put(line, 83, 91, f.amplitude);
    put(line, 93, 97, f.period);
    // The three one-character flags at columns 99..101 are set directly by index; the line is
    // already 122 long, so the indices are in range.
    line[99] = 'a';
    line[100] = f.first_motion;
    line[101] = f.onset;
    put_left(line, 103, f.magnitude_type);
    put(line, 109, 112, f.magnitude);
    // Eight characters in columns 114..121 reach the last column of the 122-character line.
    put(line, 114, 121, "87654321");
    return line + "\n";
}

// One event: an origin, two magnitudes and four phase lines (FUR P, FUR S,
// KIV P and one of the unknown station XYZ), after a bulletin title.
inline std::string typical_bulletin() {
    // Tests cut this text at find("Sta "), which works because "Sta " first appears at the phase
    // header; the magnitude header has only "Nsta", in lower case. The blank lines after the
    // origin and after the magnitudes separate the blocks.
    return std::string("DATA_TYPE BULLETIN IMS1.0:short\nReviewed Event Bulletin\n\n") +
           event_line("20345678", "GREECE") + kOriginHeader + "\n" + origin_line("2021/06/12", "03:17:42.50") + "\n" +
           kMagnitudeHeader + "\n" + "mb     4.5 0.1   12 IDC       12345678\n" +
           "Ms     3.8 0.2    5 IDC       12345678\n\n" + kPhaseHeader + "\n" + phase_line({}) +
           phase_line({.phase = "S", .time = "03:22:00.100", .azimuth = "", .defining = "T__", .amplitude = "",
                        .period = "", .first_motion = 'd', .onset = 'e', .magnitude_type = "", .magnitude = ""}) +
           phase_line({.station = "KIV", .defining = "_AS", .first_motion = '_', .onset = '_',
                       .magnitude_type = "Ms", .magnitude = "3.9"}) +
           phase_line({.station = "XYZ"});
}

// Channel names fill the slots from index 0 in list order, so a pick's channel index in the load
// tests is the position in this list (FUR HHZ is 0, HHE is 2).
inline void add_station(StationTable& stations, const std::string& name, std::initializer_list<const char*> channels) {
    CScreenFields& s = stations.add_station(0.0);
    s.name = name;
    std::size_t slot = 0;
    for (const char* c : channels) s.slots[slot++].name = c;
}

}  // namespace kro::ims_fixtures
