#pragma once
// The event of the main database as the QuakeML export takes it: read
// only, without drawing identifiers or touching the current event of a
// window.

#include <string>

#include "data/station_table.hpp"
#include "exchange/quakeml.hpp"
#include "phases/current_event.hpp"
#include "phases/phase_names.hpp"

namespace kro {

class Database;

struct StoredEvent {
    CurrentEvent event;
    OriginErrors errors;  // RMS, DH and DZ of the ORIGIN row
    bool found = false;   // the event has an ORIGIN row or an ARRIVAL row
    int skipped = 0;      // ARRIVAL rows naming a station, channel or phase not in the tables
};

// The ARRIVAL rows of `eventid` become the picks (in time order), its ORIGIN
// row the hypocentre (defined when latitude, longitude and depth are
// there), origin time, comment, magnitudes and errors. Throws DbError.
StoredEvent read_stored_event(Database& db, const std::string& eventid, const StationTable& stations,
                              const PhaseNameTable& names);

}  // namespace kro
