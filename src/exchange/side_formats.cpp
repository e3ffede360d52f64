/*
 * Renders an event's picks as two fixed-column text formats. Both take their date header from
 * side_format_reference_time and use clock_fields to split each time into calendar fields with
 * truncated tenths of a second. The short format lists the included P-type picks in pick order,
 * with Ms and Mb. The summary format walks every station of the table and finds each pick by
 * channel name and phase name through the station and phase-name tables.
 */
#include "exchange/side_formats.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>

#include "core/printf_text.hpp"

namespace kro {

namespace {

template <typename... Args>
std::string format(const char* pattern, Args... args) {
    // Every formatted piece passes through a 256-byte printf_text buffer.
    return printf_text<256>(pattern, args...);
}

// Hour, minute, whole second and tenths (the fraction x 10, truncated).
struct ClockFields {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0, tenths = 0;
};

// When the calendar cannot convert t, the fields keep their 1970-01-01 00:00:00.0 defaults.
ClockFields clock_fields(EpochTime t) {
    ClockFields f;
    CalendarTime c;
    if (!time_to_calendar(t, c)) return f;
    // The calendar keeps seconds in single precision: take them from the
    // epoch time itself so 12.3 s does not become 12.2999 s and tenths 2.
    const double whole_minutes = std::floor(t / 60.0) * 60.0;
    const double seconds = t - whole_minutes;
    f.year = c.year;
    f.month = c.month;
    f.day = c.day;
    f.hour = c.hour;
    f.minute = c.minute;
    f.second = static_cast<int>(std::floor(seconds));
    // The clamp keeps tenths a single digit, 0 to 9, whatever the floating-point rest of the
    // fraction is.
    f.tenths = std::clamp(static_cast<int>((seconds - std::floor(seconds)) * 10.0), 0, 9);
    return f;
}

// For example, 1999 gives 99 and 2005 gives 5, which "%02d" prints as "05".
int two_digit_year(int year) { return year < 2000 ? year - 1900 : year - 2000; }

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An index outside the table gives an empty name instead of failing. The static keeps the returned
// reference alive.
const std::string& station_name_of(const StationTable& stations, int station) {
    static const std::string none;
    return station >= 0 && station < stations.count() ? stations.at(station).name : none;
}

const std::string& channel_name_of(const StationTable& stations, int station, int channel) {
    static const std::string none;
    if (station < 0 || station >= stations.count() || channel < 0 || channel >= kChannelSlots) return none;
    return stations.at(station).slots[static_cast<std::size_t>(channel)].name;
}

}  // namespace

bool is_p_type_phase(int phase_index) { return phase_index == 0 || phase_index == 2 || phase_index == 3; }

EpochTime side_format_reference_time(const CurrentEvent& event) {
    if (event.hypocentre.defined) return event.hypocentre.origin_time;
    std::optional<EpochTime> earliest;
    for (int i = 0; i < event.picks.count(); ++i) {
        const SEISMIC_PHASE& p = *event.picks.phase_at(i);
        // Only included P-type picks count. An excluded pick is passed over even when it is the
        // earliest.
        if (p.included && is_p_type_phase(p.phase_index) && (!earliest || p.time < *earliest)) earliest = p.time;
    }
    return earliest.value_or(0.0);
}

std::string short_phase_list_text(const CurrentEvent& event, const StationTable& stations) {
    const ClockFields reference = clock_fields(side_format_reference_time(event));
    std::string out = format("%02d%02d%02d\n", reference.day, reference.month, two_digit_year(reference.year));
    out += "0 33.\n";
    for (int i = 0; i < event.picks.count(); ++i) {
        const SEISMIC_PHASE& p = *event.picks.phase_at(i);
        if (!p.included || !is_p_type_phase(p.phase_index)) continue;
        const ClockFields at = clock_fields(p.time);
        const std::string name = lower(station_name_of(stations, p.station_index));
        out += format("%-4s%02d%02d%02d%1d", name.c_str(), at.hour, at.minute, at.second, at.tenths);
        // The origin time goes on the line of the pick at index 0 only. When the filter above
        // skips that pick, no line carries it.
        if (event.hypocentre.defined && i == 0) {
            const ClockFields origin = clock_fields(event.hypocentre.origin_time);
            out += format(" %02d%02d%02d%1d", origin.hour, origin.minute, origin.second, origin.tenths);
        } else {
            // Eight blanks, the width of " hhmmsst", keep the Ms and Mb columns aligned on lines
            // without an origin time.
            out += "        ";
        }
        float ms = p.ms;
        // When this pick has no positive Ms (NaN included), it takes the Ms of the first pick of
        // the same station that has one.
        if (!(ms > 0.0f)) {
            for (int j = 0; j < event.picks.count(); ++j) {
                const SEISMIC_PHASE& other = *event.picks.phase_at(j);
                if (other.station_index == p.station_index && other.ms > 0.0f) {
                    ms = other.ms;
                    break;
                }
            }
        }
        if (ms > 0.0f) out += format(" Ms %2.1f", static_cast<double>(ms));
        if (p.mb > 0.0f) out += format(" Mb %2.1f", static_cast<double>(p.mb));
        out += "\n";
    }
    out += "@@@@\n";
    return out;
}

std::string summary_phase_list_text(const CurrentEvent& event, const StationTable& stations,
                                    const PhaseNameTable& names) {
    struct PhaseCode {
        const char* name;
        const char* code;
    };
    static constexpr std::array<PhaseCode, 4> kPhases = {{{"P", "P"}, {"Pg", "PC"}, {"S", "S"}, {"Sg", "SC"}}};
    static constexpr std::array<const char*, 3> kChannels = {"N-S", "E-W", "Z"};

    const ClockFields reference = clock_fields(side_format_reference_time(event));
    // Unlike the short format, this header separates day, month and year % 100 by dashes.
    std::string out = format("%02d-%02d-%02d\n", reference.day, reference.month, reference.year % 100);
    // Latitude and longitude are printed whether or not the hypocentre is defined.
    out += format("F%5.2fL%5.2fT%02d-%02d-%02d.%1dK\n", static_cast<double>(event.hypocentre.latitude),
                  static_cast<double>(event.hypocentre.longitude), reference.hour, reference.minute, reference.second,
                  reference.tenths);

    // The included pick of a station on a channel (by name) with a phase (by name).
    auto pick_of = [&](int station, const std::string& channel, const std::string& phase) -> const SEISMIC_PHASE* {
        // The first included pick in pick order that matches station, channel name and phase name
        // wins.
        for (int i = 0; i < event.picks.count(); ++i) {
            const SEISMIC_PHASE& p = *event.picks.phase_at(i);
            if (p.included && p.station_index == station &&
                channel_name_of(stations, p.station_index, p.channel_index) == channel &&
                names.phase_name(p.phase_index) == phase)
                return &p;
        }
        return nullptr;
    };
    // The largest measured amplitude over the channels, phase by phase
    // within each channel; the first of equal ones counts.
    auto largest = [&](int station, std::initializer_list<const char*> channels,
                       std::initializer_list<const char*> phases) -> std::pair<const SEISMIC_PHASE*, std::string> {
        // The channel label is kept with the pick so the amplitude and period columns can name it.
        std::pair<const SEISMIC_PHASE*, std::string> best{nullptr, {}};
        for (const char* channel : channels)
            for (const char* phase : phases)
                if (const SEISMIC_PHASE* p = pick_of(station, channel, phase);
                    p && p->amplitude_measured && (!best.first || p->amplitude > best.first->amplitude))
                    best = {p, channel};
        return best;
    };

    // Stations are written in table order. A station with none of the twelve phase-channel pairs
    // is left out entirely.
    for (int s = 0; s < stations.count(); ++s) {
        std::string arrivals;
        for (const PhaseCode& phase : kPhases)
            for (const char* channel : kChannels)
                if (const SEISMIC_PHASE* p = pick_of(s, channel, phase.name)) {
                    // Rounded to tenths: 0.05 s added before the tenths are cut.
                    const ClockFields at = clock_fields(p->time + 0.05);
                    // 'I' is written for an impulsive onset and 'E' for any other, followed by the
                    // format's phase code, so Pg is written as PC.
                    arrivals += format("%1c%s%02d-%02d-%02d.%1d", p->onset == kOnsetImpulsive ? 'I' : 'E', phase.code,
                                       at.hour, at.minute, at.second, at.tenths);
                }
        if (arrivals.empty()) continue;
        std::string amplitudes;
        std::string periods;
        // The horizontal S-type maximum comes first, then the vertical P-type one. Either is left
        // out when no measured amplitude exists.
        for (const auto& [pick, channel] :
             {largest(s, {"N-S", "E-W"}, {"S", "Sg"}), largest(s, {"Z"}, {"P", "Pg"})}) {
            if (!pick) continue;
            // Four decimals cut to five characters: 12.34567 gives "12.3456" and then "12.34",
            // while 0.123 gives "0.1230".
            const std::string amplitude = format("%5.4f", static_cast<double>(pick->amplitude)).substr(0, 5);
            amplitudes += format("%s%5s", channel.c_str(), amplitude.c_str());
            periods += format("%s%.1f", channel.c_str(), static_cast<double>(pick->period));
        }
        // The station name is padded to three characters; longer names are printed whole.
        out += format("%3s", stations.at(s).name.c_str()) + arrivals + amplitudes + "K\n";
        // The period line follows only when at least one amplitude was written.
        if (!periods.empty()) out += periods + "\n";
    }
    out += "KKK\n";
    return out;
}

}  // namespace kro
