/*
 * Turns origins and picks into the fixed-column lines of the five CSS tables, gathers them as text
 * in a CssResultSet, and writes each text to its own file. Every field goes through Line, which
 * pads or cuts it to its width or falls back to the field's no-value marker, so the columns never
 * shift. The event under processing enters through add_current_event, which numbers its arids from
 * 1 on each call. Database events enter through add_database_event, which takes orid, arid and
 * ampid from counters that keep running across calls. write_css_result_files checks every target
 * before it writes any file.
 */
#include "exchange/css_flat_files.hpp"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "core/atomic_file.hpp"
#include "core/time.hpp"
#include "exchange/css_codes.hpp"
#include "phases/station_names.hpp"

namespace kro {

namespace {

constexpr const char* kAuthor = "KRO";
// No-value marker for the time fields: with 5 decimals it gives exactly 17 characters, the width
// of those fields.
constexpr double kNoTime = -9999999999.999;
constexpr double kNoEventTime = -999999999.999;  // the origin of the event under processing

// One line of fields, each followed by a blank but the last.
class Line {
public:
    // "%-W.Ws": cut or padded to `width`; a missing text is "-".
    Line& text(std::string_view value, int width) {
        // An empty value becomes "-" before cutting, so a missing name still fills its column; a
        // longer value is cut, e.g. "ABCDEFGH" in a 6-wide field becomes "ABCDEF".
        std::string t(value.empty() ? std::string_view("-") : value.substr(0, static_cast<std::size_t>(width)));
        // Control characters and DEL become '_', so a name can neither break the CR LF line
        // structure nor shift later columns.
        for (char& c : t)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '_';
        // Pads with blanks on the right, giving left-aligned text of exactly `width` characters.
        t.resize(static_cast<std::size_t>(width), ' ');
        return add(t);
    }
    // "%W.Pf"; `none` when the value is not finite or too wide.
    Line& real(double value, int width, int precision, double none) {
        // A value that does not fit falls back to `none` in the same format: real(12.5, 7, 2,
        // -1.0) gives "  12.50", while 123456.789 would need 9 characters and gives "  -1.00".
        std::string t = format_real(value, width, precision);
        return add(t.empty() ? format_real(none, width, precision) : t);
    }
    // "%Wld"; `none` when too wide.
    Line& integer(long value, int width, long none = -1) {
        char t[32];
        int n = std::snprintf(t, sizeof t, "%*ld", width, value);
        // snprintf pads to at least `width`, so any other count means the number was too wide;
        // e.g. 123456789 in an 8-wide field is replaced by "      -1".
        if (n != width) n = std::snprintf(t, sizeof t, "%*ld", width, none);
        return add(std::string(t, static_cast<std::size_t>(n)));
    }
    std::string str() const { return line_; }

private:
    static std::string format_real(double value, int width, int precision) {
        // NaN and infinities give an empty string, which real() treats like a value too wide for
        // its field.
        if (!std::isfinite(value)) return {};
        char t[512];
        // Never shorter than `width`, since %* pads, so a different count signals overflow and
        // gives an empty string.
        const int n = std::snprintf(t, sizeof t, "%*.*f", width, precision, value);
        return n == width ? std::string(t, static_cast<std::size_t>(n)) : std::string();
    }
    Line& add(const std::string& field) {
        // Fields are separated by one blank, with none before the first or after the last.
        if (!line_.empty()) line_ += ' ';
        line_ += field;
        return *this;
    }
    std::string line_;
};

bool own(const SEISMIC_PHASE& p) { return p.own != 0; }

void add_line(std::string& file, const std::string& line) {
    file += line;
    file += "\r\n";
}

// The pick's lines into the set; gives whether an amplitude line was written.
bool add_pick(CssResultSet& set, const SEISMIC_PHASE& p, const CssPickNames& names, int arid, int orid, int ampid,
              CssResultSource source, std::string_view lddate) {
    // Arrival and assoc lines are written for every pick handed in; stamag and amplitude lines
    // only when the pick has a positive magnitude or a counting amplitude. The result lets
    // add_database_event advance its amplitude counter only for amplitude lines actually written.
    add_line(set.arrival, format_css_arrival_line(p, names, arid, source, lddate));
    add_line(set.assoc, format_css_assoc_line(p, names, arid, orid, lddate));
    if (auto stamag = format_css_stamag_line(p, names, arid, orid, lddate)) add_line(set.stamag, *stamag);
    auto amplitude = format_css_amplitude_line(p, names, arid, ampid, source, lddate);
    if (amplitude) add_line(set.amplitude, *amplitude);
    return amplitude.has_value();
}

// css_result_path applies this to the whole "<base>.<word>", so base and word are cleaned alike.
std::string file_name_part(std::string_view text) {
    std::string s(text);
    for (char& c : s)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || c == '/' || c == '\\') c = '_';
    return s;
}

// A path the export may write: nothing there yet, or a readable regular file.
Status check_target(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link at the target reports as a link and
    // is refused as not regular.
    const auto status = std::filesystem::symlink_status(path, ec);
    // not_found is tested before `ec`, so an absent target counts as free whatever error code the
    // lookup left.
    if (status.type() == std::filesystem::file_type::not_found) return {};
    if (ec || status.type() != std::filesystem::file_type::regular)
        return Status::failure("\"" + path + "\" exists and is not a regular file; it is left as it is");
    // access() checks readability with the real user id; a refusal here stops the export before
    // any file is written.
    if (::access(path.c_str(), R_OK) != 0)
        return Status::failure("\"" + path + "\" exists but cannot be read; it is left as it is");
    return {};
}

}  // namespace

