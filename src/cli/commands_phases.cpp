// kro-cli phases: show, save and export the pick list of an event of the
// main database, and store the event in the CSS 3.0 database, through the
// storage code of the phase-list window.

#include "cli/commands_phases.hpp"

#include <ostream>

#include "cli/options.hpp"
#include "cli/session.hpp"
#include "db/database.hpp"
#include "db/next_id.hpp"
#include "exchange/css_database.hpp"
#include "exchange/phase_list_save.hpp"
#include "location/travel_time_tables.hpp"
#include "phases/phase_list_rows.hpp"
#include "phases/phase_storage.hpp"

namespace kro::cli {

namespace {

constexpr const char* kUsage =
    "usage: kro-cli phases show EVENTID [--tables DIR] [NAME=VALUE...]\n"
    "       kro-cli phases save FILE.arr --event EVENTID [--tables DIR] [NAME=VALUE...]\n"
    "       kro-cli phases export EVENTID FILE.arr [--tables DIR] [NAME=VALUE...]\n"
    "       kro-cli phases save-css EVENTID [--tables DIR] [NAME=VALUE...]\n"
    "  show    the event's picks as the phase list shows them (tab-separated)\n"
    "  save    the picks of a phase-list file become the event's picks in the main\n"
    "          database (and in the CSS 3.0 database when DATABASE SAVETOCSSDB says so)\n"
    "  export  the event's picks from the main database into a phase-list file\n"
    "  save-css  the event of the main database (origin and picks) stored in the\n"
    "          CSS 3.0 database (DATABASE ODBC_CSS); its orid is recorded in the main one\n"
    "  Stations come from the main database, phase names and their curves from the\n"
    "  configured travel-time folder (GODOGRAPH) or --tables.\n";

// The databases, station table, phase names and current event one command works on.
struct PhasesRun {
    // Only the session is built here; databases, stations and tables stay empty until open() is
    // called.
    PhasesRun(Env& env, const std::vector<std::string>& configuration) : session(env, configuration) {}

    // Databases and stations must load first, since the event is sized by the station count;
    // --tables overrides the configured travel-time folder, and unusable tables are only reported,
    // never fatal.
    bool open(const std::string& tables_folder) {
        if (!session.open_databases(false) || !session.load_stations(stations)) return false;
        tables.load(tables_folder.empty() ? travel_time_folder(session.settings()) : tables_folder);
        for (const std::string& p : tables.problems) session.env().err << "travel-time table not usable: " << p << '\n';
        event.size_station_values(stations.count());
        Database& db = session.database();
        // New arrival ids come from the main database; the lambda holds a reference to the
        // session's database, so it stays usable only while this run exists.
        event.picks.set_arid_source([&db] { return next_arid(db); });
        return true;
    }

    // Bundles references to the members the storage code works on; a fresh scope is cheap and
    // always sees the current event.
    PhaseListScope scope() { return PhaseListScope{event, stations, tables.names, notifier, messages}; }

    // The boxes the storage showed, on the error stream.
    void print_messages() {
        for (const auto& box : messages.boxes) session.env().err << box.text << '\n';
        // Clearing after printing makes each message appear once, although this is called after
        // every storage step.
        messages.boxes.clear();
    }

