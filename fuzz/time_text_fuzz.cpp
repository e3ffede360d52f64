// Typed time texts and any epoch time through the scanners, the calendar
// conversions and every display format: none may crash or overflow, whatever
// the text or the number. Calendar fields of any int value go back the other
// way.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/time.hpp"
#include "core/time_format.hpp"

// The same input is read three ways: whole as text for the scanners, its first eight bytes as a
// double epoch time, and its first six ints as calendar fields. Shorter inputs skip the parts they
// cannot fill.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view pattern : {kro::kScanHmsFloat, kro::kScanHms, kro::kScanDmy, kro::kScanHmsMs,
                                     kro::kScanDmyHmsMs, kro::kScanHmsDmy}) {
        // Every scan pattern sees the same text, and as_int runs on each field a scan returns, so
        // any field text meets the integer conversion.
        const kro::ScanResult r = kro::scan_pattern(text, pattern);
        for (std::size_t i = 0; i < r.fields.size(); ++i) r.as_int(i);
    }
    if (size >= sizeof(double)) {
        double t;
        std::memcpy(&t, data, sizeof t);
        kro::CalendarTime c;
        // This is the one checked property: calendar conversion succeeds exactly when
        // is_valid_time holds, for any bit pattern, NaN and infinities included. The calls that
        // follow must only not crash.
        if (kro::time_to_calendar(t, c) != kro::is_valid_time(t)) __builtin_trap();
        kro::calendar_of(t);
        kro::time_to_yday(t);
        for (int style : {4, 11, 15}) kro::dttostr(t, style);
        kro::format_dmy_hms3(t);
        kro::format_dmy_hms0(t);
        kro::format_hms3_dmy(t);
        kro::format_hms_hundredths_dmy(t);
        kro::format_cursor_time(t);
        kro::format_cursor_time_amplitude(t, t);
        kro::format_start_time_field(t);
        kro::format_duration_field(t);
        kro::format_date_field(t);
        kro::format_mdy_dots_hms(t);
    }
    if (size >= 6 * sizeof(int)) {
        int f[6];
        std::memcpy(f, data, sizeof f);
        kro::calendar_to_time(f[0], f[1], f[2], f[3], f[4], f[5]);
        kro::yday_to_time(f[0], f[1], f[2], f[3], f[4], f[5]);
        kro::calendar_to_jdate(f[0], f[1], f[2]);
        kro::month_day_to_yday(f[0], f[1], f[2]);
        kro::MonthDay md;
        kro::yday_to_month_day(f[0], f[1], md);
        kro::format_hms_dmy2(f[0], f[1], f[2], f[3], f[4], f[5]);
        float seconds;
        // The sixth int's bits are read again as a float for the seconds, so seconds can be NaN,
        // infinite or any float, unlike the five whole-number fields.
        std::memcpy(&seconds, &f[5], sizeof seconds);
        kro::format_date_time_edit(kro::CalendarTime{f[0], f[1], f[2], f[3], f[4], seconds});
    }
    return 0;
}