std::string css_load_date(const DbTimestamp& now) {
    char t[64];
    // The year is written as two digits from (year - 2000) % 100; every part is zero-padded to two
    // digits.
    std::snprintf(t, sizeof t, "%02d:%02d:%02d %02d.%02d.%02d", now.hour, now.minute, now.second, now.day, now.month,
                  (now.year - 2000) % 100);
    return t;
}

CssOrigin css_origin_of_event(const CurrentEvent& event, int orid, int nass, int ndef) {
    CssOrigin o;
    const Hypocentre& h = event.hypocentre;
    o.orid = orid;
    o.nass = nass;
    o.ndef = ndef;
    // Values for an undefined hypocentre: the event no-time marker, Mb and Ms -1 and algorithm
    // "-"; latitude, longitude, depth and jdate keep the CssOrigin defaults.
    o.time = kNoEventTime;
    o.mb = o.ms = -1.0;
    o.algorithm = "-";
    if (!h.defined) return o;
    o.lat = h.latitude;
    o.lon = h.longitude;
    o.depth = h.depth;
    // An origin time of exactly 0.0 counts as absent, as does one that is_valid_time rejects; time
    // then keeps its marker and jdate stays -1.
    if (h.origin_time != 0.0 && is_valid_time(h.origin_time)) {
        o.time = h.origin_time;
        o.jdate = css_jdate(h.origin_time);
    }
    if (event.mb != kNoEventMagnitude) o.mb = event.mb;
    if (event.ms != kNoEventMagnitude) o.ms = event.ms;
    // The algorithm becomes the author name only once a hypocentre has been filled in.
    o.algorithm = kAuthor;
    return o;
}

CssPickNames css_pick_names(const SEISMIC_PHASE& p, const StationTable& stations, const PhaseNameTable& names) {
    return {station_name(stations, p.station_index), channel_name(stations, p.station_index, p.channel_index),
            names.phase_name(p.phase_index)};
}

bool css_amplitude_counts(const SEISMIC_PHASE& p, CssResultSource source) {
    // An unmeasured amplitude never counts. For the current event any measured amplitude counts,
    // even with period 0; database rows also need amplitude and period above 0.
    if (p.amplitude_measured == 0) return false;
    return source == CssResultSource::CurrentEvent || (p.amplitude > 0.0f && p.period > 0.0f);
}

