/*
 * Tests the IMS 1.0 bulletin parser and the loading of a parsed event. A parameterised suite feeds
 * variations of the fixture text, such as line ends, truncations, bad fields and extra events, and
 * checks the counts of events, phases, origin lines, magnitudes and reported problems. Single
 * tests then read back every field of the typical event, the values of blank fields, and the line
 * number a problem message names. The ImsLoad fixture parses a text and loads its first event into
 * a CurrentEvent against two known stations, checking the picks made per channel and that a failed
 * load leaves the event as it was.
 */
#include "exchange/ims_bulletin.hpp"

#include <gtest/gtest.h>

#include "core/time.hpp"
#include "ims_bulletin_fixtures.hpp"

namespace kro {
namespace {

using namespace ims_fixtures;

// Each row gives the expected results for one text; only events and problems are checked when
// events is zero, since there is then no first event.
struct ParseCase {
    const char* name;
    std::string text;
    int events;
    int phases;          // of the first event
    int problems;        // lines reported and skipped
    bool loadable;       // the first event
    int origin_lines;    // of the first event
    int magnitudes;      // of the first event
};

class ImsParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ImsParse, EventsOriginsPhasesAndProblems) {
    const ParseCase& c = GetParam();
    const ImsBulletin b = parse_ims_bulletin(c.text);
    ASSERT_EQ(static_cast<int>(b.events.size()), c.events) << c.name;
    EXPECT_EQ(static_cast<int>(b.problems.size()), c.problems) << c.name;
    // With no events there is no first event to inspect, so the per-event fields of the case are
    // not checked.
    if (c.events == 0) return;
    const ImsEvent& e = b.events[0];
    EXPECT_EQ(static_cast<int>(e.phases.size()), c.phases) << c.name;
    // An event counts as loadable when its unusable message is empty; that message is printed when
    // the expectation fails.
    EXPECT_EQ(e.unusable.empty(), c.loadable) << c.name << ": " << e.unusable;
    EXPECT_EQ(e.origin_lines, c.origin_lines) << c.name;
    EXPECT_EQ(static_cast<int>(e.magnitudes.size()), c.magnitudes) << c.name;
}

// Inserts '\r' before every '\n', turning each line end into CR LF; the windows_line_ends case
// expects exactly the counts of the plain text.
std::string crlf(std::string text) {
    std::string out;
    for (char ch : text) {
        if (ch == '\n') out += '\r';
        out += ch;
    }
    return out;
}

// Prefixes the first line and every line after a line feed with one space, so the text also ends
// with a lone blank. The leading_blank case expects the same counts as the unshifted text.
std::string with_leading_blank(const std::string& text) {
    std::string out = " ";
    for (char ch : text) {
        out += ch;
        if (ch == '\n') out += ' ';
    }
    return out;
}

std::string typical() { return typical_bulletin(); }

// Keeps the first `keep` characters; a keep beyond the size gives the whole text.
std::string cut(const std::string& text, std::size_t keep) { return text.substr(0, keep); }

// Fields are name, text, events, phases, problems, loadable, origin lines and magnitudes. Dropping
// the last 110 characters leaves 13 of the 123 in the XYZ line, giving one problem and three
// phases. Cutting at the phase header leaves origin and magnitudes but makes the event unloadable,
// while an event that has the header but no phases still loads. A 134-character origin plus its
// line feed is a problem, and so is each of "21x4", "nan" and "1e400", each skipping its line.
// Case names double as test names, so they hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Variations, ImsParse,
    ::testing::Values(
        ParseCase{"typical", typical(), 1, 4, 0, true, 1, 2},
        ParseCase{"windows_line_ends", crlf(typical()), 1, 4, 0, true, 1, 2},
        ParseCase{"leading_blank", with_leading_blank(typical()), 1, 4, 0, true, 1, 2},
        ParseCase{"several_origins",
                  event_line("00000002", "CRETE") + kOriginHeader + "\n" + origin_line("2021/06/12", "03:17:42.50") +
                      origin_line("2021/06/12", "03:17:44.00", "36.0000", "25.0000", "33.0") + "\n" + kPhaseHeader +
                      "\n" + phase_line({}),
                  1, 1, 0, true, 2, 0},
        ParseCase{"no_magnitudes",
                  event_line("00000003", "CRETE") + kOriginHeader + "\n" + origin_line("2021/06/12", "03:17:42.50") +
                      "\n" + kPhaseHeader + "\n" + phase_line({}) + phase_line({.station = "KIV"}),
                  1, 2, 0, true, 1, 0},
        ParseCase{"blank_fields",
                  event_line("00000004", "CRETE") + kOriginHeader + "\n" + origin_line("2021/06/12", "03:17:42.50") +
                      "\n" + kPhaseHeader + "\n" +
                      phase_line({.distance = "", .residual = "", .azimuth = "", .amplitude = "", .period = "",
                                  .magnitude_type = "", .magnitude = ""}),
                  1, 1, 0, true, 1, 0},
        ParseCase{"event_without_phases",
                  event_line("00000005", "CRETE") + kOriginHeader + "\n" + origin_line("2021/06/12", "03:17:42.50") +
                      "\n" + kPhaseHeader + "\n\n",
                  1, 0, 0, true, 1, 0},
        ParseCase{"truncated_inside_a_phase_line", cut(typical(), typical().size() - 110), 1, 3, 1, true, 1, 2},
        ParseCase{"truncated_before_the_phases", cut(typical(), typical().find("Sta ")), 1, 0, 0, false, 1, 2},
        ParseCase{"origin_line_135_with_line_end",
                  event_line("00000006", "CRETE") + kOriginHeader + "\n" +
                      origin_line("2021/06/12", "03:17:42.50").substr(0, 134) + "\n\n" + kPhaseHeader + "\n" +
                      phase_line({}),
                  1, 0, 1, false, 0, 0},
        ParseCase{"no_origin_header", event_line("00000007", "CRETE") + kPhaseHeader + "\n" + phase_line({}), 1, 0, 0,
                  false, 0, 0},
        ParseCase{"blank_arrival_time",
                  event_line("00000008", "CRETE") + kOriginHeader + "\n" + origin_line("2021/06/12", "03:17:42.50") +
                      "\n" + kPhaseHeader + "\n" + phase_line({.time = ""}) + phase_line({.station = "KIV"}),
                  1, 1, 1, true, 1, 0},
        ParseCase{"number_with_garbage",
                  event_line("00000009", "CRETE") + kOriginHeader + "\n" + origin_line("2021/06/12", "03:17:42.50") +
                      "\n" + kPhaseHeader + "\n" + phase_line({.amplitude = "21x4"}) +
                      phase_line({.azimuth = "nan"}) + phase_line({.distance = "1e400"}),
                  1, 0, 3, true, 1, 0},
        ParseCase{"impossible_origin_date",
                  event_line("00000010", "CRETE") + kOriginHeader + "\n" + origin_line("2021/02/30", "03:17:42.50") +
                      "\n" + kPhaseHeader + "\n" + phase_line({}),
                  1, 0, 1, false, 0, 0},
        ParseCase{"several_events", typical() + event_line("00000011", "TURKEY") + "\n" + typical(), 3, 4, 0, true, 1,
                  2},
        ParseCase{"line_too_long", typical() + std::string(5000, 'x') + "\n", 1, 4, 1, true, 1, 2},
        ParseCase{"no_event", std::string(kOriginHeader) + "\n" + origin_line("2021/06/12", "03:17:42.50"), 0, 0, 0,
                  false, 0, 0},
        ParseCase{"empty", "", 0, 0, 0, false, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Checks that the first phase line's values are the PhaseFields defaults, with its time split into
// hour, minute and second.
TEST(ImsParse, FieldsOfTypicalEvent) {
    const ImsBulletin b = parse_ims_bulletin(typical());
    ASSERT_EQ(b.events.size(), 1u);
    const ImsEvent& e = b.events[0];
    EXPECT_EQ(e.identifier, "20345678");
    EXPECT_EQ(e.region, "GREECE");
    ASSERT_TRUE(e.origin);
    // The origin time is the date and time columns turned into epoch seconds by calendar_to_time.
    EXPECT_DOUBLE_EQ(e.origin->time, calendar_to_time(2021, 6, 12, 3, 17, 42.5));
    EXPECT_DOUBLE_EQ(e.origin->latitude, 38.1234);
    EXPECT_DOUBLE_EQ(e.origin->longitude, 22.5678);
    EXPECT_DOUBLE_EQ(e.origin->depth, 10.0);
    ASSERT_EQ(e.magnitudes.size(), 2u);
    EXPECT_EQ(e.magnitudes[0].type, "mb");
    EXPECT_DOUBLE_EQ(e.magnitudes[0].value, 4.5);
    EXPECT_EQ(e.magnitudes[0].author, "IDC");
    const ImsPhaseLine& p = e.phases[0];
    EXPECT_EQ(p.station, "FUR");
    EXPECT_DOUBLE_EQ(p.distance, 12.34);
    EXPECT_EQ(p.phase, "P");
    EXPECT_EQ(p.hour, 3);
    EXPECT_EQ(p.minute, 20);
    EXPECT_DOUBLE_EQ(p.second, 12.345);
    EXPECT_DOUBLE_EQ(p.residual, -0.4);
    EXPECT_DOUBLE_EQ(p.azimuth, 123.4);
    EXPECT_EQ(p.defining, "TAS");
    EXPECT_DOUBLE_EQ(p.amplitude, 21.4);
    EXPECT_DOUBLE_EQ(p.period, 0.85);
    EXPECT_EQ(p.first_motion, 'c');
    EXPECT_EQ(p.onset, 'i');
    EXPECT_EQ(p.magnitude_type, "mb");
    EXPECT_DOUBLE_EQ(p.magnitude, 4.3);
}

// Blank distance, azimuth, amplitude and period read as -1. The residual and magnitude read as
// -9999; the residual can be negative, as -0.4 in the typical line.
TEST(ImsParse, BlankFieldsTakeTheirBlankValues) {
    const ImsBulletin b = parse_ims_bulletin(
        event_line("00000004", "CRETE") + kOriginHeader + "\n" + origin_line("2021/06/12", "03:17:42.50") + "\n" +
        kPhaseHeader + "\n" +
        phase_line({.distance = "", .residual = "", .azimuth = "", .amplitude = "", .period = "", .magnitude_type = "",
                    .magnitude = ""}));
    const ImsPhaseLine& p = b.events.at(0).phases.at(0);
    EXPECT_EQ(p.distance, -1.0);
    EXPECT_EQ(p.residual, -9999.0);
    EXPECT_EQ(p.azimuth, -1.0);
    EXPECT_EQ(p.amplitude, -1.0);
    EXPECT_EQ(p.period, -1.0);
    EXPECT_EQ(p.magnitude, -9999.0);
    EXPECT_TRUE(p.magnitude_type.empty());
}

TEST(ImsParse, ProblemsNameTheLine) {
    const std::string text = event_line("00000008", "CRETE") + kOriginHeader + "\n" +
                             origin_line("2021/06/12", "03:17:42.50") + "\n" + kPhaseHeader + "\n" +
                             phase_line({.time = "03:2x:12.3"});
    const ImsBulletin b = parse_ims_bulletin(text);
    ASSERT_EQ(b.problems.size(), 1u);
    // rfind with position 0 returns 0 only when the message starts with this text, which makes
    // this a prefix check.
    EXPECT_EQ(b.problems[0].rfind("line 6: the arrival time '03:2x:12.3'", 0), 0u) << b.problems[0];
}

// The loading of an event into the current event.
class ImsLoad : public ::testing::Test {
protected:
    // Stations are added in order, so FUR is station index 0 with channels 0..2 and KIV is index 1
    // with channel 0, as find_phase uses below. Only P has its curve marked available.
    void SetUp() override {
        add_station(stations, "FUR", {"HHZ", "HHN", "HHE"});
        add_station(stations, "KIV", {"BHZ"});
        names.set_curve_available(names.phase_index("P"), true);
    }

    // The bulletin is kept in a member so the parsed event outlives this call. The lambda supplies
    // the orid 77 that the typical test expects.
    Status load(const std::string& text, ImsLoadReport& report) {
        bulletin = parse_ims_bulletin(text);
        return load_ims_event(bulletin.events.at(0), stations, names, [] { return 77; }, event, report);
    }

    StationTable stations;
    PhaseNameTable names;
    CurrentEvent event;
    ImsBulletin bulletin;
};

// Each phase line gives one pick per channel of its station: FUR P on 3 channels, FUR S on 3 and
// KIV P on 1, so 7 picks in all. XYZ is in no table and counts as unmatched.
TEST_F(ImsLoad, TypicalEventGivesHypocentreAndOnePickPerChannel) {
    ImsLoadReport report;
    ASSERT_TRUE(load(typical(), report));
    EXPECT_TRUE(event.hypocentre.defined);
    EXPECT_FLOAT_EQ(event.hypocentre.latitude, 38.1234f);
    EXPECT_FLOAT_EQ(event.hypocentre.longitude, 22.5678f);
    EXPECT_FLOAT_EQ(event.hypocentre.depth, 10.0f);
    EXPECT_DOUBLE_EQ(event.hypocentre.origin_time, calendar_to_time(2021, 6, 12, 3, 17, 42.5));
    EXPECT_EQ(event.orid, 77);
    // FUR P on three channels, FUR S on three, KIV P on one; XYZ is unknown.
    EXPECT_EQ(report.picks, 7);
    EXPECT_EQ(event.picks.count(), 7);
    EXPECT_EQ(report.unmatched, 1);

    const int p = names.phase_index("P");
    const int s = names.phase_index("S");
    for (int c = 0; c < 3; ++c) {
        const SEISMIC_PHASE* pick = event.picks.find_phase(0, c, p);
        ASSERT_NE(pick, nullptr) << c;
        EXPECT_DOUBLE_EQ(pick->time, calendar_to_time(2021, 6, 12, 3, 20, 12.345));
        EXPECT_EQ(pick->minute, 20);
        // The bulletin amplitude 21.4 is stored as 0.0214, a factor of 1000 smaller.
        EXPECT_FLOAT_EQ(pick->amplitude, 0.0214f);
        EXPECT_FLOAT_EQ(pick->period, 0.85f);
        EXPECT_EQ(pick->amplitude_measured, 1);
        EXPECT_EQ(pick->azimuth_valid, 1);
        EXPECT_FLOAT_EQ(pick->azimuth, 123.4f);
        // With no separate amplitude time in the bulletin, the amplitude time equals the pick
        // time.
        EXPECT_DOUBLE_EQ(pick->amplitude_time, pick->time);
        EXPECT_FLOAT_EQ(pick->distance, 12.34f);
        EXPECT_EQ(pick->residual_valid, 1);
        EXPECT_FLOAT_EQ(pick->residual, -0.4f);
        // First motion 'c' loads as 5, while 'd' below gives 6 and '_' gives kFirstMotionUnknown;
        // onset 'i' gives kOnsetImpulsive.
        EXPECT_EQ(pick->first_motion, 5);
        EXPECT_EQ(pick->onset, kOnsetImpulsive);
        EXPECT_FLOAT_EQ(pick->mb, 4.3f);
        // The line's magnitude is of type mb, so ms stays at -1; KIV's line, with type Ms, fills
        // ms with 3.9 instead.
        EXPECT_FLOAT_EQ(pick->ms, -1.0f);
        EXPECT_EQ(pick->weight_class, 1);
        EXPECT_EQ(pick->included, 1);
    }
    // S has no curve loaded; KIV's P line has flags "_AS": neither is included.
    const SEISMIC_PHASE* fur_s = event.picks.find_phase(0, 0, s);
    ASSERT_NE(fur_s, nullptr);
    EXPECT_EQ(fur_s->included, 0);
    EXPECT_EQ(fur_s->amplitude_measured, 0);
    EXPECT_EQ(fur_s->azimuth_valid, 0);
    EXPECT_EQ(fur_s->first_motion, 6);
    EXPECT_EQ(fur_s->onset, kOnsetEmergent);
    const SEISMIC_PHASE* kiv_p = event.picks.find_phase(1, 0, p);
    ASSERT_NE(kiv_p, nullptr);
    EXPECT_EQ(kiv_p->included, 0);
    EXPECT_EQ(kiv_p->first_motion, kFirstMotionUnknown);
    EXPECT_EQ(kiv_p->onset, kOnsetNone);
    EXPECT_FLOAT_EQ(kiv_p->ms, 3.9f);
}

// The origin is at 23:59:50 and the arrival at 00:00:12.3 carries only a time of day. The test
// expects the arrival on the 13th, 22.3 s after the origin.
TEST_F(ImsLoad, PhaseAfterMidnightFallsOnTheNextDay) {
    ImsLoadReport report;
    ASSERT_TRUE(load(event_line("00000012", "CRETE") + kOriginHeader + "\n" +
                         origin_line("2021/06/12", "23:59:50.00") + "\n" + kPhaseHeader + "\n" +
                         phase_line({.station = "KIV", .time = "00:00:12.300"}),
                     report));
    // KIV has one channel and is the only known station here, so the single pick is at index 0.
    const SEISMIC_PHASE* pick = event.picks.phase_at(0);
    ASSERT_NE(pick, nullptr);
    EXPECT_NEAR(pick->time, calendar_to_time(2021, 6, 13, 0, 0, 12.3), 1e-6);
    EXPECT_EQ(pick->day, 13);
}

// The event is preset with a latitude, an orid and one pick. A text without an origin header must
// fail with that reason and leave all three untouched.
TEST_F(ImsLoad, UnloadableEventChangesNothing) {
    event.hypocentre.latitude = 1.0f;
    event.orid = 5;
    SEISMIC_PHASE old;
    old.set_time(1000.0);
    event.picks.insert_phase(old);
    ImsLoadReport report;
    const Status s = load(event_line("00000007", "CRETE") + kPhaseHeader + "\n" + phase_line({}), report);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("no origin header"), std::string::npos) << s.message();
    EXPECT_EQ(event.picks.count(), 1);
    EXPECT_FLOAT_EQ(event.hypocentre.latitude, 1.0f);
    EXPECT_EQ(event.orid, 5);
}

// A successful load replaces the pick list, so the old pick is gone even though the new event has
// no phases.
TEST_F(ImsLoad, EventWithoutPhasesLoadsTheHypocentreAndEmptiesTheList) {
    SEISMIC_PHASE old;
    old.set_time(1000.0);
    event.picks.insert_phase(old);
    ImsLoadReport report;
    ASSERT_TRUE(load(event_line("00000005", "CRETE") + kOriginHeader + "\n" +
                         origin_line("2021/06/12", "03:17:42.50") + "\n" + kPhaseHeader + "\n\n",
                     report));
    EXPECT_TRUE(event.hypocentre.defined);
    EXPECT_EQ(event.picks.count(), 0);
}

// A missing file fails, and the message names the path.
TEST(ImsRead, MissingFileFails) {
    ImsBulletin b;
    const Status s = read_ims_bulletin("/nonexistent/reb.txt", b);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("/nonexistent/reb.txt"), std::string::npos);
}

}  // namespace
}  // namespace kro
