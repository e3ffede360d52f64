// The marks a pane draws: picks, intervals, readouts and the database's marks.

#include "gui/waveform/trace_pane.hpp"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <span>

#include "core/messenger.hpp"
#include "display/command_map.hpp"

namespace kro {

// Refreshes the database marks for the view's span, from span start to span end. Without hooks, or
// without one of the two hooks, the marks read earlier stay as they are.
void TracePane::read_database_marks() {
    if (!env_.hooks) return;
    const EpochTime start = view_.span_start, end = view_.span_end();
    if (env_.hooks->system_events) system_events_ = env_.hooks->system_events(channel_, start, end);
    // When the database_phases hook returns nothing, database_phases_ keeps the stored picks drawn
    // so far. System events, by contrast, are replaced by whatever their hook returns, even an
    // empty list.
    if (env_.hooks->database_phases)
        if (auto marks = env_.hooks->database_phases(channel_, start, end)) database_phases_ = std::move(*marks);
}

// Draws the marks that read_database_marks stored, placed with the raw scale. Unlike paint_marks,
// a time exactly at the span's start or end counts as inside here, so such a mark is drawn.
void TracePane::paint_database_marks(QPainter& p, const PaneGeometry& g) {
    const TraceScale scale = raw_scale();
    const int plot_top = g.plot_top_y();
    const int plot_bottom = g.plot_bottom_y();
    auto inside = [&](EpochTime t) { return t >= view_.span_start && t <= view_.span_end(); };

    // System events: a wide grey line with "?".
    QFont event_font("Arial");
    event_font.setPixelSize(18);
    p.setFont(event_font);
    const QFontMetrics event_metrics(event_font);
    for (const EpochTime t : system_events_) {
        if (!inside(t)) continue;
        // The cast truncates toward zero: an x_of of 12.7 draws at column 12.
        const int x = static_cast<int>(scale.x_of(t));
        p.setPen(QPen(QColor(128, 128, 128), 3));
        p.drawLine(x, plot_top, x, plot_bottom);
        p.drawText(x + 3, plot_top + event_metrics.ascent(), "?");
    }

    // Stored picks: a yellow line with the phase name in olive.
    const QFont name_font = env_.look.label_font;
    // Stored picks use the look's label font. System events and pick-list picks use fixed
    // pixel-sized Arial.
    p.setFont(name_font);
    const QFontMetrics name_metrics(name_font);
    for (const PickMark& m : database_phases_) {
        if (!inside(m.time)) continue;
        const int x = static_cast<int>(scale.x_of(m.time));
        p.setPen(Qt::yellow);
        p.drawLine(x, plot_top, x, plot_bottom);
        p.setPen(QColor(128, 128, 0));
        p.drawText(x + 2, plot_top + name_metrics.ascent(), QString::fromStdString(m.phase));
    }
}

// Paints the overlays in this order: pick-list picks, processed trace, detections, interval lines,
// pick marker, gesture feedback and common cursor. Each item paints over the ones before it, so
// the rubber band and the cursor end up on top.
void TracePane::paint_marks(QPainter& p, const PaneGeometry& g) {
    const TraceScale scale = raw_scale();
    const int plot_top = g.plot_top_y();
    const int plot_bottom = g.plot_bottom_y();
    // The bounds are strict: a pick or interval edge exactly at span start or end is not drawn.
    // pick_near uses the same test, so only drawn picks can be grabbed.
    auto inside = [&](EpochTime t) { return t > view_.span_start && t < view_.span_end(); };

    // Pick marks.
    if (env_.hooks && env_.hooks->picks) {
        QFont pick_font("Arial");
        pick_font.setPixelSize(22);
        p.setFont(pick_font);
        const QFontMetrics fm(pick_font);
        // The pick list is asked afresh on every paint, so the pane keeps no copy of the picks.
        for (const auto& pick : env_.hooks->picks(channel_)) {
            if (!inside(pick.time)) continue;
            const int x = static_cast<int>(scale.x_of(pick.time));
            // Only the one-letter phases "P" and "p" are red. Phases such as "Pn" or "S" are
            // green.
            const bool is_p = pick.phase.size() == 1 && (pick.phase[0] == 'P' || pick.phase[0] == 'p');
            const QColor color = is_p ? Qt::red : QColor(0, 255, 0);
            p.setPen(QPen(color, 1, pick.included ? Qt::SolidLine : Qt::DotLine));
            // The line stops one font height below the plot top. This leaves room for the phase
            // name, centred on x above it.
            p.drawLine(x, plot_bottom, x, plot_top + fm.height());
            const QString name = QString::fromStdString(pick.phase);
            p.drawText(x - fm.horizontalAdvance(name) / 2, plot_top + fm.ascent(), name);
        }
    }

    // Processed trace.
    if (!processed_.empty() && processed_rate_ > 0.0) {
        TraceScale ps = scale;
        // The processed trace uses the raw scale's time mapping with its own amplitude limits.
        // While the processed limits are unset, it falls back to the raw limits.
        ps.limits = displayed_limits(view_.processed.is_unset() ? view_.raw : view_.processed);
        // Built at the first paint after the buffer changed (every change
        // resets it), then reused by every paint.
        if (!processed_pyramid_.built_on(processed_)) processed_pyramid_ = MinMaxPyramid(processed_);
        // Sample i is drawn at span start + offset + i / rate. For example, rate 100 gives a step
        // of 0.01 s between samples.
        paint_processed_trace(p, ps, processed_, processed_offset_, 1.0 / processed_rate_, env_.look.label_font, scratch_,
                              &processed_pyramid_);
    }

    paint_detections(p, g);

    // Interval marks.
    if (interval_.present) {
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        for (const EpochTime t : {interval_.t1, interval_.t2})
            if (inside(t)) {
                const int x = static_cast<int>(scale.x_of(t));
                p.drawLine(x, plot_top, x, plot_bottom);
            }
    }

    // Pick marker: the middle line and a double arrow of +- the uncertainty.
    if (pick_marker_x_) {
        const int x = *pick_marker_x_;
        const int y = (plot_top + plot_bottom) / 2;
        // The half width was stored in pixels at release and is truncated here. The arrowheads are
        // 4 px strokes: with half 10 the bar runs from x-10 to x+10, with a head at each end.
        const int half = static_cast<int>(pick_marker_half_);
        p.setPen(Qt::white);
        p.drawLine(x, plot_top, x, plot_bottom);
        p.drawLine(x - half, y, x + half, y);
        p.drawLine(x - half, y, x - half + 4, y - 4);
        p.drawLine(x - half, y, x - half + 4, y + 4);
        p.drawLine(x + half, y, x + half - 4, y - 4);
        p.drawLine(x + half, y, x + half - 4, y + 4);
    }

    // Gestures: the selected strip inverted, the dragged pick, the rubber band.
    if (gesture_ == Gesture::Interval && is_interval_drag(press_.x(), pointer_.x())) {
        const int x1 = std::min(press_.x(), std::min(pointer_.x(), g.right));
        const int x2 = std::max(press_.x(), std::min(pointer_.x(), g.right));
        p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
        p.fillRect(x1, plot_top, x2 - x1, plot_bottom - plot_top, Qt::white);
        p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    }
    // While dragging, a black line with the phase name follows the pointer. The pick's own mark
    // stays at its old time until pick_moved reports the new one on release.
    if (gesture_ == Gesture::DragPick && dragged_) {
        QFont pick_font("Arial");
        pick_font.setPixelSize(22);
        p.setFont(pick_font);
        p.setPen(Qt::black);
        p.drawLine(pointer_.x(), plot_top, pointer_.x(), plot_bottom);
        p.drawText(pointer_.x() + 2, plot_top + QFontMetrics(pick_font).ascent(), QString::fromStdString(dragged_->phase));
    }
    if (rubber_anchor_) {
        p.setPen(QPen(QColor(211, 211, 211), 1, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        // normalized() makes the rectangle valid when the pointer is above or left of the anchor.
        p.drawRect(QRect(*rubber_anchor_, pointer_).normalized());
    }
    if (common_cursor_x_) {
        p.setPen(QColor(211, 211, 211));
        p.drawLine(*common_cursor_x_, plot_top, *common_cursor_x_, plot_bottom);
    }
}

}  // namespace kro
