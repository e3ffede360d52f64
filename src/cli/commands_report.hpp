#pragma once
// kro-cli report: the HTML event report of a time interval.

#include <string>
#include <vector>

#include "cli/cli.hpp"

namespace kro::cli {

int run_report(const std::vector<std::string>& args, Env& env);

}  // namespace kro::cli
