/*
 * Checks the conversions between epoch seconds and calendar fields, day-of-year fields, yyyyddd
 * dates and dttostr text. Each test feeds known instants or edge values through one conversion and
 * compares the fields it gives. Invalid times must fail in every conversion and leave zeroed
 * results. Field values at the int limits must give finite times without overflowing. The last
 * test walks every day from 1970 to 2100 and checks each conversion, and the round trip through
 * yday_to_time, against timegm and gmtime_r.
 */
#include "core/time.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>
#include <limits>

namespace kro {
namespace {

// One expected conversion: an epoch time and the calendar fields it must give. Seconds are a float
// so that fractions such as 59.5 and 0.25 are part of the comparison.
struct CalendarCase {
    EpochTime t;
    int year, month, day, hour, minute;
    float seconds;
};

TEST(TimeToCalendar, KnownInstants) {
    // The cases cover epoch zero, the 2000 leap day, half-seconds on either side of midnight
    // before the 2004 leap day, the end of 2099, and -1, which must fall on the previous day at
    // 23:59:59 rather than rounding toward zero.
    const CalendarCase cases[] = {
        {0.0, 1970, 1, 1, 0, 0, 0.0f},
        {951782400.0, 2000, 2, 29, 0, 0, 0.0f},
        {1078012799.5, 2004, 2, 28, 23, 59, 59.5f},
        {1078012800.5, 2004, 2, 29, 0, 0, 0.5f},
        {978220800.0, 2000, 12, 31, 0, 0, 0.0f},  // last day of a 400-year cycle
        {1075640709.25, 2004, 2, 1, 13, 5, 9.25f},
        {4102444799.0, 2099, 12, 31, 23, 59, 59.0f},
        {-1.0, 1969, 12, 31, 23, 59, 59.0f},
    };
    for (const auto& c : cases) {
        CalendarTime out;
        // A failed conversion ends the test here rather than comparing fields it did not fill.
        ASSERT_TRUE(time_to_calendar(c.t, out)) << c.t;
        EXPECT_EQ(out, (CalendarTime{c.year, c.month, c.day, c.hour, c.minute, c.seconds})) << c.t;
    }
}

TEST(CalendarToTime, KnownInstantsAndDifferences) {
    EXPECT_EQ(calendar_to_time(1970, 1, 1, 0, 0, 0.0), 0.0);
    EXPECT_EQ(calendar_to_time(2000, 12, 31, 0, 0, 0.0), 978220800.0);
    EXPECT_EQ(calendar_to_time(2000, 2, 29, 0, 0, 0.0), 951782400.0);
    // 2004 is a leap year, so Feb 28 to Mar 1 spans two days: 2 × 86400 = 172800 seconds.
    EXPECT_EQ(calendar_to_time(2004, 3, 1, 0, 0, 0.0) - calendar_to_time(2004, 2, 28, 0, 0, 0.0), 172800.0);
    // Compared within a few ulps rather than exactly, because of the fractional seconds.
    EXPECT_DOUBLE_EQ(calendar_to_time(2004, 2, 28, 23, 59, 59.5), 1078012799.5);
}

TEST(CalendarToJdate, YearEnds) {
    const struct {
        // The expected date is year × 1000 + day of year. For example, Mar 1 is day 31 + 29 + 1 =
        // 61 in 2004 but 31 + 28 + 1 = 60 in 2003, and Dec 31 is day 366 only in the leap years.
        int year, month, day, jdate;
    } cases[] = {
        {2004, 12, 31, 2004366}, {2003, 12, 31, 2003365}, {2004, 2, 1, 2004032},
        {2004, 3, 1, 2004061},   {2003, 3, 1, 2003060},   {2000, 12, 31, 2000366},
    };
    for (const auto& c : cases) EXPECT_EQ(calendar_to_jdate(c.year, c.month, c.day), c.jdate) << c.year;
}

TEST(YdayToMonthDay, ValidAndInvalidDays) {
    const struct {
        int year, yday;
        bool ok;
        int month, day;
    } cases[] = {
        {2004, 366, true, 12, 31}, {2003, 366, false, 0, 0}, {2003, 365, true, 12, 31},
        {2004, 60, true, 2, 29},   {2003, 60, true, 3, 1},   {2004, 1, true, 1, 1},
        {2004, 0, false, 0, 0},    {2004, -5, false, 0, 0},  {2004, 367, false, 0, 0},
    };
    for (const auto& c : cases) {
        // Starts at 9/9 so a failing case proves the call resets month and day to 0 instead of
        // leaving them unchanged.
        MonthDay md{9, 9};
        EXPECT_EQ(yday_to_month_day(c.year, c.yday, md), c.ok) << c.year << " " << c.yday;
        EXPECT_EQ(md.month, c.month) << c.year << " " << c.yday;
        EXPECT_EQ(md.day, c.day) << c.year << " " << c.yday;
    }
}

TEST(TimeToYday, MillisecondRoundingCarriesIntoTheSecond) {
    // .9996 s is 999.6 ms, which rounds to 1000 and so carries: second 11, millisecond 0.
    const YdayTime carried = time_to_yday(10.9996);
    EXPECT_EQ(carried.second, 11);
    EXPECT_EQ(carried.millisecond, 0);

    const YdayTime up = time_to_yday(10.0126);  // 12.6 ms rounds up
    EXPECT_EQ(up.second, 10);
    EXPECT_EQ(up.millisecond, 13);

    // 86399.9999 is the last tenth of a millisecond of 1970-01-01. Rounding gives second 86400,
    // which becomes day 2 at 00:00:00.
    const YdayTime midnight = time_to_yday(86399.9999);  // the carry moves into the next day
    EXPECT_EQ(midnight.yday, 2);
    EXPECT_EQ(midnight.hour, 0);
    EXPECT_EQ(midnight.second, 0);
}

TEST(YdayToTime, BeyondThe32BitLimit) {
    // 2147483648 is 2^31, one past the largest signed 32-bit second count. The result must not
    // wrap.
    EXPECT_EQ(yday_to_time(2038, 19, 3, 14, 8, 0), 2147483648.0);
    EXPECT_EQ(yday_to_time(2100, 1, 0, 0, 0, 0), calendar_to_time(2100, 1, 1, 0, 0, 0.0));
    // Day 32 of 2004 is Feb 1 (31 + 1), and 250 ms gives the .25 s fraction used in the calendar
    // cases above.
    EXPECT_DOUBLE_EQ(yday_to_time(2004, 32, 13, 5, 9, 250), 1075640709.25);
}

TEST(Dttostr, StylesAndBadInput) {
    const struct {
        EpochTime t;
        int style;
        const char* text;
    } cases[] = {
        {1075640709.0, 11, "2004:032-13:05:09"},
        {1075640709.9, 11, "2004:032-13:05:09"},  // the fraction plays no part
        {1075640709.0, 4, "2004032"},
        {1075640709.0, 15, "13:05:09"},
        {1075640709.0, 16, "Bad dttostr input!"},
        {1075640709.0, 0, "Bad dttostr input!"},
        {-100.0, 4, "       "},
    };
    // Style 11 gives yyyy:ddd-hh:mm:ss, 4 gives yyyyddd and 15 gives hh:mm:ss. Styles 0 and 16
    // give the error text. A valid time before 1970 in style 4 gives seven spaces, the width of
    // the yyyyddd text.
    for (const auto& c : cases) EXPECT_EQ(dttostr(c.t, c.style), c.text) << c.t << " style " << c.style;
}

// Times that are not finite or lie outside years 1-9999 fail in every
// conversion instead of overflowing; the ends of the span convert.
TEST(TimeConversions, InvalidTimesFailEverywhere) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // kEndOfTime itself is invalid, so the range is closed at kEarliestTime and open at
    // kEndOfTime. The last entry is a millisecond before the start.
    const EpochTime invalid[] = {std::nan(""), inf, -inf, 1e16, 1e19, -1e19, std::numeric_limits<double>::max(),
                                 kEndOfTime, kEarliestTime - 0.001};
    for (const EpochTime t : invalid) {
        // Non-zero fields let the next checks see that a failed conversion clears them to a
        // default CalendarTime.
        CalendarTime c{1, 1, 1, 1, 1, 1.0f};
        EXPECT_FALSE(time_to_calendar(t, c)) << t;
        EXPECT_EQ(c, CalendarTime{}) << t;
        EXPECT_EQ(calendar_of(t), CalendarTime{}) << t;
        EXPECT_EQ(time_to_yday(t), YdayTime{}) << t;
        for (int style : {4, 11, 15}) EXPECT_EQ(dttostr(t, style), "Bad dttostr input!") << t << " style " << style;
    }
    EXPECT_EQ(calendar_of(kEarliestTime), (CalendarTime{1, 1, 1, 0, 0, 0.0f}));
    EXPECT_EQ(calendar_of(kEndOfTime - 0.5), (CalendarTime{9999, 12, 31, 23, 59, 59.5f}));
    // 9999 is not a leap year, so its last day is day 365.
    EXPECT_EQ(dttostr(kEndOfTime - 1.0, 11), "9999:365-23:59:59");
    // The millisecond carry of the very last instant reaches the next year.
    EXPECT_EQ(time_to_yday(kEndOfTime - 0.0001), (YdayTime{10000, 1, 0, 0, 0, 0}));
}

// Fields of any int value give an epoch time (to be checked with
// is_valid_time) without overflowing and without counting year by year.
TEST(TimeConversions, FieldsOfAnyValue) {
    constexpr int lo = std::numeric_limits<int>::min();
    constexpr int hi = std::numeric_limits<int>::max();
    for (const int v : {lo, hi}) {
        // Years at the int limits produce times outside the valid range. Out-of-range months,
        // days, hours, minutes and seconds still yield finite values, and the yyyyddd and
        // day-of-year helpers return 0 for them.
        EXPECT_FALSE(is_valid_time(calendar_to_time(v, 1, 1, 0, 0, 0.0))) << v;
        EXPECT_FALSE(is_valid_time(yday_to_time(v, 1, 0, 0, 0, 0))) << v;
        EXPECT_TRUE(std::isfinite(calendar_to_time(2004, v, v, v, v, v))) << v;
        EXPECT_TRUE(std::isfinite(yday_to_time(2004, v, v, v, v, v))) << v;
        EXPECT_EQ(calendar_to_jdate(v, 1, 1), 0) << v;
        EXPECT_EQ(calendar_to_jdate(2004, v, 1), 0) << v;
        EXPECT_EQ(calendar_to_jdate(2004, 1, v), 0) << v;
        EXPECT_EQ(month_day_to_yday(2004, v, 1), 0) << v;
        EXPECT_EQ(month_day_to_yday(2004, 1, v), 0) << v;
    }
    EXPECT_EQ(calendar_to_time(1, 1, 1, 0, 0, 0.0), kEarliestTime);
    EXPECT_EQ(yday_to_time(1, 1, 0, 0, 0, 0), kEarliestTime);
    EXPECT_EQ(calendar_to_time(10000, 1, 1, 0, 0, 0.0), kEndOfTime);
    // 1600 is divisible by 400 and so is a leap year: Mar 1 is day 31 + 29 + 1 = 61.
    EXPECT_EQ(calendar_to_time(1600, 3, 1, 0, 0, 0.0), yday_to_time(1600, 61, 0, 0, 0, 0)) << "a leap year before 1970";
    EXPECT_EQ(calendar_to_jdate(9999, 12, 31), 9999365);
}

// Every day from 1970 to 2100 at a changing time of day, against the C library.
TEST(TimeConversions, AgreeWithTheCLibraryFrom1970To2100) {
    std::tm end{};
    end.tm_year = 2100 - 1900;
    end.tm_mon = 11;
    end.tm_mday = 31;
    // The day number of 2100-12-31 counted from 1970-01-01. The tm was value-initialised, so its
    // time of day is midnight and timegm reads it as UTC.
    const std::int64_t last_day = static_cast<std::int64_t>(timegm(&end)) / 86400;
    for (std::int64_t day = 0; day <= last_day; ++day) {
        // Varies the time of day from one day to the next. For example, day 11 gives 87109 % 86400
        // = 709 seconds past midnight.
        const std::int64_t second_of_day = (day * 7919) % 86400;
        const std::time_t whole = static_cast<std::time_t>(day * 86400 + second_of_day);
        // The quarter second exercises the fractional path and shows up as millisecond 250 below.
        // 0.25 is exact in a double, so the round trip at the end can compare exactly.
        const EpochTime t = static_cast<double>(whole) + 0.25;
        std::tm ref{};
        gmtime_r(&whole, &ref);

        CalendarTime c;
        ASSERT_TRUE(time_to_calendar(t, c));
        ASSERT_EQ(c.year, ref.tm_year + 1900) << whole;
        ASSERT_EQ(c.month, ref.tm_mon + 1) << whole;
        ASSERT_EQ(c.day, ref.tm_mday) << whole;
        ASSERT_EQ(c.hour, ref.tm_hour) << whole;
        ASSERT_EQ(c.minute, ref.tm_min) << whole;
        // c.seconds holds tm_sec + 0.25, so it is truncated before comparing.
        ASSERT_EQ(static_cast<int>(c.seconds), ref.tm_sec) << whole;

        // Passing the whole tm_sec rather than c.seconds makes the result match timegm exactly.
        ASSERT_EQ(calendar_to_time(c.year, c.month, c.day, c.hour, c.minute, ref.tm_sec),
                  static_cast<double>(timegm(&ref)))
            << whole;
        ASSERT_EQ(month_day_to_yday(c.year, c.month, c.day), ref.tm_yday + 1) << whole;
        // The yyyyddd date must equal year × 1000 + day of year, with gmtime's zero-based tm_yday
        // shifted by one.
        ASSERT_EQ(calendar_to_jdate(c.year, c.month, c.day), c.year * 1000 + ref.tm_yday + 1) << whole;

        const YdayTime y = time_to_yday(t);
        ASSERT_EQ(y, (YdayTime{c.year, ref.tm_yday + 1, ref.tm_hour, ref.tm_min, ref.tm_sec, 250})) << whole;
        ASSERT_EQ(yday_to_time(y), t) << whole;

        MonthDay md;
        ASSERT_TRUE(yday_to_month_day(c.year, ref.tm_yday + 1, md));
        ASSERT_EQ(md.month, c.month);
        ASSERT_EQ(md.day, c.day);
    }
}

}  // namespace
}  // namespace kro
