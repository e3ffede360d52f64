#pragma once
// Automatic detections of other systems (table ARR_ALERT of the CSS 3.0
// database) turned into picks: the rows of a time range, the residual of
// each against the current hypocentre, and the picks of the checked rows.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "data/station_table.hpp"
#include "db/odbc.hpp"
#include "phases/current_event.hpp"
#include "phases/kro_phases.hpp"
#include "phases/phase_names.hpp"

namespace kro {

struct AlertRecord {
    std::string sta;
    std::string phase;
    double time = 0.0;  // epoch seconds
    double azimuth = 0.0;
    double slowness = 0.0;
    double snr = 0.0;
    double amplitude = 0.0;  // nanometres
    double period = 0.0;     // seconds
    std::optional<DbTimestamp> lddate;
};

// Rows of ARR_ALERT with "time between start and end", latest first
// ("time DESC, sta DESC"). Rows without a station, phase or a valid time
// are skipped. Throws DbError with the driver's text.
std::vector<AlertRecord> read_arrival_alerts(Connection& css, double start, double end);

// The residual shown for an alert.
inline constexpr double kNoHypocentreResidual = -1.0;
inline constexpr double kUnknownResidual = -99999.0;

struct ResidualContext {
    const Hypocentre& hypocentre;
    const StationTable& stations;
    const PhaseNameTable& names;
    // Epicentral distance (degrees) of a station; nothing when it cannot be computed.
    std::function<std::optional<double>(const CScreenFields&)> distance;
    // Seconds; negative when the phase has no curve at that point.
    std::function<double(int phase_index, double depth_km, double distance_deg)> travel_time;
};

// -1 without a defined hypocentre; -99999 when the station is not in the
// table, no phase with an available curve has the alert's name (without
// regard to case) or the travel time is negative; else arrival time minus
// (origin time + travel time).
double alert_residual(const AlertRecord& alert, const ResidualContext& context);

// "%.3f" when the residual lies in -60...60 s, else empty.
std::string alert_residual_text(double residual);
// Rows start checked when the residual lies in -10...10 s.
bool alert_checked(double residual);
// "%02d.%02d.%04d %02d:%02d:%02d": month, day, year, hour, minute, second.
std::string alert_time_text(double time);

// "Add phases": one pick per alert on the station's first named channel
// among slots 0-14 with the phase of exactly that name; alerts whose
// station, channel or phase is missing add nothing. A pick of the same
// key is replaced. Gives the channels that received a pick.
std::vector<ChannelName> add_alert_picks(KROPhases& picks, const std::vector<AlertRecord>& alerts,
                                         const StationTable& stations, const PhaseNameTable& names);

}  // namespace kro
