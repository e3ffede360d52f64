/*
 * Tests the fixed-column .arr phase-list format: format_arr_line writes one pick as a line,
 * write_arr_file and read_arr_file go through a file, and read_arr_text parses text into a pick
 * list while filling an ArrReadReport with counts and numbered problem texts. ArrSetup builds the
 * station table and phase-name table that resolve indices to names on writing and names back to
 * indices on reading. The tests pin exact column offsets, which pick fields survive a round trip
 * and which are reset, how unusable or unmatched lines are counted and skipped, and the
 * scan_number, format_fixed and format_int helpers behind the fields.
 */
#include "phases/arr_file.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>

#include "../core/test_support.hpp"
#include "phases/fixed_text.hpp"

namespace kro {
namespace {

struct ArrSetup {
    StationTable stations;
    PhaseNameTable names;
    ArrSetup() {
        // The two stations get indices 0 and 1 in the order added; every pick(station, ...) below
        // relies on 0 being FUR and 1 being AB.
        CScreenFields& a = stations.add_station(0);
        a.name = "FUR";
        a.slots[0].name = "BHZ";
        a.slots[1].name = "BHN";
        CScreenFields& b = stations.add_station(0);
        b.name = "AB";
        b.slots[0].name = "sz";
        // Only P has a curve marked available; on reading, P picks come back with included 1 and
        // Sg picks with included 0.
        names.set_curve_available(names.phase_index("P"), true);
    }
    SEISMIC_PHASE pick(int station, int channel, const char* phase, double t) const {
        SEISMIC_PHASE p;
        p.station_index = station;
        p.channel_index = channel;
        p.phase_index = names.phase_index(phase);
        p.set_time(t);
        return p;
    }
};

TEST(ArrFile, LineHasTheFixedColumns) {
    ArrSetup s;
    // Station 1, channel 0 is AB sz, which is the text the line is expected to carry at offsets 0
    // and 61.
    SEISMIC_PHASE p = s.pick(1, 0, "Pn", 1296705945.19);
    p.deltim = 0.25;
    p.amplitude = 1.5f;
    p.period = 0.5f;
    p.amplitude_measured = 1;
    p.first_motion = 6;
    p.onset = kOnsetImpulsive;
    p.azimuth_valid = 1;
    p.azimuth = 123.4f;
    p.emergence_angle = 33.0f;
    // The fourth argument is a time of writing, named today in a later test; here it falls on the
    // same day as the pick.
    const std::string line = format_arr_line(p, s.stations, s.names, 1296705945.0);
    // Every line is exactly 223 characters; the offsets below are 0-based and match the column
    // numbers the reader quotes in its problem texts, such as time at 7-23.
    ASSERT_EQ(line.size(), 223u);
    EXPECT_EQ(line.substr(0, 6), " AB   ");
    EXPECT_EQ(line.substr(7, 17), " 1296705945.19000");
    // -1 right-aligned in 8 columns, the same text format_int(-1, 8) gives at the end of this
    // file.
    EXPECT_EQ(line.substr(25, 8), "      -1");
    EXPECT_EQ(line.substr(34, 7), "2011034");
    EXPECT_EQ(line.substr(61, 2), "sz");
    EXPECT_EQ(line.substr(70, 2), "Pn");
    EXPECT_EQ(line.substr(81, 6), " 0.250");
    EXPECT_EQ(line.substr(88, 7), " 123.40");
    EXPECT_EQ(line.substr(120, 7), "  33.00");
    // An amplitude of 1.5 is written as 1500.0, so the file holds amplitudes 1000 times larger;
    // reading scales them back, as the 2.25 round trip shows.
    EXPECT_EQ(line.substr(136, 10), "    1500.0");
    EXPECT_EQ(line.substr(147, 7), "   0.50");
    EXPECT_EQ(line.substr(155, 7), "   3.48");  // log10(1500 / 0.5)
    // First motion 6 is written as 'd'; the next test shows that first motion 0 does not survive a
    // round trip, so only some codes are carried.
    EXPECT_EQ(line[165], 'd');
    EXPECT_EQ(line[179], 'i');
    EXPECT_EQ(line.substr(181, 7), "KRO 5.2");
    EXPECT_EQ(line.substr(206, 10), "3-Feb-2011");
}

TEST(ArrFile, WrittenListReadsBackWithTheCarriedFields) {
    ArrSetup s;
    test::TempFolder dir;
    KROPhases list;
    // Channel 1 of station 0 is FUR BHN, and P has a curve, so this pick reads back with included
    // 1.
    SEISMIC_PHASE a = s.pick(0, 1, "P", 1000.5);
    a.deltim = 0.1;
    a.amplitude = 2.25f;
    a.period = 1.5f;
    a.amplitude_measured = 1;
    a.first_motion = 5;
    a.onset = kOnsetImpulsive;
    a.weight_class = 3;
    a.residual = 2.0f;
    a.residual_valid = 1;
    list.insert_phase(a);
    SEISMIC_PHASE b = s.pick(1, 0, "Sg", 1010.25);
    b.first_motion = 0;  // "U" is not carried
    b.onset = kOnsetWeak;  // written as "e"
    list.insert_phase(b);
    ASSERT_TRUE(write_arr_file(dir.file("x.arr"), list, s.stations, s.names));

    KROPhases back;
    ArrReadReport report;
    // read_arr_file adds to the given list, and report.lines counts the lines it read.
    ASSERT_TRUE(read_arr_file(dir.file("x.arr"), s.stations, s.names, back, &report));
    EXPECT_EQ(report.lines, 2);
    ASSERT_EQ(back.count(), 2);
    const SEISMIC_PHASE& ra = *back.phase_at(0);
    EXPECT_EQ(key_of(ra), key_of(a));
    EXPECT_DOUBLE_EQ(ra.time, 1000.5);
    EXPECT_DOUBLE_EQ(ra.deltim, 0.1);
    EXPECT_EQ(ra.amplitude_measured, 1);
    EXPECT_FLOAT_EQ(ra.amplitude, 2.25f);
    EXPECT_FLOAT_EQ(ra.period, 1.5f);
    EXPECT_EQ(ra.first_motion, 5);
    EXPECT_EQ(ra.onset, kOnsetImpulsive);
    // Weight class 3 and the valid residual are not in the file; the pick comes back with weight
    // class 1 and no residual.
    EXPECT_EQ(ra.weight_class, 1);
    EXPECT_EQ(ra.residual_valid, 0);
    EXPECT_EQ(ra.included, 1);  // P has a curve
    const SEISMIC_PHASE& rb = *back.phase_at(1);
    EXPECT_EQ(rb.first_motion, kFirstMotionUnknown);
    EXPECT_EQ(rb.onset, kOnsetEmergent);
    EXPECT_EQ(rb.included, 0);  // Sg has no loaded curve
    EXPECT_DOUBLE_EQ(rb.deltim, 2.0);  // 0 reads back as 2
}

TEST(ArrFile, ReadingStopsAtAnEmptyLineAndSkipsWhatItCannotPlace) {
    ArrSetup s;
    test::TempFolder dir;
    KROPhases list;
    // The two picks already in the list show that reading adds to a list instead of clearing it.
    list.insert_phase(s.pick(0, 0, "P", 10));
    list.insert_phase(s.pick(0, 1, "P", 20));
    const double today = 0.0;
    std::string good = format_arr_line(s.pick(0, 0, "S", 5), s.stations, s.names, today);
    std::string zero_period = format_arr_line(s.pick(0, 1, "S", 6), s.stations, s.names, today);
    // A period of 0 with an amplitude: the pick still loads, but with no measured amplitude, as
    // checked below.
    zero_period.replace(136, 10, "    2000.0");
    zero_period.replace(147, 7, "   0.00");
    std::string unknown = good;
    unknown.replace(0, 6, "XYZ   ");
    std::string lower_case_channel = format_arr_line(s.pick(0, 0, "Pn", 7), s.stations, s.names, today);
    // A lower-case channel still resolves to BHZ, as the Pn lookup below expects.
    lower_case_channel.replace(61, 3, "bhz");
    std::string no_time = good;
    // An unreadable time makes this fifth line the one problem reported.
    no_time.replace(7, 17, "       garbage   ");
    const std::string after = format_arr_line(s.pick(0, 0, "Pg", 8), s.stations, s.names, today);
    // CRLF and LF endings are mixed; the empty line after no_time ends reading, so the Pg line
    // after it is never loaded.
    test::write_file(dir.file("y.arr"), good + "\r\n" + zero_period + "\n" + unknown + "\n" + lower_case_channel +
                                           "\n" + no_time + "\n\n" + after + "\n");
    ArrReadReport report;
    ASSERT_TRUE(read_arr_file(dir.file("y.arr"), s.stations, s.names, list, &report));
    // Five lines are read: good, zero_period and lower_case_channel become new picks, unknown
    // counts as unmatched, and no_time is the one problem.
    EXPECT_EQ(report.lines, 5);
    EXPECT_EQ(report.unmatched, 1);
    ASSERT_EQ(report.problems.size(), 1u);
    EXPECT_NE(report.problems[0].find("line 5"), std::string::npos);
    EXPECT_EQ(list.count(), 2 + 3);  // the load command clears first; adding keeps
    const SEISMIC_PHASE* zp = list.find_phase(0, 1, s.names.phase_index("S"));
    ASSERT_NE(zp, nullptr);
    EXPECT_EQ(zp->amplitude_measured, 0);
    EXPECT_NE(list.find_phase(0, 0, s.names.phase_index("Pn")), nullptr);
    EXPECT_EQ(list.find_phase(0, 0, s.names.phase_index("Pg")), nullptr);
}

// A line whose time is no valid time or whose number fields are not finite
// (or too large for a pick) is reported with its number and skipped; the
// lines around it still load.
TEST(ArrFile, LinesWithUnusableNumbersAreReportedAndSkipped) {
    ArrSetup s;
    const std::string good = format_arr_line(s.pick(0, 0, "P", 1000.0), s.stations, s.names, 0.0);
    struct Case {
        const char* name;
        std::size_t column;
        const char* text;
        const char* reason;
    };
    // Each text is exactly as long as the range it replaces, so the line keeps its length and the
    // other fields keep their columns.
    const Case cases[] = {
        {"nan time", 7, "              nan", "the arrival time 'nan' in columns 7-23 is not a time of the years 1-9999"},
        {"infinite time", 7, "             -inf", "is not a time of the years 1-9999"},
        {"time beyond year 9999", 7, "             1e19", "the arrival time '1e19'"},
        {"time before year 1", 7, "     -62135596801", "is not a time of the years 1-9999"},
        {"nan uncertainty", 81, "   nan", "the arrival-time uncertainty 'nan' in columns 81-86 is not a finite number"},
        {"infinite amplitude", 136, "       inf", "the amplitude 'inf' in columns 136-145 is not a finite number"},
        {"amplitude beyond a double", 136, "1e99999999", "the amplitude '1e99999999' in columns 136-145 is not a finite"},
        {"amplitude beyond a float", 136, "     1e45 ", "the amplitude '1e45' in columns 136-145 is too large for a pick"},
        {"nan period", 147, "    nan", "the period 'nan' in columns 147-153 is not a finite number"},
    };
    // 1e45 fits a double but not a float and gets the 'too large for a pick' text, while
    // 1e99999999 overflows even a double.
    for (const Case& c : cases) {
        std::string bad = good;
        bad.replace(c.column, std::string(c.text).size(), c.text);
        KROPhases list;
        ArrReadReport report;
        // The good line sits before and after the bad one; both count as picks, but they share a
        // key, so the second replaces the first and the list holds one.
        read_arr_text(good + "\n" + bad + "\n" + good + "\n", s.stations, s.names, list, report);
        EXPECT_EQ(report.lines, 3) << c.name;
        EXPECT_EQ(report.picks, 2) << c.name;
        EXPECT_EQ(list.count(), 1) << c.name;  // the same pick twice
        ASSERT_EQ(report.problems.size(), 1u) << c.name;
        EXPECT_EQ(report.problems[0].rfind("line 2: ", 0), 0u) << c.name << ": " << report.problems[0];
        EXPECT_NE(report.problems[0].find(c.reason), std::string::npos) << c.name << ": " << report.problems[0];
    }
}

TEST(FixedText, NumbersBeyondTheRangeOfADoubleReadAsScanfReadsThem) {
    // As with scanf, an overflow reads as HUGE_VAL with its sign and an underflow as 0, not as no
    // value.
    EXPECT_EQ(scan_number(" 1e99999999").value_or(0), HUGE_VAL);
    EXPECT_EQ(scan_number("-1e400").value_or(0), -HUGE_VAL);
    EXPECT_EQ(scan_number("1e-99999").value_or(1), 0.0);
    EXPECT_TRUE(std::isnan(scan_number("nan").value_or(0)));
    // A width of 4 reads only '1e99' of the field.
    EXPECT_EQ(scan_number("1e99999999", 4).value_or(0), 1e99);
}

TEST(ArrFile, FailuresLeaveListAndFileAlone) {
    ArrSetup s;
    test::TempFolder dir;
    KROPhases list;
    list.insert_phase(s.pick(0, 0, "P", 10));
    EXPECT_FALSE(read_arr_file(dir.file("absent.arr"), s.stations, s.names, list));
    // Reading a folder also fails, with a message starting 'Cannot read the phase list', and
    // neither failure touches the list's one pick.
    const Status folder = read_arr_file(dir.path().string(), s.stations, s.names, list);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.message().rfind("Cannot read the phase list '", 0), 0u) << folder.message();
    EXPECT_EQ(list.count(), 1);
    test::write_file(dir.file("plain"), "a file, not a folder");
    // The path lies under a regular file, so it cannot be opened for writing; the expected message
    // prefix has two spaces before the quote.
    const Status written = write_arr_file(dir.file("plain/x.arr"), list, s.stations, s.names);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.message().rfind("Error opening file  '", 0), 0u);
}