    Session session;
    StationTable stations;
    TravelTimeTables tables;
    CurrentEvent event;
    EventNotifier notifier;
    RecordingMessenger messages;
};

// The event id must be set before loading, because the loader takes it from the event; found tells
// a missing event apart from a failed read, and messages are printed in both cases.
bool load_event(PhasesRun& run, const std::string& eventid) {
    run.event.event_id = eventid;
    bool found = false;
    const Status loaded = load_phases_from_main(run.session.database(), run.scope(), &found);
    run.print_messages();
    if (!loaded) return false;
    if (!found) {
        run.session.env().err << "Event '" << eventid << "' is not in the main database (no ORIGIN or ARRIVAL row)\n";
        return false;
    }
    return true;
}

// Prints a header of "State" plus the phase-list titles, then one tab-separated row per pick.
int show(PhasesRun& run, const std::string& eventid) {
    if (!load_event(run, eventid)) return kExitFailure;
    std::ostream& out = run.session.env().out;
    out << "State";
    for (std::string_view title : phase_list_titles()) out << '\t' << title;
    out << '\n';
    for (const SEISMIC_PHASE& p : run.event.picks) {
        const RowState state = row_state(p);
        // Any state other than Included or NotIncluded is printed as predicted.
        out << (state == RowState::Included ? "included" : state == RowState::NotIncluded ? "excluded" : "predicted");
        for (const std::string& cell : phase_row_texts(p, run.stations, run.tables.names)) out << '\t' << cell;
        out << '\n';
    }
    return kExitOk;
}

// Only the event's origin is loaded here, not its picks, because the picks of the file become the
// event's picks.
int save(PhasesRun& run, const std::string& path, const std::string& eventid) {
    Database& db = run.session.database();
    run.event.event_id = eventid;
    try {
        load_event_origin(db, run.event);
    } catch (const DbError& e) {
        run.session.env().err << e.what() << '\n';
        return kExitFailure;
    }
    ArrReadReport read;
    if (Status s = read_phase_file(path, run.scope(), false, &read); !s) {
        run.session.env().err << s.message() << '\n';
        return kExitFailure;
    }
    // Problems and unmatched lines are reported, yet the save still goes ahead with the lines that
    // were read.
    for (const std::string& p : read.problems) run.session.env().err << path << ": " << p << '\n';
    if (read.unmatched > 0)
        run.session.env().err << read.unmatched
                              << " line(s) name a station, channel or phase that is not known; they were skipped\n";
    MainSaveReport report;
    // The save_to_css setting decides whether the CSS 3.0 database is written as well;
    // report.css_written tells whether it was.
    const Status saved = save_phase_list(db, run.scope(), run.session.settings().save_to_css, &report);
    run.print_messages();
    if (!saved) return kExitFailure;
    run.session.env().out << "saved " << report.rows << " pick(s) of event " << eventid << " (orid " << run.event.orid
                          << ") in the main database" << (report.css_written ? " and in the CSS 3.0 database" : "")
                          << '\n';
    return kExitOk;
}

int save_css(PhasesRun& run, const std::string& eventid) {
    Database& db = run.session.database();
    std::ostream& err = run.session.env().err;
    // The connection is checked before the event is loaded, so nothing is read when the CSS
    // database is missing.
    if (!db.css_connected()) {
        err << "The CSS 3.0 database is not connected (DATABASE ODBC_CSS and USER_CSS)\n";
        return kExitFailure;
    }
    if (!load_event(run, eventid)) return kExitFailure;
    const Status saved = save_event_css(db, run.scope());
    run.print_messages();
    if (!saved) {
        err << "The event " << eventid << " was not stored in the CSS 3.0 database: " << saved.message() << '\n';
        return kExitFailure;
    }
    // This second step runs after the CSS store has succeeded, so its failure leaves the event in
    // the CSS database without its identifiers in the main one, as the message says.
    const Status recorded = record_css_identifiers(db, run.scope());
    run.print_messages();
    if (!recorded) {
        err << "The event " << eventid << " was stored in the CSS 3.0 database, but its identifiers could not be "
               "written into the main database\n";
        return kExitFailure;
    }
    int picks = 0;
    // Only picks with a nonzero own field are counted.
    for (const SEISMIC_PHASE& p : run.event.picks) picks += p.own != 0 ? 1 : 0;
    run.session.env().out << "stored event " << eventid << " as orid " << run.event.orid << " with " << picks
                          << " pick(s) in the CSS 3.0 database\n";
    return kExitOk;
}

int export_file(PhasesRun& run, const std::string& eventid, const std::string& path) {
    if (!load_event(run, eventid)) return kExitFailure;
    if (Status s = write_arr_file(path, run.event.picks, run.stations, run.tables.names); !s) {
        run.session.env().err << s.message() << '\n';
        return kExitFailure;
    }
    run.session.env().out << "wrote " << run.event.picks.count() << " pick(s) of event " << eventid << " to " << path
                          << '\n';
    return kExitOk;
}

}  // namespace

// Options and NAME=VALUE arguments are removed first, leaving the action and its positional
// arguments.
int run_phases(const std::vector<std::string>& input, Env& env) {
    std::vector<std::string> args = input;
    const std::vector<std::string> configuration = take_configuration_args(args);
    std::string tables, eventid;
    bool has_tables = false, has_event = false;
    const bool options_ok =
        take_option(args, "--tables", tables, has_tables) && take_option(args, "--event", eventid, has_event);
    const std::string action = args.empty() ? std::string() : args[0];
    // For example "save f.arr --event 42" leaves {"save", "f.arr"} with has_event set and eventid
    // "42"; save needs a non-empty --event, and the other three actions refuse --event.
    const bool shape_ok = options_ok && ((action == "show" && args.size() == 2 && !has_event) ||
                                         (action == "save" && args.size() == 2 && has_event && !eventid.empty()) ||
                                         (action == "export" && args.size() == 3 && !has_event) ||
                                         (action == "save-css" && args.size() == 2 && !has_event));
    if (!shape_ok) {
        env.err << kUsage;
        return kExitUsage;
    }
    PhasesRun run(env, configuration);
    if (!run.open(tables)) return kExitFailure;
    if (action == "show") return show(run, args[1]);
    if (action == "save") return save(run, args[1], eventid);
    if (action == "save-css") return save_css(run, args[1]);
    // The shape check leaves export as the only action that reaches this line.
    return export_file(run, args[1], args[2]);
}

KRO_CLI_COMMAND(phases, "show|save|export|save-css ...",
                "the pick list of an event in the main database: show EVENTID, save FILE.arr --event EVENTID, "
                "export EVENTID FILE.arr, save-css EVENTID (into the CSS 3.0 database)",
                run_phases);

}  // namespace kro::cli
