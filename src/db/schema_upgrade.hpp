#pragma once
// Brings an older main database up to date: columns that later versions
// added are created when missing; nothing is ever dropped or changed.

#include <string>
#include <string_view>
#include <vector>

#include "core/messenger.hpp"
#include "db/odbc.hpp"

namespace kro {

// The name of the comment column of ORIGIN.
enum class CommentColumn { Comment, Comments };
std::string_view column_name(CommentColumn column);

// One row of the upgrade: the column probed and the statement that adds it
// (empty for the probe that only chooses the comment column).
struct UpgradeStep {
    std::string_view table;
    std::string_view column;
    std::string_view statement;
};

// Every step, in the order they run.
const std::vector<UpgradeStep>& upgrade_steps();

// What a probe of one column found. Unknown: the probe failed for another
// reason than a missing column or table; `failure` tells whether the
// database was locked or busy, `message` is the driver's text.
struct ColumnProbe {
    enum class State { Present, Missing, Unknown };
    State state = State::Unknown;
    DbFailure failure = DbFailure::Other;
    std::string message;
};

// Prepares and runs "select <column> from <table> where 1=0" on a new
// statement: Present when it succeeds, Missing when the driver says the
// column or the table is not there (classify_failure), Unknown otherwise.
// `table` and `column` are names from this program, never user text.
ColumnProbe probe_column(Connection& connection, std::string_view table, std::string_view column);

// Runs every step: a missing column is added; a failing ALTER is reported
// ("Error adding field %s in table %s" followed by the driver's message,
// caption "Database error") and the next step runs. When a probe cannot
// tell whether a column is there, or an ALTER finds the database locked or
// busy, the upgrade stops with one message (caption "Database error": the
// database is locked or busy, or its columns could not be checked, with the
// driver's text) and adds nothing more.
struct SchemaUpgrade {
    CommentColumn comment = CommentColumn::Comment;  // found by the probe; COMMENT when it did not run
    bool checked = false;  // every column was probed (whether or not every ALTER worked)
};
SchemaUpgrade upgrade_schema(Connection& connection, Messenger& messenger);

}  // namespace kro
