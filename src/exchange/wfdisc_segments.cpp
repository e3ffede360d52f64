/*
 * Walks a channel's blocks in order, holding one open segment. Each block that continues that
 * segment adds its samples to it; any other block closes it, appends it to the output and becomes
 * the new open segment.
 */
#include "exchange/wfdisc_segments.hpp"

#include <cmath>

namespace kro {

namespace {

bool continues(const KRODataBlock& segment, const KRODataBlock& next) {
    // At 20 sps the tolerance is 0.025 s, so after a segment whose end() is 100.0, a block
    // starting at 100.02 continues it. The rate, calib and calper must match exactly.
    return next.sps == segment.sps && next.calib == segment.calib && next.calper == segment.calper &&
           segment.sps > 0.0 && std::abs(next.start - segment.end()) <= 0.5 / segment.sps;
}

}  // namespace

KRODataBlockArray gap_free_segments(const KRODataBlockArray& array) {
    KRODataBlockArray out(array.sta(), array.chan());
    KRODataBlock segment;
    for (const KRODataBlock& block : array.blocks()) {
        if (block.samples.empty()) continue;
        if (!segment.samples.empty() && continues(segment, block)) {
            segment.samples.insert(segment.samples.end(), block.samples.begin(), block.samples.end());
            continue;
        }
        if (!segment.samples.empty()) out.append(std::move(segment));
        segment = block;
    }
    if (!segment.samples.empty()) out.append(std::move(segment));
    return out;
}

}  // namespace kro
