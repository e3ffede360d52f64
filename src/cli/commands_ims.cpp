// kro-cli import-ims: the picks and hypocentre one event of an IMS 1.0
// bulletin gives, printed, and with --save stored in the main database as
// the phase-list window saves them.

#include <cstdio>
#include <functional>
#include <limits>
#include <ostream>
#include <sstream>

#include "cli/options.hpp"
#include "cli/session.hpp"
#include "core/profile_file.hpp"
#include "db/database.hpp"
#include "db/next_id.hpp"
#include "exchange/ims_bulletin.hpp"
#include "exchange/phase_list_save.hpp"
#include "location/station_file.hpp"
#include "location/travel_time_tables.hpp"
#include "phases/phase_storage.hpp"
#include "phases/station_names.hpp"

namespace kro::cli {

namespace {

constexpr const char* kUsage =
    "usage: kro-cli import-ims FILE [--event N] [--save] [--stations FILE] [--tables DIR] [NAME=VALUE...]\n"
    "  Prints the hypocentre and the picks event N (1 = the first) of an IMS 1.0\n"
    "  bulletin gives; --event may be left out when the bulletin holds one event.\n"
    "  --save stores them in the main database under the bulletin's event identifier.\n"
    "  Stations come from the main database, or from a station file with\n"
    "  \"STA LAT LON ELEV_KM CHAN...\" per line; phase names and their curves from\n"
    "  the configured travel-time folder (GODOGRAPH) or --tables.\n";

// %.* takes the number of decimals as an argument. For example, fixed(3.14159, 2) gives "3.14".
std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// The identifier is trimmed. The region follows after one space, but only when the bulletin gives
// one.
std::string event_title(const ImsEvent& e) { return trim(e.identifier) + (e.region.empty() ? "" : " " + e.region); }

// Station, channel, phase, time, inclusion and weight class are always printed. The optional
// fields after them appear only when their flag is set or their value is positive.
std::string pick_text(const SEISMIC_PHASE& p, const StationTable& stations, const PhaseNameTable& names) {
    std::string s = station_name(stations, p.station_index) + " " + channel_name(stations, p.station_index,
                                                                                  p.channel_index) +
                    " " + names.phase_name(p.phase_index) + " " + time_text(p.time) + " " +
                    (p.included ? "included" : "not-included") + " weight " + std::to_string(p.weight_class);
    if (p.amplitude_measured)
        s += " amplitude " + fixed(p.amplitude, 4) + " um period " + fixed(p.period, 2) + " s";
    if (p.azimuth_valid) s += " azimuth " + fixed(p.azimuth, 1) + " deg";
    // distance, mb and Ms have no validity flag here, so a value of 0 or less counts as absent and
    // is left out.
    if (p.distance > 0.0f) s += " distance " + fixed(p.distance, 2) + " deg";
    if (p.residual_valid) s += " residual " + fixed(p.residual, 2) + " s";
    if (p.mb > 0.0f) s += " mb " + fixed(p.mb, 1);
    if (p.ms > 0.0f) s += " Ms " + fixed(p.ms, 1);
    return s;
}

}  // namespace

int run_import_ims(const std::vector<std::string>& input, Env& env) {
    std::vector<std::string> args = input;
    const std::vector<std::string> configuration = take_configuration_args(args);
    std::string event_text, station_path, tables_path;
    bool has_event = false, has_stations = false, has_tables = false;
    const bool options_ok = take_option(args, "--event", event_text, has_event) &&
                            take_option(args, "--stations", station_path, has_stations) &&
                            take_option(args, "--tables", tables_path, has_tables);
    // --save is a bare flag. It is taken after the options that carry values, so none of their
    // values is mistaken for it.
    const bool save = take_flag(args, "--save");
    // The default is the first event. The lower bound of 1 makes --event 0 a usage error. The
    // upper bound is only checked once the bulletin has been read.
    int event_number = 1;
    if (!options_ok || args.size() != 1 ||
        (has_event && !parse_int(event_text, 1, std::numeric_limits<int>::max(), event_number))) {
        env.err << kUsage;
        return kExitUsage;
    }
    const std::string& path = args[0];
    ImsBulletin bulletin;
    if (Status s = read_ims_bulletin(path, bulletin); !s) {
        env.err << s.message() << '\n';
        return kExitFailure;
    }
    for (const std::string& p : bulletin.problems) env.err << path << ": " << p << '\n';
    // A read can succeed and still find no EVENT line. The count of zero below is what tells the
    // caller that this is no bulletin.
    const int count = static_cast<int>(bulletin.events.size());
    if (count == 0) {
        env.err << path << ": no EVENT line; this is no IMS 1.0 bulletin\n";
        return kExitFailure;
    }
    // Without --event, a bulletin with several events is ambiguous. The events are listed with
    // their 1-based numbers and the usage code is returned, so the user can pick one.
    if (!has_event && count > 1) {
        env.err << path << " holds " << count << " events; choose one with --event N:\n";
        for (int i = 0; i < count; ++i)
            env.err << "  " << i + 1 << ": " << event_title(bulletin.events[static_cast<std::size_t>(i)]) << '\n';
        return kExitUsage;
    }
    // The range check that parse_int cannot do. For example, --event 3 on a bulletin of two events
    // fails here.
    if (event_number > count) {
        env.err << "--event " << event_number << ": " << path << " holds " << count << " event(s)\n";
        return kExitFailure;
    }
    // --event is 1-based and the vector is 0-based, so --event 1 selects events[0].
    const ImsEvent& source = bulletin.events[static_cast<std::size_t>(event_number - 1)];

    Session session(env, configuration);
    StationTable stations;
    // When a station file is given it is read first, and its stations replace those of the
    // database.
    if (has_stations) {
        if (Status s = read_station_file(station_path, stations); !s) {
            env.err << s.message() << '\n';
            return kExitFailure;
        }
    }
    // The database is opened only when it is needed: for --save it receives the rows, and without
    // --stations it supplies the stations. With --stations and no --save it is never opened.
    if (save || !has_stations) {
        if (!session.open_databases(false)) return kExitFailure;
        if (!has_stations && !session.load_stations(stations)) return kExitFailure;
    }
    TravelTimeTables tables;
    tables.load(has_tables ? tables_path : travel_time_folder(session.settings()));
    for (const std::string& p : tables.problems) env.err << "travel-time table not usable: " << p << '\n';

    CurrentEvent event;
    // The per-station values are sized to the station table before any pick is loaded into the
    // event.
    event.size_station_values(stations.count());
    // Without --save this stays empty and load_ims_event gets no orid source. With --save, arids
    // and orids are drawn from the main database through next_arid and next_orid.
    std::function<int()> next_orid_of_save;
    if (save) {
        Database& db = session.database();
        // The lambdas hold db by reference. The session is declared before event and
        // next_orid_of_save, so it outlives both and db stays valid whenever they call it.
        event.picks.set_arid_source([&db] { return next_arid(db); });
        next_orid_of_save = [&db] { return next_orid(db); };
    }
    ImsLoadReport report;
    if (Status s = load_ims_event(source, stations, tables.names, next_orid_of_save, event, report); !s) {
        env.err << path << ": " << s.message() << '\n';
        return kExitFailure;
    }
    for (const std::string& p : report.problems) env.err << path << ": " << p << '\n';
    if (report.unmatched > 0)
        env.err << path << ": " << report.unmatched
                << " phase line(s) name a station or phase that is not known; they give no pick\n";

    // The report is gathered in a stream and written to out only at the end. If the save fails,
    // out receives nothing and only the errors appear.
    std::ostringstream out;
    const Hypocentre& h = event.hypocentre;
    out << "event " << event_title(source) << '\n';
    out << "hypocentre latitude " << fixed(h.latitude, 4) << " deg longitude " << fixed(h.longitude, 4)
        << " deg depth " << fixed(h.depth, 1) << " km origin " << time_text(h.origin_time) << '\n';
    out << report.picks << " pick(s)\n";
    for (const SEISMIC_PHASE& p : event.picks) out << pick_text(p, stations, tables.names) << '\n';
    if (save) {
        // The saved event takes the bulletin's identifier, trimmed, before save_phase_list reads
        // the event.
        event.event_id = trim(source.identifier);
        RecordingMessenger messages;
        EventNotifier notifier;
        MainSaveReport saved;
        // The save_to_css setting of the configuration is passed on, so it decides that part of
        // the save.
        const Status s = save_phase_list(session.database(),
                                         PhaseListScope{event, stations, tables.names, notifier, messages},
                                         session.settings().save_to_css, &saved);
        // Messages recorded during the save are printed whether it succeeded or not, before the
        // failure check.
        for (const auto& box : messages.boxes) env.err << box.text << '\n';
        if (!s) {
            env.err << "Nothing was saved: " << s.message() << '\n';
            return kExitFailure;
        }
        out << "saved " << saved.rows << " pick(s) of event " << event.event_id << " (orid " << event.orid
            << ") in the main database\n";
    }
    env.out << out.str();
    return kExitOk;
}

KRO_CLI_COMMAND_NAMED(import_ims, "import-ims", "FILE [--event N] [--save] [--stations FILE] [--tables DIR]",
                      "the picks and hypocentre of one event of an IMS 1.0 bulletin, printed or saved", run_import_ims);

}  // namespace kro::cli
