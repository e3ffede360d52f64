/*
 * Reads channel metadata from SAC poles-and-zeros text or FDSN StationXML into ChannelMetadata
 * records, and stores such records in the station tables. Both parsers build a local list and move
 * it into out only on success, so a failure leaves out as it was. store_channel_metadata works
 * inside one transaction. For each record it finds or adds the SITE row, then finds or adds a
 * SITECHAN slot through channel_of. Last, it replaces the CALIBRATION row for that station,
 * channel, location and start date with the poles-and-zeros text.
 */
#include "exchange/station_metadata.hpp"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <limits>
#include <cmath>
#include <cstdio>
#include <memory>

#include "db/odbc.hpp"
#include "db/other_tables.hpp"
#include "db/stations.hpp"

namespace kro {

namespace {

// Spaces, tabs and carriage returns are trimmed, so lines ending in "\r\n" read like lines ending
// in "\n".
std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

std::string upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A finite number taking the whole text (a trailing "(unit)" is cut first).
std::optional<double> number(std::string_view text) {
    // "12.5 (M)" becomes "12.5". A leading '+' is dropped because from_chars does not accept one.
    std::string t = trimmed(text.substr(0, text.find('(')));
    if (!t.empty() && t.front() == '+') t.erase(t.begin());
    double v = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), v);
    // The number must use up the whole text, so "12.5x" and an empty text both give nothing.
    if (t.empty() || ec != std::errc() || end != t.data() + t.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// "YYYY-MM-DDThh:mm:ss[.ffffff][Z]" as UTC.
std::optional<EpochTime> iso_time(std::string_view text) {
    std::string t = trimmed(text);
    // The trailing 'Z' is optional. %n counts the characters scanned, and the check below refuses
    // any text left after the seconds.
    if (!t.empty() && t.back() == 'Z') t.pop_back();
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, used = 0;
    double seconds = 0;
    if (std::sscanf(t.c_str(), "%4d-%2d-%2dT%2d:%2d:%lf%n", &year, &month, &day, &hour, &minute, &seconds, &used) !=
            6 ||
        static_cast<std::size_t>(used) != t.size())
        return std::nullopt;
    // Each field is checked against the calendar, so "2021-02-30T00:00:00" fails on the day.
    // Seconds below 61 leave room for a leap second.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > month_length(year, month) ||
        hour < 0 || hour > 23 || minute < 0 || minute > 59 || !(seconds >= 0 && seconds < 61))
        return std::nullopt;
    return calendar_to_time(year, month, day, hour, minute, seconds);
}

bool coordinates_in_range(const ChannelMetadata& c) {
    // Absent values pass. Longitude may reach 360, so both the -180..180 and 0..360 conventions
    // are accepted; elevation and depth may reach 1e5.
    return (!c.latitude || std::fabs(*c.latitude) <= 90) && (!c.longitude || std::fabs(*c.longitude) <= 360) &&
           (!c.elevation || std::fabs(*c.elevation) <= 1e5) && (!c.depth || std::fabs(*c.depth) <= 1e5) &&
           (!c.sample_rate || (*c.sample_rate > 0 && *c.sample_rate <= 1e6));
}

std::string channel_name(const ChannelMetadata& c) {
    // An empty location gives two dots in a row, as in "XX.STA..BHZ".
    return c.network + "." + c.station + "." + c.location + "." + c.channel;
}

// ---- SAC poles and zeros ----

Status finish_sacpz_block(ChannelMetadata& c, std::string& pz_text, int first_line,
                          std::vector<ChannelMetadata>& out) {
    // Failures name the first line of the block, since the values themselves carry no line
    // numbers.
    const std::string where = " (the block from line " + std::to_string(first_line) + ")";
    if (c.station.empty() || c.channel.empty())
        return Status::failure("The poles and zeros name no STATION or CHANNEL" + where);
    if (!coordinates_in_range(c))
        return Status::failure("The coordinates or the sample rate of " + channel_name(c) + " are out of range" +
                               where);
    if (Status s = parse_poles_zeros(pz_text, c.response); !s) return Status::failure(s.message() + where);
    // parse_poles_zeros can succeed with zeros only; such a block is refused here.
    if (c.response.poles.empty()) return Status::failure("The poles and zeros of " + channel_name(c) + " hold no pole" + where);
    out.push_back(std::move(c));
    // The record has been moved from, so it is reset here; the next block starts without fields
    // carried over from this one.
    c = ChannelMetadata{};
    pz_text.clear();
    return {};
}

// ---- StationXML ----

struct XmlDocFree {
    // The deleter for unique_ptr, so the parsed document is freed on every return of
    // parse_stationxml.
    void operator()(xmlDoc* d) const { xmlFreeDoc(d); }
};

bool is(const xmlNode* n, const char* name) {
    return n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, reinterpret_cast<const xmlChar*>(name)) == 0;
}

