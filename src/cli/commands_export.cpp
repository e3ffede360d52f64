// kro-cli export KIND ...: the format chosen by its first argument.

#include "cli/commands_export.hpp"

#include <ostream>

namespace kro::cli {

int run_export(const std::vector<std::string>& args, Env& env) {
    const std::string kind = args.empty() ? std::string() : args[0];
    const std::vector<std::string> rest(args.begin() + (args.empty() ? 0 : 1), args.end());
    if (kind == "quakeml") return run_export_quakeml(rest, env);
    env.err << "usage: kro-cli export quakeml EVENTID FILE [--authority NAME] [--network CODE] [--tables DIR] "
               "[NAME=VALUE...]\n";
    return kExitUsage;
}

KRO_CLI_COMMAND(export, "quakeml EVENTID FILE ...", "an event of the main database written as QuakeML 1.2",
                run_export);

}  // namespace kro::cli
