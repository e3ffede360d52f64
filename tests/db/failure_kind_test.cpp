// Failed statements told apart by their diagnostics, without a server.

#include <gtest/gtest.h>

#include "db/odbc.hpp"

namespace kro {
namespace {

// What the upgrade makes of a driver's diagnostics: SQLSTATEs first, and the
// SQLite driver's native codes and texts, whose states are all HY000.
TEST(DbFailureKind, FromStateNativeCodeAndText) {
    struct Case {
        const char* state;
        long native;
        const char* text;
        const char* dbms;
        DbFailure kind;
    } cases[] = {
        {"42703", 1, "ERROR: column \"b\" does not exist", "PostgreSQL", DbFailure::MissingObject},
        {"42P01", 1, "ERROR: relation \"x\" does not exist", "PostgreSQL", DbFailure::MissingObject},
        {"42S22", 0, "Column not found", "Other", DbFailure::MissingObject},
        {"55P03", 1, "ERROR: canceling statement due to lock timeout", "PostgreSQL", DbFailure::Busy},
        {"57014", 1, "ERROR: canceling statement due to statement timeout", "PostgreSQL", DbFailure::Busy},
        {"HYT00", 0, "Timeout expired", "Other", DbFailure::Busy},
        {"42501", 1, "ERROR: permission denied for table site", "PostgreSQL", DbFailure::Other},
        {"HY000", 1, "[SQLite]no such column: B (1)", "SQLite", DbFailure::MissingObject},
        {"HY000", 1, "[SQLite]no such table: X (1)", "SQLite", DbFailure::MissingObject},
        {"HY000", 5, "[SQLite]database is locked (5)", "SQLite", DbFailure::Busy},
        {"HY000", 6, "[SQLite]database table is locked (6)", "SQLite", DbFailure::Busy},
        {"HY000", 517, "[SQLite]database is locked (517)", "SQLite", DbFailure::Busy},
        {"HY000", 1, "[SQLite]near \"x\": syntax error (1)", "SQLite", DbFailure::Other},
        {"HY000", 5, "driver error 5", "PostgreSQL", DbFailure::Other},
    };
    for (const Case& c : cases)
        EXPECT_EQ(classify_failure(DbError(c.text, c.state, c.native), c.dbms), c.kind) << c.text;
}

}  // namespace
}  // namespace kro
