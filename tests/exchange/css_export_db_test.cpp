// Processing results of the main database written as CSS 3.0 flat files:
// the events of a time range and a single event, on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../core/test_support.hpp"
#include "core/atomic_file.hpp"
#include "core/time.hpp"
#include "db/database.hpp"
#include "db/events.hpp"
#include "db_test_support.hpp"
#include "exchange/css_flat_files.hpp"
#include "exchange/css_result_export.hpp"

namespace kro {
namespace {

// The load date in the "hh:mm:ss dd.mm.yy" form that ends every line of the files.
constexpr const char* kLoad = "12:00:00 01.03.21";
// The start of the day of all but one event, Unix time 1623456000, so "late" at +7200 s appears as
// 1623463200 in the Origin file.
const double kDay = calendar_to_time(2021, 6, 12, 0, 0, 0.0);

// The lines of a file with "\r\n" ends.
std::vector<std::string> lines_of(const std::string& path) {
    std::string text;
    // An unreadable file, or text not ending in CRLF, yields a single marker line so that
    // comparisons fail visibly. An empty file yields no lines.
    if (!read_whole_file(path, text)) return {{"<unreadable>"}};
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = text.find("\r\n", at);
        if (end == std::string::npos) return {{"<no CRLF>"}};
        out.push_back(text.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

class css_export_db : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        prepare(SchemaKind::Main);
        db = std::make_unique<Database>(ctx);
        ASSERT_TRUE(db->connect_main());
        // Only FUR is known, with HHZ in its first slot, so arrivals at other stations have no
        // station to match.
        CScreenFields& s = stations.add_station(0);
        s.name = "FUR";
        s.slots[0].name = "HHZ";
        // Two events of the day, the later one first in the files; one
        // without an orid (left out of a range); one of another day.
        add_origin("early", kDay + 3600.0, 7);
        add_origin("late", kDay + 7200.0, 8);
        add_origin("no orid", kDay + 5000.0, std::nullopt);
        add_origin("other day", kDay - 86400.0 * 3, 9);
        add_arrival("early", "P", kDay + 3610.0, 0.25);
        add_arrival("early", "S", kDay + 3615.0, std::nullopt);
        add_arrival("early", "Pn", kDay + 3612.0, std::nullopt, "XYZ");  // unknown station: skipped
        add_arrival("late", "P", kDay + 7205.0, 0.5);
        add_arrival("no orid", "P", kDay + 5005.0, std::nullopt);
        add_arrival("other day", "P", kDay - 86400.0 * 3 + 5.0, std::nullopt);
    }
    // All origins share one position, depth and Mb; only the id, time and orid vary.
    void add_origin(const std::string& eventid, double time, std::optional<int> orid) {
        OriginRow o;
        o.eventid = eventid;
        o.lat = 47.5;
        o.lon = 8.25;
        o.depth = 10.0;
        o.origintime = time;
        o.mb = 4.5;
        o.orid = orid;
        insert_origin(main, db->comment_column(), o);
    }
    // An arrival with an amplitude also gets period 0.5 and an amplitude time 1 s after the
    // arrival.
    void add_arrival(const std::string& eventid, const char* phase, double time, std::optional<double> amplitude,
                     const char* sta = "FUR") {
        ArrivalRow a;
        a.eventid = eventid;
        a.sta = sta;
        a.chan = "HHZ";
        a.iphase = phase;
        a.itime = time;
        a.im_em = "I";
        a.wgt = 1;
        if (amplitude) {
            a.ampl = *amplitude;
            a.per = 0.5;
            a.amptime = time + 1.0;
        }
        insert_arrival(main, a);
    }
    std::string path(const std::string& name) const { return dir.file(name); }

    std::unique_ptr<Database> db;
    StationTable stations;
    PhaseNameTable names;
    test::TempFolder dir;
};

TEST_F(css_export_db, RangeNumbersEventsByDescendingOriginTime) {
    CssExportReport report;
    // The range is one whole day. "no orid" drops out for its missing orid and "other day" for its
    // time, leaving 2 events, and 3 arrivals once the Pn at XYZ is skipped.
    const Status s = export_range_css_files(*db, stations, names, kDay, kDay + 86399.5, dir.path().string(), kLoad,
                                            &report);
    ASSERT_TRUE(s) << s.message();
    // The end time 86399.5 s is cut to whole seconds, giving 235959.
    EXPECT_EQ(report.base, "20210612000000-20210612235959");
    EXPECT_EQ(report.events, 2);
    EXPECT_EQ(report.arrivals, 3);

    const auto origins = lines_of(path(report.base + ".Origin"));
    ASSERT_EQ(origins.size(), 2u);
    // Origin column 4 (time) starts at 9+1+9+1+9+1 = 30. Column 5 (orid) starts 17+1 later at 48,
    // and column 8 (nass) at 75.
    EXPECT_EQ(origins[0].substr(30, 17), std::string(" ") + "1623463200.00000");  // late
    EXPECT_EQ(origins[0].substr(48, 8), "       1");
    EXPECT_EQ(origins[1].substr(48, 8), "       2");
    EXPECT_EQ(origins[1].substr(75, 4), "   2");  // nass: the known picks of "early"
    const auto arrivals = lines_of(path(report.base + ".Arrival"));
    ASSERT_EQ(arrivals.size(), 3u);
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        EXPECT_EQ(arrivals[i].size(), kCssArrivalLineLength);
        // Arrival column 3 (arid) starts at 6+1+17+1 = 25. Arrivals are numbered 1 to 3 across the
        // events: the P of "late", then the P and S of "early".
        EXPECT_EQ(arrivals[i].substr(25, 8), "       " + std::to_string(i + 1));
    }
    // Offset 61 spans column 7 (channel, lower case) and column 8 (phase).
    EXPECT_EQ(arrivals[2].substr(61, 17), "hhz      S       ");  // "early" in time order: P, then S
    const auto assocs = lines_of(path(report.base + ".Assoc"));
    ASSERT_EQ(assocs.size(), 3u);
    // Assoc pairs arid with orid: arrival 1 belongs to event 1 ("late") and arrival 3 to event 2
    // ("early").
    EXPECT_EQ(assocs[0].substr(0, 17), "       1        1");
    EXPECT_EQ(assocs[2].substr(0, 17), "       3        2");
    const auto amplitudes = lines_of(path(report.base + ".Amplitude"));
    ASSERT_EQ(amplitudes.size(), 2u);
    // Only the two arrivals with an amplitude get Amplitude lines. The second has AMPID 2 for ARID
    // 2, the P of "early".
    EXPECT_EQ(amplitudes[1].substr(0, 17), "       2        2");
    // No pick has a station magnitude, so the Stamag file is written but empty.
    EXPECT_TRUE(lines_of(path(report.base + ".Stamag")).empty());
}

TEST_F(css_export_db, OneEventAndItsFailures) {
    CssExportReport report;
    // A single event is exported even without an orid. The file base is the event id and the event
    // is numbered 1.
    ASSERT_TRUE(export_event_css_files(*db, stations, names, "no orid", dir.path().string(), kLoad, &report));
    EXPECT_EQ(report.base, "no orid");
    EXPECT_EQ(report.arrivals, 1);
    const auto origins = lines_of(path("no orid.Origin"));
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(origins[0].substr(0, 9), "  47.5000");
    EXPECT_EQ(origins[0].substr(48, 8), "       1");
    EXPECT_EQ(lines_of(path("no orid.Arrival")).size(), 1u);

    // An unknown event fails with a message naming it, and no file is created.
    const Status unknown = export_event_css_files(*db, stations, names, "nothing", dir.path().string(), kLoad);
    EXPECT_FALSE(unknown);
    EXPECT_NE(unknown.message().find("'nothing' is not in the main database"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path("nothing.Origin")));

    // A target folder that does not exist is refused.
    const Status missing = export_event_css_files(*db, stations, names, "late", path("missing"), kLoad);
    EXPECT_FALSE(missing);
    EXPECT_NE(missing.message().find("does not exist"), std::string::npos);
}

}  // namespace
}  // namespace kro
