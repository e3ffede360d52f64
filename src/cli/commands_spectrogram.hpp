#pragma once
// kro-cli spectrogram STA CHAN T1 T2 FILE.csv: the short-time power densities
// of a channel window as a table of time, frequency and dB.

#include <string>
#include <vector>

#include "cli/cli.hpp"

namespace kro::cli {

int run_spectrogram(const std::vector<std::string>& args, Env& env);

}  // namespace kro::cli
