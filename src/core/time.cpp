/*
 * Converts between epoch seconds and proleptic Gregorian calendar or day-of-year fields by
 * counting days from 0001-01-01 in 64-bit integers. Epoch-to-fields paths add
 * kSecondsFromYearOneToEpoch so the count is never negative for a valid time, then
 * calendar_from_year_one splits it into 400-, 100-, 4- and 1-year cycles. Fields-to-epoch paths
 * add days_before_year to month or day-of-year offsets, so fields beyond their range simply carry
 * over.
 */
#include "core/time.hpp"

#include <cmath>
#include <cstdio>
#include <ctime>

namespace kro {

namespace {

// Common-year tables; the leap day is added by month_length and by callers handling months after
// February.
constexpr int kMonthLength[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr int kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// Rounds toward negative infinity, unlike /, which truncates: floor_div(-7, 2) is -4 where -7 / 2
// is -3.
std::int64_t floor_div(std::int64_t a, std::int64_t b) {
    std::int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days from 1970-01-01 to January 1 of `year`, proleptic Gregorian. Exact
// for every int year: the result stays far inside 64 bits.
std::int64_t days_before_year(int year) {
    // Days from 0001-01-01 with the leap rules, shifted to the epoch: for 1970, y = 1969 gives
    // 718685 + 492 - 19 + 4 = 719162, exactly the subtracted constant, so 0.
    const std::int64_t y = static_cast<std::int64_t>(year) - 1;
    return 365 * y + floor_div(y, 4) - floor_div(y, 100) + floor_div(y, 400) -
           kSecondsFromYearOneToEpoch / 86400;
}

// Calendar fields of whole seconds `whole` since 0001-01-01 plus a fraction
// of a second. Exact for any `whole` of at most a few times the calendar
// span; callers pass valid times (or one second beyond the last).
CalendarTime calendar_from_year_one(std::int64_t whole, double fraction) {
    CalendarTime out;
    std::int64_t D = floor_div(whole, 86400);
    std::int64_t s = whole - 86400 * D;
    out.hour = static_cast<int>(s / 3600);
    s -= 3600 * out.hour;
    out.minute = static_cast<int>(s / 60);
    s -= 60 * out.minute;
    out.seconds = static_cast<float>(static_cast<double>(s) + fraction);
    // Gregorian cycles.
    const std::int64_t k400 = floor_div(D, 146097);
    D -= 146097 * k400;
    // D is now a day in a 146097-day cycle; only its last day, 146096 (December 31 of the leap
    // 400th year), would give k100 = 4, so it is held at 3, as k1 == 4 is on a 4-year block's last
    // day. Example: D = 365 gives k100 = 0, k4 = 0, k1 = 1, D = 0: year 2, day 1.
    const std::int64_t k100 = (D == 146096) ? 3 : D / 36524;
    D -= 36524 * k100;
    const std::int64_t k4 = D / 1461;
    D -= 1461 * k4;
    std::int64_t k1 = D / 365;
    if (k1 == 4) k1 = 3;
    D -= 365 * k1;
    out.year = static_cast<int>(400 * k400 + 100 * k100 + 4 * k4 + k1 + 1);
    MonthDay md;
    // D + 1 is the 1-based day of year, always within the year's length here.
    yday_to_month_day(out.year, static_cast<int>(D + 1), md);
    out.month = md.month;
    out.day = md.day;
    return out;
}

// Year, day of year and time of day of a whole epoch second.
struct WholeSecondParts {
    int year;
    int yday;
    int hour;
    int minute;
    int second;
};

WholeSecondParts whole_second_parts(std::int64_t s) {
    const CalendarTime c = calendar_from_year_one(s + kSecondsFromYearOneToEpoch, 0.0);
    return WholeSecondParts{c.year, month_day_to_yday(c.year, c.month, c.day), c.hour, c.minute,
                            static_cast<int>(c.seconds)};
}

}  // namespace

bool is_valid_time(EpochTime t) {
    return std::isfinite(t) && t >= kEarliestTime && t < kEndOfTime;
}

bool is_leap_year(int year) {
    return (year % 400 == 0) || (year % 4 == 0 && year % 100 != 0);
}

int month_length(int year, int month) {
    if (month < 1 || month > 12) return 0;
    if (month == 2 && is_leap_year(year)) return 29;
    return kMonthLength[month - 1];
}

int days_before_month(int month) {
    if (month < 1 || month > 12) return 0;
    return kDaysBeforeMonth[month - 1];
}

bool time_to_calendar(EpochTime t, CalendarTime& out) {
    if (!is_valid_time(t)) {
        out = CalendarTime{};
        return false;
    }
    // For a valid t, u is at least 0, and flooring keeps the fraction in [0, 1) also before 1970.
    const double u = t + static_cast<double>(kSecondsFromYearOneToEpoch);
    const double whole = std::floor(u);
    out = calendar_from_year_one(static_cast<std::int64_t>(whole), u - whole);
    return true;
}

CalendarTime calendar_of(EpochTime t) {
    CalendarTime c;
    time_to_calendar(t, c);
    return c;
}

EpochTime calendar_to_time(int year, int month, int day, int hour, int minute, double seconds) {
    std::int64_t days = days_before_year(year) + days_before_month(month) + static_cast<std::int64_t>(day) - 1;
    // 2004-03-01 gives 12418 + 59 + 0 + 1 = 12478 days.
    if (is_leap_year(year) && month > 2) days += 1;
    return static_cast<double>(days) * 86400.0 + hour * 3600.0 + minute * 60.0 + seconds;
}

EpochTime calendar_to_time(const CalendarTime& c) {
    return calendar_to_time(c.year, c.month, c.day, c.hour, c.minute, c.seconds);
}

bool yday_to_month_day(int year, int yday, MonthDay& out) {
    out = MonthDay{};
    if (yday <= 0) return false;
    int doy = yday;
    // The day is what remains before the month that brings the count to 0 or below: day 60 of 2004
    // leaves 29 after January, then 0 after February, so February 29; in 2003 February leaves 1,
    // so March 1.
    for (int month = 1; month <= 12; ++month) {
        const int day = doy;
        doy -= month_length(year, month);
        if (doy <= 0) {
            out.month = month;
            out.day = day;
            return true;
        }
    }
    return false;
}

int month_day_to_yday(int year, int month, int day) {
    if (month < 1 || month > 12 || day < 1 || day > 31) return 0;
    int yday = day;
    for (int m = 1; m < month && m <= 12; ++m) yday += month_length(year, m);
    return yday;
}

int calendar_to_jdate(int year, int month, int day) {
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) return 0;
    // 2004-03-01 gives 2004000 + 59 + 1, plus 1 for the leap year: 2004061.
    int jdate = year * 1000 + days_before_month(month) + day;
    if (is_leap_year(year) && month > 2) jdate += 1;
    return jdate;
}

YdayTime time_to_yday(EpochTime t) {
    if (!is_valid_time(t)) return YdayTime{};
    // 1. Whole seconds toward zero, milliseconds rounded half up.
    auto S = static_cast<std::int64_t>(std::trunc(t));
    // For t = 10.9996, ms_exact is about 999.6: truncated 999, rounded up 1000, which the carry
    // turns into S = 11, millisecond 0.
    const double ms_exact = (t - static_cast<double>(S)) * 1000.0;
    int millisecond = static_cast<int>(std::trunc(ms_exact));
    if (ms_exact - millisecond >= 0.5) millisecond += 1;
    // 2. Carry into the second.
    if (millisecond >= 1000) {
        S += 1;
        millisecond = 0;
    }
    // 3. UTC calendar parts of S.
    const WholeSecondParts p = whole_second_parts(S);
    return YdayTime{p.year, p.yday, p.hour, p.minute, p.second, millisecond};
}

EpochTime yday_to_time(int year, int yday, int hour, int minute, int second, int millisecond) {
    const std::int64_t days = days_before_year(year) + static_cast<std::int64_t>(yday) - 1;
    const std::int64_t whole = 86400 * days + 3600LL * hour + 60LL * minute + second;
    return static_cast<double>(whole) + millisecond / 1000.0;
}

EpochTime yday_to_time(const YdayTime& y) {
    return yday_to_time(y.year, y.yday, y.hour, y.minute, y.second, y.millisecond);
}

std::string dttostr(EpochTime t, int style) {
    if ((style != 4 && style != 11 && style != 15) || !is_valid_time(t)) return "Bad dttostr input!";
    // Checked before conversion, so pre-1970 times never reach the style 4 pattern.
    if (style == 4 && t < 0.0) return "       ";
    const auto S = static_cast<std::int64_t>(std::trunc(t));
    const WholeSecondParts p = whole_second_parts(S);
    char buf[64];
    switch (style) {
        case 4:
            std::snprintf(buf, sizeof buf, "%4.4d%3.3d", p.year, p.yday);
            break;
        case 11:
            std::snprintf(buf, sizeof buf, "%04d:%03d-%02d:%02d:%02d", p.year, p.yday, p.hour, p.minute, p.second);
            break;
        default:
            std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", p.hour, p.minute, p.second);
            break;
    }
    return buf;
}

EpochTime current_time() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    // localtime_r gives years since 1900 and months from 0, hence the offsets below.
    localtime_r(&now, &local);
    return calendar_to_time(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
                            local.tm_sec);
}

}  // namespace kro
