#pragma once
// The kro-cli command STA CHAN T1 T2 FILE.csv of short-time power densities:
// a channel window as a table of time, frequency and dB.

#include <string>
#include <vector>

#include "cli/cli.hpp"

namespace kro::cli {

int run_spectrogram(const std::vector<std::string>& args, Env& env);

}  // namespace kro::cli
