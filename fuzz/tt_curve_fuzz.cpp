// Any bytes as a travel-time curve file: the reader must refuse what it
// cannot use without asking for memory the text does not warrant, and a
// curve it accepts must give finite travel times (or -1) everywhere.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "location/travel_time_curve.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kro::TravelTimeCurve curve;
    if (!kro::parse_curve_text(std::string_view(reinterpret_cast<const char*>(data), size), curve)) return 0;
    const double z0 = curve.depths.front(), z1 = curve.depths.back();
    const double d0 = curve.distances.front(), d1 = curve.distances.back();
    for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 8; ++j) {
            const double t = kro::travel_time(curve, z0 + (z1 - z0) * i / 8.0, d0 + (d1 - d0) * j / 8.0);
            if (!std::isfinite(t)) std::abort();
        }
    return 0;
}
