/*
 * Turns epoch times into fixed display texts and reads such texts back. Each format function
 * checks is_valid_time, takes fields from calendar_of or time_to_yday and fills a printf pattern;
 * functions that round the fraction themselves convert the rounded whole second and check it
 * again. local_clock_text formats the local wall clock with strftime. scan_pattern is a small
 * scanf-like reader for %d, %f and %[set] with widths and '*', keeping every field as a double in
 * a ScanResult.
 */
#include "core/time_format.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

namespace kro {

namespace {

template <typename... Args>
std::string format(const char* fmt, Args... args) {
    char buf[128];
    // Output beyond 127 characters is cut to fit the buffer.
    std::snprintf(buf, sizeof buf, fmt, args...);
    return buf;
}

std::string invalid_time() { return std::string(kInvalidTimeText); }

// v as an int: NaN gives 0, values beyond the int range its ends.
int saturated_int(double v) {
    // NaN is handled first because clamp passes it through and converting NaN to int is undefined;
    // 1e12 gives INT_MAX.
    if (std::isnan(v)) return 0;
    return static_cast<int>(std::clamp(v, static_cast<double>(std::numeric_limits<int>::min()),
                                       static_cast<double>(std::numeric_limits<int>::max())));
}

bool is_blank(char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string format_dmy_hms3(EpochTime t) {
    if (!is_valid_time(t)) return invalid_time();
    const CalendarTime c = calendar_of(t);
    return format("%02d/%02d/%04d %02d:%02d:%02.3f", c.day, c.month, c.year, c.hour, c.minute,
                  static_cast<double>(c.seconds));
}

std::string format_report_time(EpochTime t) {
    if (!is_valid_time(t)) return invalid_time();
    // Rounding comes first: 59.9996 gives millis 60000, whole 60, fraction 0. Floor keeps the
    // fraction in 0-999 for negative times: -1.5004 gives millis -1500, whole -2, fraction 500.
    const double millis = std::round(t * 1000.0);
    const double whole = std::floor(millis / 1000.0);
    // Rounding can lift a time just under kEndOfTime onto it.
    if (!is_valid_time(whole)) return invalid_time();
    const int fraction = static_cast<int>(millis - whole * 1000.0);
    const CalendarTime c = calendar_of(whole);
    return format("%04d-%02d-%02d %02d:%02d:%02d.%03d", c.year, c.month, c.day, c.hour, c.minute,
                  static_cast<int>(c.seconds), fraction);
}

std::string format_dmy_hms0(EpochTime t) {
    if (!is_valid_time(t)) return invalid_time();
    const CalendarTime c = calendar_of(t);
    return format("%02d/%02d/%04d %02d:%02d:%02.0f", c.day, c.month, c.year, c.hour, c.minute,
                  static_cast<double>(c.seconds));
}

std::string format_hms3_dmy(EpochTime t) {
    if (!is_valid_time(t)) return invalid_time();
    const CalendarTime c = calendar_of(t);
    return format("%02d:%02d:%02.3f %02d/%02d/%04d", c.hour, c.minute, static_cast<double>(c.seconds), c.day,
                  c.month, c.year);
}

std::string format_hms_hundredths_dmy(EpochTime t) {
    if (!is_valid_time(t)) return invalid_time();
    double whole = std::floor(t);
    // t = 5.996 gives 99.6: truncated 99, rounded 100, so the carry shows 00 hundredths of second
    // 6.
    const double fraction_x100 = (t - whole) * 100.0;
    int hundredths = static_cast<int>(std::trunc(fraction_x100));
    if (fraction_x100 - hundredths >= 0.5) hundredths += 1;
    if (hundredths >= 100) {  // the rounding reaches the next second
        hundredths -= 100;
        whole += 1.0;
    }
    if (!is_valid_time(whole)) return invalid_time();
    const CalendarTime c = calendar_of(whole);
    return format("%02d:%02d:%02d.%02d %02d/%02d/%04d", c.hour, c.minute, static_cast<int>(c.seconds), hundredths,
                  c.day, c.month, c.year);
}

std::string format_cursor_time(EpochTime t) {
    if (!is_valid_time(t)) return invalid_time();
    const CalendarTime c = calendar_of(t);
    // "%.02f" has no width, so seconds below ten show one integer digit.
    return format("%02d:%02d:%.02f  %02d/%02d/%04d", c.hour, c.minute, static_cast<double>(c.seconds), c.day,
                  c.month, c.year);
}

std::string format_cursor_time_amplitude(EpochTime t, double amplitude) {
    if (!is_valid_time(t)) return invalid_time();
    const CalendarTime c = calendar_of(t);
    return format("%02d:%02d:%.03f  %02d/%02d/%04d A:%f", c.hour, c.minute, static_cast<double>(c.seconds), c.day,
                  c.month, c.year, amplitude);
}

std::string format_start_time_field(EpochTime t) {
    if (!is_valid_time(t)) return invalid_time();
    // time_to_yday rounds milliseconds and carries into the second instead of truncating.
    const YdayTime y = time_to_yday(t);
    return format("%02d:%02d:%02d.%03d", y.hour, y.minute, y.second, y.millisecond);
}

std::string format_duration_field(double seconds) {
    // The bound keeps the long long cast in range. The cast truncates: 3725.9 gives "01:02:05";
    // hours above 99 print wider.
    if (!std::isfinite(seconds) || std::fabs(seconds) > kEndOfTime - kEarliestTime) return invalid_time();
    const auto total = static_cast<long long>(seconds);
    return format("%02d:%02d:%02d", static_cast<int>(total / 3600), static_cast<int>(total / 60 % 60),
                  static_cast<int>(total % 60));
}

std::string format_date_field(EpochTime t) {
    if (!is_valid_time(t)) return invalid_time();
    const CalendarTime c = calendar_of(t);
    return format("%02d/%02d/%04d", c.day, c.month, c.year);
}

std::string format_mdy_dots_hms(EpochTime t) {
    if (!is_valid_time(t)) return invalid_time();
    const CalendarTime c = calendar_of(t);
    return format("%02d.%02d.%04d %02d:%02d:%02d", c.month, c.day, c.year, c.hour, c.minute,
                  static_cast<int>(c.seconds));
}

std::string format_hms_dmy2(int year, int month, int day, int hour, int minute, int second) {
    // Subtracting in long long keeps year - 2000 from overflowing int; 2004 gives "04".
    return format("%02d:%02d:%02d %02d.%02d.%02lld", hour, minute, second, day, month,
                  static_cast<long long>(year) - 2000);
}

std::string format_date_time_edit(const CalendarTime& c) {
    return format("%02d:%02d:%02d %02d/%02d/%04d", c.hour, c.minute, saturated_int(c.seconds), c.day, c.month,
                  c.year);
}

std::string local_clock_text(const char* strftime_format) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char buf[128];
    // strftime returns 0 when the text does not fit, giving an empty string.
    const std::size_t n = std::strftime(buf, sizeof buf, strftime_format, &local);
    return std::string(buf, n);
}

// One-second resolution: calls within the same local second give the same text.
std::string new_event_identifier() { return local_clock_text("%Y%m%d%H%M%S"); }

std::string local_load_date() { return local_clock_text("%Y-%m-%d %H:%M:%S"); }

int ScanResult::as_int(std::size_t i) const { return saturated_int(fields[i]); }

ScanResult scan_pattern(std::string_view text, std::string_view pattern) {
    ScanResult result;
    // Count the assigning conversions first, so unreached fields exist and are 0.
    for (std::size_t i = 0; i + 1 < pattern.size(); ++i) {
        if (pattern[i] == '%' && pattern[i + 1] != '*' && pattern[i + 1] != '%') result.fields.push_back(0.0);
    }

    std::size_t in = 0;
    std::size_t field = 0;
    std::size_t p = 0;
    while (p < pattern.size()) {
        const char pc = pattern[p];
        if (pc != '%') {
            // As in scanf, a blank in the pattern matches any run of text blanks, including none.
            if (is_blank(pc)) {
                while (in < text.size() && is_blank(text[in])) ++in;
            } else {
                // A mismatch ends the scan; fields read so far keep their values, the rest stay 0.
                if (in >= text.size() || text[in] != pc) return result;
                ++in;
            }
            ++p;
            continue;
        }
        ++p;  // past '%'
        bool suppress = false;
        if (p < pattern.size() && pattern[p] == '*') {
            suppress = true;
            ++p;
        }
        std::size_t width = 0;
        while (p < pattern.size() && is_digit(pattern[p])) width = width * 10 + static_cast<std::size_t>(pattern[p++] - '0');
        if (p >= pattern.size()) return result;
        const char conv = pattern[p++];

        if (conv == '[') {
            // In "%*[:,// ]" the set is ":,// "; the repeated '/' is harmless.
            const std::size_t close = pattern.find(']', p + 1);  // a ']' right after '[' belongs to the set
            if (close == std::string_view::npos) return result;
            const std::string_view set = pattern.substr(p, close - p);
            p = close + 1;
            const std::size_t start = in;
            while (in < text.size() && (width == 0 || in - start < width) && set.find(text[in]) != std::string_view::npos) ++in;
            // An empty run fails, so kScanHms on "1020" stops after reading 10.
            if (in == start) return result;
            if (!suppress) result.fields[field++] = 0.0;  // text sets are never assigned by our patterns
            continue;
        }

        while (in < text.size() && is_blank(text[in])) ++in;
        // The width counts from the first non-blank and includes the sign: "%2d" reads 12 from
        // "123", leaving 3, and -5 from "-5".
        const std::size_t limit = width == 0 ? text.size() : std::min(text.size(), in + width);
        std::size_t end = in;
        if (end < limit && (text[end] == '+' || text[end] == '-')) ++end;
        const std::size_t digits_start = end;
        while (end < limit && is_digit(text[end])) ++end;
        std::size_t mantissa_digits = end - digits_start;
        if (conv == 'f') {
            if (end < limit && text[end] == '.') {
                ++end;
                const std::size_t frac_start = end;
                while (end < limit && is_digit(text[end])) ++end;
                mantissa_digits += end - frac_start;
            }
            // An exponent counts only with digits after it: "1.5e" reads 1.5 and leaves "e".
            if (mantissa_digits > 0 && end < limit && (text[end] == 'e' || text[end] == 'E')) {
                std::size_t e = end + 1;
                if (e < limit && (text[e] == '+' || text[e] == '-')) ++e;
                const std::size_t exp_digits = e;
                while (e < limit && is_digit(text[e])) ++e;
                if (e > exp_digits) end = e;
            }
        } else if (conv != 'd') {
            return result;  // not a conversion our patterns use
        }
        // A sign or a point alone has no digits and ends the scan.
        if (mantissa_digits == 0) return result;

        std::string_view number = text.substr(in, end - in);
        // from_chars rejects a leading '+', so it is dropped; '-' stays.
        if (number.front() == '+') number.remove_prefix(1);
        double value = 0.0;
        if (conv == 'd') {
            long long v = 0;
            // An out-of-range number leaves v at 0, since from_chars then leaves its output
            // untouched.
            std::from_chars(number.data(), number.data() + number.size(), v);
            value = static_cast<double>(v);
        } else {
            std::from_chars(number.data(), number.data() + number.size(), value);
        }
        in = end;
        if (!suppress) {
            result.fields[field++] = value;
            result.matched += 1;
        }
    }
    // Text after the pattern is ignored: kScanHms on "10:20:30 x" reads all three fields.
    return result;
}

}  // namespace kro
