/*
 * Lists the indexes to add to the main and CSS schemas and creates those that are missing. Each
 * step is checked against the catalogue by its own name, then against a covering index whose
 * definition holds a given text, and only then executed. The catalogue is PostgreSQL's pg_indexes
 * or SQLite's sqlite_master, chosen from the connection's DBMS name. A DbError on one step is
 * swallowed, so the remaining steps still run.
 */
#include "db/index_upgrade.hpp"

#include <cctype>
#include <string>

#include "db/schema.hpp"

namespace kro {

const std::vector<IndexStep>& main_index_steps() {
    static const std::vector<IndexStep> steps = {
        {"FILELIST_TQTY", "CREATE INDEX FILELIST_TQTY ON FILELIST (TQTY)"},
        {"FILELIST_UPPER_STA_CH_TBEGIN",
         "CREATE INDEX FILELIST_UPPER_STA_CH_TBEGIN ON FILELIST (upper(STA), upper(CH), TBEGIN)",
         "FILELIST_STA_CH_TBEGIN", "UPPER("},
    };
    return steps;
}

const std::vector<IndexStep>& css_index_steps() {
    static const std::vector<IndexStep> steps = {
        {"WFDISC_DURATION", "CREATE INDEX WFDISC_DURATION ON WFDISC ((ENDTIME-TIME))"},
    };
    return steps;
}

std::optional<std::string> index_definition(Connection& connection, std::string_view name) {
    const bool postgres = dialect_of(connection.dbms_name()) == SqlDialect::Postgres;
    Statement s(connection);
    // Every dialect other than PostgreSQL is queried through sqlite_master. coalesce turns a NULL
    // definition into an empty one.
    s.execute(postgres ? "select indexdef from pg_indexes where schemaname=current_schema() and "
                         "upper(indexname)=upper(?)"
                       : "select coalesce(sql,'') from sqlite_master where type='index' and upper(name)=upper(?)",
              {std::string(name)});
    // No row means no such index. A row with NULL text gives an empty string, so presence stays
    // apart from content.
    if (!s.fetch()) return std::nullopt;
    return s.text(1).value_or("");
}

bool index_exists(Connection& connection, std::string_view name) { return index_definition(connection, name).has_value(); }

namespace {

bool covered(Connection& connection, const IndexStep& step) {
    if (step.covering_index.empty()) return false;
    std::optional<std::string> definition = index_definition(connection, step.covering_index);
    if (!definition) return false;
    // Upper-casing the definition lets the capitalised covering text match whatever case the
    // catalogue keeps.
    for (char& c : *definition) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return definition->find(step.covering_text) != std::string::npos;
}

}  // namespace

int add_missing_indexes(Connection& connection, const std::vector<IndexStep>& steps) {
    int created = 0;
    for (const IndexStep& step : steps) {
        try {
            // A DbError from either lookup or from the CREATE skips only this step. created counts
            // only statements that ran.
            if (index_exists(connection, step.name) || covered(connection, step)) continue;
            connection.execute(step.statement);
            ++created;
        } catch (const DbError&) {
            // Left for a later connection that may change the database.
        }
    }
    return created;
}

}  // namespace kro
