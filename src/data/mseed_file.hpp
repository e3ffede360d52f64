#pragma once
// MiniSEED 2 files, decoded record by record in place (Steim-1, Steim-2,
// 16- and 32-bit integers, 32- and 64-bit floats; data/mseed_record.hpp)
// and written with libmseed. The records of
// each channel (NET.STA.LOC.CHA) are put in time order and joined into
// gap-free runs: a record continues a run when it has the run's rate and
// its first sample falls within half a sample interval of where the run's
// next sample is due. Any other record starts a run of its own.

#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"
#include "data/waveform_segment.hpp"

namespace kro {

struct MseedContent {
    std::vector<WaveformSegment> runs;  // by channel name, then time
    int records = 0;                    // data records decoded
    // Records that could not be used, each named by its byte offset: a last
    // record cut short, an undecodable record, text (log) records. The
    // records before and after stay.
    std::vector<std::string> problems;
};

// True when the bytes begin with a MiniSEED 2 record.
bool looks_like_mseed(std::string_view bytes);

// Decodes every record of a whole file held in `bytes`. A failure only when
// the file does not begin with a MiniSEED record or holds no data record.
Status read_mseed(std::string_view bytes, MseedContent& out);

// The records of one run, 4096 bytes each, appended to `out`: Steim-2
// when every sample is a whole number within 32 bits (raw counts keep every
// digit), else 32-bit floats (processed traces keep every value). Codes
// longer than the fields (network 2, station 5, location 2, channel 3
// characters) are refused, as are runs without samples or rate.
Status write_mseed(const WaveformSegment& run, std::string& out);

}  // namespace kro
