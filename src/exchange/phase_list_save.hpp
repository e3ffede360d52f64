#pragma once
// "Save list of phases to DB": the event's picks into the main database,
// then their copy in the CSS 3.0 database, then the orid of the event
// recorded in its main ORIGIN row. The phase-list window and kro-cli both
// run it.

#include "core/status.hpp"
#include "phases/phase_storage.hpp"

namespace kro {

class Database;

// save_phases_to_main; when that succeeds, `save_to_css` is set
// (SAVETOCSSDB) and the CSS 3.0 database is connected, save_event_css with
// "DB write error CSS 3.0" (error box) when it fails, else "List of phases
// successfully saved in DB CSS 3.0" (warning box); then "update ORIGIN set
// ORID=..." of the event in the main database ("Error at update of orid in
// ORIGIN of main KRO base" and the driver's text when it fails). A failed
// CSS copy leaves the main save in place and gives a failure.
Status save_phase_list(Database& db, PhaseListScope scope, bool save_to_css, MainSaveReport* report = nullptr);

// After the event was stored in the CSS 3.0 database on its own (without a
// save of the list): its orid and the arids of its own picks written into
// the event's ORIGIN and ARRIVAL rows of the main database (rows found by
// station, channel and phase name), in one transaction, so both databases
// carry the same identifiers. A database error is shown with the driver's
// text and gives a failure.
Status record_css_identifiers(Database& db, PhaseListScope scope);

}  // namespace kro
