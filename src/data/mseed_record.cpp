/*
 * Reads MiniSEED 2 records by hand: it finds a record's length from its fixed header and blockette
 * chain, fills an MseedHeader from the header fields, checks that the data section can hold the
 * claimed samples, and decodes those samples into floats. The header's byte order is guessed from
 * its year and day. The data's byte order comes from blockette 1000, or from the header when there
 * is none. Callers measure with mseed_record_length, read with read_mseed_header, and may check
 * with mseed_data_fault. decode_mseed_samples then writes h.samples floats into the caller's
 * buffer, repeating that check itself. Steim differences are summed by Integrator, and fixed-width
 * values are converted one by one.
 */
#include "data/mseed_record.hpp"

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace kro {

namespace {

// Every record starts with a 48-byte fixed header; the blockette chain and the data follow it.
constexpr std::size_t kFixedHeader = 48;
// Records are at least 128 bytes long, and a record without blockette 1000 is measured in steps of
// this size.
constexpr std::size_t kShortestRecord = 128;
// 1 MiB, the largest record length read_mseed_header accepts.
constexpr std::size_t kLongestRecord = 1 << 20;
// Steim data come in 64-byte frames; bytes short of a whole frame at the end of a data section are
// not read.
constexpr std::size_t kFrame = 64;

using Byte = unsigned char;

// Unsigned bytes, so that shifts and comparisons such as p[24] <= 23 never see negative values.
const Byte* bytes_of(std::string_view s) { return reinterpret_cast<const Byte*>(s.data()); }

// Built from single bytes, so neither alignment nor host order matters.
template <bool Big>
std::uint16_t load16(const Byte* p) {
    if constexpr (Big) return static_cast<std::uint16_t>(p[0] << 8 | p[1]);
    else return static_cast<std::uint16_t>(p[1] << 8 | p[0]);
}

template <bool Big>
std::uint32_t load32(const Byte* p) {
    std::uint32_t v;
    // memcpy reads the bytes whatever their alignment; they are swapped only when the wanted order
    // differs from the host's.
    std::memcpy(&v, p, 4);
    if constexpr (Big != (std::endian::native == std::endian::big)) v = __builtin_bswap32(v);
    return v;
}

template <bool Big>
std::uint64_t load64(const Byte* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    if constexpr (Big != (std::endian::native == std::endian::big)) v = __builtin_bswap64(v);
    return v;
}

// Run-time forms for header fields, whose order is known only once header_is_big_endian has
// looked.
std::uint16_t load16(const Byte* p, bool big) { return big ? load16<true>(p) : load16<false>(p); }
std::uint32_t load32(const Byte* p, bool big) { return big ? load32<true>(p) : load32<false>(p); }

bool digit_space_or_nul(Byte c) { return (c >= '0' && c <= '9') || c == ' ' || c == 0; }

// A fixed header as libmseed recognises one: sequence number digits (or
// spaces, or NULs), a quality indicator, a space or NUL, and a possible
// hour, minute and second.
bool is_record_header(const Byte* p) {
    // Bytes 0-5 are the sequence number.
    for (int i = 0; i < 6; ++i)
        if (!digit_space_or_nul(p[i])) return false;
    // Byte 6 is the quality indicator; bytes 24-26 are the start's hour, minute and second, and
    // second 60 allows a leap second.
    const Byte q = p[6];
    return (q == 'D' || q == 'R' || q == 'Q' || q == 'M') && (p[7] == ' ' || p[7] == 0) && p[24] <= 23 &&
           p[25] <= 59 && p[26] <= 60;
}

// A blank (noise) record: a sequence number of digits or NULs, then spaces.
bool is_blank_record(const Byte* p) {
    for (int i = 0; i < 6; ++i)
        if (!((p[i] >= '0' && p[i] <= '9') || p[i] == 0)) return false;
    // Every byte after the sequence number, up to the end of the fixed header, must be a space.
    for (std::size_t i = 6; i < kFixedHeader; ++i)
        if (p[i] != ' ') return false;
    return true;
}

// The header is little-endian when its year and day make sense read that
// way, big-endian otherwise.
bool header_is_big_endian(const Byte* p) {
    // Year and day of the start lie at bytes 20 and 22. For example, 2004 stored big-endian reads
    // here as 54279, which is out of range, so the header counts as big-endian.
    const unsigned year = load16<false>(p + 20);
    const unsigned day = load16<false>(p + 22);
    return !(year >= 1900 && year <= 2100 && day >= 1 && day <= 366);
}

// 2^exponent, or -1 for an exponent no record length has.
long power_of_two(unsigned exponent) { return exponent > 30 ? -1 : 1L << exponent; }

// Bytes a blockette takes, 0 for a type of unknown length. libmseed reads
// no further than a blockette 405 (of variable length), nor does this.
std::size_t blockette_length(unsigned type, const Byte* blockette, std::size_t room, bool big) {
    // Lengths include the 4-byte type and next-offset fields; a 0 makes read_mseed_header stop
    // walking the chain.
    switch (type) {
        case 100: return 12;
        case 200: return 28;
        case 201: return 36;
        case 300:
        case 310: return 32;
        case 320:
        case 390: return 28;
        case 395:
        case 400: return 16;
        case 500: return 8;  // 200 by the standard; libmseed's length, so that both follow the same chains
        case 1000:
        case 1001: return 8;
        // The length field sits at offset 4, so six bytes of room are needed; with less room the
        // blockette counts as of unknown length.
        case 2000: return room >= 6 ? load16(blockette + 4, big) : 0;  // its length is its first field
        default: return 0;
    }
}

// Copies a code of `size` characters without its trailing spaces, up to a
// NUL.
template <std::size_t N>
void copy_code(char (&to)[N], const Byte* from, std::size_t size) {
    while (size > 0 && from[size - 1] == ' ') --size;
    // `to` is written up to index size, so it needs room for the characters and the NUL; a NUL in
    // the code ends the copy early.
    std::size_t k = 0;
    for (; k < size && from[k] != 0; ++k) to[k] = static_cast<char>(from[k]);
    to[k] = 0;
}

// Microseconds since 1970 of a BTIME, counted as libmseed counts them
// (whatever the year and day).
std::int64_t btime_us(const Byte* t, bool big) {
    // Days before the year are 365 per year since 1970 plus the leap days between; for 1973 day 1
    // that is 3 * 365 + 1 = 1096, the one leap day being 1972's.
    const int short_year = load16(t, big) - 1900;
    const int day = load16(t + 2, big);
    const int a4 = (short_year >> 2) + 475 - !(short_year & 3);
    // Division rounding down, also for negative a4; the three terms count years divisible by 4, by
    // 100 and by 400, offset so that 1970 gives 0.
    const int a100 = a4 / 25 - (a4 % 25 < 0);
    const int a400 = a100 >> 2;
    const int leap_days = (a4 - 492) - (a100 - 19) + (a400 - 4);
    const std::int64_t days = 365LL * (short_year - 70) + leap_days + (day - 1);
    // Hour, minute and second are single bytes at offsets 4-6; the fraction at offset 8 is in
    // units of 100 microseconds.
    const std::int64_t seconds = 60 * (60 * (24 * days + t[4]) + t[5]) + t[6];
    return seconds * 1000000 + static_cast<std::int64_t>(load16(t + 8, big)) * 100;
}

// The SEED rate of a factor and a multiplier: positive factors are samples
// per second, negative ones seconds per sample; positive multipliers
// multiply, negative ones divide.
double nominal_rate(int factor, int multiplier) {
    // Factor -10 with multiplier 1 gives 0.1 samples per second, and factor 20 with multiplier -2
    // gives 10; a zero factor leaves the rate 0.
    double rate = 0;
    if (factor > 0) rate = factor;
    else if (factor < 0) rate = -1.0 / factor;
    if (multiplier > 0) rate *= multiplier;
    else if (multiplier < 0) rate = -1.0 * (rate / multiplier);
    return rate;
}

std::int32_t sign_extend(std::uint32_t bits, int width) {
    // Shifts the field's top bit up to bit 31, then shifts back arithmetically: the 4-bit field
    // 1111 becomes -1, while 0111 stays 7.
    return static_cast<std::int32_t>(bits << (32 - width)) >> (32 - width);
}

std::string fewer_samples(std::size_t decoded, std::size_t wanted, const std::string& where) {
    return "holds only " + std::to_string(decoded) + " of the " + std::to_string(wanted) + " samples its header claims in " +
           where;
}

// Integrates differences into samples: the first sample is the forward
// integration constant X0 and takes the place of the first difference
// (which refers to the record before); each next one adds its difference.
class Integrator {
public:
    // The value is kept unsigned so that summing differences wraps around instead of overflowing a
    // signed int.
    Integrator(float* out, std::size_t wanted, std::int32_t x0)
        : out_(out), wanted_(wanted), value_(static_cast<std::uint32_t>(x0)) {}

    bool full() const { return n_ == wanted_; }
    std::size_t count() const { return n_; }
    std::int32_t last() const { return static_cast<std::int32_t>(value_); }

    template <int Count>
    void add(const std::int32_t (&d)[Count]) {
        // Fast path: past the first sample, and with room for every difference of the group.
        if (n_ > 0 && n_ + Count <= wanted_) {
            for (int k = 0; k < Count; ++k) {
                value_ += static_cast<std::uint32_t>(d[k]);
                out_[n_ + k] = static_cast<float>(static_cast<std::int32_t>(value_));
            }
            n_ += Count;
            return;
        }
        // Slow path, for the group holding the first sample (where X0 takes the first difference's
        // place) and for the last group (whose differences beyond `wanted` are dropped).
        for (int k = 0; k < Count && n_ < wanted_; ++k) {
            if (n_ > 0) value_ += static_cast<std::uint32_t>(d[k]);
            out_[n_++] = static_cast<float>(static_cast<std::int32_t>(value_));
        }
    }

private:
    float* out_;
    std::size_t wanted_;
    std::size_t n_ = 0;
    std::uint32_t value_;
};

// Steim-1 or Steim-2 frames of 64 bytes: a control word of 2-bit codes,
// then 15 words of differences; the first frame's words 1 and 2 are the
// first sample (X0) and the last (Xn).
template <bool Big, int Steim>
MseedDecoding decode_steim(const Byte* data, std::size_t size, std::size_t wanted, float* out) {
    MseedDecoding result;
    const std::size_t frames = size / kFrame;
    if (frames == 0) {
        result.problem = fewer_samples(0, wanted, "a data section shorter than a Steim frame");
        return result;
    }
    // X0 is word 1 of the first frame and Xn word 2, both read in the data's byte order.
    Integrator integrator(out, wanted, static_cast<std::int32_t>(load32<Big>(data + 4)));
    const auto xn = static_cast<std::int32_t>(load32<Big>(data + 8));
    for (std::size_t f = 0; f < frames && !integrator.full(); ++f) {
        const Byte* frame = data + f * kFrame;
        const std::uint32_t control = load32<Big>(frame);
        // Word 0 of each frame is the control word, and the first frame's words 1 and 2 hold X0
        // and Xn, so differences start at word 3 there; word w's code sits in bits 31-2w and
        // 30-2w.
        for (int w = f == 0 ? 3 : 1; w < 16 && !integrator.full(); ++w) {
            const Byte* word = frame + 4 * w;
            const unsigned code = (control >> (30 - 2 * w)) & 3;
            if (code == 0) continue;
            if (code == 1) {
                // Code 1 means the same in both Steims: four 8-bit differences.
                const std::int32_t d[4] = {static_cast<std::int8_t>(word[0]), static_cast<std::int8_t>(word[1]),
                                           static_cast<std::int8_t>(word[2]), static_cast<std::int8_t>(word[3])};
                integrator.add(d);
                continue;
            }
            if constexpr (Steim == 1) {
                if (code == 2) {
                    // Steim-1 code 2 holds two 16-bit differences, code 3 one 32-bit difference.
                    const std::int32_t d[2] = {static_cast<std::int16_t>(load16<Big>(word)),
                                               static_cast<std::int16_t>(load16<Big>(word + 2))};
                    integrator.add(d);
                } else {
                    const std::int32_t d[1] = {static_cast<std::int32_t>(load32<Big>(word))};
                    integrator.add(d);
                }
                continue;
            } else {
                // Steim-2 refines codes 2 and 3 by the word's top two bits, and the switch joins
                // both into four bits: code 3 with top bits 01 gives 0b1101, six 5-bit
                // differences.
                const std::uint32_t v = load32<Big>(word);
                switch (code << 2 | v >> 30) {
                    case 0b1001: {
                        const std::int32_t d[1] = {sign_extend(v, 30)};
                        integrator.add(d);
                        continue;
                    }
                    case 0b1010: {
                        const std::int32_t d[2] = {sign_extend(v >> 15, 15), sign_extend(v, 15)};
                        integrator.add(d);
                        continue;
                    }
                    case 0b1011: {
                        const std::int32_t d[3] = {sign_extend(v >> 20, 10), sign_extend(v >> 10, 10),
                                                   sign_extend(v, 10)};
                        integrator.add(d);
                        continue;
                    }
                    case 0b1100: {
                        const std::int32_t d[5] = {sign_extend(v >> 24, 6), sign_extend(v >> 18, 6),
                                                   sign_extend(v >> 12, 6), sign_extend(v >> 6, 6), sign_extend(v, 6)};
                        integrator.add(d);
                        continue;
                    }
                    case 0b1101: {
                        const std::int32_t d[6] = {sign_extend(v >> 25, 5), sign_extend(v >> 20, 5),
                                                   sign_extend(v >> 15, 5), sign_extend(v >> 10, 5),
                                                   sign_extend(v >> 5, 5),  sign_extend(v, 5)};
                        integrator.add(d);
                        continue;
                    }
                    case 0b1110: {
                        const std::int32_t d[7] = {sign_extend(v >> 24, 4), sign_extend(v >> 20, 4),
                                                   sign_extend(v >> 16, 4), sign_extend(v >> 12, 4),
                                                   sign_extend(v >> 8, 4),  sign_extend(v >> 4, 4),
                                                   sign_extend(v, 4)};
                        integrator.add(d);
                        continue;
                    }
                    // Code 2 with top bits 00 and code 3 with top bits 11 name no packing, so the
                    // record gets a problem instead of samples.
                    default:
                        result.problem = "holds an undefined Steim-2 difference code in word " + std::to_string(w) +
                                         " of data frame " + std::to_string(f + 1);
                        return result;
                }
            }
        }
    }
    // The frames ran out before the header's sample count was reached.
    if (!integrator.full()) {
        result.problem = fewer_samples(integrator.count(), wanted,
                                       "its " + std::to_string(frames) + (frames == 1 ? " Steim frame" : " Steim frames"));
        return result;
    }
    // Xn is only compared; a mismatch sets no problem.
    result.xn_differs = integrator.last() != xn;
    return result;
}

template <bool Big>
MseedDecoding decode_fixed(int encoding, const Byte* data, std::size_t n, float* out) {
    MseedDecoding result;
    switch (encoding) {
        case kMseedInt16:
            // 16-bit values are sign-extended. 32-bit integers above 2^24 in size can lose low
            // digits as floats.
            for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::int16_t>(load16<Big>(data + 2 * i));
            break;
        case kMseedInt32:
            for (std::size_t i = 0; i < n; ++i)
                out[i] = static_cast<float>(static_cast<std::int32_t>(load32<Big>(data + 4 * i)));
            break;
        case kMseedFloat32:
            for (std::size_t i = 0; i < n; ++i) {
                const float v = std::bit_cast<float>(load32<Big>(data + 4 * i));
                // A non-finite value stops decoding with a problem; samples already written stay
                // in `out`.
                if (!std::isfinite(v)) {
                    result.problem = "holds a sample that is not a finite number";
                    return result;
                }
                out[i] = v;
            }
            break;
        default:
            // Reached only for 64-bit floats, since decode_mseed_samples has already turned text
            // and unread encodings away.
            for (std::size_t i = 0; i < n; ++i) {
                const double v = std::bit_cast<double>(load64<Big>(data + 8 * i));
                // A double beyond the float range would become infinite when narrowed, so it is
                // treated like a non-finite value.
                if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) {
                    result.problem = "holds a sample that is not a finite number within the range of a float";
                    return result;
                }
                out[i] = static_cast<float>(v);
            }
    }
    return result;
}

template <bool Big>
MseedDecoding decode_data(int encoding, const Byte* data, std::size_t size, std::size_t n, float* out) {
    if (encoding == kMseedSteim1) return decode_steim<Big, 1>(data, size, n, out);
    if (encoding == kMseedSteim2) return decode_steim<Big, 2>(data, size, n, out);
    return decode_fixed<Big>(encoding, data, n, out);
}

}  // namespace

