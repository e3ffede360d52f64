#pragma once
// How long work tells how far it has come and learns whether to go on.
// The work calls step() between pieces it can stop after without losing
// anything (a whole file imported, a whole window filtered); the host shows
// the count (a progress dialog, a line on a terminal) and answers false
// when the person asked to stop.

#include <cstdint>
#include <string_view>

namespace kro {

class Progress {
public:
    virtual ~Progress() = default;
    // `done` of `total` pieces are finished; `what` names the next one.
    // False: stop before the next piece.
    virtual bool step(std::int64_t done, std::int64_t total, std::string_view what) = 0;
};

}  // namespace kro
