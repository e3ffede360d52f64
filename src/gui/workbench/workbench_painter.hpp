#pragma once
// Drawing of one workbench panel: the body (background, border, ticks,
// labels, the curve, the overlays, the error text of the last evaluation)
// and the title bar ("W%d", navy for the active data set, a small picture
// at its left end, the single-view button at its right end).

#include <QColor>
#include <QPainter>

#include "dsp/workbench/data_set.hpp"

namespace kro {

// Overlay colours of slots 1 to 8.
QColor overlay_colour(int slot);
// The swatches of the overlay dialog: the same, except slot 7 light green.
QColor overlay_swatch_colour(int slot);

void draw_panel_body(QPainter& painter, const workbench::DataSet& set);
void draw_title_bar(QPainter& painter, const workbench::DataSet& set, int index, bool active);

}  // namespace kro
