/*
 * Loads a travel-time table set from a folder and answers lookups on it: travel time by phase
 * index, inverse lookups that turn a travel time, or a difference between two phases, into a
 * distance by bisection, and the calculator's text. The phase-name table is loaded first and the
 * curves vector is sized from it, so curve i always belongs to phase i. Every lookup goes through
 * curve(), which turns a bad index into null, including the negative index of an unknown phase
 * name. A reload builds a separate table and moves it in only when at least one curve was read.
 */
#include "location/travel_time_tables.hpp"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace kro {

void TravelTimeTables::load(const std::string& folder_path) {
    folder = native_path(folder_path);
    problems.clear();
    names.load(folder, &problems);
    // Sized after names.load, so every phase index of the new table has a slot. A phase skipped
    // below keeps a default-constructed curve.
    curves.assign(static_cast<std::size_t>(names.phase_count()), TravelTimeCurve{});
    std::string base = folder;
    // A '/' is added only when missing, so "sets" and "sets/" both give "sets/" followed by the
    // curve name.
    if (!base.empty() && base.back() != '/') base += '/';
    for (int i = 0; i < names.phase_count(); ++i) {
        TravelTimeCurve& c = curves[static_cast<std::size_t>(i)];
        const std::string& file = names.curve_name(i);
        if (file.empty()) continue;
        const std::string path = base + file;
        std::error_code ec;
        // The error_code form does not throw. A missing file, a folder or a stat error all skip
        // the phase silently, which is why a missing file is not listed as a problem.
        if (!std::filesystem::is_regular_file(path, ec)) continue;
        c.phase_name = names.phase_name(i).substr(0, 9);
        // A failed read is recorded and the loop goes on. The name table's availability flag is
        // then copied from whatever read_curve_file left in c.available.
        if (Status s = read_curve_file(path, c); !s) problems.push_back(s.message());
        names.set_curve_available(i, c.available);
    }
}

// Leaves `folder` unchanged; only the curves, names and problems are reset.
void TravelTimeTables::free() {
    curves.clear();
    names.load_built_in();
    problems.clear();
}

const TravelTimeCurve* TravelTimeTables::curve(int phase_index) const {
    if (phase_index < 0 || phase_index >= static_cast<int>(curves.size())) return nullptr;
    return &curves[static_cast<std::size_t>(phase_index)];
}

// The qualified kro::travel_time names the free function on one curve; an unqualified call here
// would find this member instead.
double TravelTimeTables::travel_time(int phase_index, double depth_km, double distance_deg) const {
    const TravelTimeCurve* c = curve(phase_index);
    return c ? kro::travel_time(*c, depth_km, distance_deg) : -1.0;
}

// A folder set in the settings wins. Otherwise a program folder of "/opt/kro" gives
// "/opt/kro/phases".
std::string travel_time_folder(const AppSettings& settings) {
    if (!settings.travel_time_folder.empty()) return native_path(settings.travel_time_folder);
    std::string folder = native_path(settings.program_folder);
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder + "phases";
}

Status reload_travel_time_tables(TravelTimeTables& tables, const std::string& folder, EventNotifier& notifier) {
    const std::string path = native_path(folder);
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec))
        return Status::failure("The travel-time set folder \"" + path +
                               "\" does not exist; the travel-time tables in use stay.");
    // The table is built locally, so a refused folder leaves `tables` untouched.
    TravelTimeTables loaded;
    loaded.load(path);
    bool any = false;
    for (const TravelTimeCurve& c : loaded.curves) any = any || c.available;
    if (!any) {
        std::string message = "No travel-time curve could be read in \"" + path + "\"";
        // Only the first problem is quoted in the message; the rest are not reported here.
        if (!loaded.problems.empty()) message += " (" + loaded.problems.front() + ")";
        return Status::failure(message + "; the travel-time tables in use stay.");
    }
    // The move comes before the notification, so listeners already see the new tables.
    tables = std::move(loaded);
    notifier.notify_travel_times_changed();
    return {};
}

namespace {

// Bisection of f between lo and hi, 50 halvings, from f(lo).
template <typename F>
double bisect(F f, double lo, double hi, double f_lo) {
    // Keeps the root between lo and hi, with f_lo the sign at lo. A zero product ends the search
    // at once at mid. Fifty halvings shrink a 180-degree bracket to about 1.6e-13 degrees, and the
    // last midpoint is returned.
    double mid = lo;
    for (int i = 0; i < 50; ++i) {
        mid = (lo + hi) / 2.0;
        const double f_mid = f(mid);
        const double product = f_lo * f_mid;
        if (product > 0.0) {
            lo = mid;
            f_lo = f_mid;
        } else if (product == 0.0) {
            return mid;
        } else {
            hi = mid;
        }
    }
    return mid;
}

}  // namespace