// Only direct children are searched, and the first matching element is the one returned.
const xmlNode* child(const xmlNode* parent, const char* name) {
    for (const xmlNode* n = parent->children; n; n = n->next)
        if (is(n, name)) return n;
    return nullptr;
}

std::string text_of(const xmlNode* n) {
    if (!n) return {};
    // xmlNodeGetContent joins all text below the node, and the copy it returns is released with
    // xmlFree. Null content gives an empty string.
    xmlChar* content = xmlNodeGetContent(n);
    std::string s = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return trimmed(s);
}

std::string attribute(const xmlNode* n, const char* name) {
    xmlChar* value = xmlGetProp(n, reinterpret_cast<const xmlChar*>(name));
    std::string s = value ? reinterpret_cast<const char*>(value) : "";
    xmlFree(value);
    return trimmed(s);
}

std::optional<double> child_number(const xmlNode* parent, const char* name) {
    const xmlNode* n = child(parent, name);
    return n ? number(text_of(n)) : std::nullopt;
}

// Zeros added so that an input in velocity or acceleration becomes
// displacement; nothing for an input unit that is none of the three.
std::optional<int> zeros_to_displacement(std::string units) {
    // Units are compared without regard to case. M gives 0 extra zeros, M/S gives 1 and the
    // acceleration spellings give 2.
    units = upper(units);
    if (units == "M") return 0;
    if (units == "M/S") return 1;
    if (units == "M/S**2" || units == "M/S/S" || units == "M/S2") return 2;
    return std::nullopt;
}

