// Painting a pane: the trace, the title strip and the detections.

#include "gui/waveform/trace_pane.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <span>

#include "core/messenger.hpp"
#include "display/command_map.hpp"

namespace kro {

// Grabs the pane as it would appear on screen: QWidget::render paints the whole widget, title
// strip and marks included, into an image of the pane's size.
QImage TracePane::render() {
    QImage image(size(), QImage::Format_RGB32);
    QWidget::render(&image);
    return image;
}

void TracePane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Rebuilds only once a raw picture exists, and not during a resize gesture; meanwhile
    // paintEvent sees a picture of the wrong size and draws the placeholder frame.
    if (!raw_picture_.isNull() && gesture_ != Gesture::Resize) rebuild();
}

void TracePane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // While rebuilding_ is set the handler draws nothing at all, not even the title strip.
    if (rebuilding_) return;
    const PaneGeometry g = geometry_now();
    // A picture that does not match the pane's size is never stretched. This covers no picture
    // yet, or a resize not yet rebuilt. The plot is filled and framed in red below the title strip
    // instead.
    if (raw_picture_.size() != size()) {
        p.fillRect(rect(), kPlotFill);
        p.setPen(Qt::red);
        p.drawRect(0, kTitleStripHeight, width() - 1, height() - kTitleStripHeight - 1);
    } else {
        p.drawImage(0, 0, raw_picture_);
    }
    // The order decides what lies on top: database marks over the trace, the title strip over
    // both, and the pane's own marks last.
    paint_database_marks(p, g);
    paint_title_strip(p, g);
    paint_marks(p, g);
}

void TracePane::paint_title_strip(QPainter& p, const PaneGeometry& g) {
    const QPalette& pal = palette();
    // The whole strip is first cleared to the window colour, so the part left of the coloured
    // band, where the M button sits, matches the widget around it.
    p.fillRect(0, 0, width(), kTitleStripHeight, pal.color(QPalette::Window));
    const QColor fill = active_ ? QColor(0, 84, 166) : QColor(160, 160, 160);
    const QColor text = active_ ? Qt::white : QColor(230, 230, 230);
    // The band begins 14 pixels right of g.left, just past the 15-pixel M button, and ends at
    // g.right.
    p.fillRect(g.left + 14, 0, g.right - g.left - 14, kTitleStripHeight - 1, fill);
    p.setPen(Qt::black);
    p.drawLine(0, kTitleStripHeight - 1, width() - 1, kTitleStripHeight - 1);

    QFont font = env_.look.label_font;
    p.setFont(font);
    const QFontMetrics fm(font);
    const QString caption = QString::fromStdString(
        pane_title_text(number_, channel_.sta, channel_.chan, channel_.sps, view_.span_start));
    const int text_left = g.left + 50;
    // The caption is clipped 76 pixels before g.right, one pixel short of the filter button at
    // g.right - 75, so text never runs under the buttons.
    const int clip_right = g.right - 76;
    p.save();
    // std::max keeps the clip width at zero when the pane is so narrow that clip_right falls left
    // of text_left.
    p.setClipRect(text_left, 0, std::max(0, clip_right - text_left), kTitleStripHeight);
    p.setPen(text);
    // This centres the text in the strip. For example, a strip 17 high with ascent 11 and descent
    // 3 gives (16 + 11 - 3) / 2 = 12 as the baseline.
    const int baseline = (kTitleStripHeight - 1 + fm.ascent() - fm.descent()) / 2;
    p.drawText(text_left, baseline, caption);
    p.restore();
    // Zero and negative screen numbers draw no box. This includes the -1 the window passes when it
    // deactivates every pane.
    if (screen_number_ > 0) {
        const QString number = QString::asprintf("%3d", screen_number_);
        // The box follows the caption with a 6-pixel gap. It is pulled left so it always ends 4
        // pixels before clip_right, so with a long caption it covers the text rather than a
        // button.
        const int x = std::min(text_left + fm.horizontalAdvance(caption) + 6, clip_right - fm.horizontalAdvance(number) - 4);
        const QRect box(x, 1, fm.horizontalAdvance(number) + 4, kTitleStripHeight - 3);
        p.fillRect(box, Qt::yellow);
        p.setPen(Qt::black);
        p.drawText(box, Qt::AlignCenter, number);
    }

    // Buttons: 141 "Make window main", 142 "Filtering/initial data", 143 maximize, and hide.
    auto button = [&](const QRect& r, const QString& label, bool down) {
        p.fillRect(r, QColor(212, 208, 200));
        // Light top and left edges with dark bottom and right edges give a raised look; a down
        // button swaps the two colours so it looks pressed.
        p.setPen(down ? QColor(64, 64, 64) : Qt::white);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(down ? Qt::white : QColor(64, 64, 64));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, label);
    };
    QFont small = font;
    // The button labels use a 9-pixel copy of the label font so they fit buttons 15 pixels high.
    small.setPixelSize(9);
    p.setFont(small);
    button(QRect(0, 0, 15, 15), main_ ? "M" : "m", main_);
    // The label names the series on display, and the button is drawn pressed while the processed
    // series is shown.
    button(QRect(g.right - 75, 0, 45, 15), view_.show_processed ? "filter" : "initial", view_.show_processed);
    button(QRect(g.right - 29, 0, 16, 15), maximized_ ? "v" : "^", maximized_);
    button(QRect(g.right - 12, 0, 13, 15), "_", false);
}

void TracePane::paint_detections(QPainter& p, const PaneGeometry& g) {
    // Returns before any font set-up when there is nothing to mark.
    if (detectors_.detections.empty()) return;
    const TraceScale scale = raw_scale();
    const int plot_top = g.plot_top_y();
    const int plot_bottom = g.plot_bottom_y();
    QFont font("Arial");
    font.setPixelSize(18);
    p.setFont(font);
    const QFontMetrics fm(font);
    const QColor grey(128, 128, 128);
    for (const Detection& d : detectors_.detections) {
        // The span's ends are included, so a detection exactly at span_start or span_end() is
        // still drawn at the plot edge.
        if (d.time < view_.span_start || d.time > view_.span_end()) continue;
        // The position comes from raw_scale() and is truncated to whole pixels.
        const int x = static_cast<int>(scale.x_of(d.time));
        p.setPen(QPen(grey, 3));
        p.drawLine(x, plot_top, x, plot_bottom);
        p.setPen(grey);
        // The label sits 3 pixels right of the 3-pixel line. Its baseline is one ascent below the
        // plot top, so the letter's top touches the plot top.
        p.drawText(x + 3, plot_top + fm.ascent(), "D");
    }
}

}  // namespace kro
