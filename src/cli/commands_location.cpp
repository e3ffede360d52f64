// kro-cli commands of the seismology core: travel times, distance and
// azimuth, magnitudes and energy class, and locating the picks of a .arr
// phase list.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string_view>

#include "cli/commands_earth_models.hpp"
#include "cli/commands_location.hpp"
#include "cli/options.hpp"
#include "cli/session.hpp"
#include "cli/terminal_progress.hpp"
#include "core/app_context.hpp"
#include "core/atomic_file.hpp"
#include "core/messenger.hpp"
#include "core/time_format.hpp"
#include "db/database.hpp"
#include "location/energy_class.hpp"
#include "location/event_magnitudes.hpp"
#include "location/geometry.hpp"
#include "location/gradient_locator.hpp"
#include "location/location_checks.hpp"
#include "location/magnitudes.hpp"
#include "location/observations.hpp"
#include "location/station_file.hpp"
#include "location/svd_locator.hpp"
#include "location/travel_time_tables.hpp"
#include "phases/arr_file.hpp"
#include "phases/fixed_text.hpp"
#include "phases/phase_storage.hpp"
#include "phases/station_names.hpp"

namespace kro::cli {

namespace {

// Formats one double with a printf format that takes a single double. For example,
// printf_text("%.3f", 12.3456) gives "12.346", and the result is bounded by the 64-character
// buffer.
std::string printf_text(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Parses every word from index `from` to the end. The first word that is not a number stops the
// loop and returns false, with values partly filled. When `from` is at or past the end, the result
// is an empty list and true.
bool parse_all(const std::vector<std::string>& args, std::size_t from, std::vector<double>& values) {
    values.clear();
    for (std::size_t i = from; i < args.size(); ++i) {
        double v = 0.0;
        if (!parse_double(args[i], v)) return false;
        values.push_back(v);
    }
    return true;
}

// The tables of --tables DIR, else of the configured travel-time folder.
std::string tables_folder(std::vector<std::string>& args, Env& env, bool& ok) {
    std::string folder;
    bool given = false;
    // ok carries take_option's result back to the caller, which checks it before using the
    // returned folder.
    ok = take_option(args, "--tables", folder, given);
    if (given) return folder;
    // Without --tables, a configuration is loaded here just to find the travel-time folder. No
    // NAME=VALUE words are taken out of args on this path.
    AppContext ctx(env.messenger);
    load_configuration(ctx, {env.executable_path}, env.executable_path);
    return travel_time_folder(ctx.settings);
}

void print_problems(const TravelTimeTables& tables, Env& env) {
    for (const std::string& p : tables.problems) env.err << "travel-time table not usable: " << p << '\n';
}

// The hypocentre with units, its quality, and one line per pick with its
// residual and the station's distance and azimuth from the epicentre.
void print_solution(const LocationSolution& solution, bool with_ellipse, const StationTable& stations,
                    const TravelTimeTables& tables, Env& env) {
    // azimuths gets one entry per distinct station, for the gap. lines gets one entry per pick,
    // printed after the summary.
    std::vector<double> azimuths;
    std::vector<std::string> lines;
    std::vector<int> counted;
    for (const Observation& o : solution.observations) {
        DistanceAzimuth da;
        distance_azimuth(solution.latitude, solution.longitude, o.latitude, o.longitude, da);
        // A station with several picks adds its azimuth only once, so the azimuthal gap and the
        // station count ignore repeated stations.
        if (std::find(counted.begin(), counted.end(), o.station) == counted.end()) {
            counted.push_back(o.station);
            azimuths.push_back(da.azimuth);
        }
        char line[160];
        // snprintf cuts the line off at 160 characters instead of overflowing when a station or
        // phase name is long.
        std::snprintf(line, sizeof line, "%-7s %-8s %12.3f %14.3f %13.1f %13.1f", station_name(stations, o.station).c_str(),
                      tables.names.phase_name(o.phase).c_str(), o.residual, da.distance, da.distance * kKmPerDegree,
                      da.azimuth);
        lines.emplace_back(line);
    }
    env.out << "origin time    " << format_report_time(solution.origin_time) << " UTC ("
            << printf_text("%.3f", solution.origin_time) << " s epoch)\n"
            << "latitude       " << printf_text("%.4f", solution.latitude) << " deg\n"
            << "longitude      " << printf_text("%.4f", solution.longitude) << " deg\n"
            << "depth          " << printf_text("%.2f", solution.depth) << " km\n"
            << "rms residual   " << printf_text("%.3f", solution.rms) << " s\n"
            << "azimuthal gap  " << printf_text("%.1f", azimuthal_gap(azimuths)) << " deg (" << counted.size()
            << " stations, " << solution.observations.size() << " picks)\n";
    if (with_ellipse) {
        const ErrorEllipse& e = solution.ellipse;
        env.out << "error ellipse  ";
        // A negative major axis means there is no ellipse. The two reasons are told apart by the
        // degrees of freedom: 0 or less points to too few picks, and otherwise the covariance gave
        // none.
        if (e.major_km >= 0.0)
            env.out << "major " << printf_text("%.1f", e.major_km) << " km, minor " << printf_text("%.1f", e.minor_km)
                    << " km, direction " << printf_text("%.1f", e.direction_deg) << " deg (90 %)\n";
        else if (solution.degrees_of_freedom <= 0)
            env.out << "none: " << solution.observations.size()
                    << " picks leave no degrees of freedom for an error estimate\n";
        else env.out << "none: the covariance of the solution gives no ellipse\n";
    }
    // The column headings match the widths of the snprintf format above.
    env.out << "station phase    residual (s)  distance (deg)  distance (km)  azimuth (deg)\n";
    for (const std::string& line : lines) env.out << line << '\n';
}

int run_tt(const std::vector<std::string>& input, Env& env) {
    // --model anywhere in the words sends the whole list to the Earth-model form before --tables
    // or the positional words are looked at.
    if (std::find(input.begin(), input.end(), "--model") != input.end()) return run_tt_model(input, env);
    std::vector<std::string> args = input;
    bool ok = true;
    const std::string folder = tables_folder(args, env, ok);
    std::vector<double> numbers;
    // PHASE, DIST and DEPTH must remain after --tables. numbers then holds DIST in [0] and DEPTH
    // in [1].
    if (!ok || args.size() != 3 || !parse_all(args, 1, numbers)) {
        env.err << "usage: kro-cli tt [--tables DIR] PHASE DIST DEPTH\n"
                   "       kro-cli tt --model NAME --depth KM --distance DEG [--phases P,S,...]\n";
        return kExitUsage;
    }
    // parse_double can accept values that are not finite, so inf and nan are rejected here before
    // any table is touched.
    if (!std::isfinite(numbers[0]) || !std::isfinite(numbers[1])) {
        env.err << "DIST and DEPTH must be finite numbers\n";
        return kExitUsage;
    }
    TravelTimeTables tables;
    tables.load(folder);
    print_problems(tables, env);
    // The calculator's text is printed as it stands when it reports an error. In that case the
    // lookup below is never made.
    const CalculatorText text = travel_time_calculator(tables, args[0], numbers[0], numbers[1]);
    if (text.error) {
        env.err << text.text << '\n';
        return kExitFailure;
    }
    // travel_time takes the depth before the distance, the reverse of the command line, so
    // numbers[1] (DEPTH) comes before numbers[0] (DIST). A negative result means the curve has no
    // value there.
    const double t = tables.travel_time(tables.names.phase_index(args[0]), numbers[1], numbers[0]);
    if (t < 0.0) {
        env.err << "The curve of " << args[0] << " has no travel time at " << printf_text("%g", numbers[0])
                << " degrees and " << printf_text("%g", numbers[1]) << " km depth\n";
        return kExitFailure;
    }
    env.out << printf_text("%.3f", t) << " s\n";
    return kExitOk;
}

int run_distaz(const std::vector<std::string>& args, Env& env) {
    std::vector<double> v;
    // Exactly four numbers are required, in the order LAT1 LON1 LAT2 LON2.
    if (args.size() != 4 || !parse_all(args, 0, v)) {
        env.err << "usage: kro-cli distaz LAT1 LON1 LAT2 LON2\n";
        return kExitUsage;
    }
    DistanceAzimuth da;
    // A false result from distance_azimuth is reported as coordinates out of range, and nothing is
    // printed to out.
    if (!distance_azimuth(v[0], v[1], v[2], v[3], da)) {
        env.err << "Latitudes must lie in [-90, 90] and longitudes in [-180, 180]\n";
        return kExitFailure;
    }
    // The distance is printed in degrees and, converted with kKmPerDegree, in kilometres.
    env.out << "distance=" << printf_text("%.4f", da.distance) << " deg (" << printf_text("%.1f", da.distance * kKmPerDegree)
            << " km) azimuth=" << printf_text("%.4f", da.azimuth) << " deg back_azimuth=" << printf_text("%.4f", da.back_azimuth)
            << " deg\n";
    return kExitOk;
}

// The usage text for both the station-magnitude forms and the event form.
constexpr const char* kMagnitudeUsage =
    "usage: kro-cli magnitude [--calibration DIR] TYPE VALUES...\n"
    "  ms A T DIST            A amplitude (um), T period (s), DIST degrees\n"
    "  mb|mplp|mpsp A T DIST DEPTH   calibration mb.txt, mplp.txt, mpsp.txt in DIR\n"
    "                         (default: the program folder)\n"
    "  coda A TAU             TAU coda duration (s)\n"
    "  mwa A DIST DEPTH       Wood-Anderson amplitude (um)\n"
    "  class DIST_KM AP AS    energy class by the nomogram (Pg, Sg amplitudes)\n"
    "  class-vegik DIST_KM DEPTH_KM AP AS   energy class by VEGIK\n"
    "  event EVENTID [--tables DIR] [NAME=VALUE...]\n"
    "                         the event's magnitudes from its picks in the main database:\n"
    "                         per kind (Mb, Ms, MPLP, MPSP, MWA, Mcoda, K) the mean, the\n"
    "                         standard deviation and the numbers of stations and values\n";

// A failed result prints its own message. A successful one prints TITLE=VALUE on one line.
int report(const MagnitudeResult& r, Env& env) {
    if (!r.ok) {
        env.err << r.message << '\n';
        return kExitFailure;
    }
    env.out << r.title << '=' << r.text() << '\n';
    return kExitOk;
}

// magnitude event EVENTID: the picks as the phase list loads them, then
// the magnitudes as the event-magnitudes dialog shows them.
int run_event_magnitudes(std::vector<std::string> args, Env& env) {
    // The NAME=VALUE words are taken out first and passed to the Session, so that exactly EVENTID
    // is left after --tables.
    const std::vector<std::string> configuration = take_configuration_args(args);
    std::string tables_path;
    bool has_tables = false;
    if (!take_option(args, "--tables", tables_path, has_tables) || args.size() != 1) {
        env.err << kMagnitudeUsage;
        return kExitUsage;
    }
    Session session(env, configuration);
    StationTable stations;
    if (!session.open_databases(false) || !session.load_stations(stations)) return kExitFailure;
    TravelTimeTables tables;
    tables.load(has_tables ? tables_path : travel_time_folder(session.settings()));
    CurrentEvent event;
    event.event_id = args[0];
    // The per-station values are sized to the station table before the picks are loaded, as
    // import-ims does.
    event.size_station_values(stations.count());
    EventNotifier notifier;
    RecordingMessenger messages;
    bool found = false;
    // Picks are loaded the way the phase list loads them. found tells apart an event that is
    // absent from one that failed to load.
    const Status loaded =
        load_phases_from_main(session.database(), PhaseListScope{event, stations, tables.names, notifier, messages}, &found);
    // Recorded messages are printed before either failure check, so they are shown whatever the
    // outcome.
    for (const auto& box : messages.boxes) env.err << box.text << '\n';
    if (!loaded) return kExitFailure;
    if (!found) {
        env.err << "Event '" << args[0] << "' is not in the main database (no ORIGIN or ARRIVAL row)\n";
        return kExitFailure;
    }
    // The magnitudes are recomputed from the loaded picks before their lines are printed.
    refresh_event_magnitudes(event);
    for (const std::string& line : event_magnitude_lines(event)) env.out << line << '\n';
    return kExitOk;
}

int run_magnitude(const std::vector<std::string>& input, Env& env) {
    // "event" is recognised only as the first word. The remaining words, without it, go to
    // run_event_magnitudes.
    if (!input.empty() && input[0] == "event") return run_event_magnitudes({input.begin() + 1, input.end()}, env);
    std::vector<std::string> args = input;
    std::string folder;
    bool given = false;
    std::vector<double> v;
    // TYPE must be present, and every word after TYPE must be a number, once --calibration has
    // been taken out.
    if (!take_option(args, "--calibration", folder, given) || args.empty() || !parse_all(args, 1, v)) {
        env.err << kMagnitudeUsage;
        return kExitUsage;
    }
    // Without --calibration, the configured program folder supplies the calibration files.
    if (!given) {
        AppContext ctx(env.messenger);
        load_configuration(ctx, {env.executable_path}, env.executable_path);
        folder = native_path(ctx.settings.program_folder);
    }
    const std::string& type = args[0];
    // needs(n) checks how many numbers the type takes. A known type with the wrong count matches
    // no branch and ends at the usage text; for example, ms with two numbers does.
    const auto needs = [&](std::size_t n) { return v.size() == n; };
    if (type == "ms" && needs(3)) return report(magnitude_ms(v[0], v[1], v[2]), env);
    // The calibration file is loaded per call, and only for the type that needs it.
    if (type == "mb" && needs(4))
        return report(magnitude_mb(v[0], v[1], v[2], v[3], load_calibration(folder, kMbCalibrationFile)), env);
    if (type == "mplp" && needs(4))
        return report(magnitude_mplp(v[0], v[1], v[2], v[3], load_calibration(folder, kMplpCalibrationFile)), env);
    if (type == "mpsp" && needs(4))
        return report(magnitude_mpsp(v[0], v[1], v[2], v[3], load_calibration(folder, kMpspCalibrationFile)), env);
    if (type == "coda" && needs(2)) return report(magnitude_coda(v[0], v[1]), env);
    if (type == "mwa" && needs(3)) return report(magnitude_mwa(v[0], v[1], v[2]), env);
    if (type == "class" && needs(3)) {
        // An empty result means the arguments are outside the range of the nomogram.
        const auto k = nomogram_class(v[0], v[1], v[2]);
        if (!k) {
            env.err << "Parameters for class calculation are out of acceptable range\n";
            return kExitFailure;
        }
        // The class is printed with three decimals. For example, 11.25 prints as 11.250.
        env.out << "Class=" << printf_text("%0.3f", *k) << '\n';
        return kExitOk;
    }
    if (type == "class-vegik" && needs(4)) {
        const auto k = vegik_class(v[0], v[1], v[2], v[3]);
        if (!k) {
            env.err << "Parameters for class calculation are out of acceptable range: Ap and As above 0, "
                       "sqrt(DIST_KM^2 + DEPTH_KM^2) in [5, 800] km\n";
            return kExitFailure;
        }
        env.out << "Class=" << vegik_class_text(k) << '\n';
        return kExitOk;
    }
    env.err << kMagnitudeUsage;
    return kExitUsage;
}

// The usage text for locate, shown on any argument or option error.
constexpr const char* kLocateUsage =
    "usage: kro-cli locate FILE.arr [--stations FILE] [--tables DIR] [--method gradient|svd] [--grid]\n"
    "                      [--fix-depth KM] [--start LAT LON DEPTH] [NAME=VALUE...]\n"
    "  The stations come from the configured main database, or from a station file\n"
    "  holding \"STA LAT LON ELEV_KM\" per line; the travel-time tables from the\n"
    "  configured folder (GODOGRAPH) or --tables. Without --start the search starts\n"
    "  under the station of the first arrival at 10 km depth.\n";

// Gives every channel named in the phase list a slot at its station, so
// that the picks of a station file without channel names still match.
void add_channels_of(std::string_view arr_text, StationTable& stations) {
    std::size_t position = 0;
    while (position < arr_text.size()) {
        // The last line need not end with a newline. In that case end becomes the size of the
        // text.
        std::size_t end = arr_text.find('\n', position);
        if (end == std::string_view::npos) end = arr_text.size();
        const std::string line(arr_text.substr(position, end - position));
        // position moves past the newline. After the last line it is at or beyond the size, which
        // ends the loop.
        position = end + 1;
        // Lines shorter than 69 characters cannot hold the channel field at columns 61 to 68, so
        // they are skipped. The station name is in columns 0 to 5.
        if (line.size() < 69) continue;
        const int s = stations.station_index(trim(line.substr(0, 6)));
        // The channel is added only when the station found has exactly the trimmed name from the
        // line.
        if (s >= 0 && stations.at(s).name == trim(line.substr(0, 6))) ensure_channel(stations, s, trim(line.substr(61, 8)));
    }
}

// --start LAT LON DEPTH taken out of `args`; false when it lacks numbers.
bool take_start(std::vector<std::string>& args, std::vector<double>& start) {
    // Only the first --start is taken. A second one stays in args and then fails the count of
    // positional words.
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != "--start") continue;
        // Up to three following words are taken, fewer at the end of args. For example, {a.arr,
        // --start, 1, 2} removes --start 1 2 and returns false, because only two numbers follow.
        const std::size_t end = std::min(i + 4, args.size());
        const std::vector<std::string> three(args.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                             args.begin() + static_cast<std::ptrdiff_t>(end));
        // The words are removed even when incomplete, so the remaining positional words do not
        // include them.
        args.erase(args.begin() + static_cast<std::ptrdiff_t>(i), args.begin() + static_cast<std::ptrdiff_t>(end));
        return three.size() == 3 && parse_all(three, 0, start);
    }
    // With no --start, start stays empty and the function returns true.
    return true;
}

// Why the numbers of --start and --fix-depth cannot be a hypocentre; empty
// when they can.
std::string bad_start(const std::vector<double>& start, bool has_fix, double fixed_depth) {
    // The negated test also rejects NaN, because every comparison with NaN is false. isfinite is
    // only needed to exclude a depth of +infinity.
    if (!start.empty() && !(start[0] >= -90.0 && start[0] <= 90.0 && start[1] >= -180.0 && start[1] <= 180.0 &&
                            start[2] >= 0.0 && std::isfinite(start[2])))
        return "--start takes a latitude in [-90, 90], a longitude in [-180, 180] and a depth of 0 km or more";
    if (has_fix && !(fixed_depth >= 0.0 && std::isfinite(fixed_depth)))
        return "--fix-depth takes a depth of 0 km or more";
    // An empty string means the numbers are acceptable.
    return {};
}

}  // namespace

