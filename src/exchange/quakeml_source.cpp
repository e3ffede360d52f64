/*
 * Builds a StoredEvent from the main database. Each ARRIVAL row of the event's key becomes a pick,
 * and rows that cannot become one are counted as skipped. The first ORIGIN row then supplies the
 * hypocentre, comment, orid, magnitudes, their uncertainties and the RMS, DH and DZ errors. Absent
 * columns, and columns a float cannot hold, fall back to the "not known" values the export
 * expects.
 */
#include "exchange/quakeml_source.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include "db/database.hpp"
#include "db/events.hpp"
#include "phases/phase_storage.hpp"

namespace kro {

namespace {

// A column value that a single-precision field can hold; nothing otherwise.
std::optional<float> single(const std::optional<double>& v) {
    // Missing, NaN, infinite and out-of-float-range values give nothing, so 1e40 never reaches the
    // cast as an infinite float.
    if (!v || !std::isfinite(*v) || std::fabs(*v) > std::numeric_limits<float>::max()) return std::nullopt;
    return static_cast<float>(*v);
}

}  // namespace

StoredEvent read_stored_event(Database& db, const std::string& eventid, const StationTable& stations,
                              const PhaseNameTable& names) {
    StoredEvent out;
    CurrentEvent& event = out.event;
    event.event_id = eventid;
    const std::string key = event_key(eventid);
    const auto arrivals = read_arrivals(db.main(), key);
    for (const ArrivalRow& row : arrivals) {
        if (auto pick = pick_from_arrival(row, stations, names)) event.picks.insert_phase(*pick);
        else ++out.skipped;
    }
    const auto origins = read_origins(db.main(), db.comment_column(), key);
    // Set before the origin check, so an event that has arrivals but no ORIGIN row still counts as
    // found.
    out.found = !arrivals.empty() || !origins.empty();
    if (origins.empty()) return out;
    // Only the first ORIGIN row is read when several come back.
    const OriginRow& row = origins.front();
    Hypocentre& h = event.hypocentre;
    const auto lat = single(row.lat), lon = single(row.lon), depth = single(row.depth);
    // All three must fit a float; otherwise latitude, longitude and depth keep the Hypocentre's
    // own values.
    h.defined = lat && lon && depth;
    if (h.defined) {
        h.latitude = *lat;
        h.longitude = *lon;
        h.depth = *depth;
    }
    // The origin time is taken even when the hypocentre is not defined, with 0 when the column is
    // empty.
    h.origin_time = row.origintime.value_or(0.0);
    event.comment = row.comment.value_or("");
    event.orid = row.orid.value_or(-1);
    event.mb = single(row.mb).value_or(kNoEventMagnitude);
    event.ms = single(row.ms).value_or(kNoEventMagnitude);
    event.mb_uncertainty = single(row.mbunc).value_or(-1.0f);
    event.ms_uncertainty = single(row.msunc).value_or(-1.0f);
    out.errors.rms = row.rms.value_or(-1.0);
    out.errors.horizontal_error_km = row.dh.value_or(-1.0);
    out.errors.depth_error_km = row.dz.value_or(-1.0);
    return out;
}

}  // namespace kro
