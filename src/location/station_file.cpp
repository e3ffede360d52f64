/*
 * Reads station coordinates from plain text into a StationTable. read_station_file loads the whole
 * file and passes its text to parse_station_text, which splits each line into name, latitude,
 * longitude, elevation and optional channel names. Each station is appended to a fresh table, and
 * ensure_channel places its channels, copying the station's coordinates into each slot. The
 * caller's table is replaced only once every line has parsed.
 */
#include "location/station_file.hpp"

#include <charconv>
#include <cmath>
#include <sstream>
#include <unordered_map>

#include "core/atomic_file.hpp"
#include "core/profile_file.hpp"

namespace kro {

namespace {

// The whole word as a finite number within [lowest, highest].
bool number_in(const std::string& word, double lowest, double highest, double& value) {
    const char* begin = word.data();
    const char* end = word.data() + word.size();
    // std::from_chars does not accept a leading '+', so it is skipped here; a word that is only
    // '+' leaves begin equal to end and is refused below.
    if (begin != end && *begin == '+') ++begin;
    const auto [ptr, ec] = std::from_chars(begin, end, value);
    // The whole word must be consumed, so "12.5x" fails, and an empty word from a missing column
    // fails on begin != end; a parsed NaN fails both range comparisons.
    return ec == std::errc() && ptr == end && begin != end && value >= lowest && value <= highest;
}

}  // namespace

int ensure_channel(StationTable& table, int station, const std::string& channel) {
    // An out-of-range station or an empty channel name gives -1, the same result as a station with
    // no free slot.
    if (station < 0 || station >= table.count() || channel.empty()) return -1;
    CScreenFields& s = table.at(station);
    // Slots are scanned in order: a case-insensitive match returns its existing slot, so a
    // repeated channel takes no second one; otherwise the first empty slot is taken.
    for (int c = 0; c < kChannelSlots; ++c) {
        ChannelSlot& slot = s.slots[static_cast<std::size_t>(c)];
        if (iequals(slot.name, channel)) return c;
        if (slot.name.empty()) {
            slot.name = channel;
            slot.lat = s.lat;
            slot.lon = s.lon;
            slot.elev = s.elev;
            return c;
        }
    }
    return -1;
}

Status parse_station_text(std::string_view text, const std::string& source, StationTable& table) {
    // Lines are parsed into a separate table, so a failure partway through leaves `table`
    // unchanged.
    StationTable read;
    std::unordered_map<std::string, int> first_lines;  // upper-case name: its line
    std::istringstream in{std::string(text)};
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        ++number;
        // Everything from the first '#' on is dropped, so a comment-only or blank line yields no
        // name and is skipped without error.
        if (const auto hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::string name, lat, lon, elev;
        if (!(words >> name)) continue;
        const std::string where = "Station file '" + source + "', line " + std::to_string(number) + ": ";
        words >> lat >> lon >> elev;
        double la = 0.0, lo = 0.0, el = 0.0;
        if (!number_in(lat, -90.0, 90.0, la) || !number_in(lon, -180.0, 180.0, lo) || !number_in(elev, -12.0, 10.0, el))
            return Status::failure(where + "expected STA LAT LON ELEV_KM, latitude in [-90, 90], longitude in "
                                           "[-180, 180], elevation in [-12, 10] km");
        const auto [first, added] = first_lines.emplace(to_upper(name), number);
        if (!added)
            return Status::failure(where + "station " + name + " appears again (first on line " +
                                   std::to_string(first->second) + ")");
        CScreenFields& s = read.add_station(0.0);
        s.name = name;
        s.lat = static_cast<float>(la);
        s.lon = static_cast<float>(lo);
        s.elev = static_cast<float>(el);
        std::string chan;
        // Every word after the elevation is a channel of the station just added, at index count()
        // - 1; ensure_channel returns -1 once no slot is free.
        while (words >> chan)
            if (ensure_channel(read, read.count() - 1, chan) < 0) return Status::failure(where + "more than 24 channels");
    }
    table = std::move(read);
    return {};
}

Status read_station_file(const std::string& path, StationTable& table) {
    std::string text;
    // A read failure keeps the reader's message, and parsing runs only on text that was read in
    // full.
    if (Status s = read_whole_file(path, text); !s)
        return Status::failure("Cannot read the station file '" + path + "': " + s.message());
    return parse_station_text(text, path, table);
}

}  // namespace kro
