#pragma once
// Moving the event's pick list to and from its stores: the main database
// (ARRIVAL and ORIGIN rows of the event), the CSS 3.0 database (read by
// orid) and phase-list files (.arr). The phase-list window and kro-cli
// both run these. Each load replaces or extends `event.picks` and tells
// the windows through the notifier; messages for the user go through the
// messenger.

#include <optional>
#include <string>

#include "core/messenger.hpp"
#include "core/observers.hpp"
#include "core/status.hpp"
#include "data/station_table.hpp"
#include "db/events.hpp"
#include "phases/arr_file.hpp"
#include "phases/current_event.hpp"
#include "phases/phase_names.hpp"

namespace kro {

class Database;

// What the storage operations work on: the current event with its picks,
// the tables the picks' keys point into, and where news goes.
struct PhaseListScope {
    CurrentEvent& event;
    const StationTable& stations;
    const PhaseNameTable& names;
    EventNotifier& notifier;
    Messenger& messenger;
};

// The event identifier as the database rows carry it: the current
// identifier is padded with blanks, the rows' values are not.
std::string event_key(const std::string& event_id);

// The ARRIVAL row of an own pick (the arid as the pick has it).
ArrivalRow arrival_row(const SEISMIC_PHASE& pick, const std::string& eventid, const StationTable& stations,
                       const PhaseNameTable& names, const DbTimestamp& lddate);
// The pick of an ARRIVAL row; nothing when its station, channel (exact
// name) or phase is not in the tables. Included only when its curve is
// available.
std::optional<SEISMIC_PHASE> pick_from_arrival(const ArrivalRow& row, const StationTable& stations,
                                               const PhaseNameTable& names);

struct MainSaveReport {
    int rows = 0;                // ARRIVAL rows written (the own picks)
    bool css_requested = false;  // the CSS 3.0 copy was due (connected and SAVETOCSSDB set)
    bool css_written = false;
};

// The main-database part of "Save list of phases to DB" for the current
// event (the whole command, with the CSS 3.0 copy, is save_phase_list of
// exchange/phase_list_save.hpp): draws the orid when it is -1 and an arid
// for every own pick without one, then in one transaction deletes the
// event's ARRIVAL rows, writes one row per own pick and writes (or adds)
// the event's ORIGIN row. A database error is shown with the driver's text
// and gives a failure; nothing of the event is changed then. Fills `rows`
// of the report.
Status save_phases_to_main(Database& db, PhaseListScope scope, MainSaveReport* report = nullptr);

// "Save in database" of the location results: the ORIGIN row of `eventid`
// takes the coordinates, origin time, comment and orid, with LDDATE now.
// Fails, saying so, when the database is not connected, has no such row,
// or reports an error (shown with the driver's text).
struct HypocentreRecord {
    double latitude = 0.0;
    double longitude = 0.0;
    double depth = 0.0;
    double origin_time = 0.0;
    std::string comment;
    int orid = -1;
};
Status save_hypocentre_to_main(Database& db, const std::string& eventid, const HypocentreRecord& record,
                               Messenger& messenger);

// "Load list of phases from DB" for the current event identifier: the
// event's ARRIVAL rows become the list (rows naming an unknown station,
// channel or phase are skipped) and its ORIGIN row the hypocentre, orid,
// comment and event magnitudes. A database error is shown with the
// driver's text and leaves the list as it was. Gives in `found` whether
// the event has an ORIGIN row or any ARRIVAL row.
Status load_phases_from_main(Database& db, PhaseListScope scope, bool* found = nullptr);

// The ORIGIN part of the load alone: comment, hypocentre (defined when
// latitude, longitude and depth are present), orid (drawn when null),
// magnitudes. Without a row the hypocentre is undefined, a new orid is
// drawn and Mb and Ms are -999. Gives whether the row exists. Throws DbError.
bool load_event_origin(Database& db, CurrentEvent& event);

// "Load list of phases from secondary DB": the arrivals associated with
// `orid` in the CSS 3.0 database become the list, the origin row the
// hypocentre and magnitudes. A failed query is shown and changes nothing.
Status load_phases_from_css(Database& db, PhaseListScope scope, int orid);

// "Load list of phases from file" (`add` false: the list is emptied first)
// and "Add list of phases from file". A file that cannot be read changes
// nothing and gives a failure.
Status read_phase_file(const std::string& path, PhaseListScope scope, bool add, ArrReadReport* report = nullptr);

}  // namespace kro
