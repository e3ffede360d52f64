/*
 * Tests that parse_wfdisc_line reads the fixed columns of a 283-character wfdisc line and that
 * wfdisc_line_fault then judges the values it read. Both tests build their lines with
 * test::wfdisc_text, so only the field under test differs from a sound default line. Parsing and
 * judging are separate steps: every spoiled line in the second test must still parse, and only the
 * fault check refuses it.
 */
#include "data/wfdisc_line.hpp"

#include <gtest/gtest.h>

#include "wfdisc_text.hpp"

namespace kro {
namespace {

using test::WfdiscFields;

// Empty or unreadable fields do not fail the parse: the test expects endtime -9999999999.999,
// nsamp -1 and calib 0.0 in their place.
TEST(WfdiscLine, ColumnsAndNoValues) {
    WfdiscFields f;
    f.time = "1296474900.00000";
    f.endtime = "";
    // A count that cannot be read still leaves the line parseable, and nsamp comes out as -1.
    f.nsamp = "junk";
    f.samprate = "19.99";
    f.calib = "";
    f.foff = "512";
    const std::string line = test::wfdisc_text(f);
    const auto w = parse_wfdisc_line(line);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->sta, "ABC");
    EXPECT_EQ(w->chan, "BHZ");
    EXPECT_EQ(w->time, 1296474900.0);
    EXPECT_EQ(w->endtime, -9999999999.999);
    EXPECT_EQ(w->nsamp, -1);
    // Compared with the float literal, because the double 19.99 and the float nearest it are not
    // equal.
    EXPECT_EQ(w->samprate, 19.99f);
    EXPECT_EQ(w->calib, 0.0);
    EXPECT_EQ(w->foff, 512);
    EXPECT_EQ(w->dir, ".");
    // One character short of the 283 columns or one character over is refused, so the length has
    // to match exactly.
    EXPECT_FALSE(parse_wfdisc_line(line.substr(0, 282)));
    EXPECT_FALSE(parse_wfdisc_line(line + " "));
}

// Every value the import turns into a size, a time or a path is checked:
// each case spoils one field of a sound line.
TEST(WfdiscLine, FaultsOfTheValuesTheImportUses) {
    // Each case names itself for the failure output, spoils one field, and gives a fragment the
    // fault text must contain.
    const struct {
        const char* name;
        void (*spoil)(WfdiscFields&);
        const char* fault;  // part of the description; empty: sound
    } cases[] = {
        {"sound line", [](WfdiscFields&) {}, ""},
        {"dir ./", [](WfdiscFields& f) { f.dir = "./"; }, ""},
        {"dir inside", [](WfdiscFields& f) { f.dir = "/data/css"; }, ""},
        {"time nan", [](WfdiscFields& f) { f.time = "nan"; }, "time nan is not a time"},
        {"time inf", [](WfdiscFields& f) { f.time = "inf"; }, "time inf is not a time"},
        {"time 1e19", [](WfdiscFields& f) { f.time = "1e19"; }, "time 1e+19 is not a time"},
        {"endtime -inf", [](WfdiscFields& f) { f.endtime = "-inf"; }, "endtime -inf is not a time"},
        {"nsamp 0", [](WfdiscFields& f) { f.nsamp = "0"; }, "nsamp 0 is not a sample count"},
        {"nsamp missing", [](WfdiscFields& f) { f.nsamp = "-"; }, "nsamp -1 is not a sample count"},
        {"samprate inf", [](WfdiscFields& f) { f.samprate = "inf"; }, "samprate inf is not a sampling rate"},
        {"samprate 3e38", [](WfdiscFields& f) { f.samprate = "3e38"; }, "is not a sampling rate"},
        {"samprate nan", [](WfdiscFields& f) { f.samprate = "nan"; }, "samprate nan is not a sampling rate"},
        {"samprate 0", [](WfdiscFields& f) { f.samprate = "0"; }, "samprate 0 is not a sampling rate"},
        {"samprate -40", [](WfdiscFields& f) { f.samprate = "-40"; }, "samprate -40 is not a sampling rate"},
        {"samprate 1e-30: ends after 9999", [](WfdiscFields& f) { f.samprate = "1e-30"; }, "nsamp 2 at samprate"},
        {"foff -1", [](WfdiscFields& f) { f.foff = "-1"; }, "foff -1 is not a byte offset"},
        {"calib nan", [](WfdiscFields& f) { f.calib = "nan"; }, "calib nan is not a number"},
        {"calper inf", [](WfdiscFields& f) { f.calper = "inf"; }, "calper inf is not a number"},
        {"station ../..", [](WfdiscFields& f) { f.sta = "../.."; }, "the station '../..' cannot name a folder"},
        {"station ..", [](WfdiscFields& f) { f.sta = ".."; }, "the station '..' cannot name a folder"},
        {"station with a backslash", [](WfdiscFields& f) { f.sta = "A\\B"; }, "the station 'A\\B'"},
        {"station with a control character", [](WfdiscFields& f) { f.sta = "A\x01" "B"; },
         "the station 'A\\x01B'"},
        {"channel /x", [](WfdiscFields& f) { f.chan = "/x"; }, "the channel '/x' cannot be part"},
        {"dfile ../x", [](WfdiscFields& f) { f.dfile = "../abc.w"; }, "dfile '../abc.w' is not a file name"},
        {"dir ../..", [](WfdiscFields& f) { f.dir = "../.."; }, "dir '../..' leads out"},
        {"dir . . (blanks are dropped)", [](WfdiscFields& f) { f.dir = ". ./x"; }, "dir '. ./x' leads out"},
    };
    // Fresh default fields each time, so no spoiled field carries over into the next case.
    for (const auto& c : cases) {
        WfdiscFields f;
        c.spoil(f);
        const auto line = parse_wfdisc_line(test::wfdisc_text(f));
        // The spoiled line must still parse: these values are refused only by wfdisc_line_fault.
        ASSERT_TRUE(line) << c.name;
        const auto fault = wfdisc_line_fault(*line);
        // An empty fragment marks a line that must pass the check.
        if (std::string(c.fault).empty()) {
            EXPECT_FALSE(fault) << c.name << ": " << fault.value_or("");
        } else {
            ASSERT_TRUE(fault) << c.name;
            // Matched as a substring of the message, which prints the parsed value rather than the
            // field text: "1e19" shows up as "time 1e+19" and "-" as "nsamp -1".
            EXPECT_NE(fault->find(c.fault), std::string::npos) << c.name << ": " << *fault;
        }
    }
}

}  // namespace
}  // namespace kro
