#pragma once
// kro-cli phases: the event's pick list in the main database, through the
// same storage code as the phase-list window.

#include <string>
#include <vector>

#include "cli/cli.hpp"

namespace kro::cli {

int run_phases(const std::vector<std::string>& args, Env& env);

}  // namespace kro::cli
