#pragma once
// Indexes that later versions added to the main and CSS 3.0 schemas,
// created in older databases when missing: the duration indexes that bound
// the window queries, and the case-blind station-channel-time index of
// FILELIST where the old one compares codes as stored. The statements that need them
// are correct without them, only slower, so a database that cannot be
// changed (read-only, locked, without the rights, without the table) is
// left as it is without a word.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/odbc.hpp"

namespace kro {

struct IndexStep {
    std::string_view name;
    std::string_view statement;  // "CREATE INDEX <name> ON ..."
    // Another index that does the same work when its definition holds
    // `covering_text` (any case): then this one is not made.
    std::string_view covering_index = {};
    std::string_view covering_text = {};
};

const std::vector<IndexStep>& main_index_steps();
const std::vector<IndexStep>& css_index_steps();

// The definition of the index of that name (any case) as the database
// keeps it (SQLite's schema table, PostgreSQL's catalogue for the current
// schema); empty when there is no such index. Throws DbError when the
// catalogue cannot be read.
std::optional<std::string> index_definition(Connection& connection, std::string_view name);
bool index_exists(Connection& connection, std::string_view name);

// Creates each index of `steps` that is missing; gives how many it created.
int add_missing_indexes(Connection& connection, const std::vector<IndexStep>& steps);

}  // namespace kro
