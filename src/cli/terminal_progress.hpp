#pragma once
// Progress of long work on standard error, one line rewritten in place,
// only when standard error is a terminal (a redirected log stays clean).

#include <memory>
#include <ostream>
#include <string>

#include "core/progress.hpp"

namespace kro::cli {

class TerminalProgress final : public Progress {
public:
    TerminalProgress(std::ostream& err, std::string label) : err_(err), label_(std::move(label)) {}
    // A progress line for `label`, or null when standard error is not a terminal.
    static std::unique_ptr<TerminalProgress> if_terminal(std::ostream& err, std::string label);

    bool step(std::int64_t done, std::int64_t total, std::string_view what) override;

private:
    std::ostream& err_;
    std::string label_;
};

}  // namespace kro::cli