int run_locate(const std::vector<std::string>& input, Env& env) {
    std::vector<std::string> args = input;
    // The NAME=VALUE words are removed first and passed to the Session.
    const std::vector<std::string> configuration = take_configuration_args(args);
    std::string tables_path, station_path, method = "gradient", fix_depth;
    bool has_tables = false, has_stations = false, has_method = false, has_fix = false;
    bool ok = take_option(args, "--tables", tables_path, has_tables) &&
              take_option(args, "--stations", station_path, has_stations) &&
              take_option(args, "--method", method, has_method) && take_option(args, "--fix-depth", fix_depth, has_fix);
    const bool grid = take_flag(args, "--grid");
    std::vector<double> start;
    // take_start runs even after an earlier option failed, so the --start words are removed either
    // way. Its result is then joined into ok.
    ok = take_start(args, start) && ok;
    double fixed_depth = 0.0;
    // Exactly one positional FILE.arr must remain, --method must be gradient or svd, and
    // --fix-depth must parse as a number.
    if (!ok || args.size() != 1 || (method != "gradient" && method != "svd") ||
        (has_fix && !parse_double(fix_depth, fixed_depth))) {
        env.err << kLocateUsage;
        return kExitUsage;
    }
    if (const std::string bad = bad_start(start, has_fix, fixed_depth); !bad.empty()) {
        env.err << bad << '\n';
        return kExitUsage;
    }

    std::string arr_text;
    // The phase list is read before the Session is built, so an unreadable file fails without
    // loading any configuration.
    if (Status s = read_whole_file(args[0], arr_text); !s) {
        env.err << "Cannot read the phase list '" << args[0] << "': " << s.message() << '\n';
        return kExitFailure;
    }
    Session session(env, configuration);
    TravelTimeTables tables;
    tables.load(has_tables ? tables_path : travel_time_folder(session.settings()));
    print_problems(tables, env);
    // Unlike tt and the exports, locate refuses to run when any table reports a problem.
    if (!tables.problems.empty()) {
        env.err << "Nothing was located: every travel-time table must be usable\n";
        return kExitFailure;
    }
    StationTable stations;
    if (has_stations) {
        if (Status s = read_station_file(station_path, stations); !s) {
            env.err << s.message() << '\n';
            return kExitFailure;
        }
        // This runs after the station file is read and before read_arr_text, which matches picks
        // against these channels.
        add_channels_of(arr_text, stations);
    } else {
        if (!session.open_databases(false) || !session.load_stations(stations)) return kExitFailure;
        // An empty station table from the database would leave every pick unmatched, so it is
        // rejected early with a hint.
        if (stations.count() == 0) {
            env.err << "The station table (SITE) of the main database is empty; give a station file with --stations\n";
            return kExitFailure;
        }
    }
    KROPhases picks;
    ArrReadReport read;
    read_arr_text(arr_text, stations, tables.names, picks, read);
    for (const std::string& p : read.problems) env.err << args[0] << ": " << p << '\n';
    if (read.unmatched > 0)
        env.err << args[0] << ": " << read.unmatched
                << " line(s) name a station, channel or phase that is not known\n";
    // Any problem or any unmatched line stops the run, so a partial phase list is never located.
    if (!read.problems.empty() || read.unmatched > 0) {
        env.err << "Nothing was located: every line of the phase list must be usable\n";
        return kExitFailure;
    }
    // An observation list can come out empty even when every line was read. The message below
    // points at missing tables for the phases.
    const ObservationList observations = collect_observations(picks, stations, tables.names);
    if (observations.items.empty()) {
        env.err << "No included picks to locate (are the travel-time tables of their phases loaded?)\n";
        return kExitFailure;
    }

    // The default start lies under the station of the first observation, at 10 km depth. Its
    // origin time is the first observation's time.
    LocatorStart from;
    const Observation& first = observations.items.front();
    from.latitude = start.empty() ? first.latitude : start[0];
    from.longitude = start.empty() ? first.longitude : start[1];
    from.depth = start.empty() ? 10.0 : start[2];
    from.origin_time = first.time;
    from.grid_search = grid;
    // --fix-depth overrides the start depth, including one given by --start.
    if (has_fix) {
        from.fix_depth = true;
        from.depth = fixed_depth;
    }
    // The inputs are checked before either method runs. A failure prints its message and locates
    // nothing.
    if (Status s = check_location_inputs(observations.items, stations, tables, from); !s) {
        env.err << s.message() << '\n';
        return kExitFailure;
    }
    LocationSolution solution;
    // A progress display is shown only for the grid search and only when err is a terminal.
    // Otherwise it is null, and get() passes nullptr to the locator.
    const auto progress = grid ? TerminalProgress::if_terminal(env.err, kGridSearchCaption) : nullptr;
    // The svd locator returns a Status and can fail here. The gradient locator returns the
    // solution itself. Both results go through check_location_result.
    if (method == "svd") {
        if (Status s = locate_svd(observations.items, tables, from, solution, progress.get()); !s) {
            env.err << s.message() << '\n';
            return kExitFailure;
        }
    } else {
        solution = locate_gradient(observations.items, tables, from, progress.get());
    }
    if (Status s = check_location_result(solution, stations, tables); !s) {
        env.err << s.message() << '\n';
        return kExitFailure;
    }
    // The error ellipse is printed only for the svd method.
    print_solution(solution, method == "svd", stations, tables, env);
    return kExitOk;
}

// Each registration gives the command word, its synopsis and its one-line help text, and binds the
// handler above.
KRO_CLI_COMMAND(tt, "[--tables DIR] PHASE DIST DEPTH | --model NAME --depth KM --distance DEG [--phases P,S,...]",
                "travel time (s) of a phase at a distance (degrees) and depth (km); fails where its curve has none. "
                "With --model: every arrival computed from an Earth model",
                run_tt);
KRO_CLI_COMMAND(distaz, "LAT1 LON1 LAT2 LON2", "distance (degrees), azimuth and back azimuth between two points",
                run_distaz);
KRO_CLI_COMMAND(magnitude, "[--calibration DIR] TYPE VALUES...",
                "a station magnitude (ms, mb, mplp, mpsp, coda, mwa), energy class (class, class-vegik) or the "
                "event's magnitudes (event)",
                run_magnitude);
KRO_CLI_COMMAND(locate,
                "FILE.arr [--stations FILE] [--tables DIR] [--method gradient|svd] [--grid] [--fix-depth KM] "
                "[--start LAT LON DEPTH] [NAME=VALUE...]",
                "locates the included picks of a phase list with the stations of the main database (or a "
                "station file); prints the hypocentre and the residuals",
                run_locate);

}  // namespace kro::cli