// Gives -1 when no record header begins the bytes or blockette 1000 holds an exponent above 30,
// and 0 when these bytes are too few to tell the length.
long mseed_record_length(std::string_view bytes) {
    const Byte* p = bytes_of(bytes);
    const std::size_t size = bytes.size();
    if (size < kFixedHeader || !is_record_header(p)) return -1;
    const bool big = header_is_big_endian(p);
    // The first blockette 1000 gives the length; a chain that runs
    // backwards before one is not a record.
    for (std::size_t at = load16(p + 46, big); at != 0 && at + 4 <= size;) {
        const unsigned type = load16(p + at, big);
        const std::size_t next = load16(p + at + 2, big);
        // Byte 6 of blockette 1000 holds the length's exponent: 12 gives 4096 bytes.
        if (type == 1000 && at + 8 <= size) return power_of_two(p[at + 6]);
        // The next blockette must start past this one's first four bytes; next - 4 is computed
        // only once next >= 4, so it cannot wrap.
        if (next != 0 && (next < 4 || next - 4 <= at)) return -1;
        at = next;
    }
    // Without blockette 1000, the record ends where the next header or blank record begins at a
    // multiple of 128 bytes; more than 48 bytes must remain there to test it.
    for (std::size_t at = kShortestRecord; at + kFixedHeader < size; at += kShortestRecord)
        if (is_record_header(p + at) || is_blank_record(p + at)) return static_cast<long>(at);
    return 0;
}

