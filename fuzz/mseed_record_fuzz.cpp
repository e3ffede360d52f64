// One MiniSEED record (the whole input) read by our reader and by libmseed:
// both find the same record length, and whenever libmseed reads the record
// and its samples, our reader gives the same header and the same samples, or
// names a problem with the samples.
// libmseed is asked for the samples only when its own header says they lie
// inside the record, as its fixed-size decoders trust the sample count.

#include <libmseed.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "data/mseed_record.hpp"

namespace {

void silent(char*) {}

// Whether libmseed's header leaves its data decoders inside the record.
bool data_inside(const MSRecord& msr, std::size_t length) {
    if (msr.samplecnt <= 0) return false;
    if (msr.reclen <= 0 || static_cast<std::size_t>(msr.reclen) > length) return false;
    const std::size_t offset = msr.fsdh->data_offset;
    if (offset < 48 || offset >= length) return false;
    const std::size_t room = static_cast<std::size_t>(msr.reclen) - offset;
    std::size_t width = 0;
    switch (msr.encoding) {
        case DE_INT16: width = 2; break;
        case DE_INT32:
        case DE_FLOAT32: width = 4; break;
        case DE_FLOAT64: width = 8; break;
        case DE_STEIM1:
        case DE_STEIM2: return offset < static_cast<std::size_t>(msr.reclen);
        default: return false;
    }
    return static_cast<std::size_t>(msr.samplecnt) <= room / width;
}

float sample(const MSRecord& msr, std::size_t i) {
    switch (msr.sampletype) {
        case 'i': return static_cast<float>(static_cast<const std::int32_t*>(msr.datasamples)[i]);
        case 'f': return static_cast<const float*>(msr.datasamples)[i];
        default: return static_cast<float>(static_cast<const double*>(msr.datasamples)[i]);
    }
}

// Whether libmseed decoded a value that is not finite or beyond a float.
bool outside_float(const MSRecord& msr) {
    for (std::int64_t i = 0; i < msr.numsamples; ++i) {
        const double v = msr.sampletype == 'f'   ? static_cast<const float*>(msr.datasamples)[i]
                         : msr.sampletype == 'd' ? static_cast<const double*>(msr.datasamples)[i]
                                                 : 0.0;
        if (!std::isfinite(v) || std::fabs(v) > 3.4028234663852886e38) return true;
    }
    return false;
}

bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 128 || size > 65536) return 0;
    ms_loginit(silent, nullptr, silent, nullptr);
    const std::string_view record(reinterpret_cast<const char*>(data), size);
    kro::MseedHeader ours;
    const std::string header_problem = kro::read_mseed_header(record, ours);

    // libmseed may read past the record's end: a few bytes at a blockette
    // header, up to a blockette's stated length when copying it.
    std::vector<char> copy(size + 65536 + 16, 0);
    std::memcpy(copy.data(), data, size);
    const int length = static_cast<int>(size);
    // Record lengths are found alike, but for exponents beyond 30 in
    // blockette 1000, which libmseed shifts past the width of an int, and
    // where libmseed reads a blockette header beyond the bytes it is given
    // (its answer then changes with the bytes that follow).
    const long found = kro::mseed_record_length(record);
    const int detected = ms_detect(copy.data(), length);
    std::vector<char> other(copy);
    std::memset(other.data() + size, 0xff, other.size() - size);
    const auto bits = static_cast<std::uint32_t>(detected);
    if (found != detected && detected == ms_detect(other.data(), length) &&
        !(found == -1 && detected != 0 && (bits & (bits - 1)) == 0))
        std::abort();
    MSRecord* msr = nullptr;
    if (msr_parse(copy.data(), length, &msr, length, 0, 0) != MS_NOERROR || !msr) {
        msr_free(&msr);
        return 0;
    }
    if (!header_problem.empty()) std::abort();
    if (std::strcmp(ours.network, msr->network) || std::strcmp(ours.station, msr->station) ||
        std::strcmp(ours.location, msr->location) || std::strcmp(ours.channel, msr->channel) ||
        ours.start_us != msr->starttime || !same(ours.sps, msr_samprate(msr)) || ours.samples != msr->samplecnt ||
        static_cast<std::int8_t>(ours.encoding) != msr->encoding)  // libmseed keeps it in a signed byte
        std::abort();
    const bool decodable = data_inside(*msr, size);
    if (decodable && msr_parse(copy.data(), length, &msr, length, 1, 0) == MS_NOERROR && msr &&
        msr->numsamples == msr->samplecnt && kro::mseed_data_fault(record, ours).empty()) {
        std::vector<float> samples(ours.samples);
        const kro::MseedDecoding decoded = kro::decode_mseed_samples(record, ours, samples.data());
        if (decoded.problem.empty()) {
            for (std::size_t i = 0; i < samples.size(); ++i)
                if (!same(samples[i], sample(*msr, i))) std::abort();
        } else if (!outside_float(*msr)) {
            std::abort();  // only values a float cannot hold are refused
        }
    }
    msr_free(&msr);
    return 0;
}
