#pragma once
// Removing an event's origin from the CSS 3.0 database.

namespace kro {

class Database;

// Deletes the ORIGIN row with ORID `orid` from the CSS 3.0 database; the
// rows of the other tables are left alone. Nothing is done when that
// database is not connected or `orid` is negative. A database error is
// shown with the driver's text (error icon) through the database's
// messenger. True when a row was deleted.
bool delete_css_origin(Database& db, int orid);

}  // namespace kro
