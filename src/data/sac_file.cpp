/*
 * Recognises a SAC file by its header version word in either byte order, then checks the header
 * fields a waveform needs and copies the samples into a WaveformSegment. needs_swap settles the
 * byte order once, and Words applies it to every 32-bit word of header and data. parse_sac checks
 * type, interval, count, reference time, begin offset, then each sample, and writes `out` only
 * after all of them pass.
 */
#include "data/sac_file.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace kro {

namespace {

// Word positions in the header: floats 0-69, integers 70-109 (as words),
// texts from byte 440.
constexpr int kDelta = 0;
constexpr int kB = 5;
constexpr int kStla = 31;
constexpr int kStlo = 32;
constexpr int kStel = 33;
constexpr int kIntegers = 70;
constexpr int kNzyear = kIntegers + 0;
constexpr int kNzjday = kIntegers + 1;
constexpr int kNzhour = kIntegers + 2;
constexpr int kNzmin = kIntegers + 3;
constexpr int kNzsec = kIntegers + 4;
constexpr int kNzmsec = kIntegers + 5;
constexpr int kNvhdr = kIntegers + 6;
constexpr int kNpts = kIntegers + 9;
constexpr int kIftype = kIntegers + 15;
constexpr int kLeven = kIntegers + 35;
constexpr std::size_t kKstnm = 440;  // 8 characters
constexpr std::size_t kKhole = 464;
constexpr std::size_t kKcmpnm = 600;
constexpr std::size_t kKnetwk = 608;

constexpr int kTimeSeries = 1;  // IFTYPE ITIME
constexpr float kUndefinedFloat = -12345.0F;
constexpr std::int32_t kUndefinedInt = -12345;

class Words {
public:
    Words(std::string_view bytes, bool swap) : bytes_(bytes), swap_(swap) {}

