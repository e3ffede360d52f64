/*
 * Lists processed events for the event picker. The interval helpers give a window from the start
 * of the current day or week to one span after now. catalogue_dialect chooses the join form from
 * the DBMS name, and processed_event_rows runs the matching statement on the main connection,
 * turning each row into display texts. Rows come newest first by earliest arrival time, then by
 * origin time.
 */
#include "phases/processed_events.hpp"

#include <cstdio>
#include <string>

#include "db/database.hpp"

namespace kro {

namespace {

TimeInterval interval_of(std::int64_t now, std::int64_t span) {
    // Rounds now down to a multiple of span, and the double modulo keeps the remainder
    // non-negative for negative now. For example, now=90000 with span 86400 gives the interval
    // [86400, 176400].
    const std::int64_t start = now - (now % span + span) % span;
    return {static_cast<EpochTime>(start), static_cast<EpochTime>(now + span)};
}

std::string change_text(const std::optional<DbTimestamp>& d) {
    // A null LDDATE shows as an empty text; otherwise the format is "dd/mm/yyyy hh:mm:ss".
    if (!d) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02d", d->day, d->month, d->year, d->hour, d->minute,
                  d->second);
    return text;
}

// The comment column's name is spliced into the SQL text. CommaJoin matches events whose arrival
// time or origin time lies in the interval, which needs four placeholders. LeftJoin tests arrival
// times only, which needs two.
std::string list_statement(CatalogueDialect dialect, std::string_view comment) {
    const std::string c(comment);
    const std::string columns = "select ORIGIN.ORID as ORID, ORIGIN." + c +
                                " as ORREMARK, ORIGIN.EVENTID as EVENTID, ORIGIN.LON as LON, ORIGIN.LAT as LAT, "
                                "ORIGIN.DEPTH as DEPTH, ORIGIN.ORIGINTIME as ORIGINTIME, min(ARRIVAL.ITIME) as "
                                "ITIME, ORIGIN.LDDATE as LDDATE";
    const std::string grouping = " group by ORIGIN.LDDATE, ORIGIN.ORID, ORIGIN." + c +
                                 ", ORIGIN.EVENTID, ORIGIN.LON, ORIGIN.LAT, ORIGIN.DEPTH, ORIGIN.ORIGINTIME"
                                 " order by min(ARRIVAL.ITIME) desc, ORIGIN.ORIGINTIME desc, ORIGIN.EVENTID";
    if (dialect == CatalogueDialect::CommaJoin)
        return columns +
               " from ORIGIN, ARRIVAL where ORIGIN.EVENTID = ARRIVAL.EVENTID and ((ARRIVAL.ITIME >= ? and "
               "ARRIVAL.ITIME <= ?) or (ORIGIN.ORIGINTIME >= ? and ORIGIN.ORIGINTIME <= ?))" +
               grouping;
    return columns +
           " from ORIGIN left join ARRIVAL on ARRIVAL.EVENTID = ORIGIN.EVENTID where (ARRIVAL.ITIME >= ? and "
           "ARRIVAL.ITIME <= ?)" +
           grouping;
}

}  // namespace

TimeInterval last_day_interval(std::int64_t now) { return interval_of(now, 86400); }
TimeInterval last_week_interval(std::int64_t now) { return interval_of(now, 604800); }

CatalogueDialect catalogue_dialect(std::string_view dbms_name) {
    switch (database_kind(dbms_name)) {
        case DatabaseKind::Oracle:
        case DatabaseKind::MySql:
            return CatalogueDialect::CommaJoin;
        default:
            return CatalogueDialect::LeftJoin;
    }
}

std::vector<EventPickerRow> processed_event_rows(Database& db, const TimeInterval& interval) {
    const CatalogueDialect dialect = catalogue_dialect(db.main().dbms_name());
    DbParams params{interval.from, interval.to};
    // Repeats from/to in placeholder order for the origin-time test of CommaJoin.
    if (dialect == CatalogueDialect::CommaJoin) params.insert(params.end(), {interval.from, interval.to});
    Statement s(db.main());
    s.execute(list_statement(dialect, column_name(db.comment_column())), std::move(params));
    std::vector<EventPickerRow> rows;
    while (s.fetch()) {
        // Column indices are 1-based. Column 8, the earliest ITIME, only orders the rows and is
        // not read.
        const auto orid = s.text(1);
        const auto comment = s.text(2);
        const auto eventid = s.text(3);
        const auto lon = s.real(4), lat = s.real(5), depth = s.real(6), origintime = s.real(7);
        const auto lddate = s.timestamp(9);
        // Rows without an EVENTID are dropped, while a missing orid or comment becomes an empty
        // text.
        if (!eventid) continue;
        rows.push_back({*eventid, orid.value_or(""), comment.value_or(""), catalogue_number_text(lat),
                        catalogue_number_text(lon), catalogue_time_text(origintime), catalogue_number_text(depth),
                        change_text(lddate)});
    }
    return rows;
}

}  // namespace kro
