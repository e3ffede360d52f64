#pragma once
// SAC binary files: a 632-byte header (70 floats, 40 integers, 24 texts of
// 8 or 16 characters) followed by the samples as 32-bit floats, all in the
// byte order of the machine that wrote them. The order is found from the
// header version NVHDR, which is 6 (or 7, with a footer after the samples).

#include <optional>
#include <string>
#include <string_view>

#include "core/status.hpp"
#include "data/waveform_segment.hpp"

namespace kro {

inline constexpr std::size_t kSacHeaderSize = 632;

struct SacTrace {
    WaveformSegment segment;        // network, station, location (KHOLE), channel (KCMPNM)
    bool big_endian = false;        // byte order of the file
    // Station coordinates of the header, when given (not -12345).
    std::optional<double> latitude, longitude, elevation;
};

// True when the bytes begin with a SAC header of either byte order.
bool looks_like_sac(std::string_view bytes);

// Reads a whole SAC file held in `bytes`. Refused with a message naming the
// fault: not a SAC header, a file that is not an evenly sampled time series,
// a sampling interval that is not finite or not above 0, a sample count
// below 1 or more than the file holds, a reference time that is no calendar
// time, a non-finite sample.
Status parse_sac(std::string_view bytes, SacTrace& out);

}  // namespace kro