std::string format_css_origin_line(const CssOrigin& o, std::string_view lddate) {
    Line l;
    l.real(o.lat, 9, 4, -999.0).real(o.lon, 9, 4, -999.0).real(o.depth, 9, 4, -999.0);
    l.real(o.time, 17, 5, kNoTime).integer(o.orid, 8).integer(-1, 8).integer(o.jdate, 8);
    l.integer(o.nass, 4).integer(o.ndef, 4).integer(0, 4).integer(-1, 8).integer(-1, 8);
    l.text("-", 7).real(-999.0, 9, 4, -999.0).text("-", 1);
    l.real(o.mb, 7, 2, -999.0).integer(-1, 8).real(o.ms, 7, 2, -999.0).integer(-1, 8);
    l.real(-1.0, 7, 2, -1.0).integer(-1, 8);
    l.text(o.algorithm, 15).text(kAuthor, 15).integer(-1, 8).text(lddate, 17);
    return l.str();
}

std::string format_css_arrival_line(const SEISMIC_PHASE& p, const CssPickNames& names, int arid,
                                    CssResultSource source, std::string_view lddate) {
    const bool azimuth = p.azimuth_valid != 0;
    const bool amplitude = css_amplitude_counts(p, source);
    // Scaled by 1000; the amplitude line writes the same scaled value with the unit "nm".
    const double amp_nm = p.amplitude * 1000.0;
    std::string quality = css_onset_quality(p.onset);
    // Database picks get only "i" for an impulsive onset or "e" for any other, in place of
    // css_onset_quality.
    if (source == CssResultSource::Database) quality = p.onset == kOnsetImpulsive ? "i" : "e";
    Line l;
    l.text(names.sta, 6).real(p.time, 17, 5, kNoTime).integer(arid, 8).integer(css_jdate(p.time), 8);
    l.integer(-1, 8).integer(-1, 8).text(css_lower(names.chan), 8).text(names.phase, 8).text("-", 1);
    l.real(p.deltim, 6, 3, -1.0);
    // The arrival line takes the azimuth plus 180 while the assoc line takes the azimuth itself:
    // azimuth 30 gives "210.00" here and "  30.00" there; without a valid azimuth, -1.
    l.real(azimuth ? p.azimuth + 180.0 : -1.0, 7, 2, -1.0);
    l.real(-1.0, 7, 2, -1.0).real(-1.0, 7, 2, -1.0).real(-1.0, 7, 2, -1.0);
    l.real(azimuth ? p.emergence_angle : -1.0, 7, 2, -1.0).real(-1.0, 7, 3, -1.0);
    l.real(amplitude ? amp_nm : -1.0, 10, 1, -1.0).real(amplitude ? p.period : -1.0, 7, 2, -1.0);
    // Amplitude 0.5 and period 1.25 give log10(500 / 1.25) = log10(400), written "   2.60". A
    // period of 0, which the current event allows, makes the quotient infinite, and an amplitude
    // of 0 makes the log minus infinity; real() then writes -1.00.
    l.real(amplitude ? std::log10(amp_nm / p.period) : -1.0, 7, 2, -1.0);
    l.text("-", 1).text(css_first_motion(p.first_motion), 2).real(-1.0, 10, 2, -1.0).text(quality, 1);
    l.text(kAuthor, 15).integer(-1, 8).text(lddate, 17);
    return l.str();
}

