/*
 * Builds everything the phase-list window shows, without touching the widget. phase_row_texts
 * turns one pick into 19 cell texts using the station and phase-name tables. sort_phase_rows
 * reorders row pointers for a header click. apply_cell_edit writes a typed text back into the pick
 * and returns the text the cell should show. Column widths are stored as a comma-separated text
 * and read back one entry per item. Numbers are written with snprintf into a local buffer and read
 * with std::from_chars, which ignores the locale.
 */
#include "phases/phase_list_rows.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <functional>
#include <tuple>

#include "core/time.hpp"
#include "phases/station_names.hpp"

namespace kro {

namespace {

// Formats one double into a 64-character buffer. Every caller here passes a single floating-point
// conversion.
std::string printf_text(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Zero and negative values mean "no value" for these fields, so they give an empty cell.
std::string if_positive(double value, const char* format) {
    return value > 0.0 ? printf_text(format, value) : std::string();
}

// Accepts a number only if the whole text, after trimming blanks and tabs at both ends, is that
// number. "12.5 " is accepted; "12.5x", an empty text and "+3" are refused, because
// std::from_chars takes no leading '+'. Infinities and NaN are refused as well.
std::optional<double> number_of(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

bool blank(std::string_view text) {
    // An empty text counts as blank too.
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' ' || c == '\t'; });
}

}  // namespace

const std::array<std::string_view, kPhaseListColumns>& phase_list_titles() {
    static const std::array<std::string_view, kPhaseListColumns> titles = {
        "Station", "Channel", "Phase", "Arrival", "Time", "Residual", "Amplitude",
        "Period", "Azimuth", "Back Azim.", "Dist. to epicenter(degr.)", "Mb", "Ms",
        "MPLP", "MPSP", "MWA", "Class", "CODA", "Mcoda"};
    return titles;
}

RowState row_state(const SEISMIC_PHASE& pick) {
    // The included flag wins: an included pick shows as included whether it is an own pick or not.
    if (pick.included != 0) return RowState::Included;
    return pick.own != 0 ? RowState::NotIncluded : RowState::Predicted;
}

std::string arrival_time_text(double time) {
    // An invalid time gives an empty Time cell.
    if (!is_valid_time(time)) return {};
    // The time is rounded to hundredths before it is split, so the seconds carry over correctly.
    // For example, 12.345 gives hundredths 1235, whole 12 and cc 35, while 59.997 gives 6000,
    // whole 60 and cc 0, instead of showing 59 with 100 hundredths.
    const double hundredths = std::floor(time * 100.0 + 0.5);
    const double whole = std::floor(hundredths / 100.0);
    CalendarTime c;
    time_to_calendar(whole, c);
    // cc is always 0 to 99, because `whole` is the floor of hundredths/100.
    const int cc = static_cast<int>(hundredths - whole * 100.0);
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%02d %02d/%02d/%04d", c.hour, c.minute,
                  static_cast<int>(c.seconds), cc, c.day, c.month, c.year);
    return text;
}

PhaseRowTexts phase_row_texts(const SEISMIC_PHASE& p, const StationTable& stations, const PhaseNameTable& names,
                              RowPass pass) {
    const bool refresh = pass == RowPass::Refresh;
    PhaseRowTexts t;
    // `cell` gives a reference into the array, so each assignment below fills its column in place.
    // Columns that are never assigned stay empty strings.
    auto cell = [&t](PhaseColumn c) -> std::string& { return t[static_cast<std::size_t>(c)]; };
    cell(PhaseColumn::Station) = station_name(stations, p.station_index);
    cell(PhaseColumn::Channel) = channel_name(stations, p.station_index, p.channel_index);
    cell(PhaseColumn::Phase) = names.phase_name(p.phase_index);
    const char onset = refresh ? (p.onset == kOnsetImpulsive ? 'I' : 'E') : onset_letter(p.onset);
    // Only single-digit classes have a digit. Any class above 9 shows as '?'.
    const char weight = p.weight_class <= 9 ? static_cast<char>('0' + p.weight_class) : '?';
    // The Arrival cell is always three characters: onset letter, first-motion letter and weight
    // character.
    cell(PhaseColumn::Arrival) = {onset, first_motion_letter(p.first_motion), weight};
    cell(PhaseColumn::Time) = arrival_time_text(p.time);
    if (p.residual_valid) cell(PhaseColumn::Residual) = printf_text("%.3f", p.residual);
    if (p.amplitude_measured) {
        cell(PhaseColumn::Amplitude) = printf_text(refresh ? "%f" : "%.4f", p.amplitude);
        cell(PhaseColumn::Period) = printf_text(refresh ? "%f" : "%.2f", p.period);
    }
    if (p.azimuth_valid) cell(PhaseColumn::Azimuth) = printf_text("%.1f", p.azimuth);
    // A back azimuth of -1 or lower means none is known and leaves the cell empty.
    if (p.back_azimuth > -1.0f) cell(PhaseColumn::BackAzimuth) = printf_text("%.03f", p.back_azimuth);
    cell(PhaseColumn::Distance) = if_positive(p.distance, "%.03f");
    cell(PhaseColumn::Mb) = if_positive(p.mb, "%.1f");
    cell(PhaseColumn::Ms) = if_positive(p.ms, "%.1f");
    cell(PhaseColumn::Mplp) = if_positive(p.mplp, "%.1f");
    cell(PhaseColumn::Mpsp) = if_positive(p.mpsp, "%.1f");
    cell(PhaseColumn::Mwa) = if_positive(p.mwa, "%.1f");
    cell(PhaseColumn::Class) = if_positive(p.energy_class, "%.03f");
    cell(PhaseColumn::Coda) = if_positive(p.coda, "%.1f");
    cell(PhaseColumn::Mcoda) = if_positive(p.mcoda, "%.1f");
    return t;
}

