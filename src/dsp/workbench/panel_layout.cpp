/*
 * Places the panels of the shown data sets in the window and derives each panel's plot, title bar
 * and title button from its rectangle.
 */
#include "dsp/workbench/panel_layout.hpp"

namespace kro::workbench {

namespace {
constexpr int kTitleHeight = 24;
constexpr int kButtonSize = 15;
}  // namespace

std::vector<PixelRect> panel_rects(int shown, bool single_view, int width, int height) {
    std::vector<PixelRect> rects;
    if (height < 40 || width < 50 || shown <= 0) return rects;
    if (shown == 1) {
        // The lone panel starts at y = 1 and leaves one pixel at the bottom, plus the command line
        // outside the single view.
        rects.push_back({0, 1, width, height - (single_view ? 1 : kCommandLineHeight + 1)});
        return rects;
    }
    // Example: 5 panels in a height of 600 give 3 rows of (600 - 21) / 3 = 193 pixels.
    const int rows = (shown + 1) / 2;
    const int row_height = (height - kCommandLineHeight - 1) / rows;
    for (int i = 0; i < shown; ++i) {
        const int row = i / 2;
        const int column = i % 2;
        const bool spans = shown % 2 == 1 && i == shown - 1;
        // Integer halving keeps the columns touching: at width 801 they run 0 to 400 and 400 to
        // 801.
        const int left = spans ? 0 : column * width / 2;
        const int right = spans ? width : (column + 1) * width / 2;
        rects.push_back({left, row * row_height, right, (row + 1) * row_height});
    }
    return rects;
}

PixelRect plot_rect(const PixelRect& panel) {
    return {panel.left + 20, panel.top + 25, panel.right - 4, panel.bottom - 20};
}

PixelRect title_rect(const PixelRect& panel) { return {panel.left, panel.top, panel.right, panel.top + kTitleHeight}; }

PixelRect title_button_rect(const PixelRect& panel) {
    // The button is centred vertically in the title bar, starting (24 - 15) / 2 = 4 pixels below
    // its top.
    const int top = panel.top + (kTitleHeight - kButtonSize) / 2;
    return {panel.right - kButtonSize - 4, top, panel.right - 4, top + kButtonSize};
}

}  // namespace kro::workbench
