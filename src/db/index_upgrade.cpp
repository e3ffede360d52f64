#include "db/index_upgrade.hpp"

#include <string>

#include "db/schema.hpp"

namespace kro {

const std::vector<IndexStep>& main_index_steps() {
    static const std::vector<IndexStep> steps = {
        {"FILELIST_TQTY", "CREATE INDEX FILELIST_TQTY ON FILELIST (TQTY)"},
    };
    return steps;
}

const std::vector<IndexStep>& css_index_steps() {
    static const std::vector<IndexStep> steps = {
        {"WFDISC_DURATION", "CREATE INDEX WFDISC_DURATION ON WFDISC ((ENDTIME-TIME))"},
    };
    return steps;
}

bool index_exists(Connection& connection, std::string_view name) {
    const bool postgres = dialect_of(connection.dbms_name()) == SqlDialect::Postgres;
    Statement s(connection);
    s.execute(postgres ? "select 1 from pg_indexes where schemaname=current_schema() and upper(indexname)=upper(?)"
                       : "select 1 from sqlite_master where type='index' and upper(name)=upper(?)",
              {std::string(name)});
    return s.fetch();
}

int add_missing_indexes(Connection& connection, const std::vector<IndexStep>& steps) {
    int created = 0;
    for (const IndexStep& step : steps) {
        try {
            if (index_exists(connection, step.name)) continue;
            connection.execute(step.statement);
            ++created;
        } catch (const DbError&) {
            // Left for a later connection that may change the database.
        }
    }
    return created;
}

}  // namespace kro
