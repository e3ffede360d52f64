/*
 * Parses gmt's multi-segment text one line at a time into map records. A '>' header picks the
 * start code for the next segment and ends the current line. Each point after it becomes a record:
 * the first point of a segment carries the start code, and the rest carry kMapContinue. Points are
 * collected in a local vector and appended to the caller's records only after the last line has
 * parsed.
 */
#include "map/gmt_text.hpp"

#include <charconv>
#include <cmath>
#include <string>

#include "location/geometry.hpp"

namespace kro {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Skips leading blanks and commas, then takes the run up to the next blank or comma and consumes
// it from `rest`, so repeated calls walk the columns. An exhausted line yields an empty field.
std::string_view next_field(std::string_view& rest) {
    std::size_t i = 0;
    while (i < rest.size() && (blank(rest[i]) || rest[i] == ',')) ++i;
    std::size_t j = i;
    while (j < rest.size() && !blank(rest[j]) && rest[j] != ',') ++j;
    const std::string_view field = rest.substr(i, j - i);
    rest.remove_prefix(j);
    return field;
}

// from_chars does not accept a leading '+', so one is stripped first. The whole field must be
// consumed, so "12abc" and an empty field fail, and isfinite refuses "inf" and "nan".
bool number_of(std::string_view field, double& v) {
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), v);
    return !field.empty() && error == std::errc() && end == field.data() + field.size() && std::isfinite(v);
}

Status line_error(std::size_t line, const std::string& what) {
    return Status::failure("gmt text line " + std::to_string(line) + ": " + what);
}

}  // namespace

Status convert_gmt_text(std::string_view text, std::vector<MapRecord>& records) {
    std::vector<MapRecord> out;
    std::uint16_t start = kMapCoastStart;
    bool in_line = false;
    std::size_t line_number = 0;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // A last line without '\n' consumes the rest of the text.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++line_number;
        std::size_t first = 0;
        while (first < line.size() && blank(line[first])) ++first;
        line.remove_prefix(first);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '>') {
            // Any header containing "Border" anywhere starts border lines. Clearing in_line makes
            // the next point a start record, even if it repeats the previous point.
            start = line.find("Border") != std::string_view::npos ? kMapBorderStart : kMapCoastStart;
            in_line = false;
            continue;
        }
        double lon = 0.0, lat = 0.0;
        if (!number_of(next_field(line), lon) || !number_of(next_field(line), lat))
            return line_error(line_number, "expected longitude and latitude in degrees");
        if (std::fabs(lat) > 90.0 || std::fabs(lon) > 360.0)
            return line_error(line_number, "the point lies off the globe");
        MapRecord r;
        r.lat_minutes = static_cast<std::int16_t>(std::lround(lat * 60.0));
        // The longitude is normalized before rounding, so 190 degrees becomes -170 and then -10200
        // minutes. A latitude of 12.345 becomes 740.7, which rounds to 741 minutes.
        r.lon_minutes = static_cast<std::int16_t>(std::lround(normalize_longitude(lon) * 60.0));
        // Repeats are compared after rounding, so two points in the same arc minute collapse into
        // one record.
        if (in_line && out.back().lat_minutes == r.lat_minutes && out.back().lon_minutes == r.lon_minutes) continue;
        r.code = in_line ? kMapContinue : start;
        in_line = true;
        out.push_back(r);
    }
    records.insert(records.end(), out.begin(), out.end());
    return {};
}

}  // namespace kro
