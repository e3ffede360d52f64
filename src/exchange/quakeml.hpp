#pragma once
// QuakeML 1.2 export of one event: an eventParameters document with one
// event that holds the origin (with its arrivals and quality), the picks,
// the amplitudes, the station magnitudes and the event magnitudes. Values
// the event does not have, and values that are not finite, are left out;
// units are those of QuakeML (metres for depths, lengths and amplitudes,
// seconds, degrees).
//
// Resource identifiers are "smi:<authority>/<event>/..." with the event
// identifier kept to the characters identifiers allow: letters, digits,
// '.', '-' and '_' stay, every other byte becomes "~" and two hex digits.

#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"
#include "core/time.hpp"
#include "data/station_table.hpp"
#include "location/locator.hpp"
#include "phases/current_event.hpp"
#include "phases/phase_names.hpp"

namespace kro {

struct QuakeMlOptions {
    // The naming authority of the identifiers: a letter or digit, then at
    // least two of letters, digits, "-.*()_~'".
    std::string authority = "local";
    // The network code of every waveform stream (the station table has
    // none): at most 8 characters.
    std::string network = "XX";
};

// What is known of the location beyond the event itself; -1 = not known.
struct OriginErrors {
    double rms = -1.0;  // residual rms of the solution, s; -1: from the picks' residuals
    ErrorEllipse ellipse;              // 90 % epicentre ellipse (km, degrees)
    double horizontal_error_km = -1.0;  // ORIGIN.DH
    double depth_error_km = -1.0;       // ORIGIN.DZ
};

// The rms and error ellipse of the event's last confirmed location, when
// the event still has the hypocentre of that location; all -1 otherwise.
OriginErrors origin_errors_of(const CurrentEvent& event);

struct QuakeMlReport {
    int picks = 0;
    bool origin = false;
    int arrivals = 0;
    int amplitudes = 0;
    int station_magnitudes = 0;
    int magnitudes = 0;
    std::vector<std::string> notes;  // what was left out and why
};

// The QuakeML document of `event`. The origin, its arrivals and the station
// magnitudes need a defined hypocentre with an origin time; without one the
// document holds the picks, amplitudes and event magnitudes, and `notes`
// says so. Fails, writing nothing into `text`, when the event has no
// identifier, the options are not usable, a pick names a station that is
// not in the table or has no valid time, or a station or channel code is
// longer than the 8 characters QuakeML allows.
Status quakeml_text(const CurrentEvent& event, const StationTable& stations, const PhaseNameTable& names,
                    const OriginErrors& errors, const QuakeMlOptions& options, std::string& text,
                    QuakeMlReport* report = nullptr);

// Writes the document atomically. A path that exists but is no regular file
// that can be read (a folder, a device, a pipe, a file without read
// permission) is refused and left as it is.
Status write_quakeml_file(const std::string& path, const std::string& text);

// The identifier part of `text` (see above); empty for empty text.
std::string quakeml_identifier_part(std::string_view text);

// xs:dateTime of `t` in UTC, to the microsecond with trailing zeros of the
// fraction dropped ("2021-06-12T03:17:42.5Z"); empty when t is not valid.
std::string quakeml_time(EpochTime t);

}  // namespace kro
