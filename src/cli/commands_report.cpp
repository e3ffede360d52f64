// kro-cli report: the HTML event report of a time interval from the main
// database, through the builder the report dialog uses.

#include "cli/commands_report.hpp"

#include <sys/stat.h>

#include <ostream>

#include "cli/options.hpp"
#include "cli/session.hpp"
#include "core/atomic_file.hpp"
#include "core/time_format.hpp"
#include "db/database.hpp"
#include "exchange/event_report.hpp"

namespace kro::cli {

namespace {

constexpr const char* kUsage =
    "usage: kro-cli report T1 T2 FILE.html [--picks] [--ascending] [NAME=VALUE...]\n"
    "  writes the events of the main database with a pick or an origin time in [T1, T2]\n"
    "  (epoch seconds or YYYY-MM-DDThh:mm:ss, UTC) as an HTML page, latest first\n"
    "  (--ascending: earliest first); --picks adds each event's picks.\n";

// A path that exists but is no regular file (a folder, a device) is refused.
bool writable_target(const std::string& path, Env& env) {
    struct stat st{};
    if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        env.err << "'" << path << "' exists and is no regular file: the report was not written\n";
        return false;
    }
    return true;
}

}  // namespace

int run_report(const std::vector<std::string>& arguments, Env& env) {
    std::vector<std::string> args = arguments;
    // Configuration arguments and the two flags are removed first, so exactly T1, T2 and the file
    // must remain, whatever order the flags came in.
    const auto configuration = take_configuration_args(args);
    EventReportRequest request;
    request.with_picks = take_flag(args, "--picks");
    request.ascending = take_flag(args, "--ascending");
    if (args.size() != 3) {
        env.err << kUsage;
        return kExitUsage;
    }
    // A failed parse of either bound ends the command with failure, before any database is opened.
    if (!parse_window(args[0], args[1], request.interval.from, request.interval.to, env)) return kExitFailure;
    const std::string& path = args[2];
    if (!writable_target(path, env)) return kExitFailure;

    Session session(env, configuration);
    if (!session.open_databases(false)) return kExitFailure;
    std::vector<ReportEvent> events;
    try {
        // The request carries the interval, the sort order and whether picks are read; a DbError
        // here ends the command before anything is written.
        events = read_report_events(session.database(), request);
    } catch (const DbError& e) {
        env.err << "The events could not be read from the main database: " << e.what() << '\n';
        return kExitFailure;
    }
    // The page shows the interval bounds in the report time format, whatever form the user typed
    // them in.
    const std::string html = report_html(events, format_report_time(request.interval.from),
                                         format_report_time(request.interval.to), request.with_picks);
    if (Status s = write_file_atomically(path, html); !s) {
        env.err << "The report was not written: " << s.message() << '\n';
        return kExitFailure;
    }
    // Picks are summed for every event, but the count is printed only when --picks asked for them.
    std::size_t picks = 0;
    for (const ReportEvent& e : events) picks += e.picks.size();
    env.out << events.size() << " event(s)";
    if (request.with_picks) env.out << " with " << picks << " pick(s)";
    env.out << " written to " << path << '\n';
    return kExitOk;
}

KRO_CLI_COMMAND(report, "T1 T2 FILE.html [--picks] [--ascending]", "the HTML event report of a time interval",
                run_report);

}  // namespace kro::cli
