#pragma once
// The zoom and scroll commands of a data set's panel: they change the shown
// index range (first, last) and value range (top, bottom) of one data set.
// Index arithmetic is integer arithmetic (halves truncated toward zero), so
// an odd range shifts by one on the way.

#include "dsp/workbench/data_set.hpp"

namespace kro::workbench {

// The command numbers of the workbench's range commands.
enum class RangeCommand {
    ExpandVertically = 33092,    // value range divided by 1.5
    ContractVertically = 33091,  // value range multiplied by 1.5
    ExpandHorizontally = 33097,  // index range divided by 1.5
    ContractHorizontally = 33098,
    Expand = 33085,  // both zoom-ins, then the index range kept at 0 or later
    Contract = 33084,
    Scale = 33086,      // the whole data set (at least two samples)
    ShiftDown = 33087,  // value range moved up by an eighth of its height
    ScrollUp = 33088,   // value range moved down by an eighth
    ScrollLeft = 33089,
    ScrollRight = 33090,
};

// Whether `id` is one of the range commands.
bool is_range_command(int id);

// Applies one command to `set`. A step whose result would not be finite, or
// whose indices would leave +-kMaxShownIndex, leaves that range unchanged.
void apply_range_command(RangeCommand command, DataSet& set);

// Indices stay within this bound however often the range is widened.
inline constexpr int kMaxShownIndex = 1 << 30;

// The rubber band: the times x0, x1 (s) and values y0, y1 under its
// corners become the shown range; equal values are spread by 0.01 and
// equal indices by 1. Times whose index would leave the bounds change
// nothing.
void apply_zoom_band(DataSet& set, double x0, double y0, double x1, double y1);

}  // namespace kro::workbench
