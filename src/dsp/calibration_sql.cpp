/*
 * Builds parameterised SELECT statements for a station's calibration and runs one to read a single
 * text value. Each helper appends condition text and pushes its values into `params` in the order
 * of the '?' markers, so text and values must change together. An empty network or location adds
 * neither.
 */
#include "dsp/calibration_sql.hpp"

#include <cmath>

namespace kro {
namespace {

// "(STA=?) AND (CHAN=?)" with its two values.
void station_channel(SqlSelect& s, std::string_view sta, std::string_view chan) {
    s.sql += "(STA=?) AND (CHAN=?)";
    s.params.emplace_back(sta);
    s.params.emplace_back(chan);
}

void network_location(SqlSelect& s, std::string_view network, std::string_view location) {
    if (!network.empty()) {
        s.sql += " AND (NETWORK=?)";
        s.params.emplace_back(network);
    }
    if (!location.empty()) {
        s.sql += " AND (LOCATION=?)";
        s.params.emplace_back(location);
    }
}

// The statement valid at `d`: a row whose dates enclose it, or one that
// started before it and has no end.
SqlSelect select_valid_at(std::string_view column, std::string_view sta, std::string_view chan,
                          const DbTimestamp& d, std::string_view network, std::string_view location) {
    SqlSelect s;
    // Two alternatives joined by OR: a row started at or before d and ending after it, or an
    // open-ended row started at or before d. Station, channel, network and location are repeated
    // in each, so their values are pushed twice.
    s.sql = "SELECT " + std::string(column) + " FROM CALIBRATION WHERE (";
    station_channel(s, sta, chan);
    s.sql += " AND (STARTDATE<=?) AND (ENDDATE>?)";
    s.params.emplace_back(d);
    s.params.emplace_back(d);
    network_location(s, network, location);
    s.sql += ") OR (";
    station_channel(s, sta, chan);
    s.sql += " AND (STARTDATE<=?) AND (ENDDATE IS NULL)";
    s.params.emplace_back(d);
    network_location(s, network, location);
    s.sql += ")";
    return s;
}

}  // namespace

DbTimestamp calibration_timestamp(EpochTime t, bool date_only) {
    CalendarTime c;
    // floor rounds toward the earlier whole second, also for times before the epoch, so 12.7 s
    // becomes 12 s.
    time_to_calendar(std::floor(t), c);
    DbTimestamp d;
    d.year = c.year;
    d.month = c.month;
    d.day = c.day;
    if (!date_only) {
        d.hour = c.hour;
        d.minute = c.minute;
        d.second = static_cast<int>(c.seconds);
    }
    return d;
}

SqlSelect select_calibration_sac(std::string_view sta, std::string_view chan, EpochTime t, int database_kind,
                                 std::string_view network, std::string_view location) {
    // Only the PostgreSQL kind passes date_only, making its comparison use the date at midnight.
    return select_valid_at("SAC", sta, chan, calibration_timestamp(t, database_kind == kDatabaseKindPostgres),
                           network, location);
}

SqlSelect select_calibration_fap(std::string_view sta, std::string_view chan, EpochTime t, std::string_view network,
                                 std::string_view location) {
    return select_valid_at("FAP", sta, chan, calibration_timestamp(t, false), network, location);
}

SqlSelect select_calibration_fap_current(std::string_view sta, std::string_view chan, std::string_view network,
                                         std::string_view location) {
    SqlSelect s;
    s.sql = "SELECT FAP FROM CALIBRATION WHERE (";
    station_channel(s, sta, chan);
    s.sql += " AND (ENDDATE IS NULL)";
    network_location(s, network, location);
    s.sql += ")";
    return s;
}

SqlSelect select_filelist_calib(std::string_view sta, std::string_view chan, EpochTime t) {
    // trunc rounds toward zero, unlike the floor in calibration_timestamp; the file matches when
    // tbegin <= t <= tbegin + tqty, both ends included.
    const double seconds = std::trunc(t);
    SqlSelect s;
    s.sql = "SELECT CALIB FROM FILELIST WHERE sta=? AND ch=? AND (tbegin<=? AND tbegin+tqty>=?)";
    s.params = {DbParam(sta), DbParam(chan), DbParam(seconds), DbParam(seconds)};
    return s;
}

Status query_first_text(Connection& connection, const SqlSelect& select, std::optional<std::string>& value) {
    try {
        Statement statement(connection);
        statement.execute(select.sql, select.params);
        // Only the first row is read; without a row value is left empty, and the column is read at
        // index 1.
        value = statement.fetch() ? statement.text(1) : std::nullopt;
        return {};
    } catch (const DbError& e) {
        // Only DbError is turned into a failure, its message becoming the status text.
        return Status::failure(e.what());
    }
}

}  // namespace kro
