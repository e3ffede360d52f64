/*
 * Builds and changes entries of the pick list from the values of a PickForm. marked_pick and
 * inserted_pick make new SEISMIC_PHASE values, insert_marked_pick puts one into KROPhases with
 * copies on other channels, edit_phase rewrites a found pick in place, and form_of fills a form
 * back from a pick. A private date parser checks day/month/year text for both valid_insert_date
 * and insert_time, which joins the date with a time of day into an EpochTime.
 */
#include "phases/pick_forms.hpp"

#include <algorithm>
#include <cstdio>

namespace kro {

const std::vector<std::string>& pick_channel_types() {
    // The order matters: form_of falls back to the first entry, "BP".
    static const std::vector<std::string> types = {"BP", "SP", "LP", "MP", "BH"};
    return types;
}

std::optional<SEISMIC_PHASE> marked_pick(const PickForm& form, int station, int channel, EpochTime time,
                                         double uncertainty, const PhaseNameTable& names) {
    const int phase = names.phase_index(form.phase);
    // An unknown phase name builds no pick at all, so the caller gets nothing rather than a pick
    // with a negative phase index.
    if (phase < 0) return std::nullopt;
    SEISMIC_PHASE p;
    p.station_index = station;
    p.channel_index = channel;
    p.phase_index = phase;
    p.first_motion = static_cast<std::uint8_t>(form.first_motion);
    p.weight_class = static_cast<std::uint8_t>(form.weight_class);
    p.onset = static_cast<std::uint8_t>(form.onset);
    p.set_time(time);
    p.deltim = uncertainty;
    p.included = names.may_include(phase) ? 1 : 0;
    p.own = 1;
    p.channel_type = form.channel_type;
    // Comments longer than kRemarkLength (80) characters are cut; shorter ones stay whole.
    p.remark = form.comment.substr(0, kRemarkLength);
    p.amplitude_filter = form.filter;
    return p;
}

std::vector<int> insert_marked_pick(KROPhases& picks, const SEISMIC_PHASE& pick, const std::vector<int>& other_channels) {
    // Seeding with the pick's own channel makes repeats skip. For example, a pick on slot 2 with
    // others {2,3,3} inserts on 2 and 3 and returns {2,3}.
    std::vector<int> channels = {pick.channel_index};
    picks.insert_phase(pick);
    for (const int c : other_channels) {
        if (std::find(channels.begin(), channels.end(), c) != channels.end()) continue;
        SEISMIC_PHASE copy = pick;
        copy.channel_index = c;
        picks.insert_phase(copy);
        channels.push_back(c);
    }
    return channels;
}

PhaseEdit edit_phase(KROPhases& picks, PhaseKey& key, const PickForm& form, const PhaseNameTable& names) {
    SEISMIC_PHASE* p = picks.find_phase(key);
    if (!p) return PhaseEdit::NoPick;
    const int phase = names.phase_index(form.phase);
    if (phase < 0) return PhaseEdit::UnknownPhase;
    // The duplicate check runs only when the phase changes. It uses the station and channel of the
    // key as given, and it comes before any field is written, so a refusal leaves the pick
    // untouched.
    if (phase != p->phase_index && picks.find_phase(key.station, key.channel, phase)) return PhaseEdit::AlreadyExists;
    p->first_motion = static_cast<std::uint8_t>(form.first_motion);
    p->weight_class = static_cast<std::uint8_t>(form.weight_class);
    p->onset = static_cast<std::uint8_t>(form.onset);
    p->phase_index = phase;
    p->remark = form.comment.substr(0, kRemarkLength);
    p->own = 1;
    p->channel_type = form.channel_type;
    // The flag is only ever cleared here, never set, so an excluded pick stays excluded after an
    // edit.
    if (!names.may_include(phase)) p->included = 0;
    // The key includes the phase index, which may have changed, so the caller's key is refreshed
    // to keep finding this pick.
    key = key_of(*p);
    return PhaseEdit::Changed;
}

PickForm form_of(const SEISMIC_PHASE& pick, const PhaseNameTable& names) {
    PickForm f;
    f.phase = names.phase_name(pick.phase_index);
    f.first_motion = pick.first_motion;
    f.weight_class = pick.weight_class;
    f.onset = pick.onset;
    const auto& types = pick_channel_types();
    // A channel type outside the list becomes "BP", so the form always shows one of its entries.
    f.channel_type = std::find(types.begin(), types.end(), pick.channel_type) != types.end() ? pick.channel_type
                                                                                              : types.front();
    f.comment = pick.remark;
    f.filter = pick.amplitude_filter;
    return f;
}

SEISMIC_PHASE inserted_pick(const PhaseKey& key, EpochTime time, const PickForm& form, const PhaseNameTable& names) {
    SEISMIC_PHASE p;
    p.station_index = key.station;
    p.channel_index = key.channel;
    p.phase_index = key.phase;
    p.set_time(time);
    p.onset = static_cast<std::uint8_t>(form.onset);
    p.weight_class = static_cast<std::uint8_t>(form.weight_class);
    p.first_motion = static_cast<std::uint8_t>(form.first_motion);
    // Channel type, remark, filter and own keep their defaults from SEISMIC_PHASE.
    p.included = names.may_include(key.phase) ? 1 : 0;
    return p;
}

namespace {

struct Date {
    int day = 0, month = 0, year = 0;
};

// Parts may have 1 to 4 digits, and blanks are ignored anywhere. A separator is accepted only
// after a digit and only twice, so "31/12/2023" gives {31,12,2023}.
std::optional<Date> parse_date(std::string_view text) {
    int parts[3] = {0, 0, 0};
    int n = 0, digits = 0;
    for (const char c : text) {
        if (c >= '0' && c <= '9') {
            if (n > 2 || ++digits > 4) return std::nullopt;
            parts[n] = parts[n] * 10 + (c - '0');
        } else if ((c == '/' || c == '-' || c == '.') && digits > 0 && n < 2) {
            ++n;
            digits = 0;
        } else if (c != ' ') {
            return std::nullopt;
        }
    }
    // Exactly three parts with a non-empty last one: "12/3" and "12/3/" are both refused.
    if (n != 2 || digits == 0) return std::nullopt;
    const Date d{parts[0], parts[1], parts[2]};
    // The day is checked against month_length for that year and month.
    if (d.year < 1 || d.month < 1 || d.month > 12 || d.day < 1 || d.day > month_length(d.year, d.month))
        return std::nullopt;
    return d;
}

}  // namespace

bool valid_insert_date(std::string_view date) { return parse_date(date).has_value(); }

std::optional<EpochTime> insert_time(std::string_view date, std::string_view time_of_day) {
    const auto d = parse_date(date);
    if (!d) return std::nullopt;
    const std::string text(time_of_day);
    int hour = 0, minute = 0;
    float second = 0.0f;
    // %2d reads at most two digits, and %*[:, ] skips separators. Only the hour must match: "7"
    // gives 07:00:00, while "12:30:15.5" gives 12, 30 and 15.5.
    if (std::sscanf(text.c_str(), "%2d%*[:, ]%2d%*[:, ]%f", &hour, &minute, &second) < 1) return std::nullopt;
    // Written as a negation so that a NaN second also fails.
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || !(second >= 0.0f && second < 60.0f)) return std::nullopt;
    const EpochTime t = calendar_to_time(d->year, d->month, d->day, hour, minute, second);
    if (!is_valid_time(t)) return std::nullopt;
    return t;
}

}  // namespace kro
