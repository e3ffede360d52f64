// MiniSEED files through the reader the import uses: none may crash or
// overflow, and every run it gives has a rate, a valid start time and
// finite samples.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "data/mseed_file.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    kro::MseedContent content;
    if (!kro::read_mseed(bytes, content)) return 0;
    for (const kro::WaveformSegment& run : content.runs) {
        if (!(run.sps > 0) || !kro::is_valid_time(run.start) || run.samples.empty()) std::abort();
        for (float v : run.samples)
            if (!std::isfinite(v)) std::abort();
    }
    return 0;
}
