/*
 * Stores the current event's phase list and keeps the identifiers of the main and CSS 3.0
 * databases in step. save_phase_list runs the main save, then an optional CSS copy, then the orid
 * update of the main ORIGIN row. record_css_identifiers writes the orid and the own picks' arids
 * into the main database in one transaction.
 */
#include "exchange/phase_list_save.hpp"

#include "db/database.hpp"
#include "db/events.hpp"
#include "exchange/css_database.hpp"
#include "phases/station_names.hpp"

namespace kro {

Status save_phase_list(Database& db, PhaseListScope scope, bool save_to_css, MainSaveReport* report) {
    MainSaveReport local;
    // Without a caller's report, a local one collects the counts, so the save steps always have
    // somewhere to write.
    MainSaveReport& out = report ? *report : local;
    // A failed main save returns at once; no CSS copy and no orid update follow.
    if (Status s = save_phases_to_main(db, scope, &out); !s) return s;

    Status css;
    // The CSS copy runs only when it was asked for and the CSS database is connected.
    out.css_requested = save_to_css && db.css_connected();
    if (out.css_requested) {
        css = save_event_css(db, scope);
        out.css_written = css.ok();
        if (css)
            scope.messenger.message_box("List of phases successfully saved in DB CSS 3.0", kStandardCaption,
                                        MessageIcon::Warning, MessageButtons::Ok);
        else
            scope.messenger.message_box("DB write error CSS 3.0", kStandardCaption, MessageIcon::Error,
                                        MessageButtons::Ok);
    }

    try {
        // This runs whether the CSS copy succeeded or not, so the main ORIGIN row always gets the
        // current orid after a main save.
        update_origin_orid(db.main(), scope.event.orid, event_key(scope.event.event_id));
    } catch (const DbError& e) {
        const std::string text = std::string("Error at update of orid in ORIGIN of main KRO base\n") + e.what();
        scope.messenger.message_box(text, "Database error", MessageIcon::Error, MessageButtons::Ok);
        return Status::failure(text);
    }
    // css keeps its default success when no copy was asked for, so only a failed CSS copy ends
    // here, after the orid update has already been made.
    if (!css) return Status::failure("DB write error CSS 3.0: " + css.message());
    return {};
}

Status record_css_identifiers(Database& db, PhaseListScope scope) {
    const std::string eventid = event_key(scope.event.event_id);
    try {
        Connection& c = db.main();
        Transaction transaction(c);
        update_origin_orid(c, scope.event.orid, eventid);
        for (const SEISMIC_PHASE& p : scope.event.picks) {
            // Only the event's own picks get their arid recorded.
            if (p.own == 0) continue;
            // Rows are found by trimmed station, channel and phase name; a pick whose row is
            // missing updates nothing and raises no error.
            c.execute("update ARRIVAL set ARID=? where EVENTID=? and RTRIM(STA)=? and RTRIM(CHAN)=? and RTRIM(IPHASE)=?",
                      {p.arid, eventid, station_name(scope.stations, p.station_index),
                       channel_name(scope.stations, p.station_index, p.channel_index),
                       scope.names.phase_name(p.phase_index)});
        }
        // The commit comes only after every update has run, so a DbError skips it.
        transaction.commit();
    } catch (const DbError& e) {
        scope.messenger.message_box(e.what(), "Database error", MessageIcon::Error, MessageButtons::Ok);
        return Status::failure(e.what());
    }
    return {};
}

}  // namespace kro
