/*
 * Checks the time text helpers. For a fixed instant it checks each display format's exact shape,
 * and it checks that out-of-range values or rounding past the last second give the invalid-time
 * text. It also checks the shapes of texts taken from the local clock, and scanning typed times by
 * pattern. Scanning includes saturation when a field is read as an int and a decimal point under a
 * comma locale.
 */
#include "core/time_format.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <regex>

namespace kro {
namespace {

// 2004-02-01 13:05:09.125 and 2004-02-01 10:20:05.123
const EpochTime kT = 1075640709.125;
// calendar_to_time builds the epoch value from calendar fields, giving a seconds field under ten
// with a fraction.
const EpochTime kSmallSeconds = calendar_to_time(2004, 2, 1, 10, 20, 5.123);

TEST(DisplayFormats, ProduceTheirShapes) {
    // Some shapes print seconds unpadded, as 13:05:9.125, others padded. Rounding carries upward,
    // as 59.9996 into the next minute and 09.996 to 10.00 in hundredths.
    const struct {
        std::string text;
        const char* expected;
    } cases[] = {
        {format_dmy_hms3(kT), "01/02/2004 13:05:9.125"},
        {format_dmy_hms3(kSmallSeconds), "01/02/2004 10:20:5.123"},
        {format_dmy_hms0(kT), "01/02/2004 13:05:09"},
        {format_report_time(kT), "2004-02-01 13:05:09.125"},
        {format_report_time(1075640759.9996), "2004-02-01 13:06:00.000"},  // rounds into the next minute
        {format_report_time(-0.0004), "1970-01-01 00:00:00.000"},
        {format_report_time(-0.25), "1969-12-31 23:59:59.750"},  // "%02.0f" pads a single digit
        {format_hms3_dmy(kT), "13:05:9.125 01/02/2004"},
        {format_hms_hundredths_dmy(kT), "13:05:09.13 01/02/2004"},
        {format_hms_hundredths_dmy(1075640709.996), "13:05:10.00 01/02/2004"},
        {format_cursor_time(kT + 0.002), "13:05:9.13  01/02/2004"},
        {format_cursor_time_amplitude(kT, 1.5), "13:05:9.125  01/02/2004 A:1.500000"},
        {format_start_time_field(kT), "13:05:09.125"},
        {format_duration_field(3725.0), "01:02:05"},
        {format_date_field(kT), "01/02/2004"},
        {format_mdy_dots_hms(kT), "02.01.2004 13:05:09"},
        {format_hms_dmy2(2004, 2, 1, 13, 5, 9), "13:05:09 01.02.04"},
        {format_date_time_edit(CalendarTime{2004, 2, 29, 12, 0, 0.0f}), "12:00:00 29/02/2004"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected);
}

TEST(DisplayFormats, ShowInvalidTimesAsSuch) {
    constexpr double inf = std::numeric_limits<double>::infinity();
    // NaN, both infinities, magnitudes far outside the calendar and kEndOfTime itself give
    // kInvalidTimeText from every formatter listed.
    for (const EpochTime t : {std::nan(""), inf, -inf, 1e16, -1e19, kEndOfTime}) {
        for (const std::string& text :
             {format_dmy_hms3(t), format_dmy_hms0(t), format_hms3_dmy(t), format_hms_hundredths_dmy(t),
              format_cursor_time(t), format_cursor_time_amplitude(t, t), format_start_time_field(t),
              format_date_field(t), format_mdy_dots_hms(t), format_report_time(t)})
            EXPECT_EQ(text, kInvalidTimeText) << t;
    }
    EXPECT_EQ(format_hms_hundredths_dmy(kEndOfTime - 0.001), kInvalidTimeText) << "rounds up past the last second";
    EXPECT_EQ(format_report_time(kEndOfTime - 0.0001), kInvalidTimeText) << "rounds up past the last second";
    // Durations reject NaN, infinity and a huge negative value, yet the full span from
    // kEarliestTime to kEndOfTime still prints as hours.
    for (const double d : {std::nan(""), inf, -1e300}) EXPECT_EQ(format_duration_field(d), kInvalidTimeText) << d;
    EXPECT_EQ(format_duration_field(kEndOfTime - kEarliestTime), "87649416:00:00");
    // A format built from calendar fields takes the fields as given: an int-minimum year gives a
    // text, not kInvalidTimeText.
    EXPECT_EQ(format_hms_dmy2(std::numeric_limits<int>::min(), 1, 1, 0, 0, 0), "00:00:00 01.01.-2147485648");
    // A NaN seconds field prints as 00 rather than making the text invalid.
    EXPECT_EQ(format_date_time_edit(CalendarTime{2004, 2, 29, 12, 0, std::nanf("")}), "12:00:00 29/02/2004");
}

TEST(LocalClockTexts, HaveTheirShapes) {
    // The identifier is fourteen digits and the load date is a dashed date with a time. Only
    // shapes are checked, since both come from the current local clock.
    EXPECT_TRUE(std::regex_match(new_event_identifier(), std::regex(R"(\d{14})")));
    EXPECT_TRUE(std::regex_match(local_load_date(), std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
}

TEST(ScanPatterns, ReadTypedTimes) {
    const struct {
        std::string_view pattern;
        const char* text;
        int matched;
        // matched counts the fields read before the first failure, and fields not reached stay 0.
        std::vector<double> fields;
    } cases[] = {
        {kScanHmsFloat, "12:34:56.789", 3, {12, 34, 56.789}},
        {kScanHmsFloat, "12, 34 ,5", 3, {12, 34, 5}},
        {kScanHms, "01:02:03", 3, {1, 2, 3}},
        {kScanHms, "123456", 1, {12, 0, 0}},  // a separator must follow each field
        {kScanHms, "01:02", 2, {1, 2, 0}},      // fields not reached stay 0
        {kScanHms, "ab:cd:ef", 0, {0, 0, 0}},
        {kScanDmy, "29/02/2004", 3, {29, 2, 2004}},
        {kScanDmy, "1//2,,2004", 3, {1, 2, 2004}},
        {kScanHmsMs, "13:05:09.125", 4, {13, 5, 9, 125}},
        {kScanHmsMs, "13:05:09", 3, {13, 5, 9, 0}},
        {kScanDmyHmsMs, "01/02/2004 13:05:09.125", 7, {1, 2, 2004, 13, 5, 9, 125}},
        {kScanHmsDmy, "12:00:00 29/02/2004", 6, {12, 0, 0, 29, 2, 2004}},
        {kScanHmsDmy, "__:__:__ __/__/____", 0, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        const ScanResult r = scan_pattern(c.text, c.pattern);
        EXPECT_EQ(r.matched, c.matched) << c.text;
        // Fields past matched are still present, so the size equals the pattern's field count even
        // when fewer matched.
        ASSERT_EQ(r.fields.size(), c.fields.size()) << c.text;
        for (std::size_t i = 0; i < c.fields.size(); ++i) EXPECT_DOUBLE_EQ(r[i], c.fields[i]) << c.text << " #" << i;
    }
}

TEST(ScanPatterns, FieldsAsIntsSaturate) {
    const ScanResult r = scan_hms_float("1:2:1e300");
    ASSERT_EQ(r.matched, 3);
    // as_int clamps to the int range instead of overflowing: 1e300 gives the int maximum and
    // -1e300 the int minimum.
    EXPECT_EQ(r.as_int(2), std::numeric_limits<int>::max());
    EXPECT_EQ(scan_hms_float("1:2:-1e300").as_int(2), std::numeric_limits<int>::min());
}

// Qt sets the process locale from the environment; typed times must still
// read a decimal point.
TEST(ScanPatterns, ReadADecimalPointUnderACommaLocale) {
    // The saved locale is restored right after the scan and before the checks, so a failing check
    // leaves later tests under the original locale.
    const std::string saved = std::setlocale(LC_NUMERIC, nullptr);
    ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) << "scripts/install-deps.sh generates this locale";
    const ScanResult r = scan_hms_float("10:20:5.25");
    std::setlocale(LC_NUMERIC, saved.c_str());
    EXPECT_EQ(r.matched, 3);
    EXPECT_DOUBLE_EQ(r[2], 5.25);
}

}  // namespace
}  // namespace kro
