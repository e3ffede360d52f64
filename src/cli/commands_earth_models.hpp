#pragma once
// kro-cli commands on the Earth models of the models folder that tests call
// directly: travel times computed from a model, table sets made from one,
// and the list of models.

#include <string>
#include <vector>

#include "cli/cli.hpp"

namespace kro::cli {

// tt --model NAME --depth KM --distance DEG [--phases P,S,...]
int run_tt_model(const std::vector<std::string>& args, Env& env);
// tables make --model NAME --out DIR [--phases P,S,...] [--depths FROM:TO:STEP]
//             [--distances FROM:TO:STEP]
int run_tables(const std::vector<std::string>& args, Env& env);
// models
int run_models(const std::vector<std::string>& args, Env& env);

}  // namespace kro::cli
