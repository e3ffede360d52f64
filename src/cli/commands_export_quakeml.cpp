// kro-cli export quakeml: the event of the main database, with its picks,
// written as a QuakeML 1.2 file.

#include <ostream>

#include "cli/commands_export.hpp"
#include "cli/options.hpp"
#include "cli/session.hpp"
#include "db/database.hpp"
#include "exchange/quakeml.hpp"
#include "exchange/quakeml_source.hpp"
#include "location/travel_time_tables.hpp"

namespace kro::cli {

namespace {

constexpr const char* kUsage =
    "usage: kro-cli export quakeml EVENTID FILE [--authority NAME] [--network CODE] [--tables DIR] [NAME=VALUE...]\n"
    "  Writes the event EVENTID of the main database (origin, picks, amplitudes and\n"
    "  magnitudes) to FILE as QuakeML 1.2. Identifiers are smi:NAME/EVENTID/...\n"
    "  (NAME \"local\" unless given); every waveform stream gets the network CODE\n"
    "  (\"XX\" unless given). Stations come from the main database, phase names from\n"
    "  the configured travel-time folder (GODOGRAPH) or --tables.\n";

}  // namespace

int run_export_quakeml(const std::vector<std::string>& input, Env& env) {
    // The take_ helpers below remove the words they recognise. That is why a copy is taken, so
    // only EVENTID and FILE remain.
    std::vector<std::string> args = input;
    const std::vector<std::string> configuration = take_configuration_args(args);
    // --authority and --network are written straight into the options. When they are absent, the
    // fields keep whatever QuakeMlOptions holds by default.
    QuakeMlOptions options;
    std::string tables_folder;
    bool has_authority = false, has_network = false, has_tables = false;
    const bool options_ok = take_option(args, "--authority", options.authority, has_authority) &&
                            take_option(args, "--network", options.network, has_network) &&
                            take_option(args, "--tables", tables_folder, has_tables);
    // Exactly two positional words must remain, EVENTID and FILE. An empty string in either place
    // is a usage error.
    if (!options_ok || args.size() != 2 || args[0].empty() || args[1].empty()) {
        env.err << kUsage;
        return kExitUsage;
    }
    const std::string& eventid = args[0];
    const std::string& path = args[1];

    Session session(env, configuration);
    StationTable stations;
    if (!session.open_databases(false) || !session.load_stations(stations)) return kExitFailure;
    TravelTimeTables tables;
    // An explicit --tables folder wins over the configured travel-time folder. Problems with the
    // tables are only warnings here.
    tables.load(has_tables ? tables_folder : travel_time_folder(session.settings()));
    for (const std::string& p : tables.problems) env.err << "travel-time table not usable: " << p << '\n';

    StoredEvent stored;
    // read_stored_event reports database failures by throwing DbError, unlike the Status-returning
    // calls around it, so it alone is wrapped in try/catch.
    try {
        stored = read_stored_event(session.database(), eventid, stations, tables.names);
    } catch (const DbError& e) {
        env.err << e.what() << '\n';
        return kExitFailure;
    }
    // An event with neither an ORIGIN nor an ARRIVAL row is treated as absent, not as an empty
    // event.
    if (!stored.found) {
        env.err << "Event '" << eventid << "' is not in the main database (no ORIGIN or ARRIVAL row)\n";
        return kExitFailure;
    }
    // Arrival rows naming unknown stations, channels or phases are counted and reported. The
    // export still goes on without them.
    if (stored.skipped > 0)
        env.err << stored.skipped
                << " ARRIVAL row(s) name a station, channel or phase that is not known; they are not exported\n";

    std::string text;
    QuakeMlReport report;
    // The whole document is built in memory first. If that fails, no file is touched, which is why
    // the message says nothing was written.
    if (Status s = quakeml_text(stored.event, stations, tables.names, stored.errors, options, text, &report); !s) {
        env.err << "Nothing was written: " << s.message() << '\n';
        return kExitFailure;
    }
    // The file is written only once the text is complete. A write failure is reported with its own
    // message.
    if (Status s = write_quakeml_file(path, text); !s) {
        env.err << s.message() << '\n';
        return kExitFailure;
    }
    // The notes from building the text are printed only after a successful write, followed by the
    // counts. The origin clause shows its arrival count only when the event has an origin.
    for (const std::string& note : report.notes) env.err << note << '\n';
    env.out << "wrote event " << eventid << " to " << path << ": " << report.picks << " pick(s), "
            << (report.origin ? "1 origin with " + std::to_string(report.arrivals) + " arrival(s), " : "no origin, ")
            << report.amplitudes << " amplitude(s), " << report.station_magnitudes << " station magnitude(s), "
            << report.magnitudes << " magnitude(s)\n";
    return kExitOk;
}

}  // namespace kro::cli
