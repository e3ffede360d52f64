#pragma once
// A Progress for tests: it records every step it is given and asks to stop
// once `done` reaches a chosen count.

#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/progress.hpp"

namespace kro::test {

struct StopAfter final : Progress {
    std::int64_t stop_at;
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;  // (done, total) of every step
    std::vector<std::string> names;                           // `what` of every step
    explicit StopAfter(std::int64_t done = std::numeric_limits<std::int64_t>::max()) : stop_at(done) {}
    bool step(std::int64_t done, std::int64_t total, std::string_view what) override {
        seen.emplace_back(done, total);
        names.emplace_back(what);
        return done < stop_at;
    }
};

}  // namespace kro::test
