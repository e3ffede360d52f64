// kro-cli db: creating, describing and counting in the configured databases.

#include <cmath>
#include <cstdint>
#include <ostream>

#include "cli/cli.hpp"
#include "core/app_context.hpp"
#include "db/archive_fill.hpp"
#include "db/database.hpp"
#include "db/next_id.hpp"
#include "db/schema.hpp"

namespace kro::cli {

namespace {

// The same text is printed for every usage error of db, whichever subcommand failed.
constexpr const char* kUsage =
    "usage: kro-cli db init main|css [ARG...] | db info [ARG...] | db nextid KEY [ARG...] | db fill-archive "
    "--channels N --years Y [--start EPOCH] [ARG...]\n";

// Reads KRO.INI with `args` applied as the program's command line.
void load(AppContext& ctx, const std::vector<std::string>& args, const Env& env) {
    std::vector<std::string> command_line{env.executable_path};
    command_line.insert(command_line.end(), args.begin(), args.end());
    load_configuration(ctx, command_line, env.executable_path);
}

// args[0] picks main or css; the rest is the configuration command line.
int run_init(const std::vector<std::string>& args, Env& env) {
    if (args.empty() || (args[0] != "main" && args[0] != "css")) {
        env.err << kUsage;
        return kExitUsage;
    }
    const bool main = args[0] == "main";
    AppContext ctx(env.messenger);
    load(ctx, {args.begin() + 1, args.end()}, env);
    const DatabaseSettings& s = ctx.settings.database;
    // dsn is used only in the messages; the connection is made with the built connection string.
    const std::string dsn = main ? s.odbc : s.odbc_css;
    const std::string connection = main ? main_connection_string(s) : css_connection_string(s);
    // An empty connection string stops before any connection is attempted.
    if (connection.empty()) {
        env.err << "No CSS 3.0 database is configured (DATABASE ODBC_CSS and USER_CSS, or ODBC_CSS= and USER_CSS=)\n";
        return kExitFailure;
    }
    // open throws DbError on failure; catching it here turns the failure into a message and an
    // exit code.
    Connection db;
    try {
        db.open(connection);
    } catch (const DbError& e) {
        env.err << e.what() << '\n';
        return kExitFailure;
    }
    // create_schema writes result; Created is only a starting value.
    SchemaCreation result = SchemaCreation::Created;
    if (Status created = create_schema(db, main ? SchemaKind::Main : SchemaKind::Css, &result); !created) {
        env.err << created.message() << '\n';
        return kExitFailure;
    }
    const char* what = main ? "main" : "CSS 3.0";
    if (result == SchemaCreation::Created)
        env.out << "created the " << what << " tables in " << dsn << '\n';
    else
        env.out << "the " << what << " tables are already in " << dsn << '\n';
    return kExitOk;
}

int run_info(const std::vector<std::string>& args, Env& env) {
    AppContext ctx(env.messenger);
    load(ctx, args, env);
    Database db(ctx);
    // The return value of open_at_startup is not used; main_connected and schema_checked give the
    // outcome. A failed connection exits with no text of its own here.
    db.open_at_startup();
    if (!db.main_connected()) return kExitFailure;
    if (!db.schema_checked()) {
        env.err << "The main database could not be checked (see the message above)\n";
        return kExitFailure;
    }
    env.out << "dbms=" << db.dbms_name() << '\n'
            << "kind=" << static_cast<int>(db.kind()) << '\n'
            << "comment_column=" << column_name(db.comment_column()) << '\n'
            << "css_connected=" << (db.css_connected() ? 1 : 0) << '\n';
    return kExitOk;
}

int run_nextid(const std::vector<std::string>& args, Env& env) {
    if (args.empty()) {
        env.err << kUsage;
        return kExitUsage;
    }
    AppContext ctx(env.messenger);
    load(ctx, {args.begin() + 1, args.end()}, env);
    Database db(ctx);
    db.open_at_startup();
    // args[0] is the counter key; a negative id means no value could be drawn.
    const int id = next_id(db, args[0]);
    if (id >= 0) {
        env.out << id << '\n';
        return kExitOk;
    }
    // Picks the more likely cause: with LOCALLASTID other than 1 and no CSS database, there is no
    // counter table.
    if (ctx.settings.database.local_last_id != 1 && !db.css_connected())
        env.err << "No CSS 3.0 database is connected and LOCALLASTID is not 1: no counter table to draw from\n";
    else
        env.err << "No new value for " << args[0] << ": the counter row is missing or could not be updated\n";
    return kExitFailure;
}

// Reads "--channels N --years Y [--start EPOCH]" from `args`; the rest
// stays for the configuration. False with a message on a missing or bad
// value or a size the generator refuses.
bool parse_fill(const std::vector<std::string>& args, ArchiveFill& fill, std::vector<std::string>& rest, Env& env) {
    bool has_channels = false, has_years = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Any other argument, including an unknown option, goes to rest for the configuration.
        if (a != "--channels" && a != "--years" && a != "--start") {
            rest.push_back(a);
            continue;
        }
        double value = 0;
        // An option given last, or with a value that is not a number such as "--years x", fails.
        if (i + 1 == args.size() || !parse_double(args[i + 1], value)) {
            env.err << a << " takes a number\n" << kUsage;
            return false;
        }
        ++i;
        if (a == "--channels") {
            // Keeps the cast in range: 2.5, 1e12 and NaN all become 0 instead of a truncated or
            // overflowing int, while whole values up to kMaxArchiveChannels+1 pass unchanged to
            // the check below.
            if (value != std::floor(value) || !(std::fabs(value) <= kMaxArchiveChannels + 1.0)) value = 0;
            fill.channels = static_cast<int>(value);
            has_channels = true;
        } else if (a == "--years") {
            fill.years = value;
            has_years = true;
        } else {
            // Without --start, fill.start keeps the default value of ArchiveFill.
            fill.start = value;
        }
    }
    // --channels and --years must both appear; --start is optional.
    if (!has_channels || !has_years) {
        env.err << kUsage;
        return false;
    }
    if (Status checked = check_archive_fill(fill); !checked) {
        env.err << checked.message() << '\n';
        return false;
    }
    return true;
}

int run_fill_archive(const std::vector<std::string>& args, Env& env) {
    ArchiveFill fill;
    std::vector<std::string> rest;
    // Bad options end the command with usage before KRO.INI is read.
    if (!parse_fill(args, fill, rest, env)) return kExitUsage;
    AppContext ctx(env.messenger);
    load(ctx, rest, env);
    Database db(ctx);
    // Only the main database is connected; the CSS database is not needed to fill FILELIST.
    if (!db.connect_main()) return kExitFailure;
    std::int64_t added = 0;
    // added receives the number of rows inserted.
    if (Status filled = fill_archive(db.main(), fill, added); !filled) {
        env.err << filled.message() << '\n';
        return kExitFailure;
    }
    env.out << "added " << added << " rows to FILELIST: " << fill.channels << " channels from "
            << archive_station(0) << ", " << archive_hours(fill) << " hourly files each\n";
    return kExitOk;
}

int run_db(const std::vector<std::string>& args, Env& env) {
    if (args.empty()) {
        env.err << kUsage;
        return kExitUsage;
    }
    // The subcommand name is dropped, and each handler gets only its own arguments.
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (args[0] == "init") return run_init(rest, env);
    if (args[0] == "info") return run_info(rest, env);
    if (args[0] == "nextid") return run_nextid(rest, env);
    if (args[0] == "fill-archive") return run_fill_archive(rest, env);
    env.err << kUsage;
    return kExitUsage;
}

}  // namespace

KRO_CLI_COMMAND(db, "init main|css | info | nextid KEY | fill-archive --channels N --years Y [--start EPOCH]  [ARG...]",
                "creates the tables of the configured main or CSS 3.0 database; prints the DBMS, kind, comment "
                "column and CSS state; draws a new identifier; fills FILELIST with hourly synthetic files for "
                "measuring (ARGs act as the program's command line)",
                run_db);

}  // namespace kro::cli
