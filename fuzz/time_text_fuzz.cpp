// Typed time texts and any epoch time through the scanners, the calendar
// conversions and every display format: none may crash or overflow, whatever
// the text or the number.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "core/time.hpp"
#include "core/time_format.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (std::string_view pattern : {kro::kScanHmsFloat, kro::kScanHms, kro::kScanDmy, kro::kScanHmsMs,
                                     kro::kScanDmyHmsMs, kro::kScanHmsDmy}) {
        kro::scan_pattern(text, pattern);
    }
    if (size >= sizeof(double)) {
        double t;
        std::memcpy(&t, data, sizeof t);
        kro::calendar_of(t);
        kro::time_to_yday(t);
        kro::dttostr(t, 4);
        kro::dttostr(t, 11);
        kro::format_dmy_hms3(t);
        kro::format_hms_hundredths_dmy(t);
        kro::format_cursor_time_amplitude(t, t);
        kro::format_duration_field(t);
    }
    return 0;
}
