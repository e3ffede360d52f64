/*
 * Turns rows of the ARR_ALERT table into AlertRecord values, measures each against the current
 * hypocentre, formats the residual and time for display, and inserts picks for the chosen alerts.
 * read_arrival_alerts produces the records that alert_residual, the text helpers and
 * add_alert_picks consume; the helpers share no state. Stations are matched by exact name
 * throughout. Phases are matched ignoring case for the residual, but exactly when picks are added.
 */
#include "phases/arrival_alerts.hpp"

#include <cstdio>

#include "core/profile_file.hpp"
#include "core/time.hpp"

namespace kro {

namespace {
constexpr int kAlertChannelSlots = 15;  // picks go on one of the first 15 channel slots

int station_named(const StationTable& stations, const std::string& name) {
    for (int s = 0; s < stations.count(); ++s)
        if (stations.at(s).name == name) return s;
    return -1;
}

// Gives the first phase index with exactly this name, or -1 when there is none; case matters here,
// unlike the case-blind match in alert_residual.
int first_phase_named(const PhaseNameTable& names, const std::string& name) {
    for (int i = 0; i < names.phase_count(); ++i)
        if (names.phase_name(i) == name) return i;
    return -1;
}

}  // namespace

std::vector<AlertRecord> read_arrival_alerts(Connection& css, double start, double end) {
    Statement s(css);
    s.execute("select STA, PHASE, TIME, AZIMUTH, SLOW, SNR, AMP, PER, LDDATE from ARR_ALERT"
              " where time between ? and ? order by time DESC, sta DESC",
              {start, end});
    std::vector<AlertRecord> rows;
    while (s.fetch()) {
        AlertRecord r;
        auto sta = s.text(1);
        auto phase = s.text(2);
        auto time = s.real(3);
        // A row lacking station, phase or a valid time is dropped; the other columns are optional
        // and read as 0 when null.
        if (!sta || !phase || !time || !is_valid_time(*time)) continue;
        r.sta = std::move(*sta);
        r.phase = std::move(*phase);
        r.time = *time;
        r.azimuth = s.real(4).value_or(0.0);
        r.slowness = s.real(5).value_or(0.0);
        r.snr = s.real(6).value_or(0.0);
        r.amplitude = s.real(7).value_or(0.0);
        r.period = s.real(8).value_or(0.0);
        r.lddate = s.timestamp(9);
        rows.push_back(std::move(r));
    }
    return rows;
}

double alert_residual(const AlertRecord& alert, const ResidualContext& c) {
    if (!c.hypocentre.defined) return kNoHypocentreResidual;
    const int station = station_named(c.stations, alert.sta);
    if (station < 0) return kUnknownResidual;
    const auto distance = c.distance ? c.distance(c.stations.at(station)) : std::nullopt;
    if (!distance) return kUnknownResidual;
    // Only the first phase with an available curve and a case-blind name match decides, and a
    // negative travel time there gives the unknown value without trying later phases. Example:
    // origin 1000.0, travel 120.5 and arrival 1122.0 give 1.5 s.
    for (int i = 0; i < c.names.phase_count(); ++i) {
        if (!c.names.curve_available(i) || !iequals(c.names.phase_name(i), alert.phase)) continue;
        const double travel = c.travel_time(i, c.hypocentre.depth, *distance);
        if (travel < 0.0) return kUnknownResidual;
        return alert.time - (c.hypocentre.origin_time + travel);
    }
    return kUnknownResidual;
}

std::string alert_residual_text(double residual) {
    // The negated test also rejects NaN; -99999 gives empty text, while the no-hypocentre value -1
    // prints as "-1.000".
    if (!(residual >= -60.0 && residual <= 60.0)) return {};
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", residual);
    return text;
}

// The no-hypocentre value -1 lies in this range, so such rows start checked.
bool alert_checked(double residual) { return residual >= -10.0 && residual <= 10.0; }

std::string alert_time_text(double time) {
    const CalendarTime c = calendar_of(time);
    char text[64];
    std::snprintf(text, sizeof text, "%02d.%02d.%04d %02d:%02d:%02d", c.month, c.day, c.year, c.hour, c.minute,
                  static_cast<int>(c.seconds));
    return text;
}

std::vector<ChannelName> add_alert_picks(KROPhases& picks, const std::vector<AlertRecord>& alerts,
                                         const StationTable& stations, const PhaseNameTable& names) {
    std::vector<ChannelName> changed;
    for (const AlertRecord& a : alerts) {
        const int station = station_named(stations, a.sta);
        if (station < 0) continue;
        const CScreenFields& fields = stations.at(station);
        int channel = -1;
        // The first slot among 0-14 with a non-empty name takes the pick; a station with no named
        // slot there is skipped.
        for (int c = 0; c < kAlertChannelSlots; ++c)
            if (!fields.slots[static_cast<std::size_t>(c)].name.empty()) {
                channel = c;
                break;
            }
        const int phase = first_phase_named(names, a.phase);
        if (channel < 0 || phase < 0) continue;
        SEISMIC_PHASE p;
        p.station_index = station;
        p.channel_index = channel;
        p.phase_index = phase;
        p.set_time(a.time);
        p.included = 0;
        p.deltim = 2.0;
        // Amplitude and period are set only when both are positive. The amplitude is divided by
        // 1000 (2500 becomes 2.5), and its time is set one period after the arrival.
        if (a.amplitude > 0.0 && a.period > 0.0) {
            p.amplitude = static_cast<float>(a.amplitude / 1000.0);
            p.period = static_cast<float>(a.period);
            p.amplitude_measured = 1;
            p.amplitude_time = a.time + a.period;
        }
        p.first_motion = kFirstMotionUnknown;
        p.onset = kOnsetImpulsive;
        p.weight_class = 4;
        picks.insert_phase(p);
        // There is one entry per added pick, so two alerts on the same channel list it twice.
        changed.push_back({fields.name, fields.slots[static_cast<std::size_t>(channel)].name});
    }
    return changed;
}

}  // namespace kro
