/*
 * Tests the calibration table parser and its lookup, and the SQL builders for calibration queries.
 * A table is text: a title line, the length and values of axis 1, the length and values of axis 2,
 * then one row of axis-2 values for each axis-1 value, with '#' starting a comment. lookup
 * interpolates along a natural spline over axis 2 and in a straight line along axis 1, returning
 * -1 where it cannot. A failed parse or load keeps the table already held. The statement tests
 * check that each value is bound to a '?' marker, not written into the SQL text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "../core/test_support.hpp"
#include "core/time.hpp"
#include "dsp/calibration_sql.hpp"
#include "dsp/calibration_table.hpp"

namespace kro {
namespace {

// -1 in the last row marks missing values; the numbers in the title line and after each '#' are
// not read as data, and a tab separates values like a space.
const char* kTable =
    "Calibration function, first line is a title 1 2 3\n"
    "# counts and axes\n"
    "3   # rows\n"
    "0 10\t20\n"
    "5\n"
    "0 1 2 3 4\n"
    "0 1 4 9 16   # b squared\n"
    "0 2 4 6 8\n"
    "-1 -1 5 6 7\n";

// value(i, j) is row i, column j, so value(2, 4) is the last number of the row for axis-1 value
// 20. Between two rows, each row is interpolated at b and the two are blended linearly: (15, 3.5)
// is the mean of 7 and 6.5. The row for a = 20 has -1 at b = 0 and 1, so its spline covers only b
// = 2 to 4.
TEST(CalibrationTable, SplineAlongAxisTwoLineAlongAxisOne) {
    CalibrationTable t;
    ASSERT_TRUE(t.parse(kTable));
    EXPECT_EQ(t.axis1(), (std::vector<double>{0, 10, 20}));
    EXPECT_EQ(t.value(2, 4), 7.0);
    struct Case {
        double a, b, expected;
    } cases[] = {
        {0, 2, 4},                       // a knot
        {0, 1.5, 2.5 - 0.375 * 30 / 42},  // natural spline through b^2
        {10, 2.5, 5},                    // a straight row stays straight
        {5, 3, (9 + 6) / 2.0},           // halfway between two rows
        {20, 3.5, 6.5},                  // spline over the present values only
        {15, 3.5, (7 + 6.5) / 2},
        {15, 1.5, -1},                   // next to a missing value
        {20, 0.5, -1},
        {-1, 2, -1},                     // outside axis 1
        {21, 2, -1},
        {5, -0.1, -1},                   // outside axis 2
        {5, 4.01, -1},
    };
    for (const auto& c : cases) EXPECT_NEAR(t.lookup(c.a, c.b), c.expected, 1e-12) << c.a << ", " << c.b;
}

TEST(CalibrationTable, DamagedTablesAreReportedAndTheOldOneKept) {
    CalibrationTable t;
    ASSERT_TRUE(t.parse(kTable));
    struct Case {
        const char* text;
        const char* message_part;
    } cases[] = {
        {"title\n2\n0 1\n2\n0 1\n1 2 3\n", "ends before"},
        {"title\n2\n1 0\n1\n0\n1 2\n", "ascend"},
        {"title\n0\n", "length of axis 1"},
        {"title\n1.5\n", "length of axis 1"},
        {"title\n1\n0\n1\n0\nabc\n", "line 6"},
        {"", "ends before"},
        {"title\nnan\n", "\"nan\" is not a number (axis 1)"},
        {"title\n1e300\n", "length of axis 1"},
        // Counts the text cannot hold stop before anything of their size is set up.
        {"title\n100000\n1 2 3\n", "ends before axis 1"},
        {"title\n3\n1 2 3\n100000\n", "ends before axis 2"},
    };
    // Every damaged text must fail and name its fault; the later lookup(0, 2) still giving 4 shows
    // that a failed parse leaves the previous table in place.
    for (const auto& c : cases) {
        const Status s = t.parse(c.text);
        EXPECT_FALSE(s) << c.text;
        EXPECT_NE(s.message().find(c.message_part), std::string::npos) << s.message();
    }
    EXPECT_NEAR(t.lookup(0, 2), 4.0, 1e-12);

    // Two axes of 100000 values each announce ten billion table values; the
    // text holds far fewer, so nothing of that size is allocated.
    std::string axis = "100000\n";
    for (int i = 0; i < 100000; ++i) axis += std::to_string(i) + " ";
    const Status too_big = t.parse("title\n" + axis + "\n" + axis + "\n1 2 3\n");
    EXPECT_FALSE(too_big);
    EXPECT_NE(too_big.message().find("ends before table values"), std::string::npos) << too_big.message();
    EXPECT_NEAR(t.lookup(0, 2), 4.0, 1e-12);

    // A missing file and a folder both fail to load. The written table has one axis-1 value (5),
    // axis 2 of 0 and 1 and a single row 3 4, so lookup(5, 0.5) is 3.5, halfway along that row.
    test::TempFolder dir;
    EXPECT_FALSE(t.load(dir.file("calib.fun")));
    EXPECT_FALSE(t.load(dir.path().string())) << "a folder is no table";
    test::write_file(dir.file("calib.fun"), "t\n1\n5\n2\n0 1\n3 4\n");
    ASSERT_TRUE(t.load(dir.file("calib.fun")));
    EXPECT_NEAR(t.lookup(5, 0.5), 3.5, 1e-12);
}

const EpochTime kNoon = calendar_to_time(2004, 1, 1, 12, 0, 0.0);

// The text values of a statement, in marker order.
std::vector<std::string> text_values(const SqlSelect& s) {
    std::vector<std::string> out;
    for (const DbParam& p : s.params)
        if (p.type() == DbParam::Type::Text) out.push_back(p.text());
    return out;
}

std::size_t markers(const std::string& sql) { return static_cast<std::size_t>(std::count(sql.begin(), sql.end(), '?')); }

TEST(CalibrationStatements, ValuesAreBoundNeverWrittenIntoTheText) {
    struct Case {
        const char* what;
        SqlSelect select;
        std::vector<std::string> texts;
        std::size_t values;
    };
    const Case cases[] = {
        {"SAC, location only", select_calibration_sac("O'X", "B'Z", kNoon, 0, "", "??"),
         {"O'X", "B'Z", "??", "O'X", "B'Z", "??"}, 9},
        {"SAC, network and location", select_calibration_sac("FUR", "BHZ", kNoon, kDatabaseKindPostgres, "N'", "'"),
         {"FUR", "BHZ", "N'", "'", "FUR", "BHZ", "N'", "'"}, 11},
        {"SAC, neither", select_calibration_sac("FUR", "BHZ", kNoon, 2, "", ""), {"FUR", "BHZ", "FUR", "BHZ"}, 7},
        {"FAP at a time", select_calibration_fap("FUR", "BHZ", kNoon, "", "10"),
         {"FUR", "BHZ", "10", "FUR", "BHZ", "10"}, 9},
        {"FAP current", select_calibration_fap_current("FUR", "BHZ", "GE", "00"), {"FUR", "BHZ", "GE", "00"}, 4},
        {"FILELIST calib", select_filelist_calib("O'X", "BHZ", kNoon + 0.9), {"O'X", "BHZ"}, 4},
    };
    // texts lists only the text parameters, in order. Empty network or location strings drop out
    // of both the statement and the values: the SAC query with neither binds 4 texts among 7
    // values. No quote may appear in the SQL, so values such as O'X cannot have been written into
    // it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(text_values(c.select), c.texts);
        EXPECT_EQ(c.select.params.size(), c.values);
        EXPECT_EQ(markers(c.select.sql), c.select.params.size());
        EXPECT_EQ(c.select.sql.find('\''), std::string::npos) << c.select.sql;
    }
    EXPECT_NE(select_calibration_sac("FUR", "BHZ", kNoon, 0, "", "").sql.find("SELECT SAC FROM CALIBRATION"),
              std::string::npos);
    EXPECT_NE(select_calibration_fap("FUR", "BHZ", kNoon, "", "").sql.find("(ENDDATE IS NULL)"), std::string::npos);
}

// Fractions of a second are dropped: 0.75 s past noon gives 12:00:00. With the second argument
// true the time of day is dropped too, leaving midnight.
TEST(CalibrationStatements, DatesAreWholeSecondsOrWholeDaysOnPostgres) {
    EXPECT_EQ(calibration_timestamp(kNoon + 0.75, false), (DbTimestamp{2004, 1, 1, 12, 0, 0}));
    EXPECT_EQ(calibration_timestamp(kNoon + 0.75, true), (DbTimestamp{2004, 1, 1, 0, 0, 0}));
}

}  // namespace
}  // namespace kro