std::string format_css_assoc_line(const SEISMIC_PHASE& p, const CssPickNames& names, int arid, int orid,
                                  std::string_view lddate) {
    Line l;
    l.integer(arid, 8).integer(orid, 8).text(names.sta, 6).text(names.phase, 8).real(-1.0, 4, 1, -1.0);
    // A distance of 0 or less is written -1.
    l.real(p.distance > 0.0f ? p.distance : -1.0, 8, 3, -1.0);
    l.real(p.azimuth_valid != 0 ? p.azimuth : -999.0, 7, 2, -999.0).real(-999.0, 7, 2, -999.0);
    l.real(-999.0, 8, 3, -999.0).text("d", 1).real(-999.0, 7, 1, -999.0).text("-", 1);
    l.real(-999.0, 7, 2, -999.0).text("-", 1).real(-999.0, 7, 1, -999.0);
    // Weight from the weight class: class 0 gives 1.000, class 2 gives 0.600, class 4 gives 0.200.
    l.real((5.0 - p.weight_class) / 5.0, 6, 3, -1.0).text("-", 15).integer(-1, 8).text(lddate, 17);
    return l.str();
}

std::optional<std::string> format_css_stamag_line(const SEISMIC_PHASE& p, const CssPickNames& names, int arid,
                                                  int orid, std::string_view lddate) {
    const struct {
        const char* type;
        double value;
    } magnitudes[] = {{"Mb", p.mb}, {"Ms", p.ms}, {"Mcoda", p.mcoda}, {"MPSP", p.mpsp}, {"MPLP", p.mplp}};
    const char* type = nullptr;
    double value = 0.0;
    // The loop keeps the last finite positive entry in table order, so a pick with Mb 4.2 and
    // Mcoda 3.1 gets a single line of type Mcoda with 3.10.
    for (const auto& m : magnitudes)
        if (std::isfinite(m.value) && m.value > 0.0) {
            type = m.type;
            value = m.value;
        }
    if (!type) return std::nullopt;
    Line l;
    l.integer(-1, 8).text(names.sta, 6).integer(arid, 8).integer(orid, 8).integer(-1, 8).text("-", 8);
    l.text(type, 6).real(value, 7, 2, -1.0).real(-1.0, 7, 2, -1.0).text(kAuthor, 15).integer(-1, 8);
    l.text(lddate, 17);
    return l.str();
}

std::optional<std::string> format_css_amplitude_line(const SEISMIC_PHASE& p, const CssPickNames& names, int arid,
                                                     int ampid, CssResultSource source, std::string_view lddate) {
    if (!css_amplitude_counts(p, source)) return std::nullopt;
    const bool database = source == CssResultSource::Database;
    // For database rows the amplitude time must also be above 0; the negated comparison rejects
    // NaN too.
    if (database && !(p.amplitude_time > 0.0)) return std::nullopt;
    Line l;
    // Only database rows carry the ampid and a lower-cased channel; the current event writes -1
    // and the channel as named.
    l.integer(database ? ampid : -1, 8).integer(arid, 8).integer(-1, 8);
    l.text(database ? css_lower(names.chan) : names.chan, 8);
    l.real(p.amplitude * 1000.0, 11, 2, -1.0).real(p.period, 7, 2, -1.0).real(-1.0, 10, 2, -1.0);
    l.real(p.amplitude_time, 17, 5, kNoTime).real(-1.0, 17, 5, -1.0).real(-999.0, 7, 2, -999.0);
    l.real(-1.0, 7, 3, -1.0).text("-", 8).text("nm", 15).text("-", 1).text("y", 1).text(kAuthor, 15);
    l.text(lddate, 17);
    return l.str();
}

void add_current_event(CssResultSet& set, const CurrentEvent& event, int identifier, const StationTable& stations,
                       const PhaseNameTable& names, std::string_view lddate) {
    // An identifier of 0 or less becomes orid 1.
    const int orid = identifier < 1 ? 1 : identifier;
    int nass = 0, ndef = 0;
    // nass counts own picks and ndef own picks that are included; predicted marks count in
    // neither. Own-included, own-excluded and one predicted mark give nass 2, ndef 1.
    for (const SEISMIC_PHASE& p : event.picks)
        if (own(p)) {
            ++nass;
            if (p.included != 0) ++ndef;
        }
    add_line(set.origin, format_css_origin_line(css_origin_of_event(event, orid, nass, ndef), lddate));
    set.with_picks = nass > 0;
    // Arids are positions among own picks only, restarting at 1 on each call: in the example above
    // the two own picks get arids 1 and 2, and every ampid is -1.
    int arid = 1;
    for (const SEISMIC_PHASE& p : event.picks)
        if (own(p))
            add_pick(set, p, css_pick_names(p, stations, names), arid++, orid, -1, CssResultSource::CurrentEvent,
                     lddate);
}

