// SAC files through the reader the import uses: none may crash, overflow
// or allocate more than the file holds, and a trace it accepts has a
// usable rate, start time and finite samples.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/sac_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kro::SacTrace trace;
    if (!kro::parse_sac(bytes, trace)) return 0;
    const kro::WaveformSegment& s = trace.segment;
    if (!(s.sps > 0) || !kro::is_valid_time(s.start) || s.samples.empty()) std::abort();
    if (s.samples.size() > (size - kro::kSacHeaderSize) / 4) std::abort();
    for (float v : s.samples)
        if (!std::isfinite(v)) std::abort();
    return 0;
}
