#pragma once
// IMS 1.0 bulletins (the reviewed event bulletin of a data centre): the
// events of a bulletin text with their first origin, magnitudes and phase
// lines, and the picks and hypocentre one event gives the current event.
//
// Columns are counted from 0 on each line after one leading blank, if
// present, has been removed. Carriage returns before a line feed are
// dropped, so Windows line ends read as Unix ones. Numbers use '.' as the
// decimal separator whatever the locale. A line that cannot be read is
// named with its line number (1-based) in `problems` and skipped; it never
// becomes a pick.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"
#include "data/station_table.hpp"
#include "phases/current_event.hpp"
#include "phases/phase_names.hpp"

namespace kro {

// Longest line read; a longer one is reported and skipped.
inline constexpr std::size_t kImsMaxLineLength = 4095;
// An origin line holds at least this many characters without its line end.
inline constexpr std::size_t kImsMinOriginLength = 135;

struct ImsOrigin {
    int line = 0;
    int year = 0, month = 0, day = 0;  // epicentre date
    int hour = 0;                      // of the origin time, for phases past midnight
    double time = 0.0;                 // origin time, epoch seconds
    double latitude = 0.0;             // degrees
    double longitude = 0.0;            // degrees
    double depth = 0.0;                // km
};

struct ImsMagnitude {
    std::string type;    // "mb", "Ms", "ML", ...
    double value = 0.0;
    std::string author;
};

// One phase line; the "blank" values are those of an empty field.
struct ImsPhaseLine {
    int line = 0;
    std::string station;          // empty when blank
    double distance = -1.0;       // degrees, -1 when blank
    std::string phase;            // empty when blank
    int hour = 0, minute = 0;     // arrival time of day
    double second = 0.0;
    double residual = -9999.0;    // time residual, s; -9999 when blank
    double azimuth = -1.0;        // observed azimuth, degrees; -1 when blank
    std::string defining;         // time, azimuth and slowness defining flags as they stand
    double amplitude = -1.0;      // nanometres, -1 when blank
    double period = -1.0;         // s, -1 when blank
    char first_motion = ' ';
    char onset = ' ';
    std::string magnitude_type;   // empty when blank
    double magnitude = -9999.0;   // -9999 when blank
};

struct ImsEvent {
    int line = 0;                 // of the EVENT line
    std::string identifier;       // columns 6-13 as they stand (8 characters, blanks included)
    std::string region;           // columns 15-79, blanks trimmed
    std::optional<ImsOrigin> origin;  // the first origin line after the origin header
    int origin_lines = 0;         // origin lines of the event, the one used included
    std::vector<ImsMagnitude> magnitudes;
    std::vector<ImsPhaseLine> phases;
    // Why the event cannot be loaded (no origin header, origin line too
    // short or unreadable, no phase header); empty when it can.
    std::string unusable;
};

struct ImsBulletin {
    std::vector<ImsEvent> events;       // in file order
    std::vector<std::string> problems;  // "line N: why", lines skipped
};

// The events of a bulletin text. An event ends at the next EVENT line or
// the end of the text; its origin and phase headers are looked for inside
// it only. Phase lines follow the phase header up to the end of the event
// or a line of 8 characters or fewer.
ImsBulletin parse_ims_bulletin(std::string_view text);

// The same on a file (a regular file of at most kMaxTextFileBytes); a file
// that cannot be read gives a failure naming it.
Status read_ims_bulletin(const std::string& path, ImsBulletin& bulletin);

struct ImsLoadReport {
    int picks = 0;       // picks inserted
    int unmatched = 0;   // phase lines whose station or phase name is not known
    std::vector<std::string> problems;  // phase lines skipped, "line N: why"
};

// Replaces the picks and the hypocentre of `event` by those of the bulletin
// event: one pick per channel of every station with the line's station
// name, for the phase name equal to the line's phase, weight class 1,
// included when the phase's curve is available and the time-defining flag
// is 'T'. A phase whose hour is before the origin's hour lies on the next
// day. The orid becomes `next_orid()`; the identifier, comment and event
// magnitudes stay. An event that cannot be loaded gives a failure and
// changes nothing.
Status load_ims_event(const ImsEvent& source, const StationTable& stations, const PhaseNameTable& names,
                      const std::function<int()>& next_orid, CurrentEvent& event, ImsLoadReport& report);

// The picks one phase line gives (none for an unknown station or phase).
std::vector<SEISMIC_PHASE> picks_of_ims_line(const ImsPhaseLine& line, const ImsOrigin& origin,
                                             const StationTable& stations, const PhaseNameTable& names);

}  // namespace kro
