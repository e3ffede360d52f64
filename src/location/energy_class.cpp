/*
 * Computes a station's energy class K in two ways. nomogram_class_for_channel takes the Pg pick of
 * the given channel and the first Sg pick with an amplitude among the station's named slots. It
 * takes a distance in km from the Pg pick, else from the Sg pick, else from the epicentre, and
 * passes it with both amplitudes to nomogram_class; each failed check returns an outcome carrying
 * only a message and a caption. vegik_inputs gathers the station's largest P-group and S-group
 * amplitudes plus a distance and depth for the dialog, vegik_class evaluates its piecewise formula
 * from those, and vegik_class_text formats the result.
 */
#include "location/energy_class.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/messenger.hpp"
#include "location/geometry.hpp"

namespace kro {

namespace {

// Distance term of the nomogram as a function of d in km: a fifth-degree polynomial below 70 and a
// cubic from 70 on.
double nomogram_f(double d) {
    if (d < 70.0)
        return 1.63797e-7 * std::pow(d, 5) - 4.03237e-5 * std::pow(d, 4) + 0.003838 * d * d * d - 0.181708 * d * d +
               4.86942 * d - 19.0383;
    return 3.33425e-9 * d * d * d - 2.48002e-5 * d * d + 0.0699801 * d + 53.30075;
}

// Gives 0 for an out-of-range station or channel index. The boolean from distance_azimuth is not
// checked, so for out-of-range coordinates da keeps its zero defaults and 0 comes back as well.
double epicentre_distance_deg(const CurrentEvent& event, const StationTable& stations, int station, int channel) {
    if (station < 0 || station >= stations.count() || channel < 0 || channel >= kChannelSlots) return 0.0;
    const ChannelSlot& slot = stations.at(station).slots[static_cast<std::size_t>(channel)];
    DistanceAzimuth da;
    distance_azimuth(event.hypocentre.latitude, event.hypocentre.longitude, slot.lat, slot.lon, da);
    return da.distance;
}

// The outcome keeps ok false and value 0; the caption is the standard one unless another is
// passed.
NomogramOutcome failed(std::string message, std::string caption = std::string(kStandardCaption)) {
    NomogramOutcome o;
    o.message = std::move(message);
    o.caption = std::move(caption);
    return o;
}

}  // namespace

std::optional<double> nomogram_class(double d, double ap, double as) {
    // The tests are written as negated in-range checks, so NaN, which fails every comparison, is
    // rejected as well.
    if (!(d >= 5.0 && d <= 3000.0) || !(ap >= 0.005 && ap <= 1000.0) || !(as >= 0.005 && as <= 1000.0))
        return std::nullopt;
    // For example, d = 100, Ap = 4 and As = 6 give f ≈ 60.05, so K ≈ 0.074·60.05 + 1.847·1 + 5.23
    // ≈ 11.52.
    const double k = 0.074 * nomogram_f(d) + 1.847 * std::log10(ap + as) + 5.23;
    // Tiny amplitudes at short range can push K to 0 or below, which is refused; the negated test
    // also refuses NaN.
    if (!(k > 0.0)) return std::nullopt;
    return k;
}

NomogramOutcome nomogram_class_for_channel(const CurrentEvent& event, const StationTable& stations,
                                           const PhaseNameTable& names, int station, int channel) {
    // Phase indices are looked up by name on each call. Pg must be on the requested channel
    // itself, while Sg may come from any channel of the station.
    const int pg_index = names.phase_index("Pg");
    const int sg_index = names.phase_index("Sg");
    const SEISMIC_PHASE* pg = event.picks.find_phase(station, channel, pg_index);
    if (!pg) return failed("Label absent for Pg");
    // A Pg pick without a positive amplitude fails at once; Pg on other channels is not tried.
    if (!(pg->amplitude > 0.0f)) return failed("No measurement of amplitude for phase Pg");
    // any_sg separates a station with no Sg label from one whose Sg labels all lack an amplitude,
    // so the two cases get different messages.
    bool any_sg = false;
    const SEISMIC_PHASE* sg = nullptr;
    if (station >= 0 && station < stations.count()) {
        // Slots are scanned in order and unnamed ones are skipped. An Sg pick without amplitude
        // only sets any_sg, and the scan stops at the first Sg pick with a positive amplitude.
        for (int c = 0; c < kChannelSlots && !sg; ++c) {
            if (stations.at(station).slots[static_cast<std::size_t>(c)].name.empty()) continue;
            const SEISMIC_PHASE* candidate = event.picks.find_phase(station, c, sg_index);
            if (!candidate) continue;
            any_sg = true;
            if (candidate->amplitude > 0.0f) sg = candidate;
        }
    }
    if (!any_sg) return failed("Label absent for Sg");
    if (!sg) return failed("No measurement of amplitude for phase Sg");
    double d = 0.0;
    // Stored pick distances are in degrees and are converted at 111.1953 km per degree. A
    // resulting 0 km is refused by the 5 km lower bound below.
    if (pg->distance > 0.0f) d = pg->distance * 111.1953;
    else if (sg->distance > 0.0f) d = sg->distance * 111.1953;
    else d = epicentre_distance_deg(event, stations, station, channel) * 111.1953;
    const auto k = nomogram_class(d, pg->amplitude, sg->amplitude);
    // Only this range failure, like success, uses the caption "Class".
    if (!k) return failed("Parameters for class calculation are out of acceptable range", "Class");
    NomogramOutcome o;
    o.ok = true;
    o.value = *k;
    o.pg = PhaseKey{station, channel, pg_index};
    char text[160];
    // An index at or past the count prints an empty station name. The text is truncated to 159
    // characters.
    std::snprintf(text, sizeof text, "Class for station %s = %0.3f",
                  station < stations.count() ? stations.at(station).name.c_str() : "", *k);
    o.message = text;
    o.caption = "Class";
    return o;
}

VegikInputs vegik_inputs(const CurrentEvent& event, const StationTable& stations, const PhaseNameTable& names,
                         int station, int channel) {
    VegikInputs in;
    bool has_distance = false;
    // Every pick of this station counts, whatever its channel. Because ap and as start at 0,
    // non-positive amplitudes never raise them.
    for (const SEISMIC_PHASE& p : event.picks) {
        if (p.station_index != station) continue;
        const std::string& name = names.phase_name(p.phase_index);
        // Phase names must match exactly, so other spellings count in neither group.
        if (name == "P" || name == "Pg" || name == "Pn") in.ap = std::max(in.ap, static_cast<double>(p.amplitude));
        if (name == "S" || name == "Sg" || name == "Sn") in.as = std::max(in.as, static_cast<double>(p.amplitude));
        if (p.distance > 0.0f) has_distance = true;
    }
    const std::string sta = station >= 0 && station < stations.count() ? stations.at(station).name : std::string();
    // The checks run in this order, so the first missing item is reported; ap and as keep whatever
    // maxima were found.
    if (!(in.ap > 0.0)) {
        in.message = "Absent measurements of amplitude for phase group P";
        return in;
    }
    if (!(in.as > 0.0)) {
        in.message = "Absent measurements of amplitude for phase group S";
        return in;
    }
    // A distance needs either a defined hypocentre or a stored distance on some pick of the
    // station.
    if (!event.hypocentre.defined && !has_distance) {
        in.message = "No distance estimation from station " + sta + "  to epicenter";
        return in;
    }
    // With a hypocentre, the epicentre distance to the requested channel is used, at 111.0 km per
    // degree, and the hypocentre depth replaces the default 15.
    if (event.hypocentre.defined) {
        in.distance_km = epicentre_distance_deg(event, stations, station, channel) * 111.0;
        in.depth_km = event.hypocentre.depth;
    } else {
        // The first pick of this station and channel with a stored distance supplies it.
        // has_distance may have come from another channel; then nothing matches, distance_km stays
        // 5 and depth stays 15.
        for (const SEISMIC_PHASE& p : event.picks) {
            if (p.station_index == station && p.channel_index == channel && p.distance > 0.0f) {
                in.distance_km = p.distance * 111.0;
                break;
            }
        }
    }
    in.ok = true;
    return in;
}

std::optional<double> vegik_class(double d, double h, double ap, double as) {
    if (!(ap > 0.0 && std::isfinite(ap)) || !(as > 0.0 && std::isfinite(as))) return std::nullopt;
    if (!(d >= 0.0 && std::isfinite(d)) || !std::isfinite(h)) return std::nullopt;
    // Hypocentral distance from epicentral distance and depth; a negative depth gives the same r
    // as its absolute value.
    const double r = std::sqrt(d * d + h * h);
    if (!(r >= 5.0 && r <= 800.0)) return std::nullopt;
    double g = 0.0;
    // g has three log-linear segments split at 75 and 264 km. For example, d = 30 and h = 40 give
    // r = 50 and g ≈ 2.11·1.699 + 1.32 ≈ 4.90; with Ap + As = 10, K ≈ 1.84·5.90 ≈ 10.87.
    if (r < 75.0) g = 2.11 * std::log10(r) + 1.32;
    else if (r < 264.0) g = 1.1 * std::log10(r) + 3.21;
    else g = 2.98 * std::log10(r) - 1.34;
    return 1.84 * (g + std::log10(ap + as));
}

std::string vegik_class_text(const std::optional<double>& k) {
    // One decimal, so 10.87 prints as "10.9".
    if (!k) return "???";
    char text[64];
    std::snprintf(text, sizeof text, "%.1f", *k);
    return text;
}

}  // namespace kro