Status read_response(const xmlNode* response, ChannelMetadata& c) {
    const std::string name = channel_name(c);
    const xmlNode* sensitivity = child(response, "InstrumentSensitivity");
    if (!sensitivity) return Status::failure(name + ": the response states no instrument sensitivity");
    c.sensitivity = child_number(sensitivity, "Value");
    c.sensitivity_frequency = child_number(sensitivity, "Frequency");
    // A negative sensitivity passes, but 0 is refused. The frequency must be above 0.
    if (!c.sensitivity || *c.sensitivity == 0 || !c.sensitivity_frequency || *c.sensitivity_frequency <= 0)
        return Status::failure(name + ": the instrument sensitivity or its frequency is not a number above 0");
    const xmlNode* input = child(sensitivity, "InputUnits");
    // A missing InputUnits or Name gives an empty unit, which is refused below.
    const auto extra_zeros = zeros_to_displacement(input ? text_of(child(input, "Name")) : "");
    if (!extra_zeros)
        return Status::failure(name + ": the response's input unit is neither M, M/S nor M/S**2");
    const xmlNode* pz = nullptr;
    // Only the first Stage that holds PolesZeros is read; any later stage is ignored.
    for (const xmlNode* stage = response->children; stage && !pz; stage = stage->next)
        if (is(stage, "Stage")) pz = child(stage, "PolesZeros");
    if (!pz) return Status::failure(name + ": the response has no poles-and-zeros stage");
    const std::string type = upper(text_of(child(pz, "PzTransferFunctionType")));
    // "LAPLACE (HERTZ)" has its roots scaled by 2 pi into rad/s, while "LAPLACE (RADIANS/SECOND)"
    // keeps them. Any type without LAPLACE is refused.
    const bool hertz = type.find("HERTZ") != std::string::npos;
    if (type.find("LAPLACE") == std::string::npos)
        return Status::failure(name + ": the poles and zeros are not in Laplace form (" + type + ")");
    const auto a0 = child_number(pz, "NormalizationFactor");
    if (!a0 || *a0 == 0) return Status::failure(name + ": the normalization factor is not a number other than 0");
    PolesZeros out;
    const double scale = hertz ? kResponseTwoPi : 1.0;
    for (const xmlNode* n = pz->children; n; n = n->next) {
        if (!is(n, "Zero") && !is(n, "Pole")) continue;
        const auto re = child_number(n, "Real"), im = child_number(n, "Imaginary");
        if (!re || !im) return Status::failure(name + ": a pole or zero is not a pair of numbers");
        (is(n, "Zero") ? out.zeros : out.poles).emplace_back(*re * scale, *im * scale);
        // The count of poles and zeros is capped at 1000.
        if (out.zeros.size() + out.poles.size() > 1000) return Status::failure(name + ": more than 1000 poles and zeros");
    }
    if (out.poles.empty()) return Status::failure(name + ": the response holds no pole");
    // A normalization in Hz becomes one in rad/s: (2 pi)^(poles - zeros).
    double constant = *a0 * *c.sensitivity;
    // For example, 2 poles and 0 zeros in Hz multiply the constant by (2 pi)^2, about 39.48. 1
    // pole and 1 zero leave it unchanged.
    if (hertz)
        constant *= std::pow(kResponseTwoPi, static_cast<double>(out.poles.size()) - static_cast<double>(out.zeros.size()));
    // The zeros at the origin are added after the constant is computed. Each one multiplies the
    // response by s and turns a velocity or acceleration input into displacement.
    for (int i = 0; i < *extra_zeros; ++i) out.zeros.emplace_back(0.0, 0.0);
    out.constant = constant;
    // A huge power of 2 pi or a huge product can overflow to infinity; that response is refused.
    if (!std::isfinite(out.constant)) return Status::failure(name + ": the response's constant is not finite");
    c.response = std::move(out);
    return {};
}

}  // namespace

