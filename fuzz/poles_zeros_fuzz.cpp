// The poles-and-zeros text of the SAC column of CALIBRATION through its
// parser, and a parsed description through the response: neither may
// crash, whatever the text.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "dsp/poles_zeros.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    kro::PolesZeros pz;
    if (!kro::parse_poles_zeros(text, pz)) return 0;
    for (double f : {0.0, 0.01, 1.0, 50.0, 1e6}) kro::pz_response(pz, f);
    return 0;
}
