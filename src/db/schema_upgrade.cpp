/*
 * Walks a fixed list of table and column pairs against the main database. Each column is probed
 * with an empty select and added with its ALTER statement when the probe reports it missing.
 * probe_column turns a failed probe into Present, Missing or Unknown by passing the driver's error
 * to classify_failure. upgrade_schema stops at the first Unknown probe, or at an ALTER that finds
 * the database busy, and shows one message through the Messenger. The ORIGIN COMMENTS row only
 * records which comment column ORIGIN has, and checked is set only when the loop runs to its end.
 */
#include "db/schema_upgrade.hpp"

#include <cstdio>
#include <string>

namespace kro {

// Comments gives "COMMENTS"; Comment, and any other value, gives "COMMENT".
std::string_view column_name(CommentColumn column) {
    return column == CommentColumn::Comments ? "COMMENTS" : "COMMENT";
}

const std::vector<UpgradeStep>& upgrade_steps() {
    // A function-local static, built on the first call and shared by every later call. The ORIGIN
    // COMMENTS row has an empty statement: upgrade_schema uses it only to choose the comment
    // column and never executes it.
    static const std::vector<UpgradeStep> steps = {
        {"SITE", "NINDEX", "ALTER TABLE SITE ADD NINDEX int"},
        {"ARRIVAL", "DIST", "ALTER TABLE ARRIVAL ADD DIST float"},
        {"FILELIST", "FOFF", "ALTER TABLE FILELIST ADD FOFF INT"},
        {"ORIGIN", "COMMENTS", ""},
        {"ARRIVAL", "ARID", "ALTER TABLE ARRIVAL ADD ARID INT"},
        {"ORIGIN", "ORID", "ALTER TABLE ORIGIN ADD ORID INT"},
        {"FILELIST", "CALIB", "ALTER TABLE FILELIST ADD CALIB FLOAT"},
        {"FILELIST", "CALPER", "ALTER TABLE FILELIST ADD CALPER FLOAT"},
        {"ARRIVAL", "MB", "ALTER TABLE ARRIVAL ADD MB FLOAT"},
        {"ARRIVAL", "CODA", "ALTER TABLE ARRIVAL ADD CODA FLOAT"},
        {"ARRIVAL", "MS", "ALTER TABLE ARRIVAL ADD MS FLOAT"},
        {"ARRIVAL", "AMPTIME", "ALTER TABLE ARRIVAL ADD AMPTIME FLOAT"},
        {"ARRIVAL", "REGCLASS", "ALTER TABLE ARRIVAL ADD REGCLASS FLOAT"},
        {"ARRIVAL", "MCODA", "ALTER TABLE ARRIVAL ADD MCODA FLOAT"},
        {"ARRIVAL", "MPSP", "ALTER TABLE ARRIVAL ADD MPSP FLOAT"},
        {"ARRIVAL", "MPLP", "ALTER TABLE ARRIVAL ADD MPLP FLOAT"},
        {"ARRIVAL", "CHANTYPE", "ALTER TABLE ARRIVAL ADD CHANTYPE VARCHAR(4)"},
        {"ARRIVAL", "REMARK", "ALTER TABLE ARRIVAL ADD REMARK VARCHAR(128)"},
        {"ARRIVAL", "AFILTYPE", "ALTER TABLE ARRIVAL ADD AFILTYPE VARCHAR(128)"},
        {"ARRIVAL", "PFILTYPE", "ALTER TABLE ARRIVAL ADD PFILTYPE VARCHAR(128)"},
        {"ARRIVAL", "MWA", "ALTER TABLE ARRIVAL ADD MWA FLOAT"},
        {"ORIGIN", "MB", "ALTER TABLE ORIGIN ADD MB FLOAT"},
        {"ORIGIN", "MBUNC", "ALTER TABLE ORIGIN ADD MBUNC FLOAT"},
        {"ORIGIN", "MS", "ALTER TABLE ORIGIN ADD MS FLOAT"},
        {"ORIGIN", "MSUNC", "ALTER TABLE ORIGIN ADD MSUNC FLOAT"},
    };
    return steps;
}

ColumnProbe probe_column(Connection& connection, std::string_view table, std::string_view column) {
    ColumnProbe probe;
    try {
        Statement statement(connection);
        // The where 1=0 clause returns no rows, so success shows only that the server accepted the
        // column and table names. The names are joined into the SQL text unquoted.
        statement.prepare("select " + std::string(column) + " from " + std::string(table) + " where 1=0");
        statement.execute_prepared();
        probe.state = ColumnProbe::State::Present;
    } catch (const DbError& e) {
        // The DBMS name is needed because SQLite reports every error as HY000 and is told apart
        // only by it. Busy and Other both leave the state Unknown, and the kind is kept in failure
        // for the caller.
        const DbFailure failure = classify_failure(e, connection.dbms_name());
        probe.state = failure == DbFailure::MissingObject ? ColumnProbe::State::Missing : ColumnProbe::State::Unknown;
        probe.failure = failure;
        probe.message = e.what();
    }
    return probe;
}

namespace {

// Every message of the upgrade uses the caption "Database error", no icon and only an Ok button.
void report(Messenger& messenger, const std::string& text) {
    messenger.message_box(text, "Database error", MessageIcon::None, MessageButtons::Ok);
}

std::string step_name(const UpgradeStep& step) {
    return "column " + std::string(step.column) + " of table " + std::string(step.table);
}

void report_busy(Messenger& messenger, const UpgradeStep& step, const std::string& driver_text) {
    report(messenger, "The database is locked or busy (at " + step_name(step) +
                          "); its tables were not brought up to date. Try again when the other program or session "
                          "has finished.\n" +
                          driver_text);
}

}  // namespace

// The DBMS name is read once here to classify ALTER failures; each probe reads its own.
SchemaUpgrade upgrade_schema(Connection& connection, Messenger& messenger) {
    SchemaUpgrade result;
    const std::string dbms = connection.dbms_name();
    for (const UpgradeStep& step : upgrade_steps()) {
        const ColumnProbe probe = probe_column(connection, step.table, step.column);
        // An Unknown probe ends the whole upgrade at once. Later steps are neither probed nor
        // applied, checked stays false, and comment keeps what the ORIGIN COMMENTS step set, or
        // COMMENT if that fourth step was not reached.
        if (probe.state == ColumnProbe::State::Unknown) {
            if (probe.failure == DbFailure::Busy)
                report_busy(messenger, step, probe.message);
            else
                report(messenger, "The columns of the database could not be checked (at " + step_name(step) +
                                      "); its tables were not brought up to date.\n" + probe.message);
            return result;
        }
        const bool exists = probe.state == ColumnProbe::State::Present;
        // For the row without a statement, a present COMMENTS column selects Comments and a
        // missing one selects Comment; no ALTER is tried.
        if (step.statement.empty()) {
            result.comment = exists ? CommentColumn::Comments : CommentColumn::Comment;
            continue;
        }
        if (exists) continue;
        // A failed ALTER that is not busy is reported and the loop goes on to the next step. A
        // busy failure returns at once without setting checked.
        try {
            connection.execute(step.statement);
        } catch (const DbError& e) {
            if (classify_failure(e, dbms) == DbFailure::Busy) {
                report_busy(messenger, step, e.what());
                return result;
            }
            // %.*s is used because string_view data need not end in a null byte; snprintf cuts the
            // text to fit the 128-byte buffer. The driver's text is appended with no separator.
            char text[128];
            std::snprintf(text, sizeof text, "Error adding field %.*s in table %.*s", static_cast<int>(step.column.size()),
                          step.column.data(), static_cast<int>(step.table.size()), step.table.data());
            report(messenger, std::string(text) + e.what());
        }
    }
    // Reached only when every step was probed, whether or not each ALTER succeeded.
    result.checked = true;
    return result;
}

}  // namespace kro