Status parse_sacpz(std::string_view text, std::vector<ChannelMetadata>& out) {
    std::vector<ChannelMetadata> channels;
    ChannelMetadata current;
    std::string pz_text;
    bool in_values = false;
    int block_start = 1, number_of_line = 0;
    // The text is read line by line. A last line without '\n' is still read.
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string line = trimmed(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++number_of_line;
        // Header lines start with '*'. The first header line after value lines closes the previous
        // channel's block.
        if (line.starts_with("*")) {
            if (in_values) {  // the comments of the next channel
                if (Status s = finish_sacpz_block(current, pz_text, block_start, channels); !s) return s;
                in_values = false;
                block_start = number_of_line;
            }
            const std::size_t colon = line.find(':');
            // A comment line without a colon carries no key and is skipped.
            if (colon == std::string::npos) continue;
            // The key is the text between '*' and the first colon, trimmed and uppercased. "*
            // NETWORK (KNETWK): XX" gives a key that starts with NETWORK, which is why those four
            // keys are matched by prefix.
            const std::string key = upper(trimmed(std::string_view(line).substr(1, colon - 1)));
            const std::string value = trimmed(std::string_view(line).substr(colon + 1));
            const auto numeric = [&](std::optional<double>& field) -> Status {
                field = number(value);
                if (!field) return Status::failure("Line " + std::to_string(number_of_line) + ": " + key + " '" + value + "' is not a number");
                return {};
            };
            const auto timed = [&](std::optional<EpochTime>& field) -> Status {
                field = iso_time(value);
                if (!field) return Status::failure("Line " + std::to_string(number_of_line) + ": " + key + " '" + value + "' is no time YYYY-MM-DDThh:mm:ss");
                return {};
            };
            Status s;
            // "--" as a location means an empty one. Keys that match none of these are ignored.
            if (key.starts_with("NETWORK")) current.network = value;
            else if (key.starts_with("STATION")) current.station = value;
            else if (key.starts_with("LOCATION")) current.location = value == "--" ? "" : value;
            else if (key.starts_with("CHANNEL")) current.channel = value;
            else if (key == "START") s = timed(current.start);
            else if (key == "END") s = timed(current.end);
            else if (key == "LATITUDE") s = numeric(current.latitude);
            else if (key == "LONGITUDE") s = numeric(current.longitude);
            else if (key == "ELEVATION") s = numeric(current.elevation);
            else if (key == "DEPTH") s = numeric(current.depth);
            else if (key == "SAMPLE RATE") s = numeric(current.sample_rate);
            else if (key == "SENSITIVITY") s = numeric(current.sensitivity);
            // The first bad value ends the whole parse, and out is left untouched.
            if (!s) return s;
            continue;
        }
        if (line.empty()) continue;
        // Every other non-empty line is a value line, gathered for parse_poles_zeros.
        in_values = true;
        pz_text += line + "\n";
    }
    // Text that ends inside value lines still closes its last block.
    if (in_values)
        if (Status s = finish_sacpz_block(current, pz_text, block_start, channels); !s) return s;
    if (channels.empty()) return Status::failure("The file holds no poles and zeros");
    out = std::move(channels);
    return {};
}

Status parse_stationxml(std::string_view text, std::vector<ChannelMetadata>& out) {
    // xmlReadMemory takes an int length, so larger texts are refused before the cast.
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return Status::failure("The StationXML document is too large");
    std::unique_ptr<xmlDoc, XmlDocFree> doc(xmlReadMemory(text.data(), static_cast<int>(text.size()), nullptr, nullptr,
                                                          XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING));
    if (!doc) return Status::failure("The file is not an XML document");
    const xmlNode* root = xmlDocGetRootElement(doc.get());
    if (!root || !is(root, "FDSNStationXML")) return Status::failure("The XML document is not FDSN StationXML");
    std::vector<ChannelMetadata> channels;
    // Network, Station and Channel are each searched among the direct children of the level above.
    for (const xmlNode* net = root->children; net; net = net->next) {
        if (!is(net, "Network")) continue;
        for (const xmlNode* sta = net->children; sta; sta = sta->next) {
            if (!is(sta, "Station")) continue;
            for (const xmlNode* cha = sta->children; cha; cha = cha->next) {
                if (!is(cha, "Channel")) continue;
                ChannelMetadata c;
                c.network = attribute(net, "code");
                c.station = attribute(sta, "code");
                c.location = attribute(cha, "locationCode");
                c.channel = attribute(cha, "code");
                // One channel without a station or channel code fails the whole document.
                if (c.station.empty() || c.channel.empty())
                    return Status::failure("A channel of the StationXML document has no station or channel code");
                c.latitude = child_number(cha, "Latitude");
                c.longitude = child_number(cha, "Longitude");
                c.elevation = child_number(cha, "Elevation");
                c.depth = child_number(cha, "Depth");
                c.sample_rate = child_number(cha, "SampleRate");
                // Unlike the SAC path, StationXML channels must give coordinates.
                if (!c.latitude || !c.longitude)
                    return Status::failure(channel_name(c) + ": the channel has no latitude or longitude");
                if (!coordinates_in_range(c))
                    return Status::failure(channel_name(c) + ": the coordinates or the sample rate are out of range");
                // Dates are optional, but a date that is present and cannot be read fails.
                if (const std::string s = attribute(cha, "startDate"); !s.empty()) {
                    c.start = iso_time(s);
                    if (!c.start) return Status::failure(channel_name(c) + ": the startDate '" + s + "' is no time");
                }
                if (const std::string e = attribute(cha, "endDate"); !e.empty()) {
                    c.end = iso_time(e);
                    if (!c.end) return Status::failure(channel_name(c) + ": the endDate '" + e + "' is no time");
                }
                const xmlNode* response = child(cha, "Response");
                if (!response) return Status::failure(channel_name(c) + ": the channel has no response");
                if (Status s = read_response(response, c); !s) return s;
                channels.push_back(std::move(c));
            }
        }
    }
    if (channels.empty()) return Status::failure("The StationXML document holds no channel");
    out = std::move(channels);
    return {};
}

