#pragma once
// Statements on the CALIBRATION table (poles and zeros in column SAC, AFR
// tables in column FAP) and on FILELIST for the calibration of a file.
// Every value goes to the server as a bound parameter: names and dates are
// never part of the statement text.

#include <optional>
#include <string>
#include <string_view>

#include "core/status.hpp"
#include "core/time.hpp"
#include "db/odbc.hpp"

namespace kro {

// The database kind of the main connection whose SAC statement compares
// whole days (the date of t at midnight); every other kind compares the
// instant to the second.
inline constexpr int kDatabaseKindPostgres = 4;

// Location codes tried, in this order, with an empty network.
inline constexpr std::string_view kCalibrationLocations[] = {"??", "10", "00"};

// A SELECT with its parameter markers and their values in order.
struct SqlSelect {
    std::string sql;
    DbParams params;
};

// The calendar instant of t in whole seconds (UTC), as the date parameters
// carry it; with `date_only` the time of day is 0.
DbTimestamp calibration_timestamp(EpochTime t, bool date_only);

// SELECT SAC ... valid at `t` (truncated to whole seconds). The network and
// location conditions are added only when they are not empty.
SqlSelect select_calibration_sac(std::string_view sta, std::string_view chan, EpochTime t, int database_kind,
                                 std::string_view network, std::string_view location);

// SELECT FAP ... valid at `t`; without a time, the row whose ENDDATE is empty.
SqlSelect select_calibration_fap(std::string_view sta, std::string_view chan, EpochTime t, std::string_view network,
                                 std::string_view location);
SqlSelect select_calibration_fap_current(std::string_view sta, std::string_view chan, std::string_view network,
                                         std::string_view location);

// The CALIB of the FILELIST file of (sta, ch) holding t (whole seconds).
SqlSelect select_filelist_calib(std::string_view sta, std::string_view chan, EpochTime t);

// Runs `select` on `connection` and gives the first column of the first row
// as text (nothing without a row); a driver failure is a failure naming it.
Status query_first_text(Connection& connection, const SqlSelect& select, std::optional<std::string>& value);

}  // namespace kro
