// Station metadata files through both readers: neither may crash, and a
// channel either accepts has a response that evaluates.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/station_metadata.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (bool xml : {false, true}) {
        std::vector<kro::ChannelMetadata> channels;
        if (!(xml ? kro::parse_stationxml(text, channels) : kro::parse_sacpz(text, channels))) continue;
        for (const kro::ChannelMetadata& c : channels) {
            kro::velocity_sensitivity(c.response, 1.0);
            kro::poles_zeros_text(c.response);
        }
    }
    return 0;
}