bool column_sorts(PhaseColumn column) {
    switch (column) {
        case PhaseColumn::Station:
        case PhaseColumn::Channel:
        case PhaseColumn::Phase:
        case PhaseColumn::Time:
        case PhaseColumn::Distance: return true;
        default: return false;
    }
}

void sort_phase_rows(std::vector<const SEISMIC_PHASE*>& rows, PhaseColumn column, const StationTable& stations,
                     const PhaseNameTable& names) {
    const auto sta = [&](const SEISMIC_PHASE* p) { return station_name(stations, p->station_index); };
    const auto chan = [&](const SEISMIC_PHASE* p) { return channel_name(stations, p->station_index, p->channel_index); };
    // Group 0 holds positive distances, group 1 exactly 0 and group 2 negative ones, so picks with
    // no distance (stored as negative) sort last.
    const auto distance_group = [](const SEISMIC_PHASE* p) { return p->distance > 0.0f ? 0 : p->distance == 0.0f ? 1 : 2; };
    std::function<bool(const SEISMIC_PHASE*, const SEISMIC_PHASE*)> less;
    switch (column) {
        case PhaseColumn::Station:
            // The pairs compare the station name first and then the arrival time, which only
            // decides between picks of the same station.
            less = [&](auto a, auto b) { return std::make_pair(sta(a), a->time) < std::make_pair(sta(b), b->time); };
            break;
        case PhaseColumn::Channel:
            less = [&](auto a, auto b) {
                return std::make_tuple(chan(a), sta(a), a->time) < std::make_tuple(chan(b), sta(b), b->time);
            };
            break;
        case PhaseColumn::Phase:
            // There is no tie-break here: picks with the same phase name keep their previous
            // relative order, because the sort below is stable.
            less = [&](auto a, auto b) { return names.phase_name(a->phase_index) < names.phase_name(b->phase_index); };
            break;
        case PhaseColumn::Time: less = [](auto a, auto b) { return a->time < b->time; }; break;
        case PhaseColumn::Distance:
            less = [&](auto a, auto b) {
                const int ga = distance_group(a), gb = distance_group(b);
                if (ga != gb) return ga < gb;
                // Only group 0 is ordered by distance. Within groups 1 and 2 this returns false,
                // so those picks keep their previous order.
                return ga == 0 && a->distance < b->distance;
            };
            break;
        // Columns that do not sort return before sorting, so the rows stay exactly as they are.
        default: return;
    }
    std::stable_sort(rows.begin(), rows.end(), less);
}

bool column_editable(PhaseColumn column) {
    switch (column) {
        case PhaseColumn::Azimuth:
        case PhaseColumn::BackAzimuth:
        case PhaseColumn::Distance:
        case PhaseColumn::Mb:
        case PhaseColumn::Ms:
        case PhaseColumn::Mplp:
        case PhaseColumn::Mpsp:
        case PhaseColumn::Mwa: return true;
        default: return false;
    }
}

std::optional<std::string> apply_cell_edit(SEISMIC_PHASE& p, PhaseColumn column, std::string_view text) {
    if (!column_editable(column)) return std::nullopt;
    if (column == PhaseColumn::BackAzimuth)
        return p.back_azimuth > -1.0f ? printf_text("%.03f", p.back_azimuth) : std::string();
    const bool empty = blank(text);
    // An all-blank text stands for -1, the "no value" marker that if_positive and the Distance
    // sort already treat as empty or missing.
    const std::optional<double> value = empty ? std::optional<double>(-1.0) : number_of(text);
    // Magnitudes above 1e6 are refused, so the float conversion below stays in range.
    if (!value || std::fabs(*value) > 1e6) return std::nullopt;
    const float v = static_cast<float>(*value);
    switch (column) {
        case PhaseColumn::Azimuth:
            p.azimuth = v;
            // An empty Azimuth cell stores -1 and clears the valid flag. A number sets the flag.
            p.azimuth_valid = empty ? 0 : 1;
            return empty ? std::string() : printf_text("%.1f", v);
        // Distance and Azimuth return right away with their own formats (three and one decimals).
        // The magnitudes fall through to the shared one-decimal text.
        case PhaseColumn::Distance: p.distance = v; return empty ? std::string() : printf_text("%.03f", v);
        case PhaseColumn::Mb: p.mb = v; break;
        case PhaseColumn::Ms: p.ms = v; break;
        case PhaseColumn::Mplp: p.mplp = v; break;
        case PhaseColumn::Mpsp: p.mpsp = v; break;
        default: p.mwa = v; break;
    }
    return empty ? std::string() : printf_text("%.1f", v);
}

std::vector<std::optional<int>> parse_column_widths(std::string_view text) {
    std::vector<std::optional<int>> widths;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        const std::string_view item = text.substr(0, comma);
        const std::optional<double> v = number_of(item);
        // An entry counts only if it is a whole number from 1 to 100000. For example,
        // "120,abc,,80.5,90" gives 120, none, none, none, 90.
        widths.push_back(v && *v >= 1.0 && *v <= 100000.0 && *v == std::floor(*v) ? std::optional<int>(static_cast<int>(*v))
                                                                                  : std::nullopt);
        // A trailing comma adds no empty entry: after "120," the remaining text is empty and the
        // loop ends with one entry.
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return widths;
}

std::string column_widths_text(const std::vector<int>& widths) {
    std::string text;
    // The output has no spaces and no trailing comma, so parse_column_widths reads it back entry
    // for entry.
    for (std::size_t i = 0; i < widths.size(); ++i) text += (i ? "," : "") + std::to_string(widths[i]);
    return text;
}

}  // namespace kro
