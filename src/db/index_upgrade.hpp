#pragma once
// Indexes that later versions added to the main and CSS 3.0 schemas,
// created in older databases when missing. The statements that need them
// are correct without them, only slower, so a database that cannot be
// changed (read-only, locked, without the rights, without the table) is
// left as it is without a word.

#include <string_view>
#include <vector>

#include "db/odbc.hpp"

namespace kro {

struct IndexStep {
    std::string_view name;
    std::string_view statement;  // "CREATE INDEX <name> ON ..."
};

const std::vector<IndexStep>& main_index_steps();
const std::vector<IndexStep>& css_index_steps();

// Whether an index of that name (any case) is in the database: SQLite's
// schema table, or PostgreSQL's catalogue for the current schema. Throws
// DbError when the catalogue cannot be read.
bool index_exists(Connection& connection, std::string_view name);

// Creates each index of `steps` that is missing; gives how many it created.
int add_missing_indexes(Connection& connection, const std::vector<IndexStep>& steps);

}  // namespace kro
