/*
 * Computes station magnitudes from amplitude, period, distance and depth, and writes confirmed
 * values into picks. Each magnitude function tests in a fixed order: exact zeros first with their
 * own short messages, then the finiteness and range tests of unusable, then the depth. Results are
 * built by failure and success, and success turns a non-finite value into a failure. Mb, MPLP and
 * MPSP add a calibration term Q read from a curve table as a travel time would be. The store
 * functions locate the pick by key and change it only when it exists.
 */
#include "location/magnitudes.hpp"

#include <cmath>
#include <cstdio>
#include <type_traits>

#include "core/messenger.hpp"

namespace kro {

namespace {

constexpr const char* kPeriodZero = "Period = 0";
constexpr const char* kAmplitudeZero = "Amplitude = 0";
constexpr const char* kBadPeriod = "The period must be a finite number of seconds above 0";
constexpr const char* kBadAmplitude = "The amplitude must be a finite number of micrometres above 0";
constexpr const char* kBadDistance = "The distance must lie in [0, 180] degrees";
constexpr const char* kBadDepth = "The depth must be a finite number of km";

// Leaves ok false and value at -1; the caption defaults to the standard one, and only the coda
// magnitude passes its own.
MagnitudeResult failure(std::string title, std::string message, std::string caption = std::string(kStandardCaption)) {
    MagnitudeResult r;
    r.title = std::move(title);
    r.message = std::move(message);
    r.caption = std::move(caption);
    return r;
}

// A value that is no finite number (amplitude and period too far apart for
// a double) is a failure, never a result.
MagnitudeResult success(std::string title, double value) {
    if (!std::isfinite(value)) return failure(std::move(title), "The magnitude is not a finite number");
    MagnitudeResult r;
    r.ok = true;
    r.title = std::move(title);
    r.value = value;
    return r;
}

// A negative depth is looked up as 0 km in the calibration table.
double calibration_depth(double depth_km) { return depth_km < 0.0 ? 0.0 : depth_km; }
// Keeps log10 finite at zero distance: log10(0.001) is -3, so in Ms the distance term is 1.66 * -3
// = -4.98.
double nonzero_distance(double distance_deg) { return distance_deg == 0.0 ? 0.001 : distance_deg; }

// Rejects 0, negatives, NaN and infinities; callers test exactly 0 before this so that 0 gets its
// own message.
bool positive(double x) { return std::isfinite(x) && x > 0.0; }
// NaN fails both comparisons and so lies outside the range.
bool distance_in_range(double distance_deg) { return distance_deg >= 0.0 && distance_deg <= 180.0; }

// The checks every amplitude-and-period magnitude makes after those of the
// measurement dialog: nothing when the inputs can give a magnitude.
std::optional<MagnitudeResult> unusable(const char* title, double a, double t, double distance_deg) {
    // The period is judged before the amplitude and both before the distance, so only the first
    // problem is reported.
    if (!positive(t)) return failure(title, kBadPeriod);
    if (!positive(a)) return failure(title, kBadAmplitude);
    if (!distance_in_range(distance_deg)) return failure(title, kBadDistance);
    return std::nullopt;
}

}  // namespace

std::string MagnitudeResult::text() const {
    char buffer[64];
    // The format is chosen by the exact title string: MWA shows one decimal, all others two, so
    // 4.567 shows as "4.6" or "4.57".
    std::snprintf(buffer, sizeof buffer, title == "Local magnitude MWA" ? "%3.1f" : "%3.2f", value);
    return buffer;
}

// Adds a '/' between folder and file unless the folder is empty or already ends in one; an empty
// folder leaves the bare file name.
std::optional<TravelTimeCurve> load_calibration(const std::string& program_folder, const char* file) {
    std::string path = program_folder;
    if (!path.empty() && path.back() != '/') path += '/';
    path += file;
    TravelTimeCurve table;
    if (!read_curve_file(path, table)) return std::nullopt;
    return table;
}

double calibration_value(const TravelTimeCurve& table, double depth_km, double distance_deg) {
    return travel_time(table, depth_km, distance_deg);
}

// Example: A = 10, T = 1 and 20 degrees give 1 + 1.66 * 1.30103 + 3.3 = 6.46.
MagnitudeResult magnitude_ms(double a, double t, double distance_deg) {
    const char* title = "Magnitude Ms";
    if (t == 0.0) return failure(title, kPeriodZero);
    if (a == 0.0) return failure(title, kAmplitudeZero);
    if (auto bad = unusable(title, a, t, distance_deg)) return *bad;
    return success(title, std::log10(a / t) + 1.66 * std::log10(nonzero_distance(distance_deg)) + 3.3);
}

MagnitudeResult magnitude_mb(double a, double t, double distance_deg, double depth_km,
                             const std::optional<TravelTimeCurve>& q) {
    const char* title = "Magnitude Mb";
    if (t == 0.0) return failure(title, kPeriodZero);
    if (a == 0.0) return failure(title, kAmplitudeZero);
    // A missing calibration table is reported before any range problem of the inputs, but after
    // the zero checks.
    if (!q) return failure(title, "Download error for Mb calibration file");
    if (auto bad = unusable(title, a, t, distance_deg)) return *bad;
    if (!std::isfinite(depth_km)) return failure(title, kBadDepth);
    return success(title, std::log10(2.0 * a / t) +
                              calibration_value(*q, calibration_depth(depth_km), nonzero_distance(distance_deg)));
}

namespace {

// Shared by MPLP and MPSP. Unlike Mb it reports a missing table before a zero amplitude and uses
// A/T rather than 2A/T.
MagnitudeResult period_magnitude(const char* title, const char* download_error, double a, double t,
                                 double distance_deg, double depth_km, const std::optional<TravelTimeCurve>& q) {
    if (t == 0.0) return failure(title, kPeriodZero);
    if (!q) return failure(title, download_error);
    if (a == 0.0) return failure(title, kAmplitudeZero);
    if (auto bad = unusable(title, a, t, distance_deg)) return *bad;
    if (!std::isfinite(depth_km)) return failure(title, kBadDepth);
    return success(title, std::log10(a / t) +
                              calibration_value(*q, calibration_depth(depth_km), nonzero_distance(distance_deg)));
}

}  // namespace

MagnitudeResult magnitude_mplp(double a, double t, double distance_deg, double depth_km,
                               const std::optional<TravelTimeCurve>& q) {
    return period_magnitude("Magnitude MPLP", "Download error for MPLP calibration file", a, t, distance_deg,
                            depth_km, q);
}

MagnitudeResult magnitude_mpsp(double a, double t, double distance_deg, double depth_km,
                               const std::optional<TravelTimeCurve>& q) {
    return period_magnitude("Magnitude by MPSP", "Download error for MPSP calibration file", a, t, distance_deg,
                            depth_km, q);
}

// Four formulas split at tau = 25, 70 and 200 s, each lower bound belonging to the next branch.
// Example: tau = 100 and A = 1 give 1.62996 * 2 + 0 + 1.1321 = 4.39. The negated tests also reject
// NaN.
double coda_magnitude(double tau, double a) {
    if (!(tau >= kCodaShortest && tau < kCodaLongest) || !(a >= kCodaSmallest && a <= kCodaLargest)) return -1.0;
    const double lt = std::log10(tau);
    const double la = std::log10(a);
    if (tau < 25.0) return 1.25309 * lt + la + 1.28256;
    if (tau < 70.0) return 2.46267 * lt + la - 0.36967;
    if (tau < 200.0) return 1.62996 * lt + la + 1.1321;
    return 2.57025 * lt + la - 1.0938;
}

// Errors here carry the caption "Error", not the standard one; the range test repeats
// coda_magnitude's, so its -1 for out-of-range input never reaches success.
MagnitudeResult magnitude_coda(double a, double tau) {
    const char* title = "Magnitude by code";
    if (tau == 0.0) return failure(title, kPeriodZero, "Error");
    if (a == 0.0) return failure(title, kAmplitudeZero, "Error");
    if (!(tau >= kCodaShortest && tau < kCodaLongest) || !(a >= kCodaSmallest && a <= kCodaLargest))
        return failure(title, "The coda duration must lie in [10, 1000) s and the amplitude in [0.002, 3000] um",
                       "Error");
    return success(title, coda_magnitude(tau, a));
}

// At R = 100 km the term is 1.43 * 2 + 0.61 = 3.47; at the switch, R = 206 km, the two formulas
// give 3.919 and 3.918.
double mwa_distance_term(double r) { return r < 206.0 ? 1.43 * std::log10(r) + 0.61 : 2.51 * std::log10(r) - 1.89; }

// 111.1953 km per degree of distance. The hypocentral range is tested before the amplitude, and
// the negated test also rejects NaN; a negative amplitude is accepted because its absolute value
// is used.
MagnitudeResult magnitude_mwa(double a, double distance_deg, double depth_km) {
    const char* title = "Local magnitude MWA";
    const double horizontal = 111.1953 * std::fabs(distance_deg);
    const double r = std::sqrt(horizontal * horizontal + depth_km * depth_km);
    if (!(r >= kMwaNearest && r <= kMwaFarthest))
        return failure(title, "Hypocentral distance is out of acceptable range (5-800 km.)");
    if (a == 0.0) return failure(title, kAmplitudeZero);
    if (!std::isfinite(a)) return failure(title, "The amplitude must be a finite number of micrometres");
    return success(title, std::log10(std::fabs(a)) + mwa_distance_term(r));
}

Status store_magnitudes(KROPhases& picks, const PhaseKey& key, const std::string& phase_name,
                        const MeasuredMagnitudes& m) {
    SEISMIC_PHASE* p = picks.find_phase(key);
    if (!p)
        return Status::failure("Absent mark for phase '" + phase_name +
                               "' .\n Association is impossible.\nCalculation result is not saved");
    // Writes a value only when it is present and above 0, converted to the field's own type; empty
    // or non-positive inputs leave the stored field as it was. The coda magnitude "mkt" goes to
    // the mcoda field.
    const auto put = [](const std::optional<double>& value, auto& field) {
        if (value && *value > 0.0) field = static_cast<std::remove_reference_t<decltype(field)>>(*value);
    };
    put(m.mkt, p->mcoda);
    put(m.ms, p->ms);
    put(m.mb, p->mb);
    put(m.mplp, p->mplp);
    put(m.mpsp, p->mpsp);
    put(m.mwa, p->mwa);
    return {};
}

Status store_coda(KROPhases& picks, const PhaseKey& key, const std::string& phase_name,
                  std::optional<double> interval_length_s) {
    // The interval is tested before the pick lookup, and the length is then stored as given, with
    // no check of its sign.
    if (!interval_length_s) return Status::failure("Interval not selected");
    SEISMIC_PHASE* p = picks.find_phase(key);
    if (!p) return Status::failure("Label absent for phase '" + phase_name + "'");
    p->coda = *interval_length_s;
    return {};
}

std::optional<double> tk_coda_duration(const KROPhases& picks, const PhaseNameTable& names, int station, int channel) {
    const SEISMIC_PHASE* tk = picks.find_phase(station, channel, names.phase_index("Tk"));
    if (!tk) return std::nullopt;
    // A stored coda wins only when finite and above 0; otherwise the duration is derived from the
    // P picks.
    if (std::isfinite(tk->coda) && tk->coda > 0.0) return tk->coda;
    std::optional<double> first_p;
    // Scans every pick of the station, whatever its channel, for the earliest P, Pg, Pn or Pb.
    // Example: P at 100.0 s and Tk at 160.5 s give 60.5 s.
    for (const SEISMIC_PHASE& p : picks) {
        if (p.station_index != station) continue;
        const std::string& name = names.phase_name(p.phase_index);
        if (name != "P" && name != "Pg" && name != "Pn" && name != "Pb") continue;
        if (!first_p || p.time < *first_p) first_p = p.time;
    }
    if (!first_p || !(tk->time > *first_p)) return std::nullopt;
    return tk->time - *first_p;
}

}  // namespace kro
