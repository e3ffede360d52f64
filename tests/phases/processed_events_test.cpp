// The intervals of the event list window, the statement shape per server
// and the origin-time text the catalogue lists share.

#include "phases/processed_events.hpp"

#include <gtest/gtest.h>

namespace kro {
namespace {

TEST(EventList, Intervals) {
    struct Case {
        const char* what;
        std::int64_t now;
        bool week;
        double from, to;
    };
    const Case cases[] = {
        // 2021-06-12 03:17:42 UTC
        {"day: from midnight UTC to a day after now", 1623467862, false, 1623456000.0, 1623554262.0},
        {"day: at midnight itself", 1623456000, false, 1623456000.0, 1623542400.0},
        // The last multiple of 604800 s before it is Thursday 2021-06-10 00:00 UTC.
        {"week: from Thursday 00:00 UTC to a week after now", 1623467862, true, 1623283200.0, 1624072662.0},
        {"week: on the Thursday itself", 1623283200, true, 1623283200.0, 1623888000.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TimeInterval in = c.week ? last_week_interval(c.now) : last_day_interval(c.now);
        EXPECT_EQ(in.from, c.from);
        EXPECT_EQ(in.to, c.to);
        EXPECT_EQ(calendar_of(in.from).hour, 0);
    }
    // 1970-01-01 was a Thursday: every week interval starts on one.
    const CalendarTime start = calendar_of(last_week_interval(1623467862).from);
    EXPECT_EQ(start.day, 10);
    EXPECT_EQ(start.month, 6);
}

TEST(EventList, DialectFromTheServerName) {
    const std::pair<const char*, CatalogueDialect> cases[] = {
        {"SQLite", CatalogueDialect::LeftJoin},       {"PostgreSQL", CatalogueDialect::LeftJoin},
        {"Microsoft SQL Server", CatalogueDialect::LeftJoin}, {"ACCESS", CatalogueDialect::LeftJoin},
        {"Oracle", CatalogueDialect::CommaJoin},      {"MySQL", CatalogueDialect::CommaJoin},
    };
    for (const auto& [name, dialect] : cases) EXPECT_EQ(catalogue_dialect(name), dialect) << name;
}

TEST(EventList, OriginTimeTextRoundsToTheWholeSecond) {
    const std::pair<std::optional<double>, const char*> cases[] = {
        {1623467862.0, "12/06/2021 03:17:42"},
        {1623467879.6, "12/06/2021 03:18:00"},  // 59.6 s is the next minute, never ":60"
        {1623467862.4, "12/06/2021 03:17:42"},
        {std::nullopt, ""},
        {1e300, ""},
    };
    for (const auto& [t, text] : cases) EXPECT_EQ(catalogue_time_text(t), text);
    EXPECT_EQ(catalogue_number_text(std::nullopt, " "), " ");
    EXPECT_EQ(catalogue_number_text(-12.34567), "-12.346");
}

}  // namespace
}  // namespace kro
