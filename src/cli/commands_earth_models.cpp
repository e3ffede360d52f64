// kro-cli commands on Earth models: the arrivals of phases computed from a
// model (tt --model), travel-time table sets made from one (tables make)
// and the models of the models folder (models).

#include "cli/commands_earth_models.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <ostream>

#include "cli/options.hpp"
#include "cli/terminal_progress.hpp"
#include "core/app_context.hpp"
#include "core/config.hpp"
#include "core/printf_text.hpp"
#include "location/earth_model.hpp"
#include "location/tau_p.hpp"
#include "location/travel_time_table_writer.hpp"

namespace kro::cli {

namespace {

constexpr const char* kTtModelUsage =
    "usage: kro-cli tt --model NAME --depth KM --distance DEG [--phases P,S,...]\n"
    "  every arrival of the phases (default: the engine's standard list) at the\n"
    "  distance from a source at the depth, computed from the Earth model NAME of\n"
    "  the models folder or the model file NAME (.tvel, .nd)\n";

constexpr const char* kTablesUsage =
    "usage: kro-cli tables make --model NAME --out DIR [--phases P,S,...]\n"
    "                           [--depths FROM:TO:STEP] [--distances FROM:TO:STEP]\n"
    "  writes a travel-time table set of the Earth model NAME into DIR: one curve\n"
    "  file per phase (default: the engine's standard list) and the phaselist;\n"
    "  depths in km (default 0:700:5), distances in degrees (default 0:180:0.5)\n"
    "       kro-cli tables register NAME DIR\n"
    "  adds the table set in DIR to the sets of KRO.INI (GODOGRAPH) under NAME,\n"
    "  unless a set of that folder is there; the set in use stays the same\n";

// KRO.INI keeps the folder of a table set in at most this many characters.
constexpr std::size_t kMaxTableFolder = 120;

constexpr const char* kDefaultDepths = "0:700:5";
constexpr const char* kDefaultDistances = "0:180:0.5";

// Each call loads the configuration from the executable's path only to find program_folder, under
// which the models folder lies. run_tt_model and run_tables reach it through load_model.
std::string models_folder(Env& env) {
    AppContext ctx(env.messenger);
    load_configuration(ctx, {env.executable_path}, env.executable_path);
    return earth_model_folder(native_path(ctx.settings.program_folder));
}

// %g drops trailing zeros, so 700 prints as "700" and 0.5 as "0.5".
std::string number(double value) { return printf_text("%g", value); }

// The names of --phases (comma-separated), else the standard list; false,
// with the reason, for an empty name or one given twice.
bool phase_names(bool given, const std::string& text, std::vector<std::string>& phases, Env& env) {
    // The vector is cleared first, so it holds only the names of this call.
    phases.clear();
    if (!given) {
        phases = standard_phase_names();
        return true;
    }
    // "P,S" yields P and then S. "P,,S" stops at the empty second name, and a trailing comma, as
    // in "P,", ends with an empty name that is also refused.
    std::size_t at = 0;
    while (true) {
        const std::size_t comma = text.find(',', at);
        const std::string name = text.substr(at, comma == std::string::npos ? std::string::npos : comma - at);
        if (name.empty()) {
            env.err << "--phases takes phase names separated by commas: '" << text << "' holds an empty one\n";
            return false;
        }
        for (const std::string& earlier : phases)
            if (earlier == name) {
                env.err << "--phases names " << name << " twice\n";
                return false;
            }
        phases.push_back(name);
        if (comma == std::string::npos) return true;
        at = comma + 1;
    }
}

// FROM:TO:STEP of `option` within [low, high]; false, with the reason.
bool range_values(const std::string& option, const std::string& text, double low, double high,
                  std::vector<double>& values, Env& env) {
    // The text needs exactly two colons: "0:700:5" gives from 0, to 700 and step 5, while "0:700"
    // and "0:700:5:1" are refused. axis_values then checks the range against [low, high] and fills
    // the values.
    AxisRange range;
    const std::size_t first = text.find(':');
    const std::size_t second = first == std::string::npos ? first : text.find(':', first + 1);
    if (second == std::string::npos || text.find(':', second + 1) != std::string::npos ||
        !parse_double(text.substr(0, first), range.from) ||
        !parse_double(text.substr(first + 1, second - first - 1), range.to) ||
        !parse_double(text.substr(second + 1), range.step)) {
        env.err << option << " takes FROM:TO:STEP, three numbers (as "
                << (option == "--depths" ? kDefaultDepths : kDefaultDistances) << "), not '" << text << "'\n";
        return false;
    }
    if (Status s = axis_values(range, low, high, values); !s) {
        env.err << option << " " << text << ": " << s.message() << '\n';
        return false;
    }
    return true;
}

// name is passed to load_earth_model together with the models folder. Any failure prints the
// status message.
bool load_model(Env& env, const std::string& name, EarthModel& model) {
    if (Status s = load_earth_model(models_folder(env), name, model); !s) {
        env.err << s.message() << '\n';
        return false;
    }
    return true;
}

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

int run_tt_model(const std::vector<std::string>& input, Env& env) {
    std::vector<std::string> args = input;
    std::string name, depth_text, distance_text, phases_text;
    bool has_model = false, has_depth = false, has_distance = false, has_phases = false;
    const bool ok = take_option(args, "--model", name, has_model) &&
                    take_option(args, "--depth", depth_text, has_depth) &&
                    take_option(args, "--distance", distance_text, has_distance) &&
                    take_option(args, "--phases", phases_text, has_phases);
    double depth = 0.0, distance = 0.0;
    // A missing required option, an unparsable number or a leftover argument all print the usage.
    if (!ok || !args.empty() || !has_model || !has_depth || !has_distance || !parse_double(depth_text, depth) ||
        !parse_double(distance_text, distance)) {
        env.err << kTtModelUsage;
        return kExitUsage;
    }
    // The negated tests also reject NaN. The depth must also be finite, while the distance is
    // bounded to 0-180 degrees.
    if (!(depth >= 0.0 && std::isfinite(depth))) {
        env.err << "--depth takes a depth of 0 km or more\n";
        return kExitUsage;
    }
    if (!(distance >= 0.0 && distance <= 180.0)) {
        env.err << "--distance takes degrees from 0 to 180\n";
        return kExitUsage;
    }
    std::vector<std::string> phases;
    if (!phase_names(has_phases, phases_text, phases, env)) return kExitUsage;
    EarthModel model;
    if (!load_model(env, name, model)) return kExitFailure;
    // The name is copied before model is moved into TauPModel, because model is not read after the
    // move.
    const std::string model_name = model.name;
    TauPModel taup(std::move(model));
    std::vector<Arrival> arrivals;
    if (Status s = taup.arrivals(depth, distance, phases, arrivals); !s) {
        env.err << s.message() << '\n';
        return kExitFailure;
    }
    // A successful computation can still find no arrivals. That case is a failure, with the phases
    // listed.
    if (arrivals.empty()) {
        env.err << "None of the phases " << joined(phases) << " arrives at " << number(distance) << " degrees from "
                << number(depth) << " km depth in the model " << model_name << '\n';
        return kExitFailure;
    }
    // The two heading rows use the same widths as the data rows, so the columns line up.
    constexpr const char* kHead = "%8s %7s   %-8s %10s %10s %8s %9s\n";
    env.out << printf_text(kHead, "Distance", "Depth", "Phase", "Travel", "Ray Param", "Takeoff", "Incident")
            << printf_text(kHead, "(deg)", "(km)", "Name", "Time (s)", "p (s/deg)", "(deg)", "(deg)");
    for (const Arrival& a : arrivals)
        env.out << printf_text("%8.2f %7.1f   %-8s %10.2f %10.3f %8.2f %9.2f\n", a.distance, a.depth, a.phase.c_str(),
                               a.time, a.ray_parameter, a.takeoff, a.incidence);
    return kExitOk;
}

// tables register NAME DIR: the set becomes one of those the settings offer.
int run_tables_register(const std::vector<std::string>& args, Env& env) {
    // The caller passes exactly three arguments: args[0] is "register", args[1] the name and
    // args[2] the folder.
    const std::string& name = args[1];
    std::error_code ec;
    // The folder is made absolute and lexically normalised, so a relative or dotted path compares
    // in one form against the folders in KRO.INI.
    const std::filesystem::path absolute = std::filesystem::absolute(args[2], ec).lexically_normal();
    const std::string folder = absolute.string();
    if (ec || !std::filesystem::is_regular_file(absolute / "phaselist", ec)) {
        env.err << "\"" << args[2] << "\" is no travel-time table set (it has no phaselist)\n";
        return kExitFailure;
    }
    // Limits: the folder may hold at most kMaxTableFolder characters, and the name 1 to 127
    // characters with no line break.
    if (folder.size() > kMaxTableFolder || name.empty() || name.size() > 127 ||
        name.find_first_of("\r\n") != std::string::npos) {
        env.err << "KRO.INI keeps a set's name in 1 to 127 characters on one line and its folder in at most "
                << kMaxTableFolder << " characters: \"" << folder << "\" is not registered\n";
        return kExitFailure;
    }
    AppContext ctx(env.messenger);
    load_configuration(ctx, {env.executable_path}, env.executable_path);
    // A negative Total# is treated as 0.
    const int total = std::max(0, ctx.ini.get_int("GODOGRAPH", "Total#", 0));
    // A folder already listed under any index below Total# is reported with exit OK and nothing is
    // written. Names are not compared, so the same name can be listed for two folders.
    for (int i = 0; i < total; ++i)
        if (native_path(ctx.ini.get_text("GODOGRAPH", "DIR" + std::to_string(i), "", 120)) == folder) {
            env.out << "travel-time set " << i << " already holds " << folder << '\n';
            return kExitOk;
        }
    // The new set takes index Total#: with Total# = 3 it writes NAME3 and DIR3, then sets Total#
    // to 4.
    const std::string set = std::to_string(total);
    Status s = ctx.ini.write("GODOGRAPH", "NAME" + set, name);
    if (s) s = ctx.ini.write("GODOGRAPH", "DIR" + set, folder);
    // Total# is written last and only after both keys succeed. A failure therefore leaves the
    // count unchanged.
    if (s) s = ctx.ini.write("GODOGRAPH", "Total#", std::to_string(total + 1));
    if (!s) {
        env.err << "KRO.INI was not changed fully: " << s.message() << '\n';
        return kExitFailure;
    }
    env.out << "travel-time set " << set << ": " << name << " (" << folder << "), written into " << ctx.ini.path()
            << '\n';
    return kExitOk;
}

int run_tables(const std::vector<std::string>& input, Env& env) {
    // register is taken only with exactly three arguments. Any other form goes through the make
    // parsing and, failing there, prints the usage.
    if (input.size() == 3 && input[0] == "register") return run_tables_register(input, env);
    std::vector<std::string> args = input;
    std::string name, out, phases_text, depths_text = kDefaultDepths, distances_text = kDefaultDistances;
    bool has_model = false, has_out = false, has_phases = false, has_depths = false, has_distances = false;
    const bool ok = take_option(args, "--model", name, has_model) && take_option(args, "--out", out, has_out) &&
                    take_option(args, "--phases", phases_text, has_phases) &&
                    take_option(args, "--depths", depths_text, has_depths) &&
                    take_option(args, "--distances", distances_text, has_distances);
    // After the options, exactly one word must remain, and it must be "make".
    if (!ok || args.size() != 1 || args[0] != "make" || !has_model || !has_out) {
        env.err << kTablesUsage;
        return kExitUsage;
    }
    TableSetRequest request;
    // Depths must lie within 0 to 6371 km and distances within 0 to 180 degrees. A bad --phases,
    // --depths or --distances is a usage error.
    if (!phase_names(has_phases, phases_text, request.phases, env) ||
        !range_values("--depths", depths_text, 0.0, 6371.0, request.depths, env) ||
        !range_values("--distances", distances_text, 0.0, 180.0, request.distances, env))
        return kExitUsage;
    // The folder is checked before the model is read and the work begins.
    TableSetPlan plan;
    // plan is handed to write_table_set and later supplies the folder and curve names for the
    // report.
    if (Status s = plan_table_set(out, request, plan); !s) {
        env.err << s.message() << '\n';
        return kExitFailure;
    }
    EarthModel model;
    if (!load_model(env, name, model)) return kExitFailure;
    // The last depth must lie strictly above the core-mantle boundary; equal to model.cmb is
    // refused.
    if (!(request.depths.back() < model.cmb)) {
        env.err << "The depths reach " << number(request.depths.back()) << " km; sources of the model " << model.name
                << " must lie above its core-mantle boundary at " << number(model.cmb) << " km\n";
        return kExitFailure;
    }
    request.model_name = model.name;
    TauPModel taup(std::move(model));
    // The lambda holds taup by reference, so it is valid only while taup lives. Each curve name is
    // expanded by phases_of_curve before the arrivals are computed.
    const PhaseArrivals arrivals = [&taup](double depth, double distance, const std::string& phase,
                                           std::vector<Arrival>& found) {
        return taup.arrivals(depth, distance, phases_of_curve(phase), found);
    };
    const auto progress = TerminalProgress::if_terminal(env.err, "Travel times (depths)");
    if (Status s = write_table_set(out, request, arrivals, progress.get(), &plan); !s) {
        env.err << s.message() << '\n';
        return kExitFailure;
    }
    std::string curves;
    for (std::size_t i = 0; i < request.phases.size(); ++i)
        curves += (i ? ", " : "") + request.phases[i] + " (" + plan.curve_names[i] + ")";
    env.out << "wrote the travel-time table set of the model " << request.model_name << " to " << plan.folder << '\n'
            << "phases     " << request.phases.size() << ": " << curves << ", listed in phaselist\n"
            << "depths     " << request.depths.size() << " from " << number(request.depths.front()) << " to "
            << number(request.depths.back()) << " km\n"
            << "distances  " << request.distances.size() << " from " << number(request.distances.front()) << " to "
            << number(request.distances.back()) << " degrees\n";
    return kExitOk;
}

int run_models(const std::vector<std::string>& args, Env& env) {
    // Any argument is a usage error.
    if (!args.empty()) {
        env.err << "usage: kro-cli models\n";
        return kExitUsage;
    }
    const std::string folder = models_folder(env);
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        env.err << "The models folder \"" << folder << "\" does not exist\n";
        return kExitFailure;
    }
    const std::vector<std::string> names = earth_model_names(folder);
    // An empty folder is not a failure: it prints a note on env.err and still exits OK.
    if (names.empty()) env.err << "The models folder \"" << folder << "\" holds no model (NAME.tvel or NAME.nd)\n";
    for (const std::string& name : names) env.out << name << '\n';
    return kExitOk;
}

// The tables command covers both forms, make and register, and run_tables tells them apart.
KRO_CLI_COMMAND(tables,
                "make --model NAME --out DIR [--phases P,S,...] [--depths FROM:TO:STEP] [--distances FROM:TO:STEP] "
                "| register NAME DIR",
                "writes a travel-time table set (curve files and phaselist) computed from an Earth model; names a "
                "set in KRO.INI",
                run_tables);
KRO_CLI_COMMAND(models, "", "the Earth models of the models folder", run_models);

}  // namespace kro::cli
