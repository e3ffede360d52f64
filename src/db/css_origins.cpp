/*
 * Deletes one ORIGIN row from the CSS database, showing any driver error to the user and telling
 * whether a row went.
 */
#include "db/css_origins.hpp"

#include "db/database.hpp"

namespace kro {

bool delete_css_origin(Database& db, int orid) {
    if (!db.css_connected() || orid < 0) return false;
    try {
        Statement s(db.css());
        // NoData means no row had that ORID.
        if (s.execute("delete from ORIGIN where ORID=?", {orid}) == SqlOutcome::NoData) return false;
        return s.row_count() > 0;
    } catch (const DbError& e) {
        db.context().messenger->message_box(e.what(), "Database error", MessageIcon::Error, MessageButtons::Ok);
        return false;
    }
}

}  // namespace kro
