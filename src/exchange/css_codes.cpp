/*
 * Small conversions shared by the CSS 3.0 writers: lower-casing text byte by byte, turning an
 * epoch time into a yyyyddd julian date through the calendar helpers, and mapping first-motion and
 * onset codes to their short strings, with "-" for any other code.
 */
#include "exchange/css_codes.hpp"

#include <cctype>

#include "core/time.hpp"
#include "phases/seismic_phase.hpp"

namespace kro {

std::string css_lower(std::string_view text) {
    std::string s(text);
    // The cast to unsigned char keeps std::tolower defined for bytes above 127.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int css_jdate(double t) {
    CalendarTime c;
    // An invalid time and a failed calendar conversion both give -1.
    if (!is_valid_time(t) || !time_to_calendar(t, c)) return -1;
    return calendar_to_jdate(c.year, c.month, c.day);
}

std::string css_first_motion(int code) {
    switch (code) {
        case 5: return "c.";
        case 6: return "d.";
        case 7: return ".u";
        case 8: return ".r";
        default: return "-";
    }
}

std::string css_onset_quality(int onset) {
    switch (onset) {
        case kOnsetEmergent: return "e";
        case kOnsetImpulsive: return "i";
        case kOnsetWeak: return "w";
        default: return "-";
    }
}

}  // namespace kro
