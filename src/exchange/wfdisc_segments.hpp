#pragma once
// The gap-free segments of a channel for a wfdisc save: the blocks as read
// (one per file or record) joined where one continues the next.

#include "data/data_block.hpp"

namespace kro {

// A copy of `array` (same names) in which each block that starts where the
// one before it ends (within half a sample interval), at the same rate,
// calib and calper, is appended to that one. A gap, an overlap or a change
// of rate or calibration starts a new segment; empty blocks are dropped.
KRODataBlockArray gap_free_segments(const KRODataBlockArray& array);

}  // namespace kro