std::string read_mseed_header(std::string_view record, MseedHeader& h) {
    h = {};
    const std::size_t size = record.size();
    // At least 128 bytes, so every fixed-header field read below lies inside the record.
    if (size < kShortestRecord || size > kLongestRecord)
        return "has a length of " + std::to_string(size) + " bytes, outside the " + std::to_string(kShortestRecord) +
               " to " + std::to_string(kLongestRecord) + " bytes of a record";
    const Byte* p = bytes_of(record);
    if (!is_record_header(p)) return "does not begin with a record header";
    const bool big = h.big_endian_header = header_is_big_endian(p);
    // Station at byte 8, location at 13, channel at 15 and network at 18, each padded with spaces.
    copy_code(h.station, p + 8, 5);
    copy_code(h.location, p + 13, 2);
    copy_code(h.channel, p + 15, 3);
    copy_code(h.network, p + 18, 2);
    h.quality = static_cast<char>(p[6]);
    // The sample count is at byte 30, the signed rate factor and multiplier at 32 and 34, and the
    // data offset at 44.
    h.samples = load16(p + 30, big);
    h.sps = nominal_rate(static_cast<std::int16_t>(load16(p + 32, big)), static_cast<std::int16_t>(load16(p + 34, big)));
    h.data_offset = load16(p + 44, big);
    // Activity flags are at byte 36, and the signed time correction at 40, in 100-microsecond
    // units.
    const Byte activity = p[36];
    const auto correction = static_cast<std::int32_t>(load32(p + 40, big));

    // Each blockette must lie inside the record, and each next one begin
    // after the end of the one before: a chain that breaks these ends
    // there.
    // Later blockettes of a type replace earlier ones. Blockette 1000's
    // encoding and word order are signed bytes, -1 (255) for none given.
    // Without an encoding, Steim-1 is assumed, big-endian unless the
    // blockette says otherwise; without a blockette 1000, the data are in
    // the header's order. Word orders above 0 are big-endian.
    bool blockette_1000 = false;
    int encoding = -1, word_order = -1;
    int usec = 0;
    for (std::size_t at = load16(p + 46, big); at != 0 && at + 4 <= size;) {
        const unsigned type = load16(p + at, big);
        const std::size_t next = load16(p + at + 2, big);
        // An unknown type, or a blockette reaching past the record, ends the chain; what earlier
        // blockettes set stays.
        const std::size_t length = blockette_length(type, p + at, size - at, big);
        if (length == 0 || at + length > size) break;
        const Byte* body = p + at + 4;
        if (type == 100) {
            // Blockette 100 gives the actual rate as a float, replacing the nominal one.
            h.sps = std::bit_cast<float>(load32(body, big));
        } else if (type == 1000) {
            blockette_1000 = true;
            encoding = static_cast<std::int8_t>(body[0]);
            word_order = static_cast<std::int8_t>(body[1]);
        } else if (type == 1001) {
            // Blockette 1001's second body byte is a signed microsecond offset, added to the start
            // below.
            usec = static_cast<std::int8_t>(body[1]);
        }
        if (next != 0 && next < at + length) break;
        at = next;
    }
    if (encoding == -1) {
        encoding = kMseedSteim1;
        if (word_order == -1) word_order = 1;
    }
    h.encoding = static_cast<std::uint8_t>(encoding);
    h.big_endian_data = blockette_1000 ? word_order > 0 : big;

    h.start_us = btime_us(p + 20, big);
    // Activity bit 0x02 says the correction is already in the start time; otherwise it is added,
    // so a correction of 10000 units adds one second.
    if (correction != 0 && !(activity & 0x02)) h.start_us += static_cast<std::int64_t>(correction) * 100;
    h.start_us += usec;
    return {};
}

