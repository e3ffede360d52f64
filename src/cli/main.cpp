// kro-cli: the workstation's computations without a window.

#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.hpp"
#include "core/config.hpp"
#include "core/heap_tuning.hpp"
#include "core/single_instance.hpp"

namespace {

// Lists every command with its usage and summary, in the order commands() gives them.
void print_help(std::ostream& out, const std::vector<kro::cli::Command>& commands) {
    out << "kro-cli - the seismic analysis workstation without a window.\n"
           "Reads the same KRO.INI, databases and waveform files as the workstation\n"
           "and runs its computations from the command line.\n\n"
           "usage: kro-cli [--single-instance] [--yes|--no] COMMAND [ARGS...]\n\n"
           "  --single-instance  end silently (status 0) when the workstation or\n"
           "                     another such kro-cli already runs for this user\n"
           "  --yes, --no        the answer to questions the command asks\n\n"
           "commands:\n";
    for (const auto& c : commands) out << "  " << c.name << " " << c.usage << "\n      " << c.summary << "\n";
}

}  // namespace

int main(int argc, char** argv) {
    kro::keep_sample_buffers_on_heap();
    const auto& commands = kro::cli::commands();

    std::vector<std::string> args(argv + 1, argv + argc);
    bool single_instance = false;
    // Messages and questions go to standard error: standard output carries
    // only the results of a command that succeeded.
    kro::StreamMessenger messenger(std::cerr);
    // Only options before the command are read here; the first argument not starting with "--" is
    // the command, and later options such as --window go to it. Of --yes and --no, the last one
    // given stands.
    while (!args.empty() && args.front().starts_with("--")) {
        const std::string option = args.front();
        if (option == "--single-instance") single_instance = true;
        else if (option == "--yes") messenger.set_fixed_answer(kro::MessageAnswer::Yes);
        else if (option == "--no") messenger.set_fixed_answer(kro::MessageAnswer::No);
        else if (option == "--help") {
            print_help(std::cout, commands);
            return kro::cli::kExitOk;
        } else {
            std::cerr << "kro-cli: unknown option " << option << "\n";
            return kro::cli::kExitUsage;
        }
        args.erase(args.begin());
    }
    // With no command, the help is printed and the status is 0.
    if (args.empty()) {
        print_help(std::cout, commands);
        return kro::cli::kExitOk;
    }

    // The lock lives until main returns, so it is held while the command runs. When the lock
    // cannot be taken, the program ends silently with status 0.
    std::optional<kro::SingleInstanceLock> lock;
    if (single_instance) {
        lock = kro::SingleInstanceLock::try_acquire(kro::SingleInstanceLock::default_path());
        if (!lock) return kro::cli::kExitOk;
    }

    // The name is matched exactly, case included, and the command receives only the arguments
    // after it.
    const std::string name = args.front();
    args.erase(args.begin());
    kro::cli::Env env{std::cout, std::cerr, messenger, kro::running_executable_path(argv[0])};
    for (const auto& c : commands)
        if (c.name == name) return c.run(args, env);
    std::cerr << "kro-cli: unknown command " << name << " (kro-cli --help lists them)\n";
    return kro::cli::kExitUsage;
}
