/*
 * Converts between the raw bytes of map.pnt and MapRecord values. Each 6-byte record is three
 * 16-bit little-endian words, assembled and split byte by byte, so the result does not depend on
 * the host's byte order. Reading goes through read_whole_file with the size limit and then
 * parse_map_records.
 */
#include "map/map_file.hpp"

#include "core/atomic_file.hpp"

namespace kro {

namespace {

// Low byte first. The unsigned char casts keep bytes above 0x7f from sign-extending.
std::uint16_t u16_at(std::string_view bytes, std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                      (static_cast<unsigned char>(bytes[at + 1]) << 8));
}

void put_u16(std::string& out, std::uint16_t v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>(v >> 8));
}

}  // namespace

Status parse_map_records(std::string_view bytes, std::vector<MapRecord>& records) {
    if (bytes.size() % kMapRecordBytes != 0)
        return Status::failure("The map file's " + std::to_string(bytes.size()) +
                               " bytes are no whole number of 6-byte records");
    std::vector<MapRecord> out;
    out.reserve(bytes.size() / kMapRecordBytes);
    for (std::size_t at = 0; at < bytes.size(); at += kMapRecordBytes) {
        MapRecord r;
        r.code = u16_at(bytes, at);
        // The unsigned word is cast to int16_t, so a word of 60136 reads as -5400 minutes.
        r.lat_minutes = static_cast<std::int16_t>(u16_at(bytes, at + 2));
        r.lon_minutes = static_cast<std::int16_t>(u16_at(bytes, at + 4));
        // One record out of range fails the whole parse; `records` is replaced only after every
        // record has passed.
        if (r.lat_minutes < -5400 || r.lat_minutes > 5400 || r.lon_minutes < -10800 || r.lon_minutes > 10800)
            return Status::failure("Record " + std::to_string(at / kMapRecordBytes + 1) +
                                   " of the map file lies outside the globe (latitude " +
                                   std::to_string(r.lat_minutes) + "', longitude " + std::to_string(r.lon_minutes) +
                                   "')");
        out.push_back(r);
    }
    records = std::move(out);
    return {};
}

Status read_map_file(const std::string& path, std::vector<MapRecord>& records) {
    std::string bytes;
    if (Status s = read_whole_file(path, bytes, kMaxMapFileBytes); !s) return s;
    // Only parse errors get the path prefixed; read_whole_file's status is returned as it is.
    if (Status s = parse_map_records(bytes, records); !s) return Status::failure(path + ": " + s.message());
    return {};
}

std::string encode_map_records(const std::vector<MapRecord>& records) {
    std::string out;
    out.reserve(records.size() * kMapRecordBytes);
    for (const MapRecord& r : records) {
        put_u16(out, r.code);
        // Negative minutes are written as their two's-complement word, the inverse of the cast
        // used when reading.
        put_u16(out, static_cast<std::uint16_t>(r.lat_minutes));
        put_u16(out, static_cast<std::uint16_t>(r.lon_minutes));
    }
    return out;
}

}  // namespace kro