TEST(ArrFile, NumbersIgnoreTheLocale) {
    // The name is copied first because the string setlocale returns may be overwritten by the next
    // setlocale call.
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = previous ? previous : "C";
    // Both locales use a decimal comma, so formatting or parsing that followed LC_NUMERIC would
    // give or expect '1,50'.
    if (!std::setlocale(LC_NUMERIC, "de_DE.UTF-8") && !std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    EXPECT_EQ(format_fixed(1.5, 2, 6), "  1.50");
    EXPECT_EQ(scan_number("  2.75xyz").value_or(0), 2.75);
    // EXPECT checks do not return early, so this restore runs whenever a locale was switched.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(FixedText, ScanHonoursTheFieldWidth) {
    // As with scanf's width, leading blanks are skipped before the width counts, so a width of 3
    // reads '123'.
    EXPECT_EQ(scan_number("   12345.5", 3).value_or(0), 123);
    // Blank or non-numeric text gives no value rather than 0.
    EXPECT_FALSE(scan_number("   ").has_value());
    EXPECT_FALSE(scan_number("abc").has_value());
    EXPECT_EQ(format_fixed(-1.0, 2, 7), "  -1.00");
    EXPECT_EQ(format_int(-1, 8), "      -1");
}

}  // namespace
}  // namespace kro