void add_database_event(CssResultSet& set, CssOrigin origin, const KROPhases& picks, const StationTable& stations,
                        const PhaseNameTable& names, CssExportCounters& counters, std::string_view lddate) {
    // The orid comes from the running counter; the picks are written under the same value, and the
    // counter moves on only at the end.
    origin.orid = counters.event;
    // jdate and ndef are overwritten with -1 whatever the caller passed; nass counts every pick
    // handed in.
    origin.jdate = -1;
    origin.ndef = -1;
    origin.nass = static_cast<int>(picks.count());
    add_line(set.origin, format_css_origin_line(origin, lddate));
    // The arrival counter moves for every pick and the amplitude counter only for a written
    // amplitude line, so ampids leave no gaps: three picks of which only the second has an
    // amplitude get arids 1, 2, 3 and ampid 1.
    for (const SEISMIC_PHASE& p : picks) {
        if (add_pick(set, p, css_pick_names(p, stations, names), counters.arrival, counters.event, counters.amplitude,
                     CssResultSource::Database, lddate))
            ++counters.amplitude;
        ++counters.arrival;
    }
    ++counters.event;
}

std::string css_range_base_name(double from, double to) {
    const CalendarTime a = calendar_of(from), b = calendar_of(to);
    char t[96];
    // Seconds are truncated, so a start at 59.7 s gives "59".
    std::snprintf(t, sizeof t, "%04d%02d%02d%02d%02d%02d-%04d%02d%02d%02d%02d%02d", a.year, a.month, a.day, a.hour,
                  a.minute, static_cast<int>(a.seconds), b.year, b.month, b.day, b.hour, b.minute,
                  static_cast<int>(b.seconds));
    return t;
}

std::string css_result_path(std::string_view folder, std::string_view base, std::string_view word) {
    std::string dir(folder);
    while (!dir.empty() && dir.back() == ' ') dir.pop_back();
    const std::string name = file_name_part(std::string(base) + "." + std::string(word));
    // A folder that is empty after trimming means the current directory.
    return (std::filesystem::path(dir.empty() ? "." : dir) / name).string();
}

Status write_css_result_files(std::string_view folder, std::string_view base, const CssResultSet& set) {
    std::string dir(folder);
    while (!dir.empty() && dir.back() == ' ') dir.pop_back();
    // Trimmed the same way as in css_result_path, so the checks and the writes see the same
    // folder.
    if (dir.empty()) dir = ".";
    std::error_code ec;
    if (!std::filesystem::is_directory(dir, ec)) return Status::failure("The folder \"" + dir + "\" does not exist");
    // Needs write and search permission on the folder itself.
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return Status::failure("The folder \"" + dir + "\" cannot be written to");

    struct File {
        const char* word;
        const std::string* content;
    };
    // The Origin file is always written; the other four only when the set has picks.
    std::vector<File> files = {{"Origin", &set.origin}};
    if (set.with_picks)
        files.insert(files.end(), {{"Assoc", &set.assoc},
                                   {"Arrival", &set.arrival},
                                   {"Stamag", &set.stamag},
                                   {"Amplitude", &set.amplitude}});
    // Every target is checked first, so one refused target stops the export before any file is
    // touched.
    for (const File& f : files)
        if (Status s = check_target(css_result_path(dir, base, f.word)); !s) return s;
    for (const File& f : files) {
        const std::string path = css_result_path(dir, base, f.word);
        if (Status s = write_file_atomically(path, *f.content); !s)
            return Status::failure("Error openning file: " + path + ": " + s.message());
    }
    return {};
}

}  // namespace kro
