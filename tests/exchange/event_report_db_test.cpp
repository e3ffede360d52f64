// The event report's queries on SQLite and PostgreSQL: which events an
// interval takes, their order, their texts and their picks.

#include <gtest/gtest.h>

#include "db/events.hpp"
#include "db_test_support.hpp"
#include "exchange/event_report.hpp"

namespace kro {
namespace {

constexpr double kDay = 1623456000.0;  // 2021-06-12 00:00:00 UTC

// Before each test the fixture stores four events. ev-picks has its origin at 3600 s into the day
// and picks at 3615, 3620.5 and 3630 s. ev-quiet has only an origin, at 7200 s. ev-old lies ten
// days earlier. ev-bare has no origin time and one pick at 100 s.
class EventReportDb : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // A skipped test returns before the schema is prepared or the database connected.
        if (IsSkipped()) return;
        prepare(SchemaKind::Main);
        db = std::make_unique<Database>(ctx);
        ASSERT_TRUE(db->connect_main());
        add_origin("ev-picks", kDay + 3600.0, "<b>O'Brien & co</b>", 10.0);
        add_pick("ev-picks", "FUR", "HHZ", "Pg", kDay + 3620.5);
        add_pick("ev-picks", "BUG", "HHZ", "Pg", kDay + 3615.0);
        // The Sg pick has three magnitudes and an amplitude without a period. The report is
        // expected to show only MPSP 3.0 and no amplitude for it.
        ArrivalRow sg = pick("ev-picks", "FUR", "HHN", "Sg", kDay + 3630.0);
        sg.ms = 3.1f;
        sg.mb = 3.4f;
        sg.mpsp = 2.96f;
        sg.ampl = 1.25;
        insert_arrival(db->main(), sg);
        // No picks, origin time in the interval, no depth, empty comment.
        add_origin("ev-quiet", kDay + 7200.0, "", std::nullopt);
        // Everything ten days earlier.
        add_origin("ev-old", kDay - 864000.0, "old", 5.0);
        add_pick("ev-old", "FUR", "HHZ", "Pg", kDay - 864000.0 + 20.0);
        // No comment and no origin time, a pick early in the interval.
        add_origin("ev-bare", std::nullopt, std::nullopt, std::nullopt);
        add_pick("ev-bare", "FUR", "HHZ", "P", kDay + 100.0);
    }

    void add_origin(const std::string& id, std::optional<double> time, std::optional<std::string> comment,
                    std::optional<double> depth) {
        OriginRow o;
        o.eventid = id;
        o.origintime = time;
        o.comment = std::move(comment);
        o.depth = depth;
        // Latitude and longitude are set only when an origin time is given, so ev-bare has
        // neither.
        if (time) {
            o.lat = 47.5;
            o.lon = 11.0;
        }
        // Every origin shares orid 7 and the load date, so the events differ only by eventid and
        // the fields passed in.
        o.orid = 7;
        o.lddate = DbTimestamp{2021, 6, 12, 4, 0, 0};
        // The comment goes into the column that the Database reports through comment_column.
        insert_origin(db->main(), db->comment_column(), o);
    }
    static ArrivalRow pick(const std::string& id, const char* sta, const char* chan, const char* phase, double t) {
        ArrivalRow r;
        r.eventid = id;
        r.sta = sta;
        r.chan = chan;
        r.iphase = phase;
        r.itime = t;
        return r;
    }
    void add_pick(const std::string& id, const char* sta, const char* chan, const char* phase, double t) {
        insert_arrival(db->main(), pick(id, sta, chan, phase, t));
    }
    // Reduces the report to its event identifiers, in the order read_report_events returns them.
    std::vector<std::string> identifiers(const EventReportRequest& request) {
        std::vector<std::string> ids;
        for (const ReportEvent& e : read_report_events(*db, request)) ids.push_back(e.identifier);
        return ids;
    }

    std::unique_ptr<Database> db;
};

// Events sort by their first pick, or by their origin time when they have no picks. That puts
// ev-quiet at 7200 s first, then ev-picks at its BUG pick at 3615 s, then ev-bare at 100 s. ev-old
// falls outside the day.
TEST_F(EventReportDb, EventsOfTheIntervalByTheirFirstPick) {
    EventReportRequest request;
    request.interval = {kDay, kDay + 86399.0};
    // Without picks an event goes by its origin time.
    EXPECT_EQ(identifiers(request), (std::vector<std::string>{"ev-quiet", "ev-picks", "ev-bare"}));
    request.ascending = true;
    EXPECT_EQ(identifiers(request), (std::vector<std::string>{"ev-bare", "ev-picks", "ev-quiet"}));
    // This window holds ev-picks' origin at 3600 s and its BUG pick at 3615 s. ev-bare at 100 s
    // and ev-quiet at 7200 s lie outside it.
    request.interval = {kDay + 3000.0, kDay + 3616.0};
    EXPECT_EQ(identifiers(request), (std::vector<std::string>{"ev-picks"}));
    // A day with no events gives an empty list rather than an error.
    request.interval = {kDay + 86400.0, kDay + 2 * 86400.0};
    EXPECT_TRUE(identifiers(request).empty());
}

TEST_F(EventReportDb, TextsAndPicks) {
    EventReportRequest request;
    request.interval = {kDay, kDay + 86399.0};
    request.with_picks = true;
    const auto events = read_report_events(*db, request);
    ASSERT_EQ(events.size(), 3u);
    const ReportEvent& quiet = events[0];
    // Times read day first, with whole seconds for origins. A null depth gives an empty text.
    EXPECT_EQ(quiet.origin_time, "12/06/2021 02:00:00");
    EXPECT_EQ(quiet.depth, "");
    EXPECT_EQ(quiet.comment, "");
    EXPECT_TRUE(quiet.picks.empty());

    const ReportEvent& e = events[1];
    EXPECT_EQ(e.comment, "<b>O'Brien & co</b>");
    EXPECT_EQ(e.latitude, "47.500");
    EXPECT_EQ(e.longitude, "11.000");
    EXPECT_EQ(e.depth, "10.000");
    ASSERT_EQ(e.picks.size(), 3u);
    EXPECT_EQ(e.picks[0].station, "BUG");
    // Picks come in time order, so BUG at 3615 s precedes the FUR picks. Pick times carry
    // hundredths: 3620.5 s shows as 01:00:20.50.
    EXPECT_EQ(e.picks[1].time, "12/06/2021 01:00:20.50");
    EXPECT_EQ(e.picks[2].magnitude_type, "MPSP");
    EXPECT_EQ(e.picks[2].magnitude, "3.0");
    EXPECT_EQ(e.picks[2].amplitude, "") << "an amplitude without a period is not shown";

    const ReportEvent& bare = events[2];
    EXPECT_EQ(bare.comment, "") << "a null comment keeps the event";
    EXPECT_EQ(bare.origin_time, "");
    ASSERT_EQ(bare.picks.size(), 1u);

    request.with_picks = false;
    // With with_picks off the same events come back, but their pick lists stay empty.
    EXPECT_TRUE(read_report_events(*db, request)[1].picks.empty());
}

TEST_F(EventReportDb, ADatabaseErrorIsThrown) {
    // Dropping the pick table makes the query fail. The failure reaches the caller as DbError
    // instead of a shorter list.
    main.execute("drop table ARRIVAL");
    EventReportRequest request;
    request.interval = {kDay, kDay + 86399.0};
    EXPECT_THROW(read_report_events(*db, request), DbError);
}

}  // namespace
}  // namespace kro
