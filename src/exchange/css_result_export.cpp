/*
 * Reads events from the main database and runs them through the CSS flat-file builder.
 * events_in_range or read_origins give each event's origin values, read_picks turns its ARRIVAL
 * rows into picks, add_database_event formats both under shared counters, and write_set writes the
 * files and fills the report. All reading and formatting happen inside a try block before writing
 * begins, so a DbError ends the export with its text and no file is touched.
 */
#include "exchange/css_result_export.hpp"

#include <cmath>
#include <optional>
#include <vector>

#include "db/database.hpp"
#include "db/events.hpp"
#include "exchange/css_flat_files.hpp"
#include "phases/phase_storage.hpp"

namespace kro {

namespace {

struct ExportEvent {
    std::string eventid;
    CssOrigin origin;
};

// Each missing column becomes -999 except the origin time, which keeps the CssOrigin no-time
// default; orid, jdate and nass are set later by add_database_event.
CssOrigin origin_of(std::optional<double> lat, std::optional<double> lon, std::optional<double> depth,
                    std::optional<double> time, std::optional<double> mb, std::optional<double> ms) {
    CssOrigin o;
    o.lat = lat.value_or(-999.0);
    o.lon = lon.value_or(-999.0);
    o.depth = depth.value_or(-999.0);
    o.time = time.value_or(o.time);
    o.mb = mb.value_or(-999.0);
    o.ms = ms.value_or(-999.0);
    return o;
}

// The event's picks that name a known station, channel and phase, by time.
KROPhases read_picks(Database& db, const std::string& eventid, const StationTable& stations,
                     const PhaseNameTable& names, int* rows = nullptr) {
    KROPhases picks;
    const std::vector<ArrivalRow> arrivals = read_arrivals(db.main(), eventid);
    // Counts the ARRIVAL rows before filtering, so the single-event export can tell an event
    // without rows from one whose rows name nothing known.
    if (rows) *rows = static_cast<int>(arrivals.size());
    for (const ArrivalRow& row : arrivals)
        if (auto p = pick_from_arrival(row, stations, names)) picks.insert_phase(*p);
    return picks;
}

std::vector<ExportEvent> events_in_range(Connection& c, double from, double to) {
    // The bounds are truncated toward zero (100.9 becomes 100) and each is bound twice, once for
    // arrival times and once for origin times.
    const double t1 = std::trunc(from), t2 = std::trunc(to);
    Statement s(c);
    s.execute("select distinct ORIGIN.ORID, ORIGIN.EVENTID, ORIGIN.LON, ORIGIN.LAT, ORIGIN.DEPTH, "
              "ORIGIN.ORIGINTIME, ORIGIN.MB, ORIGIN.MS from ORIGIN, ARRIVAL "
              "where ORIGIN.EVENTID = ARRIVAL.EVENTID and ((ARRIVAL.ITIME >= ? and ARRIVAL.ITIME <= ?) or "
              "(ORIGIN.ORIGINTIME >= ? and ORIGIN.ORIGINTIME <= ?)) order by ORIGIN.ORIGINTIME desc",
              {t1, t2, t1, t2});
    std::vector<ExportEvent> events;
    while (s.fetch()) {
        const auto orid = s.integer(1);
        const auto eventid = s.text(2);
        const auto lon = s.real(3), lat = s.real(4), depth = s.real(5), time = s.real(6), mb = s.real(7),
                   ms = s.real(8);
        // A row lacking orid or event identifier is dropped; missing coordinates or magnitudes
        // only give -999 in those fields.
        if (!orid || !eventid) continue;
        events.push_back({*eventid, origin_of(lat, lon, depth, time, mb, ms)});
    }
    return events;
}

Status write_set(const std::string& folder, const std::string& base, const CssResultSet& set, int events,
                 int arrivals, CssExportReport* report) {
    if (Status s = write_css_result_files(folder, base, set); !s) return s;
    // The report is filled only after every file was written.
    if (report) *report = {events, arrivals, base};
    return {};
}

}  // namespace

Status export_range_css_files(Database& db, const StationTable& stations, const PhaseNameTable& names, double from,
                              double to, const std::string& folder, const std::string& lddate,
                              CssExportReport* report) {
    CssResultSet set;
    CssExportCounters counters;
    try {
        for (const ExportEvent& e : events_in_range(db.main(), from, to))
            add_database_event(set, e.origin, read_picks(db, e.eventid, stations, names), stations, names, counters,
                               lddate);
    } catch (const DbError& e) {
        return Status::failure(e.what());
    }
    // The counters start at 1 and end one past the last number used: three events leave
    // counters.event at 4, reported as 3.
    return write_set(folder, css_range_base_name(from, to), set, counters.event - 1, counters.arrival - 1, report);
}

Status export_event_css_files(Database& db, const StationTable& stations, const PhaseNameTable& names,
                              const std::string& eventid, const std::string& folder, const std::string& lddate,
                              CssExportReport* report) {
    // The same normalised key is used to read the rows and as the base name of the files.
    const std::string key = event_key(eventid);
    CssResultSet set;
    CssExportCounters counters;
    try {
        const std::vector<OriginRow> origins = read_origins(db.main(), db.comment_column(), key);
        int rows = 0;
        const KROPhases picks = read_picks(db, key, stations, names, &rows);
        // Fails only when both are empty; ARRIVAL rows that name no known station, channel or
        // phase still let the event through, without picks.
        if (origins.empty() && rows == 0)
            return Status::failure("Event '" + key + "' is not in the main database (no ORIGIN or ARRIVAL row)");
        CssOrigin origin;
        if (!origins.empty()) {
            // Only the first origin row is used; with none, the origin keeps all its defaults.
            const OriginRow& o = origins.front();
            origin = origin_of(o.lat, o.lon, o.depth, o.origintime, o.mb, o.ms);
        }
        add_database_event(set, origin, picks, stations, names, counters, lddate);
    } catch (const DbError& e) {
        return Status::failure(e.what());
    }
    return write_set(folder, key, set, 1, counters.arrival - 1, report);
}

}  // namespace kro
