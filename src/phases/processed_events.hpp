#pragma once
// The events processed lately, as the event list window shows them: the
// ORIGIN rows whose picks (ARRIVAL.ITIME) lie in a time interval, newest
// first pick first, and the statement shape each server understands.
// The queries throw DbError with the driver's text.

#include <cstdint>
#include <string_view>
#include <vector>

#include "core/time.hpp"
#include "phases/event_catalogue.hpp"

namespace kro {

class Database;

// A closed interval of epoch seconds.
struct TimeInterval {
    EpochTime from = 0.0;
    EpochTime to = 0.0;
};

// "Last day": from the start of the current UTC day to one day after `now`;
// "last week": from the last multiple of 604800 s (a Thursday, 00:00 UTC)
// to one week after `now`. `now` is whole epoch seconds.
TimeInterval last_day_interval(std::int64_t now);
TimeInterval last_week_interval(std::int64_t now);

// How the catalogue statements join ORIGIN and ARRIVAL: a left join for
// most servers, the comma join of old Oracle and MySQL servers (which then
// also take events by their origin time).
enum class CatalogueDialect { LeftJoin, CommaJoin };
CatalogueDialect catalogue_dialect(std::string_view dbms_name);

// The events with a pick in `interval`, as rows of the event picker's
// columns ("Date of last change" written "%02d/%02d/%04d %02d:%02d:%02.0f").
// An event without picks is not listed; a row without EVENTID is skipped.
std::vector<EventPickerRow> processed_event_rows(Database& db, const TimeInterval& interval);

}  // namespace kro
