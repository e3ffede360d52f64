#pragma once
// kro-cli export: results of the main database written in an exchange
// format. Each format is one function of its own file.

#include <string>
#include <vector>

#include "cli/cli.hpp"

namespace kro::cli {

int run_export(const std::vector<std::string>& args, Env& env);

// "export css ...": `args` without the word "css".
int run_export_css(const std::vector<std::string>& args, Env& env);

// export quakeml EVENTID FILE [--authority NAME] [--network CODE] [--tables DIR]
int run_export_quakeml(const std::vector<std::string>& args, Env& env);

}  // namespace kro::cli
