#pragma once
// The event report: the events of a time interval from the main database
// (ORIGIN rows with a pick or an origin time in the interval, by the time
// of their first pick), optionally with their picks, as a fixed-column text
// preview and as an HTML page written into a folder. Every text that comes
// from the database is HTML-escaped on the page.

#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"
#include "db/events.hpp"
#include "phases/processed_events.hpp"

namespace kro {

class Database;

// The texts of one pick row. Amplitude and period are both empty unless
// both are stored; the magnitude is the last present of MS, MB, MPLP, MPSP.
struct ReportPick {
    std::string station, channel, phase;
    std::string quality;       // IM_EM
    std::string first_motion;  // FM
    std::string time;          // "dd/mm/yyyy hh:mm:ss.ss" UTC
    std::string deltim;        // s, "%.3f"
    std::string residual;      // s, "% 3.1f"
    std::string amplitude;     // micrometres, "%.3f"
    std::string period;        // s, "%.2f"
    std::string magnitude_type;
    std::string magnitude;     // "%.1f"
};
ReportPick report_pick(const ArrivalRow& row);

// The texts of one event row; each null value gives an empty text.
struct ReportEvent {
    std::string identifier;
    std::string origin_time;  // "dd/mm/yyyy hh:mm:ss" UTC
    std::string latitude;     // degrees, "%.3f"
    std::string longitude;    // degrees, "%.3f"
    std::string depth;        // km, "%.3f"
    std::string comment;
    std::vector<ReportPick> picks;  // by time, then channel; filled only when asked
};

struct EventReportRequest {
    TimeInterval interval;
    bool with_picks = false;
    bool ascending = false;  // earliest first pick (else origin time) first
};

// The events of the interval, with their picks when asked. Throws DbError.
std::vector<ReportEvent> read_report_events(Database& db, const EventReportRequest& request);

// Lines of 78 columns: a header ("Index", "Time", "Lat", "Lon", "H"), then
// per event its identifier, origin time, latitude, longitude and depth,
// followed by its picks (station, channel, phase, onset and first motion
// letters, deltim, time, residual, amplitude, period). A text longer than
// its column pushes the rest of the line to the right.
std::string report_preview(const std::vector<ReportEvent>& events);

// The whole page; `from_text` and `to_text` name the interval in its title.
std::string report_html(const std::vector<ReportEvent>& events, std::string_view from_text,
                        std::string_view to_text, bool with_picks);

// "&", "<", ">", '"' and "'" as character references.
std::string html_escape(std::string_view text);

// Writes `html` atomically to a new file "kroXXXXXX.html" (a unique name)
// in `folder`, which must exist; gives its path.
Status write_report_page(const std::string& folder, const std::string& html, std::string& path);

}  // namespace kro
