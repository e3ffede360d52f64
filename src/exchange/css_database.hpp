#pragma once
// The current event stored in the CSS 3.0 database: one ORIGIN row keyed by
// the event's orid; per own pick an ARRIVAL row (keyed by the pick's arid,
// shared with the main database), an ASSOC row linking it to the origin,
// with a measured amplitude an AMPLITUDE row and a STAMAG row per station
// magnitude, and with a comment a REMARK row. Predicted marks are not
// arrivals and are not stored.
//
// Every value is bound to a parameter marker, so names and comments with
// quotes are stored as they are.

#include "core/status.hpp"
#include "phases/phase_storage.hpp"

namespace kro {

class Database;

// Stores the event of `scope` in the CSS 3.0 database. First draws the
// identifiers it lacks from the counters, each committed on its own (an
// identifier once handed out is never handed out again, even when the save
// fails): the orid when it is -1, an arid for every own pick without one, a
// commid for every commented pick without one, and for every measured
// amplitude an ampid and a magid per station magnitude (Mb, Ms not -1).
// A counter that gives nothing shows "Error getting new ORID" (the orid
// stays -1), "... ARID", "... COMMID", "... AMPID" or "... MAGID" and
// writes nothing.
//
// Then, in one transaction on the CSS connection: the ORIGIN row is edited
// or added, the rows of the event's earlier picks (its ASSOC rows and the
// ARRIVAL, AMPLITUDE and STAMAG rows of their arids) are deleted, and each
// own pick's rows are written; REMARK rows are added at each save. A
// database error rolls the whole save back, is shown with the driver's
// text and gives a failure. Fails without a message when the CSS 3.0
// database is not connected.
Status save_event_css(Database& db, PhaseListScope scope);

}  // namespace kro