std::string poles_zeros_text(const PolesZeros& pz) {
    std::string text;
    char line[128];
    const auto list = [&](const char* name, const std::vector<std::complex<double>>& values) {
        text += std::string(name) + " " + std::to_string(values.size()) + "\n";
        for (const auto& v : values) {
            // Each root is written as real and imaginary parts with six decimals in exponent form,
            // so 0 becomes "+0.000000e+00 +0.000000e+00".
            std::snprintf(line, sizeof line, "%+.6e %+.6e\n", v.real(), v.imag());
            text += line;
        }
    };
    list("ZEROS", pz.zeros);
    list("POLES", pz.poles);
    std::snprintf(line, sizeof line, "CONSTANT %.6e\n", pz.constant);
    return text + line;
}

double velocity_sensitivity(const PolesZeros& displacement, double f) {
    // The displacement response divided by 2 pi f gives the response to velocity, because a
    // velocity amplitude is 2 pi f times the displacement amplitude. f must not be 0.
    return std::abs(pz_response(displacement, f)) / (kResponseTwoPi * f);
}

}  // namespace kro

namespace kro {

namespace {

// 24 slots make eight groups of three channels.
constexpr int kSlots = 24;
constexpr std::size_t kChannelNameLength = 5;

bool same_name(const std::optional<std::string>& a, const std::string& b) {
    // A null column never matches. The comparison ignores case and the blanks around the stored
    // name.
    return a && upper(trimmed(*a)) == upper(b);
}

int slot_of(const SiteChanRow& r) {
    // slot = 3 x NGROUP + CHANINDEX - 3, so group 2, index 1 gives slot 4. A null in either column
    // gives -1.
    return r.ngroup && r.chanindex ? 3 * *r.ngroup + *r.chanindex - 3 : -1;
}

// The station's channel the metadata belongs to (LOC+CHA before CHA, as
// the waveform import maps runs); adds it in the first free slot when it
// is missing. Gives the channel name; a failure when no slot is free.
Status channel_of(Connection& main, const ChannelMetadata& c, const std::string& sta, std::string& chan,
                  MetadataStoreReport& report) {
    const std::vector<SiteChanRow> rows = read_sitechans(main, sta);
    const std::string with_location = c.location + c.channel;
    const std::vector<std::string> names =
        c.location.empty() ? std::vector<std::string>{c.channel} : std::vector<std::string>{with_location, c.channel};
    // Location "00" on channel "BHZ" tries "00BHZ" first, then "BHZ".
    for (const std::string& name : names)
        for (const SiteChanRow& r : rows)
            if (same_name(r.chan, name)) {
                chan = trimmed(*r.chan);
                return {};
            }
    std::vector<bool> taken(kSlots, false);
    bool channel_name_taken = false;
    for (const SiteChanRow& r : rows) {
        // Slots outside 0..23 are not marked as taken.
        if (const int slot = slot_of(r); slot >= 0 && slot < kSlots) taken[static_cast<std::size_t>(slot)] = true;
        channel_name_taken = channel_name_taken || same_name(r.chan, c.channel);
    }
    int slot = 0;
    while (slot < kSlots && taken[static_cast<std::size_t>(slot)]) ++slot;
    if (slot == kSlots) return Status::failure("The station " + sta + " has no free channel slot for " + c.channel);
    // A second location code of a channel the station has gets LOC+CHA.
    chan = channel_name_taken && !c.location.empty() ? with_location : c.channel;
    // Five characters at most, so "00BHZ" fits and "100BHZ" is refused.
    if (chan.size() > kChannelNameLength)
        return Status::failure("The channel name " + chan + " is longer than " + std::to_string(kChannelNameLength) +
                               " characters");
    SiteChanRow row;
    row.sta = sta;
    row.chan = chan;
    // This inverts slot_of: slot 4 gives group 2 and index 1.
    row.ngroup = slot / 3 + 1;
    row.chanindex = slot % 3;
    row.sps = c.sample_rate;
    row.lat = c.latitude;
    row.lon = c.longitude;
    // Depth is in metres in the metadata and in kilometres in the row.
    if (c.depth) row.edeph = *c.depth / 1000.0;
    row.lddate = local_now();
    insert_sitechan(main, row);
    Statement grow(main);
    // NGROUPS is only raised, so a station keeps a larger count it already has.
    grow.execute("update SITE set NGROUPS=? where STA=? and (NGROUPS is null or NGROUPS<?)",
                 {*row.ngroup, sta, *row.ngroup});
    // Only channels that were added go into added; found channels are not reported.
    report.added.push_back(sta + " " + chan);
    return {};
}

DbTimestamp timestamp(EpochTime t) {
    CalendarTime c;
    // The fraction of a second is dropped, so 12.9 s is stored as 12 s.
    time_to_calendar(std::floor(t), c);
    DbTimestamp d;
    d.year = c.year;
    d.month = c.month;
    d.day = c.day;
    d.hour = c.hour;
    d.minute = c.minute;
    d.second = static_cast<int>(c.seconds);
    return d;
}

}  // namespace

Status store_channel_metadata(const std::vector<ChannelMetadata>& channels, Connection& main,
                              MetadataStoreReport& report) {
    // Results gather in a local report and reach the caller only after the commit. A failure
    // leaves report as it was, with the commit never reached.
    MetadataStoreReport done;
    Transaction transaction(main);
    for (const ChannelMetadata& c : channels) {
        std::string sta;
        // SITE is read again for each record, so a station added by an earlier record is found.
        // When several rows match, the last one wins.
        for (const SiteRow& s : read_sites(main))
            if (same_name(s.sta, c.station)) sta = trimmed(*s.sta);
        if (sta.empty()) {
            // A station can only be added when the record gives latitude and longitude.
            if (!c.latitude || !c.longitude)
                return Status::failure(channel_name(c) + ": the station is not in the station table and the file "
                                                         "gives no coordinates to add it with");
            SiteRow s;
            s.sta = sta = c.station;
            s.ngroups = 1;
            s.lat = c.latitude;
            s.lon = c.longitude;
            // Elevation is converted from metres to kilometres.
            s.elev = c.elevation ? std::optional<double>(*c.elevation / 1000.0) : std::nullopt;
            s.lddate = local_now();
            insert_site(main, s);
        }
        std::string chan;
        if (Status s = channel_of(main, c, sta, chan, done); !s) return s;
        CalibrationRow row;
        row.network = c.network;
        row.sta = sta;
        row.location = c.location.empty() ? "??" : c.location;
        row.chan = chan;
        // A record without a start time is stored as starting at epoch 0.
        row.startdate = timestamp(c.start.value_or(0.0));
        if (c.end) row.enddate = timestamp(*c.end);
        row.sac = poles_zeros_text(c.response);
        Statement replace(main);
        // Deleting before inserting replaces a calibration with the same key. Rows with other
        // start dates stay.
        replace.execute("delete from CALIBRATION where STA=? and CHAN=? and LOCATION=? and STARTDATE=?",
                        {*row.sta, *row.chan, *row.location, *row.startdate});
        insert_calibration(main, row);
        done.updated.push_back(sta + " " + chan);
    }
    transaction.commit();
    report = std::move(done);
    return {};
}

}  // namespace kro
