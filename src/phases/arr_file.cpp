/*
 * Writes seismic picks as fixed-column text lines and reads such lines back into picks.
 * format_arr_line fills a blank line of kArrLineLength by overwriting columns, putting -1 or '-'
 * in the fields a pick does not carry, and write_arr_file joins one line per pick and hands the
 * whole text over in one call. read_arr_text parses the same columns, records one message per
 * rejected line and adds a pick for every matching station, channel and phase name. read_arr_file
 * fails only when the file cannot be read; rejected lines go into the report alone.
 */
#include "phases/arr_file.hpp"

#include <cmath>
#include <limits>

#include "core/atomic_file.hpp"
#include "core/profile_file.hpp"
#include "core/time.hpp"
#include "phases/fixed_text.hpp"
#include "phases/station_names.hpp"

namespace kro {

namespace {

// Indexed by month minus one for the load date.
const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// Copies `text` into the line from `position`; text beyond the line is cut.
void place(std::string& line, std::size_t position, const std::string& text) {
    // Overwrites rather than inserts, so the line keeps its fixed length and later columns stay
    // where they are.
    for (std::size_t i = 0; i < text.size() && position + i < line.size(); ++i) line[position + i] = text[i];
}

std::string load_date(double today) {
    CalendarTime c;
    time_to_calendar(today, c);
    // An out-of-range month falls back to January, keeping the index into kMonths valid.
    const int month = c.month >= 1 && c.month <= 12 ? c.month : 1;
    return std::to_string(c.day) + "-" + kMonths[month - 1] + "-" + std::to_string(c.year);
}

std::string field(const std::string& line, std::size_t from, std::size_t to) {
    if (from >= line.size()) return {};
    // Columns are inclusive; substr stops at the end of a short line, and a start past the end
    // gives an empty field.
    return trim(line.substr(from, to - from + 1));
}

char char_at(const std::string& line, std::size_t position) {
    // Columns past a short line read as blank.
    return position < line.size() ? line[position] : ' ';
}

std::optional<double> number_at(const std::string& line, std::size_t position,
                                std::size_t width = std::string_view::npos) {
    if (position >= line.size()) return std::nullopt;
    // Without a width the scan may run to the end of the line.
    return scan_number(std::string_view(line).substr(position), width);
}

// Amplitude and period are stored as float in a pick, so their magnitude is bounded by the largest
// float.
constexpr double kLargestFloat = std::numeric_limits<float>::max();
// The arrival-time uncertainty is stored as double, so any finite value fits.
constexpr double kAnySize = std::numeric_limits<double>::max();

// A number of a line with its columns, as read (nothing when absent), and
// the largest size a pick can keep of it.
struct NumberField {
    const char* what;
    std::size_t first, last;
    std::optional<double> value;
    double limit;
};

// Why the number cannot go into a pick; empty when it can or is absent.
std::string why_unusable(const std::string& line, const NumberField& n) {
    // An absent number is no problem; callers fall back to defaults.
    if (!n.value) return {};
    const std::string where = "the " + std::string(n.what) + " '" + field(line, n.first, n.last) + "' in columns " +
                              std::to_string(n.first) + "-" + std::to_string(n.last);
    if (!std::isfinite(*n.value)) return where + " is not a finite number";
    if (std::fabs(*n.value) > n.limit) return where + " is too large for a pick";
    return {};
}

}  // namespace

std::string format_arr_line(const SEISMIC_PHASE& p, const StationTable& stations, const PhaseNameTable& names,
                            double today) {
    std::string line(kArrLineLength, ' ');
    CalendarTime c;
    time_to_calendar(p.time, c);
    const bool measured = p.amplitude_measured != 0;
    const double amp_nm = static_cast<double>(p.amplitude) * 1000.0;
    const double period = p.period;
    // log10 below needs a positive amplitude and period, otherwise -1 is written.
    const bool has_logat = measured && amp_nm > 0 && period > 0;
    // Only first-motion codes 5 to 8 have a letter; every other code writes '-'.
    const char fm = p.first_motion >= 5 && p.first_motion <= 8 ? first_motion_letter(p.first_motion) : '-';

    std::string sta = station_name(stations, p.station_index);
    // Names shorter than three characters are right-justified in three columns, e.g. "AB" becomes
    // " AB".
    if (sta.size() < 3) sta.insert(0, 3 - sta.size(), ' ');
    place(line, 0, sta);
    // These columns match what read_arr_text parses: time at 7 to 23, uncertainty at 81, amplitude
    // at 136, period at 147, first motion at 165, onset at 179.
    place(line, 7, format_fixed(p.time, 5, 17));
    place(line, 25, format_int(-1, 8));
    std::string jdate = std::to_string(calendar_to_jdate(c.year, c.month, c.day));
    // The day number is zero-padded to seven digits.
    if (jdate.size() < 7) jdate.insert(0, 7 - jdate.size(), '0');
    place(line, 34, jdate);
    place(line, 43, "-1");
    place(line, 52, "-1");
    place(line, 61, channel_name(stations, p.station_index, p.channel_index));
    place(line, 70, names.phase_name(p.phase_index));
    place(line, 79, "-");
    place(line, 81, format_fixed(p.deltim, 3, 6));
    place(line, 88, format_fixed(p.azimuth_valid ? p.azimuth : -1.0, 2, 7));
    place(line, 96, format_fixed(-1.0, 2, 7));
    place(line, 104, format_fixed(-1.0, 2, 7));
    place(line, 112, format_fixed(-1.0, 2, 7));
    place(line, 120, format_fixed(p.azimuth_valid ? p.emergence_angle : -1.0, 2, 7));
    place(line, 128, format_fixed(-1.0, 3, 7));
    place(line, 136, format_fixed(measured ? amp_nm : -1.0, 1, 10));
    place(line, 147, format_fixed(measured ? period : -1.0, 2, 7));
    // Example: amplitude 0.5 micrometres is 500 nm; with period 2 this writes log10(250), about
    // 2.40.
    place(line, 155, format_fixed(has_logat ? std::log10(amp_nm / period) : -1.0, 2, 7));
    place(line, 163, "-");
    place(line, 165, std::string(1, fm));
    place(line, 168, format_fixed(-1.0, 2, 10));
    // Any onset other than impulsive is written as emergent.
    place(line, 179, p.onset == kOnsetImpulsive ? "i" : "e");
    place(line, 181, "KRO 5.2");
    place(line, 197, format_int(-1, 8));
    place(line, 206, load_date(today));
    return line;
}

Status write_arr_file(const std::string& path, const KROPhases& picks, const StationTable& stations,
                      const PhaseNameTable& names) {
    // Taken once, so every line carries the same load date.
    const double today = current_time();
    std::string content;
    for (const SEISMIC_PHASE& p : picks) content += format_arr_line(p, stations, names, today) + "\n";
    const Status written = write_file_atomically(path, content);
    if (!written) return Status::failure("Error opening file  '" + path + "'\n" + written.message());
    return {};
}

void read_arr_text(std::string_view text, const StationTable& stations, const PhaseNameTable& names,
                   KROPhases& picks, ArrReadReport& r) {
    std::size_t position = 0;
    while (position < text.size()) {
        std::size_t end = text.find('\n', position);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(position, end - position));
        position = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // The first empty line ends the reading; anything after it is ignored.
        if (line.empty()) break;
        // r.lines counts the lines read and numbers the messages.
        ++r.lines;
        const std::string where = "line " + std::to_string(r.lines) + ": ";
        const std::string sta = field(line, 0, 5);
        const std::string chan = field(line, 61, 68);
        const std::string phase = field(line, 70, 77);
        const auto time = number_at(line, 7);
        if (sta.empty() || chan.empty() || phase.empty()) {
            r.problems.push_back(where + "no station, channel or phase in their columns");
            continue;
        }
        if (!time) {
            r.problems.push_back(where + "no arrival time in columns 7-23");
            continue;
        }
        if (!is_valid_time(*time)) {
            r.problems.push_back(where + "the arrival time '" + field(line, 7, 23) +
                                 "' in columns 7-23 is not a time of the years 1-9999");
            continue;
        }
        const auto deltim_read = number_at(line, 81);
        const auto amp_read = number_at(line, 136, 10);
        const auto period_read = number_at(line, 147, 7);
        const NumberField numbers[] = {
            {"arrival-time uncertainty", 81, 86, deltim_read, kAnySize},
            {"amplitude", 136, 145, amp_read, 1000.0 * kLargestFloat},  // nm, kept in micrometres
            {"period", 147, 153, period_read, kLargestFloat},
        };
        std::string unusable;
        for (const NumberField& n : numbers) {
            unusable = why_unusable(line, n);
            if (!unusable.empty()) break;
        }
        if (!unusable.empty()) {
            r.problems.push_back(where + unusable);
            continue;
        }
        double deltim = deltim_read.value_or(0.0);
        // Absent, zero or negative uncertainties, including the -1 written for none, become 2.0;
        // NaN was already rejected above.
        if (!(deltim > 0.0)) deltim = 2.0;
        // The file holds nanometres and a pick keeps micrometres, hence the division and the
        // amplitude limit of 1000 times the largest float.
        const double amp = amp_read.value_or(0.0) / 1000.0;
        const double period = period_read.value_or(0.0);
        const char fm = char_at(line, 165);
        // Letters other than c, d, u and r, including the '-' written for none, give an unknown
        // first motion.
        const int first_motion = fm == 'c' || fm == 'd' || fm == 'u' || fm == 'r'
                                     ? first_motion_from_letter(fm, kFirstMotionUnknown)
                                     : kFirstMotionUnknown;
        const int onset = onset_from_letter(char_at(line, 179), kOnsetEmergent);

        bool matched = false;
        // Station and phase names must match exactly and channels ignoring case; every matching
        // combination inserts its own pick, so repeated names in the tables give several picks
        // from one line.
        for (int s = 0; s < stations.count(); ++s) {
            if (stations.at(s).name != sta) continue;
            for (int c = 0; c < kChannelSlots; ++c) {
                if (!iequals(channel_name(stations, s, c), chan)) continue;
                for (int ph = 0; ph < names.phase_count(); ++ph) {
                    if (names.phase_name(ph) != phase) continue;
                    SEISMIC_PHASE p;
                    p.station_index = s;
                    p.channel_index = c;
                    p.phase_index = ph;
                    p.set_time(*time);
                    p.deltim = deltim;
                    // The -1 written for an unmeasured amplitude or period fails this test, so
                    // such lines read back without an amplitude.
                    if (amp > 0.0 && period > 0.0) {
                        p.amplitude = static_cast<float>(amp);
                        p.period = static_cast<float>(period);
                        p.amplitude_measured = 1;
                    }
                    p.first_motion = static_cast<std::uint8_t>(first_motion);
                    p.onset = static_cast<std::uint8_t>(onset);
                    p.weight_class = 1;
                    // The pick is included only where the phase table allows it.
                    p.included = names.may_include(ph) ? 1 : 0;
                    picks.insert_phase(p);
                    ++r.picks;
                    matched = true;
                }
            }
        }
        if (!matched) ++r.unmatched;
    }
}

Status read_arr_file(const std::string& path, const StationTable& stations, const PhaseNameTable& names,
                     KROPhases& picks, ArrReadReport* report) {
    std::string text;
    if (Status s = read_whole_file(path, text); !s)
        return Status::failure("Cannot read the phase list '" + path + "': " + s.message());
    ArrReadReport local;
    // Without a caller's report the findings go into a local one and are dropped.
    read_arr_text(text, stations, names, picks, report ? *report : local);
    return {};
}

}  // namespace kro
