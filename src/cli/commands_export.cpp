// kro-cli export FORMAT ...: the dispatch to the formats.

#include "cli/commands_export.hpp"

#include <ostream>

namespace kro::cli {

namespace {

constexpr const char* kUsage =
    "usage: kro-cli export css EVENTID DIR [--tables DIR] [NAME=VALUE...]\n"
    "       kro-cli export css --from T1 --to T2 DIR [--tables DIR] [NAME=VALUE...]\n"
    "       kro-cli export quakeml EVENTID FILE [--authority NAME] [--network CODE] [--tables DIR] "
    "[NAME=VALUE...]\n";

}  // namespace

int run_export(const std::vector<std::string>& args, Env& env) {
    // An empty argument list gives an empty kind. It matches neither format, so it falls through
    // to the usage text.
    const std::string kind = args.empty() ? std::string() : args[0];
    // These are the words after the format word. With no words at all both ends are end(), which
    // avoids begin() + 1 running past the end.
    const std::vector<std::string> rest(args.empty() ? args.end() : args.begin() + 1, args.end());
    if (kind == "css") return run_export_css(rest, env);
    if (kind == "quakeml") return run_export_quakeml(rest, env);
    env.err << kUsage;
    return kExitUsage;
}

KRO_CLI_COMMAND(export, "css|quakeml ...",
                "results of the main database in an exchange format: css EVENTID DIR, css --from T1 --to T2 DIR, "
                "quakeml EVENTID FILE (QuakeML 1.2)",
                run_export);

}  // namespace kro::cli
