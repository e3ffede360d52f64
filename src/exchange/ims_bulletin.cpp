/*
 * Reads IMS bulletin text into events. LineReader splits the text into numbered lines and strips
 * one leading blank. parse_ims_bulletin then walks them with a per-event block state: EVENT lines,
 * origin, magnitude and phase headers switch the state, and fixed-column lines are parsed into
 * ImsEvent records. Faults become "line N: ..." problems rather than failures. load_ims_event
 * turns one parsed event into a CurrentEvent: the origin becomes the hypocentre, and
 * picks_of_ims_line turns each phase line into one pick per named channel slot of the matching
 * stations. Column numbers are 0-based and counted after the stripped blank.
 */
#include "exchange/ims_bulletin.hpp"

#include <charconv>
#include <cmath>
#include <limits>

#include "core/atomic_file.hpp"
#include "core/profile_file.hpp"
#include "core/time.hpp"

namespace kro {

namespace {

// Added to an arrival time whose hour lies before the origin's hour, moving it into the next day.
constexpr double kSecondsPerDay = 86400.0;
// Fields later narrowed to float are bounded by this value; range_text calls such bounds "float
// range".
constexpr double kLargestFloat = std::numeric_limits<float>::max();

// Columns first..last of a line (clipped to the line).
std::string_view columns(std::string_view line, std::size_t first, std::size_t last) {
    // substr clips the length itself, so only a start beyond the line needs the empty result.
    if (first >= line.size()) return {};
    return line.substr(first, last - first + 1);
}

// An empty text counts as blank.
bool blank(std::string_view text) { return text.find_first_not_of(" \t\r\n") == std::string_view::npos; }

std::string first_word(std::string_view text) {
    const std::size_t begin = text.find_first_not_of(" \t");
    if (begin == std::string_view::npos) return {};
    const std::size_t end = text.find_first_of(" \t", begin);
    return std::string(text.substr(begin, end == std::string_view::npos ? std::string_view::npos : end - begin));
}

// The whole trimmed text as a finite number; nothing otherwise.
std::optional<double> whole_number(std::string_view text) {
    const std::string t = trim(text);
    if (t.empty()) return std::nullopt;
    const char* begin = t.data() + (t[0] == '+' ? 1 : 0);
    double value = 0.0;
    const auto [end, error] = std::from_chars(begin, t.data() + t.size(), value);
    if (error != std::errc() || end != t.data() + t.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

// Unlike whole_number, a leading '+' makes the text fail.
std::optional<int> whole_int(std::string_view text) {
    const std::string t = trim(text);
    if (t.empty()) return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (error != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

bool contains_all(std::string_view line, std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
        if (line.find(w) == std::string_view::npos) return false;
    return true;
}

// A line shorter than the prefix gives a shorter substring and so compares unequal.
bool starts_with(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// A line of the text: its number, its characters without the line end and
// after one leading blank, and its length before that blank was removed.
struct Line {
    int number = 0;
    std::string_view text;
    // Length rules (the origin minimum, short lines) use this length, taken before the leading
    // blank is removed.
    std::size_t full_length = 0;
    bool too_long = false;
};

class LineReader {
public:
    explicit LineReader(std::string_view text) : text_(text) {}
    // A final '\n' yields no extra empty line, since the position then equals the text size.
    // "a\nb" and "a\nb\n" both give two lines. A trailing '\r' is dropped before the length is
    // taken.
    bool next(Line& line) {
        if (position_ >= text_.size()) return false;
        std::size_t end = text_.find('\n', position_);
        if (end == std::string_view::npos) end = text_.size();
        std::string_view t = text_.substr(position_, end - position_);
        position_ = end + 1;
        if (!t.empty() && t.back() == '\r') t.remove_suffix(1);
        line.number = ++number_;
        line.full_length = t.size();
        line.too_long = t.size() > kImsMaxLineLength;
        if (!t.empty() && t.front() == ' ') t.remove_prefix(1);
        line.text = t;
        return true;
    }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    int number_ = 0;
};

std::string at_line(int number, const std::string& why) { return "line " + std::to_string(number) + ": " + why; }

// A time of day "hh:mm:ss.s" starting at column `first` with the seconds
// in first+6..last; nothing when a part is missing or out of its range.
struct TimeOfDay {
    int hour, minute;
    double second;
};
// Only the digits are read; the separator characters are never checked. Seconds up to below 61
// leave room for a leap second. Example: "12:34:56.7" at column 11 reads hour 11-12, minute 14-15
// and seconds 17-21.
std::optional<TimeOfDay> time_of_day(std::string_view line, std::size_t first, std::size_t last) {
    const auto hour = whole_int(columns(line, first, first + 1));
    const auto minute = whole_int(columns(line, first + 3, first + 4));
    const auto second = whole_number(columns(line, first + 6, last));
    if (!hour || !minute || !second || *hour < 0 || *hour > 23 || *minute < 0 || *minute > 59 || *second < 0.0 ||
        *second >= 61.0)
        return std::nullopt;
    return TimeOfDay{*hour, *minute, *second};
}

// The origin line, or why it cannot be read.
std::optional<ImsOrigin> parse_origin(const Line& line, std::string& why) {
    const std::string_view t = line.text;
    // Checking the length first makes all later column reads fall inside the line.
    if (line.full_length < kImsMinOriginLength) {
        why = "the origin line has " + std::to_string(line.full_length) + " characters, fewer than " +
              std::to_string(kImsMinOriginLength);
        return std::nullopt;
    }
    ImsOrigin o;
    o.line = line.number;
    const auto year = whole_int(columns(t, 0, 3));
    const auto month = whole_int(columns(t, 5, 6));
    const auto day = whole_int(columns(t, 8, 9));
    const auto tod = time_of_day(t, 11, 21);
    // The day is checked against the month's real length, so 2001/02/29 is refused.
    if (!year || !month || !day || *month < 1 || *month > 12 || *year < 1 || *year > 9999 || *day < 1 ||
        *day > month_length(*year, *month) || !tod) {
        why = "the origin date and time '" + trim(columns(t, 0, 21)) + "' in columns 0-21 are no calendar time";
        return std::nullopt;
    }
    o.year = *year;
    o.month = *month;
    o.day = *day;
    // The hour is kept so picks_of_ims_line can detect arrivals after midnight.
    o.hour = tod->hour;
    o.time = calendar_to_time(o.year, o.month, o.day, tod->hour, tod->minute, tod->second);
    const auto lat = whole_number(columns(t, 36, 43));
    const auto lon = whole_number(columns(t, 45, 53));
    const auto depth = whole_number(columns(t, 71, 75));
    if (!is_valid_time(o.time)) {
        why = "the origin time is not a time of the years 1-9999";
        return std::nullopt;
    }
    if (!lat || *lat < -90.0 || *lat > 90.0 || !lon || *lon < -180.0 || *lon > 180.0) {
        why = "the latitude '" + trim(columns(t, 36, 43)) + "' (columns 36-43) or longitude '" +
              trim(columns(t, 45, 53)) + "' (columns 45-53) is not a coordinate";
        return std::nullopt;
    }
    if (!depth || *depth < -12.0 || *depth > 1000.0) {
        why = "the depth '" + trim(columns(t, 71, 75)) + "' (columns 71-75) is not a depth of -12 to 1000 km";
        return std::nullopt;
    }
    o.latitude = *lat;
    o.longitude = *lon;
    o.depth = *depth;
    return o;
}

// to_string prints six decimals. The trailing zeros and the dot are then removed: 180.0 gives
// "180" and 0.0 gives "0". A low bound at or below -kLargestFloat makes the whole range read as
// "the float range".
std::string range_text(double low, double high) {
    auto text = [](double v) {
        if (std::fabs(v) >= kLargestFloat) return std::string(v < 0 ? "-" : "") + "float range";
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (!s.empty() && s.back() == '.') s.pop_back();
        return s;
    };
    if (low <= -kLargestFloat) return "the float range";
    return text(low) + " to " + text(high);
}

// A number field of a phase line: its value, or `blank_value` when blank.
// False, with why, when it holds something else or beyond [low, high].
bool number_field(std::string_view line, std::size_t first, std::size_t last, const char* what, double blank_value,
                  double low, double high, double& value, std::string& why) {
    const std::string_view f = columns(line, first, last);
    if (blank(f)) {
        value = blank_value;
        return true;
    }
    const auto n = whole_number(f);
    if (!n || *n < low || *n > high) {
        why = "the " + std::string(what) + " '" + trim(f) + "' in columns " + std::to_string(first) + "-" +
              std::to_string(last) + " is not a number of " + range_text(low, high);
        return false;
    }
    value = *n;
    return true;
}

std::optional<ImsPhaseLine> parse_phase(const Line& line, std::string& why) {
    const std::string_view t = line.text;
    ImsPhaseLine p;
    p.line = line.number;
    p.station = first_word(columns(t, 0, 4));
    p.phase = first_word(columns(t, 19, 26));
    if (p.station.empty() || p.phase.empty()) {
        why = "no station (columns 0-4) or phase name (columns 19-26)";
        return std::nullopt;
    }
    const auto tod = time_of_day(t, 28, 39);
    if (!tod) {
        why = "the arrival time '" + trim(columns(t, 28, 39)) + "' in columns 28-39 is no time of day hh:mm:ss.s";
        return std::nullopt;
    }
    p.hour = tod->hour;
    p.minute = tod->minute;
    p.second = tod->second;
    // The fields are checked in order and the first failure sets why, so a line reports only its
    // first bad field.
    if (!number_field(t, 6, 11, "distance", -1.0, 0.0, 180.0, p.distance, why) ||
        !number_field(t, 41, 45, "time residual", -9999.0, -kLargestFloat, kLargestFloat, p.residual, why) ||
        !number_field(t, 47, 51, "azimuth", -1.0, 0.0, 360.0, p.azimuth, why) ||
        !number_field(t, 83, 91, "amplitude", -1.0, -kLargestFloat, 1000.0 * kLargestFloat, p.amplitude, why) ||
        !number_field(t, 93, 97, "period", -1.0, -kLargestFloat, kLargestFloat, p.period, why) ||
        !number_field(t, 109, 112, "magnitude", -9999.0, -9.0, 12.0, p.magnitude, why))
        return std::nullopt;
    // The defining flag is kept raw and may be empty when the line ends earlier. Only its first
    // character is tested later.
    p.defining = std::string(columns(t, 73, 75));
    // A line too short for these columns gives a blank, which maps to the default codes.
    p.first_motion = 100 < t.size() ? t[100] : ' ';
    p.onset = 101 < t.size() ? t[101] : ' ';
    p.magnitude_type = first_word(columns(t, 103, 107));
    return p;
}

// A magnitude line: type (columns 0-4) and value (6-9), author (20-28).
std::optional<ImsMagnitude> parse_magnitude(std::string_view t) {
    ImsMagnitude m;
    m.type = first_word(columns(t, 0, 4));
    const auto value = whole_number(columns(t, 6, 9));
    // Type, value and range must all be valid. The author may be missing.
    if (m.type.empty() || !value || *value < -9.0 || *value > 12.0) return std::nullopt;
    m.value = *value;
    m.author = first_word(columns(t, 20, 28));
    return m;
}

// None lies between sections and waits for a header. OriginLine expects the line right after the
// origin header. Done ignores everything up to the next EVENT line.
enum class Block { None, OriginLine, Origins, Magnitudes, Phases, Done };

}  // namespace


ImsBulletin parse_ims_bulletin(std::string_view text) {
    ImsBulletin b;
    LineReader reader(text);
    Line line;
    // Points into b.events and is reset right after each push_back, the only place the vector
    // grows, so reallocation never leaves it dangling.
    ImsEvent* event = nullptr;
    Block block = Block::None;
    bool phase_header = false;
    // Gives an event that has no reason yet the first missing step: origin header, then origin
    // line, then phase header. This reason is not added to the problems list.
    auto finish = [&] {
        if (event && event->unusable.empty()) {
            if (!event->origin && block != Block::OriginLine) event->unusable = "no origin header";
            else if (!event->origin) event->unusable = "no origin line after the origin header";
            else if (!phase_header) event->unusable = "no phase header";
        }
    };
    while (reader.next(line)) {
        const std::string_view t = line.text;
        // Overlong lines are skipped without changing the block, so they neither end nor advance a
        // section.
        if (line.too_long) {
            b.problems.push_back(at_line(line.number, "longer than " + std::to_string(kImsMaxLineLength) +
                                                          " characters; skipped"));
            continue;
        }
        // An EVENT line starts a new event in any state and closes the previous one.
        if (starts_with(t, "EVENT")) {
            finish();
            ImsEvent e;
            e.line = line.number;
            e.identifier = std::string(columns(t, 6, 13));
            e.region = trim(columns(t, 15, 79));
            b.events.push_back(std::move(e));
            event = &b.events.back();
            block = Block::None;
            phase_header = false;
            continue;
        }
        // Lines before the first EVENT are ignored.
        if (!event) continue;
        // A line of at most 8 characters, or a blank one, ends the current section.
        const bool short_line = line.full_length <= 8 || blank(t);
        switch (block) {
            case Block::OriginLine: {
                std::string why;
                // Only the single line after the header is tried. A bad one makes the event
                // unusable, and Done ignores the rest of it.
                if (auto origin = parse_origin(line, why)) {
                    event->origin = *origin;
                    event->origin_lines = 1;
                    block = Block::Origins;
                } else {
                    event->unusable = at_line(line.number, why);
                    b.problems.push_back(event->unusable);
                    block = Block::Done;
                }
                continue;
            }
            case Block::Origins:
                if (short_line) {
                    block = Block::None;
                } else if (whole_int(columns(t, 0, 3)) && columns(t, 4, 4) == "/") {
                    ++event->origin_lines;
                }
                continue;
            case Block::Magnitudes:
                if (short_line) {
                    block = Block::None;
                } else if (auto m = parse_magnitude(t)) {
                    event->magnitudes.push_back(*m);
                } else {
                    b.problems.push_back(at_line(line.number, "not a magnitude line; skipped"));
                }
                continue;
            case Block::Phases:
                if (short_line) {
                    // Phases end with Done, so nothing after the first short line of the phase
                    // block is read for this event.
                    block = Block::Done;
                    continue;
                }
                {
                    std::string why;
                    if (auto p = parse_phase(line, why)) event->phases.push_back(std::move(*p));
                    else b.problems.push_back(at_line(line.number, why + "; skipped"));
                }
                continue;
            case Block::None:
                // The origin header is taken only while the event has no origin and no reason. The
                // magnitude and phase headers need an origin, and the phase header counts only
                // once.
                if (!event->origin && event->unusable.empty() && contains_all(t, {"Date", "Latitude", "Longitude"})) {
                    block = Block::OriginLine;
                } else if (event->origin && starts_with(t, "Magnitude")) {
                    block = Block::Magnitudes;
                } else if (event->origin && !phase_header && contains_all(t, {"Sta", "Dist", "EvAz"})) {
                    phase_header = true;
                    block = Block::Phases;
                }
                continue;
            case Block::Done:
                continue;
        }
    }
    // The last event has no following EVENT line, so it is closed here.
    finish();
    return b;
}

Status read_ims_bulletin(const std::string& path, ImsBulletin& bulletin) {
    std::string text;
    if (Status s = read_whole_file(path, text, kMaxTextFileBytes); !s)
        return Status::failure("Cannot read the bulletin '" + path + "': " + s.message());
    // Parse problems do not make reading fail; they are left in bulletin.problems.
    bulletin = parse_ims_bulletin(text);
    return {};
}

std::vector<SEISMIC_PHASE> picks_of_ims_line(const ImsPhaseLine& line, const ImsOrigin& origin,
                                             const StationTable& stations, const PhaseNameTable& names) {
    std::vector<SEISMIC_PHASE> picks;
    // The arrival keeps the origin's date. Example: origin at 23:58, arrival 00:02:10: hour 0 <
    // 23, so one day is added.
    double time = calendar_to_time(origin.year, origin.month, origin.day, line.hour, line.minute, line.second);
    if (line.hour < origin.hour) time += kSecondsPerDay;
    if (!is_valid_time(time)) return picks;
    const int phase = names.phase_index(line.phase);
    // The index must map back to exactly the same name, or the line gives no picks.
    if (phase < 0 || names.phase_name(phase) != line.phase) return picks;
    for (int s = 0; s < stations.count(); ++s) {
        const CScreenFields& station = stations.at(s);
        if (station.name != line.station) continue;
        // Each channel slot with a name gets its own copy of the pick.
        for (int c = 0; c < kChannelSlots; ++c) {
            if (station.slots[static_cast<std::size_t>(c)].name.empty()) continue;
            SEISMIC_PHASE p;
            p.station_index = s;
            p.channel_index = c;
            p.phase_index = phase;
            p.set_time(time);
            // The blank sentinel -1 fails these tests. Amplitude and period are stored only when
            // both are positive, the amplitude divided by 1000.
            if (line.amplitude > 0.0 && line.period > 0.0) {
                p.amplitude = static_cast<float>(line.amplitude / 1000.0);
                p.period = static_cast<float>(line.period);
                p.amplitude_measured = 1;
            }
            if (line.azimuth >= 0.0) {
                p.azimuth = static_cast<float>(line.azimuth);
                p.azimuth_valid = 1;
                p.amplitude_time = time;
            }
            if (line.distance > 0.0) p.distance = static_cast<float>(line.distance);
            if (line.residual != -9999.0) {
                p.residual = static_cast<float>(line.residual);
                p.residual_valid = 1;
            }
            // 'c'/'C' and 'd'/'D' map to codes 5 and 6, '_' to kFirstMotionUnknown and anything
            // else, blank included, to 0.
            switch (line.first_motion) {
                case 'c': case 'C': p.first_motion = 5; break;
                case 'd': case 'D': p.first_motion = 6; break;
                case '_': p.first_motion = kFirstMotionUnknown; break;
                default: p.first_motion = 0; break;
            }
            switch (line.onset) {
                case 'i': case 'I': p.onset = kOnsetImpulsive; break;
                case 'q': case 'Q': p.onset = kOnsetWeak; break;
                case '_': p.onset = kOnsetNone; break;
                // A blank or unknown onset character counts as emergent.
                default: p.onset = kOnsetEmergent; break;
            }
            // Only magnitude types mb and ms, in any letter case, are kept; others are dropped.
            if (line.magnitude != -9999.0) {
                if (iequals(line.magnitude_type, "mb")) p.mb = static_cast<float>(line.magnitude);
                if (iequals(line.magnitude_type, "ms")) p.ms = static_cast<float>(line.magnitude);
            }
            p.weight_class = 1;
            // A pick is included only when the phase table allows it and the defining flag starts
            // with 'T'.
            p.included = names.may_include(phase) && !line.defining.empty() && line.defining[0] == 'T' ? 1 : 0;
            picks.push_back(std::move(p));
        }
    }
    return picks;
}

Status load_ims_event(const ImsEvent& source, const StationTable& stations, const PhaseNameTable& names,
                      const std::function<int()>& next_orid, CurrentEvent& event, ImsLoadReport& report) {
    const std::string name = "event '" + trim(source.identifier) + "'";
    // Both early returns leave event and report unchanged.
    if (!source.unusable.empty()) return Status::failure("The " + name + " cannot be loaded: " + source.unusable);
    if (!source.origin) return Status::failure("The " + name + " has no origin");
    const ImsOrigin& origin = *source.origin;
    std::vector<SEISMIC_PHASE> picks;
    for (const ImsPhaseLine& line : source.phases) {
        double time = calendar_to_time(origin.year, origin.month, origin.day, line.hour, line.minute, line.second);
        if (line.hour < origin.hour) time += kSecondsPerDay;
        // This check repeats the one in picks_of_ims_line so the problem can be reported with its
        // line number, which that function does not give.
        if (!is_valid_time(time)) {
            report.problems.push_back(at_line(line.line, "the arrival time is not a time of the years 1-9999"));
            continue;
        }
        std::vector<SEISMIC_PHASE> made = picks_of_ims_line(line, origin, stations, names);
        // Counts phase lines that gave no pick: unknown station, unknown phase name, or a station
        // without named slots.
        if (made.empty()) ++report.unmatched;
        for (SEISMIC_PHASE& p : made) picks.push_back(std::move(p));
    }
    event.hypocentre.latitude = static_cast<float>(origin.latitude);
    event.hypocentre.longitude = static_cast<float>(origin.longitude);
    event.hypocentre.depth = static_cast<float>(origin.depth);
    event.hypocentre.origin_time = origin.time;
    event.hypocentre.defined = true;
    // Without a callback the event gets -1 as its orid.
    event.orid = next_orid ? next_orid() : -1;
    event.picks.clear();
    for (const SEISMIC_PHASE& p : picks) event.picks.insert_phase(p);
    // The count is read back from event.picks after insert_phase rather than taken from the local
    // vector.
    report.picks = event.picks.count();
    return {};
}

}  // namespace kro
