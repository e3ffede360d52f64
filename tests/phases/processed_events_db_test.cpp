// The rows of the event list window on SQLite and PostgreSQL: events with
// a pick in the interval, latest first pick first, in the picker's columns.

#include <gtest/gtest.h>

#include "db/events.hpp"
#include "db_test_support.hpp"
#include "phases/processed_events.hpp"

namespace kro {
namespace {

constexpr double kDay = 1623456000.0;  // 2021-06-12 00:00:00 UTC

class EventListDb : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        prepare(SchemaKind::Main);
        db = std::make_unique<Database>(ctx);
        ASSERT_TRUE(db->connect_main());
    }
    // Inserts one ORIGIN row with a fixed position, depth and load date, plus one ARRIVAL row for
    // each pick time.
    void add(const std::string& id, std::optional<int> orid, std::optional<std::string> comment,
             std::optional<double> origin, const std::vector<double>& picks) {
        OriginRow o;
        o.eventid = id;
        o.orid = orid;
        o.comment = std::move(comment);
        o.origintime = origin;
        o.lat = 47.5;
        o.lon = -11.25;
        o.depth = 10.0;
        o.lddate = DbTimestamp{2021, 6, 12, 4, 5, 6};
        insert_origin(db->main(), db->comment_column(), o);
        for (const double t : picks) {
            ArrivalRow r;
            r.eventid = id;
            r.sta = "FUR";
            r.chan = "HHZ";
            r.iphase = "P";
            r.itime = t;
            insert_arrival(db->main(), r);
        }
    }
    std::unique_ptr<Database> db;
};

TEST_F(EventListDb, EventsWithAPickInTheInterval) {
    // The first pick of "first" is kDay+3610, earlier than the one of "later" at kDay+7200, so
    // "later" is listed first.
    add("first", 3, "O'Brien & co", kDay + 3600.0, {kDay + 3620.0, kDay + 3610.0});
    add("later", std::nullopt, std::nullopt, std::nullopt, {kDay + 7200.0});
    // With no arrival, this event is never listed.
    add("no-picks", 4, "only an origin", kDay + 100.0, {});
    add("old", 5, "", kDay - 864000.0, {kDay - 864000.0 + 20.0});

    // The day interval runs from midnight to a day after kDay+40000, which covers both events of
    // that day but not "old".
    const auto rows = processed_event_rows(*db, last_day_interval(static_cast<std::int64_t>(kDay) + 40000));
    ASSERT_EQ(rows.size(), 2u);
    // A missing orid, comment or origin time shows as empty text. Numbers have three decimals, and
    // the load date is shown as day/month/year.
    EXPECT_EQ(rows[0], (EventPickerRow{"later", "", "", "47.500", "-11.250", "", "10.000", "12/06/2021 04:05:06"}));
    EXPECT_EQ(rows[1],
              (EventPickerRow{"first", "3", "O'Brien & co", "47.500", "-11.250", "12/06/2021 01:00:00", "10.000",
                              "12/06/2021 04:05:06"}));

    // No pick lies between kDay+8000 and kDay+9000.
    EXPECT_TRUE(processed_event_rows(*db, {kDay + 8000.0, kDay + 9000.0}).empty());
    // An interval reaching ten days back finds only "old".
    const auto week = processed_event_rows(*db, {kDay - 864000.0, kDay});
    ASSERT_EQ(week.size(), 1u);
    EXPECT_EQ(week[0][0], "old");
}

TEST_F(EventListDb, ADatabaseErrorIsThrown) {
    main.execute("drop table ARRIVAL");
    // A database error comes out as a thrown DbError, not as an empty list.
    EXPECT_THROW(processed_event_rows(*db, {kDay, kDay + 86400.0}), DbError);
}

}  // namespace
}  // namespace kro
