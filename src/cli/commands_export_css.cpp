// kro-cli export css: the result tables (origin, arrival, assoc, stamag,
// amplitude) of one event, or of the events of a time range, of the main
// database as CSS 3.0 flat files.

#include <ostream>

#include "cli/commands_export.hpp"
#include "cli/options.hpp"
#include "cli/session.hpp"
#include "db/database.hpp"
#include "exchange/css_flat_files.hpp"
#include "exchange/css_result_export.hpp"
#include "location/travel_time_tables.hpp"

namespace kro::cli {

namespace {

constexpr const char* kUsage =
    "usage: kro-cli export css EVENTID DIR [--tables DIR] [NAME=VALUE...]\n"
    "       kro-cli export css --from T1 --to T2 DIR [--tables DIR] [NAME=VALUE...]\n"
    "  Writes the tables origin, arrival, assoc, stamag and amplitude as CSS 3.0\n"
    "  flat files into the existing folder DIR: EVENTID.Origin ... for one event,\n"
    "  or yyyymmddhhmmss-yyyymmddhhmmss.Origin ... for every event whose origin\n"
    "  time or one of whose picks lies from T1 to T2 (latest origin first).\n"
    "  Events, arrivals and amplitudes are numbered from 1. Picks naming a\n"
    "  station, channel or phase that is not known are left out. Stations come\n"
    "  from the main database, phase names from the configured travel-time\n"
    "  folder (GODOGRAPH) or --tables.\n";

}  // namespace

int run_export_css(const std::vector<std::string>& input, Env& env) {
    // The take_ helpers remove what they recognise from this copy. Afterwards only the positional
    // words are left, and the size check below relies on that.
    std::vector<std::string> args = input;
    const std::vector<std::string> configuration = take_configuration_args(args);
    std::string tables_folder, from_text, to_text;
    bool has_tables = false, has_from = false, has_to = false;
    const bool options_ok = take_option(args, "--tables", tables_folder, has_tables) &&
                            take_option(args, "--from", from_text, has_from) &&
                            take_option(args, "--to", to_text, has_to);
    // Giving either --from or --to means the range form, but the check below still needs both. For
    // example, `--from T1 --to T2 out` leaves args {out}, which has size 1, while `EV1 out` leaves
    // size 2.
    const bool range = has_from || has_to;
    if (!options_ok || has_from != has_to || args.size() != (range ? 1u : 2u)) {
        env.err << kUsage;
        return kExitUsage;
    }
    EpochTime from = 0.0, to = 0.0;
    // Both times must parse as a window. If they do not, the usage exit code is returned and this
    // function adds no text of its own.
    if (range && !parse_window(from_text, to_text, from, to, env)) return kExitUsage;

    Session session(env, configuration);
    StationTable stations;
    if (!session.open_databases(false) || !session.load_stations(stations)) return kExitFailure;
    TravelTimeTables tables;
    // Problems with the tables are reported, but they do not stop the export. Phase names then
    // come from whatever tables.names holds.
    tables.load(has_tables ? tables_folder : travel_time_folder(session.settings()));
    for (const std::string& p : tables.problems) env.err << "travel-time table not usable: " << p << '\n';

    // One load date is taken once, so every row written in this run carries the same value.
    const std::string lddate = css_load_date(local_now());
    // DIR is the last positional word in both forms, so back() finds it for a range and for a
    // single event alike.
    const std::string& folder = args.back();
    CssExportReport report;
    // args[0] is read only in the single-event form, where it is the EVENTID. In the range form it
    // is DIR, which is also back().
    const Status written =
        range ? export_range_css_files(session.database(), stations, tables.names, from, to, folder, lddate, &report)
              : export_event_css_files(session.database(), stations, tables.names, args[0], folder, lddate, &report);
    if (!written) {
        env.err << written.message() << '\n';
        return kExitFailure;
    }
    // The summary path uses "*" in place of a table name, so one pattern stands for all the files
    // written under report.base.
    env.out << "wrote " << report.events << " event(s) with " << report.arrivals << " arrival(s) to "
            << css_result_path(folder, report.base, "*") << '\n';
    return kExitOk;
}

}  // namespace kro::cli
