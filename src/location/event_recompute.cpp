/*
 * Updates the current event's picks for its hypocentre. recompute_distances writes each pick's arc
 * distance in degrees, recompute_residuals reads those distances against the travel-time tables,
 * and recompute_event_magnitudes averages the picks' Mb and Ms into the event. Both entry points
 * compute distances before residuals for that reason. accept_solution first writes the solution
 * into the hypocentre and location quality, and unlike recalc_for_current_epicentre it leaves
 * magnitudes untouched. Observers are notified only after all changes.
 */
#include "location/event_recompute.hpp"

#include "location/geometry.hpp"

namespace kro {

void recompute_distances(CurrentEvent& event, const StationTable& stations) {
    const Hypocentre& h = event.hypocentre;
    for (SEISMIC_PHASE& p : event.picks) {
        // Inside the table, the boolean from distance_azimuth is not checked: when a coordinate is
        // out of range, da stays zero and the pick's distance becomes 0.
        if (p.station_index < 0 || p.station_index >= stations.count() || p.channel_index < 0 ||
            p.channel_index >= kChannelSlots)
            continue;
        const ChannelSlot& slot = stations.at(p.station_index).slots[static_cast<std::size_t>(p.channel_index)];
        DistanceAzimuth da;
        distance_azimuth(h.latitude, h.longitude, slot.lat, slot.lon, da);
        p.distance = static_cast<float>(da.distance);
    }
}

void recompute_residuals(CurrentEvent& event, const TravelTimeTables& tables) {
    const Hypocentre& h = event.hypocentre;
    for (SEISMIC_PHASE& p : event.picks) {
        // The reset comes first so a pick without a curve ends with 0 and not valid instead of an
        // earlier value.
        p.residual_valid = 0;
        p.residual = 0.0f;
        if (!tables.names.may_include(p.phase_index)) continue;
        const double t = tables.travel_time(p.phase_index, h.depth, p.distance);
        p.residual = static_cast<float>(p.time - h.origin_time - t);
        p.residual_valid = 1;
    }
}

namespace {

// One routine serves Mb and Ms through a pointer to a float member of PickFields.
void mean_and_spread(const KROPhases& picks, float PickFields::*field, float& mean, float& spread) {
    double sum = 0.0;
    int n = 0;
    for (const SEISMIC_PHASE& p : picks) {
        if (p.*field > 0.0f) {
            sum += p.*field;
            ++n;
        }
    }
    if (n == 0) {
        mean = kNoEventMagnitude;
        return;
    }
    // For example, Mb values 4.0 and 4.4 give a mean of 4.2 and a spread of (0.04 + 0.04) / 2 =
    // 0.04, a variance rather than its square root.
    const double m = sum / n;
    double squares = 0.0;
    for (const SEISMIC_PHASE& p : picks)
        if (p.*field > 0.0f) squares += (p.*field - m) * (p.*field - m);
    mean = static_cast<float>(m);
    spread = static_cast<float>(squares / n);
}

}  // namespace

void recompute_event_magnitudes(CurrentEvent& event) {
    mean_and_spread(event.picks, &PickFields::mb, event.mb, event.mb_uncertainty);
    mean_and_spread(event.picks, &PickFields::ms, event.ms, event.ms_uncertainty);
}

void recalc_for_current_epicentre(CurrentEvent& event, const StationTable& stations, const TravelTimeTables& tables,
                                  EventNotifier& notifier) {
    recompute_distances(event, stations);
    recompute_residuals(event, tables);
    // Magnitudes read only the picks' Mb and Ms fields, so their order after distances and
    // residuals does not matter; they are refreshed before the windows are told.
    recompute_event_magnitudes(event);
    notifier.notify_picks_changed();
}

void accept_solution(CurrentEvent& event, const LocationSolution& solution, const StationTable& stations,
                     const TravelTimeTables& tables, EventNotifier& notifier) {
    Hypocentre& h = event.hypocentre;
    h.latitude = static_cast<float>(solution.latitude);
    h.longitude = static_cast<float>(solution.longitude);
    h.depth = static_cast<float>(solution.depth);
    h.origin_time = solution.origin_time;
    h.defined = true;
    const ErrorEllipse& e = solution.ellipse;
    // The quality takes the new hypocentre, the rms and the ellipse's major and minor axes and
    // direction, in that member order.
    event.location_quality = {h, solution.rms, e.major_km, e.minor_km, e.direction_deg};
    recompute_distances(event, stations);
    recompute_residuals(event, tables);
    // The hypocentre change is announced before the pick change.
    notifier.notify_hypocentre_changed();
    notifier.notify_picks_changed();
}

}  // namespace kro
