/*
 * Builds the input files of two outside location programs from the current event's picks.
 * hypo71_phase_text writes one fixed-column card for each channel's earliest P-type pick and puts
 * the earliest S-type pick of the same channel on that card. It swaps the station name for a code
 * from the station-code map when "STA CHAN" matches. lse_files writes one arrival line per pick
 * and one origin line from the hypocentre, all with the same lddate, plus a fixed configuration
 * text. The helpers in the anonymous namespace turn pick codes into the letters and fields each
 * format takes.
 */
#include "exchange/outside_locators.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>

#include "core/atomic_file.hpp"
#include "core/printf_text.hpp"

namespace kro {

namespace {

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    // All printf-style text of this file goes through printf_text with a size of 512.
    return printf_text<512>(pattern, args...);
}

std::string upper(std::string s) {
    // The cast to unsigned char keeps bytes above 127 from reaching toupper as negative values.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

std::string lower(std::string s) {
    // The cast to unsigned char keeps bytes above 127 from reaching tolower as negative values.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const std::string& station_of(const StationTable& stations, int station) {
    // An out-of-range index gives a reference to this static empty string, so the returned
    // reference stays valid and callers write an empty name.
    static const std::string none;
    return station >= 0 && station < stations.count() ? stations.at(station).name : none;
}

const ChannelSlot* slot_of(const StationTable& stations, int station, int channel) {
    // Either index out of range gives nullptr; callers then use an empty channel name and zero
    // coordinates.
    if (station < 0 || station >= stations.count() || channel < 0 || channel >= kChannelSlots) return nullptr;
    return &stations.at(station).slots[static_cast<std::size_t>(channel)];
}

// Writes `text` into `card` from column `at`, at most `width` characters.
void put(std::string& card, std::size_t at, const std::string& text, std::size_t width) {
    // Stops at the width, at the end of the text and at the end of the card, so a long code is cut
    // and the card keeps its length of 79.
    for (std::size_t i = 0; i < width && i < text.size() && at + i < card.size(); ++i) card[at + i] = text[i];
}

char hypo71_first_motion(int code) {
    // First-motion codes 0 to 3 become U, D, + and -; every other code becomes '?'.
    switch (code) {
        case 0: return 'U';
        case 1: return 'D';
        case 2: return '+';
        case 3: return '-';
        default: return '?';
    }
}

// Weight classes outside 0 to 4 are clamped, so a class of 7 writes '4' and -1 writes '0'.
char weight_digit(int weight_class) { return static_cast<char>('0' + std::clamp(weight_class, 0, 4)); }

// "%4f" of amplitude x 100, its first four characters.
std::string hypo71_amplitude(float amplitude) {
    // For example, 0.123 becomes 12.3, "%4f" gives "12.300000", and the card gets "12.3".
    return format("%4f", static_cast<double>(amplitude) * 100.0).substr(0, 4);
}

// "hh:mm:ss dd.mm.yy" of the local writing time, as the lddate columns take it.
std::string lddate_text(EpochTime local) {
    CalendarTime c;
    // A time that cannot be converted gives "-". The year is written with two digits by
    // subtracting 2000.
    if (!time_to_calendar(local, c)) return "-";
    return format("%02d:%02d:%02d %02d.%02d.%02d", c.hour, c.minute, static_cast<int>(c.seconds), c.day, c.month,
                  c.year - 2000);
}

int jdate_of(EpochTime t) {
    CalendarTime c;
    // -1 when the time cannot be converted to a calendar date.
    if (!time_to_calendar(t, c)) return -1;
    return calendar_to_jdate(c.year, c.month, c.day);
}

const char* lse_first_motion(int code) {
    // Codes 5 to 8 map to the two-character LSE first-motion texts; any other code gives "-".
    switch (code) {
        case 5: return "c.";
        case 6: return "d.";
        case 7: return ".u";
        case 8: return ".r";
        default: return "-";
    }
}

const char* lse_quality(int onset) {
    // Onset codes 0 to 2 map to e, i and w; any other code gives "-".
    switch (onset) {
        case 0: return "e";
        case 1: return "i";
        case 2: return "w";
        default: return "-";
    }
}

}  // namespace

Hypo71StationCodes parse_hypo71_station_codes(const std::string& text) {
    // A repeated "STA CHAN" key keeps the code of its last triple. Only the key is upper-cased;
    // the code is kept as written.
    Hypo71StationCodes codes;
    std::istringstream words(text);
    std::string station, channel, code;
    while (words >> station >> channel >> code) codes[upper(station + " " + channel)] = code;
    return codes;
}

Hypo71StationCodes load_hypo71_station_codes(const std::string& path) {
    std::string text;
    // Reads at most 1 << 20 bytes. Any read failure gives an empty map, so every card then falls
    // back to the station name.
    if (!read_whole_file(path, text, 1 << 20)) return {};
    return parse_hypo71_station_codes(text);
}

bool is_hypo71_p_phase(const std::string& name) {
    // Compares exactly and with case, so "p" or "PG" is not a P phase.
    return name == "P" || name == "Pg" || name == "Pn" || name == "Pb" || name == "P*";
}

bool is_hypo71_s_phase(const std::string& name) {
    return name == "S" || name == "Sg" || name == "Sn" || name == "Sb" || name == "S*";
}

std::string hypo71_phase_text(const CurrentEvent& event, const StationTable& stations, const PhaseNameTable& names,
                              const Hypo71StationCodes& codes) {
    // The earliest pick of a kind on the channel of `pick`.
    auto earliest = [&](const SEISMIC_PHASE& pick, bool (*kind)(const std::string&)) -> const SEISMIC_PHASE* {
        // The strict < keeps the first pick in list order when several picks share the earliest
        // time.
        const SEISMIC_PHASE* best = nullptr;
        for (int i = 0; i < event.picks.count(); ++i) {
            const SEISMIC_PHASE& q = *event.picks.phase_at(i);
            if (q.station_index == pick.station_index && q.channel_index == pick.channel_index &&
                kind(names.phase_name(q.phase_index)) && (!best || q.time < best->time))
                best = &q;
        }
        return best;
    };
    std::string out;
    for (int i = 0; i < event.picks.count(); ++i) {
        const SEISMIC_PHASE& p = *event.picks.phase_at(i);
        // A pick gets a card only when it is itself the earliest P-type pick of its channel. Non-P
        // picks and later P picks find another pick or none, and are skipped.
        if (earliest(p, is_hypo71_p_phase) != &p) continue;
        // Every card starts as 79 blanks; put only writes inside them.
        std::string card(79, ' ');
        const ChannelSlot* slot = slot_of(stations, p.station_index, p.channel_index);
        const std::string station = station_of(stations, p.station_index);
        // The key uses the same upper-case "STA CHAN" form as parse_hypo71_station_codes. A
        // missing slot gives a key with an empty channel.
        const auto code = codes.find(upper(station + " " + (slot ? slot->name : std::string())));
        // Without a code, the station name is used, cut to 4 characters.
        put(card, 0, code != codes.end() ? code->second : station, 4);
        // Only an impulsive onset writes I; every other onset, unknown included, writes E.
        card[4] = p.onset == kOnsetImpulsive ? 'I' : 'E';
        card[5] = 'P';
        card[6] = hypo71_first_motion(p.first_motion);
        card[7] = weight_digit(p.weight_class);
        // Fifteen characters, yymmddhhmmss.hh; a pick at 2021-03-05 14:07:09.25 writes
        // "210305140709.25".
        put(card, 9,
            format("%02d%02d%02d%02d%02d%02d.%02d", p.year % 100, p.month, p.day, p.hour, p.minute, p.second,
                   p.hundredths),
            15);
        // Period and amplitude are written only for a measured amplitude; otherwise their columns
        // stay blank.
        if (p.amplitude_measured) {
            put(card, 24, format("%5.2f", static_cast<double>(p.period)), 5);
            put(card, 43, hypo71_amplitude(p.amplitude), 4);
        }
        if (const SEISMIC_PHASE* s = earliest(p, is_hypo71_s_phase)) {
            // Whole seconds counted from the start of the P pick's minute.
            const double minutes_later = std::floor(s->time / 60.0) - std::floor(p.time / 60.0);
            const double whole_seconds = s->second + 60.0 * minutes_later;
            // An S pick before the P pick's minute, or 100 s or more after it, leaves every S
            // column blank.
            if (whole_seconds >= 0.0 && whole_seconds < 100.0) {
                const long whole = static_cast<long>(whole_seconds);
                put(card, 31, format("%02ld.%02d", whole, s->hundredths), 5);
                card[36] = s->onset == kOnsetImpulsive ? 'I' : 'E';
                card[37] = 'S';
                card[38] = hypo71_first_motion(s->first_motion);
                card[39] = weight_digit(s->weight_class);
                if (s->amplitude_measured) put(card, 47, hypo71_amplitude(s->amplitude), 4);
            }
        }
        put(card, 51, "176", 3);
        // Only a positive coda is written; put cuts "%f" to 5 characters, so 45.0 becomes "45.00".
        if (p.coda > 0.0) put(card, 69, format("%f", p.coda), 5);
        // Every card ends with CR LF, whatever the platform.
        out += card + "\r\n";
    }
    return out;
}

// The number is zero-padded to eight digits, so 42 gives "00000042.sds" and "00000042.sdn".
std::string lse_arrival_file_name(long number) { return format("%08ld.sds", number); }
std::string lse_origin_file_name(long number) { return format("%08ld.sdn", number); }

std::vector<std::string> lse_arguments(const std::string& number_text) {
    // The number text is passed as given, and the configuration file name follows "-r".
    return {"-O", number_text, "-r", kLseConfigurationFileName};
}

LseFiles lse_files(const CurrentEvent& event, const StationTable& stations, const PhaseNameTable& names,
                   EpochTime written_local) {
    LseFiles files;
    // The lddate is computed once, so every arrival line and the origin line carry the same
    // writing time.
    const std::string lddate = lddate_text(written_local);
    for (int i = 0; i < event.picks.count(); ++i) {
        const SEISMIC_PHASE& p = *event.picks.phase_at(i);
        const ChannelSlot* slot = slot_of(stations, p.station_index, p.channel_index);
        // Amplitude is scaled by 1000, and -1 fills amp and per when no amplitude was measured.
        const double amp = p.amplitude_measured ? static_cast<double>(p.amplitude) * 1000.0 : -1.0;
        const double per = p.amplitude_measured ? static_cast<double>(p.period) : -1.0;
        // logat is computed only when both values are positive; amp 500 and per 0.25 give
        // log10(2000) ≈ 3.301, otherwise -1.
        const double logat = p.amplitude_measured && amp > 0.0 && per > 0.0 ? std::log10(amp / per) : -1.0;
        // The arid is the pick's list position (i + 1), and the channel is lower-cased. The
        // azimuth plus 180 and the emergence angle appear only with a valid azimuth. Station
        // coordinates come from the slot, or 0 without one.
        files.arrivals += format(
            "%-6.6s %17.5f %8ld %8ld %8ld %8ld %-8.8s %-8.8s %1s %6.3f %7.2f %7.2f %7.2f %7.2f %7.2f %7.3f %10.1f "
            "%7.2f %7.2f %1s %-2.2s %10.2f %1s %-15.15s %8ld %-17.17s %14.2f %9.2f %11.2f\n",
            station_of(stations, p.station_index).c_str(), p.time, static_cast<long>(i + 1),
            static_cast<long>(jdate_of(p.time)), -1L, -1L, lower(slot ? slot->name : std::string()).c_str(),
            names.phase_name(p.phase_index).c_str(), "-", p.deltim,
            p.azimuth_valid ? static_cast<double>(p.azimuth) + 180.0 : -1.0, -1.0, -1.0, -1.0,
            p.azimuth_valid ? static_cast<double>(p.emergence_angle) : -1.0, -1.0, amp, per, logat, "-",
            lse_first_motion(p.first_motion), -1.0, lse_quality(p.onset), "KRO", -1L, lddate.c_str(),
            slot ? static_cast<double>(slot->lat) : 0.0, slot ? static_cast<double>(slot->lon) : 0.0,
            slot ? static_cast<double>(slot->elev) : 0.0);
    }
    const Hypocentre& h = event.hypocentre;
    int included = 0;
    // ndef counts included picks only; nass is the count of all picks.
    for (int i = 0; i < event.picks.count(); ++i) included += event.picks.phase_at(i)->included ? 1 : 0;
    // Without a defined hypocentre, the position and time become -999 and -999999999.999 and the
    // author is "-". An absent mb or Ms writes -1.
    files.origin = format(
        "%9.4f %9.4f %9.4f %17.5lf %8ld %8ld %8ld %4ld %4ld %4ld %8ld %8ld %-7.7s %9.4f %1s %7.2f %8ld %7.2f %8ld "
        "%7.2f %8ld %-15.15s %-15.15s %8ld %-17.17s\n",
        h.defined ? static_cast<double>(h.latitude) : -999.0, h.defined ? static_cast<double>(h.longitude) : -999.0,
        h.defined ? static_cast<double>(h.depth) : -999.0, h.defined ? h.origin_time : -999999999.999, 1L, -1L,
        static_cast<long>(h.defined ? jdate_of(h.origin_time) : -1), static_cast<long>(event.picks.count()),
        static_cast<long>(included), 0L, -1L, -1L, "-", -999.0, "-",
        event.mb != kNoEventMagnitude ? static_cast<double>(event.mb) : -1.0, -1L,
        event.ms != kNoEventMagnitude ? static_cast<double>(event.ms) : -1.0, -1L, -1.0, -1L, h.defined ? "KRO" : "-",
        "KRO", -1L, lddate.c_str());
    // The configuration is the same fixed text for every event; only the arrival and origin files
    // depend on the picks.
    files.configuration =
        "<seism_data>\n  data_path = .\\\n  ttls_file = phase_list.iasp\n  ttt_path = .\\iasp91\\iasp91\n<print>\n"
        "  print_file = lse_log\n  print_level = 4\n<Origin>\n  n_phases = 77\n  J_data = 72\n  ev_ot = 31\n"
        "  ev_lat = 0\n  ev_long = 12\n  ev_depth = 22\n<Arrival>\nstn_code = 0\ntime_arrvl = 7\nar_ID = 25\n"
        "Phase = 70\nstn_lat = 223\nstn_long = 239\nstn_elev = 249\n";
    return files;
}

}  // namespace kro
