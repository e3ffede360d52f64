#pragma once
// Processing results as CSS 3.0 flat files: the tables origin, arrival,
// assoc, stamag and amplitude of one or more events, one text file per
// table ("<base>.Origin", ".Arrival", ".Assoc", ".Stamag", ".Amplitude"),
// fixed-column lines ending in carriage return and line feed.
//
// Every field keeps its column width: a text is cut to its width and a
// missing one is written "-", a number that is not finite or does not fit
// its width is written as the field's no-value marker, and control
// characters in names become '_', so every line of a table has the same
// length (origin 237, arrival 223, assoc 152, stamag 117, amplitude 181).

#include <optional>
#include <string>
#include <string_view>

#include "core/status.hpp"
#include "data/station_table.hpp"
#include "db/odbc.hpp"
#include "phases/current_event.hpp"
#include "phases/phase_names.hpp"

namespace kro {

// Where the rows come from. The event under processing and an event read
// back from the main database fill a few fields differently (the onset
// quality, the amplitude's channel and identifier, which amplitudes count).
enum class CssResultSource { CurrentEvent, Database };

inline constexpr std::size_t kCssOriginLineLength = 237;
inline constexpr std::size_t kCssArrivalLineLength = 223;
inline constexpr std::size_t kCssAssocLineLength = 152;
inline constexpr std::size_t kCssStamagLineLength = 117;
inline constexpr std::size_t kCssAmplitudeLineLength = 181;

// The load date of the files: "hh:mm:ss dd.mm.yy" of the workstation's
// local time `now`.
std::string css_load_date(const DbTimestamp& now);

// The values of an origin line that differ between events.
struct CssOrigin {
    double lat = -999.0, lon = -999.0, depth = -999.0;  // degrees, degrees, km
    double time = -9999999999.999;                      // epoch seconds
    int orid = -1;
    int jdate = -1;
    int nass = 0;
    int ndef = -1;
    double mb = -999.0, ms = -999.0;
    std::string algorithm = "KRO";
};

// The origin of the event under processing: the hypocentre when it is
// defined (else -999, origin time -999999999.999, jdate -1, algorithm "-"),
// Mb and Ms of a defined hypocentre when present (else -1), `nass` and
// `ndef` as counted by the caller.
CssOrigin css_origin_of_event(const CurrentEvent& event, int orid, int nass, int ndef);

// Station, channel and phase names of a pick.
struct CssPickNames {
    std::string sta, chan, phase;
};
CssPickNames css_pick_names(const SEISMIC_PHASE& pick, const StationTable& stations, const PhaseNameTable& names);

// Whether the pick's amplitude goes into the arrival line and an
// amplitude line: measured, and for rows of the database with amplitude
// and period above 0 (the amplitude line also needs an amplitude time
// above 0 then).
bool css_amplitude_counts(const SEISMIC_PHASE& pick, CssResultSource source);

// One line of each table, without its line end.
std::string format_css_origin_line(const CssOrigin& origin, std::string_view lddate);
std::string format_css_arrival_line(const SEISMIC_PHASE& pick, const CssPickNames& names, int arid,
                                    CssResultSource source, std::string_view lddate);
std::string format_css_assoc_line(const SEISMIC_PHASE& pick, const CssPickNames& names, int arid, int orid,
                                  std::string_view lddate);
// Nothing when none of the pick's Mb, Ms, Mcoda, MPSP, MPLP is above 0;
// else the last present of them in that order.
std::optional<std::string> format_css_stamag_line(const SEISMIC_PHASE& pick, const CssPickNames& names, int arid,
                                                  int orid, std::string_view lddate);
// Nothing when the amplitude does not count (css_amplitude_counts).
std::optional<std::string> format_css_amplitude_line(const SEISMIC_PHASE& pick, const CssPickNames& names, int arid,
                                                     int ampid, CssResultSource source, std::string_view lddate);

// The contents of the five files of a set, lines ending in "\r\n".
struct CssResultSet {
    std::string origin, arrival, assoc, stamag, amplitude;
    // Without picks only the Origin file is written.
    bool with_picks = true;
};

// Adds the event under processing: its origin line under `identifier`
// (taken as 1 below 1) and, for each of its own picks in list order
// (predicted marks are no arrivals), arrival (arid = position from 1),
// assoc, stamag and amplitude lines. A list without own picks leaves
// `with_picks` false.
void add_current_event(CssResultSet& set, const CurrentEvent& event, int identifier, const StationTable& stations,
                       const PhaseNameTable& names, std::string_view lddate);

// The running numbers of an export over several events, each from 1.
struct CssExportCounters {
    int event = 1, arrival = 1, amplitude = 1;
};

// Adds one event of the main database: `origin` (orid, jdate, ndef and the
// counts filled here) and its picks in time order; the counters move on.
void add_database_event(CssResultSet& set, CssOrigin origin, const KROPhases& picks, const StationTable& stations,
                        const PhaseNameTable& names, CssExportCounters& counters, std::string_view lddate);

// The base name of a range export: "yyyymmddhhmmss-yyyymmddhhmmss" of the
// two epoch times (whole seconds).
std::string css_range_base_name(double from, double to);

// "<base>.<word>" inside `folder` (trailing blanks of the folder are
// dropped); characters that cannot stand in one file name ('/', '\\',
// control characters) become '_', so the file stays in the folder.
std::string css_result_path(std::string_view folder, std::string_view base, std::string_view word);

// Writes the files of the set into `folder`, Origin, Assoc, Arrival, Stamag,
// Amplitude in this order, each written atomically. Before any is written
// the folder must exist and be writable, and each target must be absent or
// a readable regular file (one that exists but cannot be read is never
// replaced); otherwise nothing is written and the failure says why. A write
// that fails later leaves the files written before it.
Status write_css_result_files(std::string_view folder, std::string_view base, const CssResultSet& set);

}  // namespace kro
