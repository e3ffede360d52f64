#include "cli/terminal_progress.hpp"

#include <unistd.h>

namespace kro::cli {

std::unique_ptr<TerminalProgress> TerminalProgress::if_terminal(std::ostream& err, std::string label) {
    if (::isatty(STDERR_FILENO) != 1) return nullptr;
    return std::make_unique<TerminalProgress>(err, std::move(label));
}

bool TerminalProgress::step(std::int64_t done, std::int64_t total, std::string_view what) {
    constexpr std::size_t kShown = 50;  // the end of a long name: where it differs
    std::string name(what.size() > kShown ? what.substr(what.size() - kShown) : what);
    err_ << '\r' << label_ << ": " << done << " of " << total;
    if (!name.empty()) err_ << "  " << name;
    err_ << "\x1b[K";  // clears what a longer line before left
    if (done >= total) err_ << '\n';
    err_.flush();
    return true;
}

}  // namespace kro::cli
