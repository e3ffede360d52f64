#pragma once
// One MiniSEED 2 data record read in place from the bytes of a file: its
// fixed header, its blockettes 100, 1000 and 1001, and its data section
// decoded straight into floats (Steim-1, Steim-2, 16- and 32-bit integers,
// 32- and 64-bit floats). Nothing is copied and nothing is read outside the
// record, whatever its counts and offsets say. Headers and data are read as
// libmseed 2 reads them, so both give the same records and samples.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kro {

// The data encodings of blockette 1000 that are read.
enum MseedEncoding : int {
    kMseedText = 0,
    kMseedInt16 = 1,
    kMseedInt32 = 3,
    kMseedFloat32 = 4,
    kMseedFloat64 = 5,
    kMseedSteim1 = 10,
    kMseedSteim2 = 11,
};

struct MseedHeader {
    // Codes without their trailing spaces, each ending in '\0'.
    char network[3] = {};
    char station[6] = {};
    char location[3] = {};
    char channel[4] = {};
    char quality = 0;                  // 'D', 'R', 'Q' or 'M'
    std::int64_t start_us = 0;         // microseconds since 1970, corrections applied
    double sps = 0;                    // blockette 100's rate, else the factor and multiplier's
    std::uint16_t samples = 0;         // as the header claims
    std::uint16_t data_offset = 0;     // beginning of data
    int encoding = kMseedSteim1;       // blockette 1000's; Steim-1 without one, as libmseed assumes
    bool big_endian_header = true;
    bool big_endian_data = true;       // blockette 1000's word order; the header's without one
    std::int64_t stated_length = 0;    // blockette 1000's record length, 0 without one

    double start() const { return static_cast<double>(start_us) / 1e6; }
};

// The length of the record that begins `bytes`: 2^n from the first
// blockette 1000, else the distance to the next record header (or blank
// record) at a multiple of 128 bytes. -1 when `bytes` does not begin with a
// record header (or its blockette chain runs backwards before a blockette
// 1000), 0 when the length is not found within `bytes`.
long mseed_record_length(std::string_view bytes);

// Reads the header of `record` (exactly the record's bytes) into `header`.
// "" when it is read, else why not (the record cannot be used).
std::string read_mseed_header(std::string_view record, MseedHeader& header);

// Why the data section of `record` cannot be decoded: a data section outside
// the record, an encoding that is not read, or more samples claimed than
// fixed-size samples fit. "" when it can be decoded (or holds no samples).
std::string mseed_data_fault(std::string_view record, const MseedHeader& header);

struct MseedDecoding {
    std::string problem;        // "" when every sample was decoded
    bool xn_differs = false;    // Steim: the last sample is not the reverse integration constant
};

// Decodes the header's `samples` samples of a record that passed
// mseed_data_fault into `out` (room for exactly that many). Text records and
// samples that are not finite numbers within the range of a float are
// problems; a last Steim sample that differs from the record's reverse
// integration constant is not (libmseed keeps such records) but is reported.
MseedDecoding decode_mseed_samples(std::string_view record, const MseedHeader& header, float* out);

}  // namespace kro
