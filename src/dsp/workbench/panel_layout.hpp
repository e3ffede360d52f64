#pragma once
// Where the panels of the shown data sets lie in the workbench window. The
// bottom 21 pixels hold the command line, except in the single view.

#include <vector>

#include "dsp/workbench/data_set.hpp"

namespace kro::workbench {

// The panels of `shown` data sets in a client area of width x height
// pixels, in data-set order: one shown data set spans the whole width; more
// lie in two columns, rows of (height - 21) / rows pixels top row first,
// the last of an odd number spanning both columns. Nothing when the area
// is smaller than 50 x 40.
std::vector<PixelRect> panel_rects(int shown, bool single_view, int width, int height);

// The plot inside a panel: 20 pixels in on the left, 4 on the right, 20 at
// the bottom and 25 at the top.
PixelRect plot_rect(const PixelRect& panel);
// The title bar: the top 24 pixels of a panel.
PixelRect title_rect(const PixelRect& panel);
// The square button at the right end of the title bar.
PixelRect title_button_rect(const PixelRect& panel);

// Height of the command line along the bottom, and where it starts.
inline constexpr int kCommandLineHeight = 20;
inline constexpr int kCommandLineLeft = 40;

}  // namespace kro::workbench