double distance_for_time(const TravelTimeTables& tables, std::string_view phase, double time_s, double depth_km) {
    const TravelTimeCurve* c = tables.curve(tables.names.phase_index(phase));
    if (!c || !c->available) return -1.0;
    const auto f = [&](double d) { return travel_time(*c, depth_km, d) - time_s; };
    // The search starts 0.01 degrees inside each end of the curve's distances.
    double lo = c->distances.front() + 0.01;
    double hi = c->distances.back() - 0.01;
    // Ends where the phase does not exist at this depth would read as
    // "travel time -1" and hide every solution: search where it exists.
    while (lo < hi && travel_time(*c, depth_km, lo) < 0.0) lo += 0.5;
    while (hi > lo && travel_time(*c, depth_km, hi) < 0.0) hi -= 0.5;
    const double f_lo = f(lo);
    const double f_hi = f(hi);
    // With f = time(d) - time_s, both ends negative means time_s is later than the time at either
    // end. Only a sign change between the two ends is searched for.
    if (f_lo < 0.0 && f_hi < 0.0) return -1.0;
    if (f_lo > 0.0 && f_hi > 0.0) return -1.0;  // earlier than at every distance
    return bisect(f, lo, hi, f_lo);
}

double distance_for_difference(const TravelTimeTables& tables, std::string_view phase_a, std::string_view phase_b,
                               double difference_s, double depth_km) {
    const TravelTimeCurve* a = tables.curve(tables.names.phase_index(phase_a));
    const TravelTimeCurve* b = tables.curve(tables.names.phase_index(phase_b));
    if (!a || !b || !a->available || !b->available) return -1.0;
    // The range common to both curves, pulled 0.0001 degrees inside its ends.
    const double first = std::max(a->distances.front(), b->distances.front()) + 0.0001;
    const double last = std::min(a->distances.back(), b->distances.back()) - 0.0001;
    // Existence is tested at depth 0, not at depth_km, so the bracket is the span where both
    // phases exist for a source at the surface.
    const auto exists_at_surface = [&](double d) { return travel_time(*a, 0.0, d) >= 0.0 && travel_time(*b, 0.0, d) >= 0.0; };
    double lo = first;
    while (lo <= last && !exists_at_surface(lo)) lo += 0.5;
    double hi = last;
    while (hi >= first && !exists_at_surface(hi)) hi -= 0.5;
    // -1 when the half-degree steps from either end never find both phases.
    if (lo > last || hi < first) return -1.0;
    const auto g = [&](double d) { return travel_time(*a, depth_km, d) - travel_time(*b, depth_km, d) - difference_s; };
    const double g_lo = g(lo);
    const double g_hi = g(hi);
    if (g_lo < 0.0 && g_hi < 0.0) return -1.0;
    // Both ends positive means the difference exceeds difference_s at both ends. The end with the
    // smaller excess is returned; for example, g_lo 3 and g_hi 10 give lo.
    if (g_lo > 0.0 && g_hi > 0.0) return g_lo < g_hi ? lo : hi;
    return bisect(g, lo, hi, g_lo);
}

// Only the whole seconds are split into hours, minutes and seconds; the fraction is added back to
// the seconds. For example, 3725.456 s gives hours 1, minutes 2, rest 5.456, printed as "Travel
// time=01:02:5.46". The -1 of a point outside the curve prints as "00:00:-1.00".
std::string format_calculator_time(double seconds) {
    const long whole = static_cast<long>(seconds);
    const long hours = (whole / 3600) % 48;
    const long minutes = (whole % 3600) / 60;
    const double rest = static_cast<double>(whole % 60) + (seconds - static_cast<double>(whole));
    char text[96];
    std::snprintf(text, sizeof text, "Travel time=%02ld:%02ld:%.2f", hours, minutes, rest);
    return text;
}

// An unknown phase or an unloaded curve gives an error text. A point outside the curve is not an
// error and shows the -1 time.
CalculatorText travel_time_calculator(const TravelTimeTables& tables, std::string_view phase, double distance_deg,
                                      double depth_km) {
    const int index = tables.names.phase_index(phase);
    if (index < 0) return {true, "Hodograph is absent in system " + std::string(phase)};
    if (!tables.names.curve_available(index)) return {true, "Error loading hodograph file " + std::string(phase)};
    return {false, format_calculator_time(tables.travel_time(index, depth_km, distance_deg))};
}

}  // namespace kro
