// The first bytes of a file in the file store through the header reader:
// it may not crash or read past the bytes, and the names, rate and duration
// it reads must come back the same when written again.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/file_store.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto h = kro::parse_store_header(bytes);
    if (!h || h->station.size() + h->channel.size() > 300) return 0;
    const double duration = h->duration_hours * 3600.0 + h->duration_minutes * 60.0 + h->duration_seconds;
    const auto again = kro::parse_store_header(kro::store_header(h->station, h->channel, 0.0, duration, h->sps));
    if (!again || again->station != h->station || again->channel != h->channel || again->sps != h->sps ||
        again->duration_hours != h->duration_hours || again->duration_minutes != h->duration_minutes ||
        again->duration_seconds != h->duration_seconds)
        std::abort();
    return 0;
}