    std::uint32_t raw(std::size_t index) const {
        std::uint32_t w = 0;
        // Index is not bounds-checked here. Header words fit because needs_swap required
        // kSacHeaderSize bytes, and samples fit because npts is checked against the room after the
        // header.
        std::memcpy(&w, bytes_.data() + 4 * index, 4);
        return swap_ ? __builtin_bswap32(w) : w;
    }
    std::int32_t integer(std::size_t index) const { return static_cast<std::int32_t>(raw(index)); }
    float real(std::size_t index) const { return std::bit_cast<float>(raw(index)); }

private:
    std::string_view bytes_;
    bool swap_;
};

bool is_version(std::int32_t v) { return v == 6 || v == 7; }

// Whether the header must be byte-swapped on this machine; nothing when the
// version word fits neither order.
std::optional<bool> needs_swap(std::string_view bytes) {
    if (bytes.size() < kSacHeaderSize) return std::nullopt;
    // The native order is tried first. A version 6 read in the wrong order is 0x06000000, so at
    // most one order can match.
    if (is_version(Words(bytes, false).integer(kNvhdr))) return false;
    if (is_version(Words(bytes, true).integer(kNvhdr))) return true;
    return std::nullopt;
}

// An 8-character text of the header without trailing blanks and NULs; ""
// for the undefined "-12345".
std::string header_text(std::string_view bytes, std::size_t at) {
    // The 8 bytes lie inside the 632-byte header already required, and the text is cut at its
    // first NUL before blanks are trimmed at both ends.
    std::string text(bytes.substr(at, 8));
    if (const auto nul = text.find('\0'); nul != std::string::npos) text.resize(nul);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    while (!text.empty() && text.front() == ' ') text.erase(text.begin());
    if (text == "-12345") return "";
    return text;
}

std::optional<double> defined(float value) {
    // Infinities and NaN are dropped along with -12345, so a coordinate is kept only as a finite
    // number.
    if (value == kUndefinedFloat || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

bool looks_like_sac(std::string_view bytes) { return needs_swap(bytes).has_value(); }

Status parse_sac(std::string_view bytes, SacTrace& out) {
    const auto swap = needs_swap(bytes);
    if (!swap)
        return Status::failure(bytes.size() < kSacHeaderSize
                                   ? "The file is shorter than a SAC header (" + std::to_string(kSacHeaderSize) +
                                         " bytes)"
                                   : "The file is not SAC: its header version is neither 6 nor 7 in either byte order");
    const Words h(bytes, *swap);
    if (h.integer(kIftype) != kTimeSeries || h.integer(kLeven) != 1)
        return Status::failure("The SAC file is not an evenly sampled time series (IFTYPE " +
                               std::to_string(h.integer(kIftype)) + ", LEVEN " + std::to_string(h.integer(kLeven)) +
                               ")");
    const double delta = h.real(kDelta);
    // DELTA 0.01 gives 100 samples per second. An interval below 1e-6 s, such as 1e-7, means over
    // 1e6 per second and is refused.
    if (!std::isfinite(delta) || delta <= 0 || 1.0 / delta > 1e6)
        return Status::failure("The SAC sampling interval DELTA " + std::to_string(delta) +
                               " is not above 0 with at most 1000000 samples per second");
    const std::int32_t npts = h.integer(kNpts);
    // This cannot wrap, because needs_swap already required kSacHeaderSize bytes. For example,
    // 1032 bytes hold (1032 - 632) / 4 = 100 samples, and bytes after npts samples are ignored.
    const std::uint64_t room = (bytes.size() - kSacHeaderSize) / 4;
    if (npts < 1 || static_cast<std::uint64_t>(npts) > room)
        return Status::failure("The SAC sample count NPTS " + std::to_string(npts) + " is below 1 or more than the " +
                               std::to_string(room) + " samples the file holds");
    const std::int32_t fields[] = {h.integer(kNzyear), h.integer(kNzjday), h.integer(kNzhour),
                                   h.integer(kNzmin),  h.integer(kNzsec),  h.integer(kNzmsec)};
    // Seconds up to 60 allow a leap second, and the day limit follows is_leap_year for the stated
    // year.
    const bool in_range = fields[0] >= 1 && fields[0] <= 9999 && fields[1] >= 1 &&
                          fields[1] <= (is_leap_year(fields[0]) ? 366 : 365) && fields[2] >= 0 && fields[2] <= 23 &&
                          fields[3] >= 0 && fields[3] <= 59 && fields[4] >= 0 && fields[4] <= 60 && fields[5] >= 0 &&
                          fields[5] <= 999;
    const double begin = h.real(kB);
    if (!in_range || fields[0] == kUndefinedInt)
        return Status::failure("The SAC reference time (NZYEAR " + std::to_string(fields[0]) + ", NZJDAY " +
                               std::to_string(fields[1]) + ", " + std::to_string(fields[2]) + ":" +
                               std::to_string(fields[3]) + ":" + std::to_string(fields[4]) + "." +
                               std::to_string(fields[5]) + ") is no calendar time");
    if (!std::isfinite(begin) || std::fabs(begin) > 1e9)
        return Status::failure("The SAC begin time B " + std::to_string(begin) + " is not a time offset");
    // B is an offset in seconds from the reference time. The sum is checked again because B can
    // move it outside the valid years.
    const EpochTime start =
        yday_to_time(fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]) + static_cast<double>(begin);
    if (!is_valid_time(start)) return Status::failure("The SAC start time lies outside the years 1 to 9999");

    WaveformSegment segment;
    segment.network = header_text(bytes, kKnetwk);
    segment.station = header_text(bytes, kKstnm);
    segment.location = header_text(bytes, kKhole);
    segment.channel = header_text(bytes, kKcmpnm);
    segment.start = start;
    segment.sps = 1.0 / delta;
    segment.samples.resize(static_cast<std::size_t>(npts));
    const Words data(bytes.substr(kSacHeaderSize), *swap);
    for (std::size_t i = 0; i < segment.samples.size(); ++i) {
        const float v = data.real(i);
        if (!std::isfinite(v))
            return Status::failure("The SAC sample " + std::to_string(i + 1) + " is not a finite number");
        segment.samples[i] = v;
    }
    out.segment = std::move(segment);
    // On a little-endian machine, a needed swap means a big-endian file, and no swap means
    // little-endian.
    out.big_endian = (std::endian::native == std::endian::little) == *swap;
    out.latitude = defined(h.real(kStla));
    out.longitude = defined(h.real(kStlo));
    out.elevation = defined(h.real(kStel));
    // Out-of-range coordinates are dropped instead of refusing the file.
    if (out.latitude && std::fabs(*out.latitude) > 90) out.latitude.reset();
    if (out.longitude && std::fabs(*out.longitude) > 360) out.longitude.reset();
    return {};
}

}  // namespace kro