std::string mseed_data_fault(std::string_view record, const MseedHeader& h) {
    if (h.samples == 0) return {};
    // The data must begin after the fixed header and inside the record.
    if (h.data_offset < kFixedHeader || h.data_offset >= record.size()) return "has its data outside the record";
    const std::size_t room = record.size() - h.data_offset;
    std::size_t bytes_per_sample = 0;
    // Bytes per sample for the fixed-width encodings; Steim data are checked frame by frame while
    // decoding.
    switch (h.encoding) {
        case kMseedText: bytes_per_sample = 1; break;
        case kMseedInt16: bytes_per_sample = 2; break;
        case kMseedInt32:
        case kMseedFloat32: bytes_per_sample = 4; break;
        case kMseedFloat64: bytes_per_sample = 8; break;
        case kMseedSteim1:
        case kMseedSteim2: return {};
        default: return "has the data encoding " + std::to_string(h.encoding) + ", which is not read";
    }
    // Dividing keeps the comparison from overflowing: a 4096-byte record with data at byte 64 has
    // 4032 bytes, so it holds at most 1008 32-bit samples.
    if (h.samples > room / bytes_per_sample)
        return "claims " + std::to_string(h.samples) + " samples, more than its " + std::to_string(room) +
               " data bytes hold";
    return {};
}

// `out` must hold h.samples floats.
MseedDecoding decode_mseed_samples(std::string_view record, const MseedHeader& h, float* out) {
    // A record without samples writes nothing and reports no problem.
    if (h.samples == 0) return {};
    if (h.encoding == kMseedText) return {"holds text, not samples", false};
    if (const std::string fault = mseed_data_fault(record, h); !fault.empty()) return {fault, false};
    const Byte* data = bytes_of(record) + h.data_offset;
    const std::size_t size = record.size() - h.data_offset;
    // The data's byte order picks the template instance, so the per-sample loads need no run-time
    // branch.
    return h.big_endian_data ? decode_data<true>(h.encoding, data, size, h.samples, out)
                             : decode_data<false>(h.encoding, data, size, h.samples, out);
}

}  // namespace kro
