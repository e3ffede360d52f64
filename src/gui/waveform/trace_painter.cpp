/*
 * Paints a trace pane's pictures with QPainter from column points. raw_trace_lines turns each
 * block that reaches into the span into one polyline through reduce_columns, helped by the blocks'
 * min-max pyramids when given; paint_raw_picture draws frame, axis strip, time labels with
 * optional grid, the clipped raw polylines and the amplitude labels; paint_processed_trace reduces
 * and draws the processed samples in red. The caller owns the line vectors, which are refilled in
 * place so their storage is reused between frames.
 */
#include "gui/waveform/trace_painter.hpp"

#include <QFontMetrics>
#include <QPolygon>
#include <QString>
#include <algorithm>
#include <cstdio>

namespace kro {

int text_width(const QFont& font, std::string_view text) {
    // The explicit size lets a string_view without a terminating null be converted.
    return QFontMetrics(font).horizontalAdvance(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

namespace {

QString number(const char* format, double v) {
    char buffer[64];
    // printf-style formatting into a fixed buffer; output longer than 63 characters is cut off.
    std::snprintf(buffer, sizeof buffer, format, v);
    return QString::fromLatin1(buffer);
}

void draw_polyline(QPainter& p, const std::vector<ColumnPoint>& points) {
    // No points draws nothing and one point a single dot, since a polyline needs two.
    if (points.size() < 2) {
        if (points.size() == 1) p.drawPoint(points[0].x, points[0].y);
        return;
    }
    QPolygon polygon(static_cast<qsizetype>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i)
        polygon.setPoint(static_cast<int>(i), points[i].x, points[i].y);
    p.drawPolyline(polygon);
}

}  // namespace

void raw_trace_lines(const TraceScale& scale, const KRODataBlockArray& data, BlockPyramids* pyramids,
                     std::vector<std::vector<ColumnPoint>>& lines) {
    std::size_t used = 0;
    const EpochTime end = scale.span_start + scale.span_length;
    for (std::size_t i = 0; i < data.count(); ++i) {
        const KRODataBlock& block = data.block(i);
        // Skips blocks with a non-positive rate, ending at or before the span start, or starting
        // at or after the span end.
        if (block.sps <= 0.0 || block.end() <= scale.span_start || block.start >= end) continue;
        if (lines.size() <= used) lines.emplace_back();
        // Inner vectors are only cleared, keeping their capacity; the final resize drops just the
        // lines left over from an earlier call with more blocks.
        std::vector<ColumnPoint>& line = lines[used++];
        line.clear();
        // The limit here is one sample interval past the span end, and pyramid i is taken for
        // block i of the array.
        reduce_columns(block.samples, block.start, 1.0 / block.sps, scale, end + 1.0 / block.sps, line,
                       pyramids ? &pyramids->of(i, block.samples) : nullptr);
    }
    lines.resize(used);
}

void paint_raw_picture(QPainter& p, const TraceScale& scale, const KRODataBlockArray& data, const TraceLook& look,
                       std::vector<std::vector<ColumnPoint>>& lines, BlockPyramids* pyramids) {
    // With trace drawing off, the cleared lines leave the picture without a trace.
    if (look.draw_trace) raw_trace_lines(scale, data, pyramids, lines);
    else lines.clear();
    paint_raw_picture(p, scale, lines, look);
}

void paint_raw_picture(QPainter& p, const TraceScale& scale, const std::vector<std::vector<ColumnPoint>>& lines,
                       const TraceLook& look) {
    const PaneGeometry& g = scale.g;
    // The white bevel line sits g.h + 1 pixels above the bottom edge.
    const int axis_top = g.height - g.h - 1;
    // Plot and axis area: light grey with a red outline.
    p.setPen(Qt::red);
    p.setBrush(kPlotFill);
    // A one-pixel pen draws a rectangle one pixel wider and taller than its size, hence the -1s.
    p.drawRect(0, kTitleStripHeight, g.width - 1, g.height - kTitleStripHeight - 1);
    // Axis strip with a bevel.
    p.setBrush(Qt::NoBrush);
    p.setPen(Qt::white);
    p.drawLine(1, axis_top, g.width - 2, axis_top);
    p.setPen(Qt::gray);
    p.drawLine(1, g.height - 2, g.width - 2, g.height - 2);

    p.setFont(look.label_font);
    const QFontMetrics fm(look.label_font);
    // Time axis.
    const auto labels = time_axis_labels(scale, [&](std::string_view t) { return text_width(look.label_font, t); });
    for (const auto& label : labels) {
        if (look.time_grid) {
            // The grid line is drawn for every label, including ones whose text is skipped.
            p.setPen(QPen(kGridColor, 1, Qt::DotLine));
            p.drawLine(label.x, g.plot_top_y(), label.x, g.plot_bottom_y());
        }
        if (!label.drawn) continue;
        p.setPen(Qt::white);
        const QString text = QString::fromStdString(label.text);
        const int w = fm.horizontalAdvance(text);
        // Centred on its second, but kept inside the pane at both ends.
        const int x = std::clamp(label.x - w / 2, 1, std::max(1, g.width - w - 1));
        p.drawText(x, g.height - 4 - fm.descent(), text);
    }

    // Raw trace, one polyline per block.
    if (look.draw_trace) {
        p.save();
        // Clipping to the plot keeps the trace off the title and axis strips; restore drops the
        // clip before the labels are drawn.
        p.setClipRect(g.left, g.plot_top_y(), g.right - g.left + 1, g.plot_bottom_y() - g.plot_top_y() + 1);
        p.setPen(kRawTraceColor);
        for (const auto& line : lines) draw_polyline(p, line);
        p.restore();
    }

    // Amplitude labels, right-aligned at the top and bottom of the plot.
    p.setPen(Qt::white);
    const QString top = number("%.3f", scale.limits.max);
    const QString bottom = number("%.3f", scale.limits.min);
    p.drawText(g.right - fm.horizontalAdvance(top) - 2, g.plot_top_y() + fm.ascent() + 1, top);
    p.drawText(g.right - fm.horizontalAdvance(bottom) - 2, g.plot_bottom_y() - fm.descent() - 1, bottom);
}

void paint_processed_trace(QPainter& p, const TraceScale& scale, const std::vector<float>& samples, double offset,
                           double interval, const QFont& font, std::vector<ColumnPoint>& scratch,
                           const MinMaxPyramid* pyramid) {
    const PaneGeometry& g = scale.g;
    // Without a positive sample interval nothing is drawn, labels included.
    if (interval <= 0.0) return;
    p.save();
    p.setClipRect(g.left, g.plot_top_y(), g.right - g.left + 1, g.plot_bottom_y() - g.plot_top_y() + 1);
    p.setPen(Qt::red);
    scratch.clear();
    // Sample 0 lies at span_start + offset; the limit is the span end itself.
    reduce_columns(samples, scale.span_start + offset, interval, scale, scale.span_start + scale.span_length, scratch,
                   pyramid);
    draw_polyline(p, scratch);
    p.restore();
    p.setFont(font);
    const QFontMetrics fm(font);
    p.setPen(Qt::red);
    // The labels are drawn after the clip is restored, at the plot's left edge; the lower one sits
    // 15 pixels above the plot bottom.
    p.drawText(g.left + 2, g.plot_top_y() + fm.ascent() + 1, number("%.2f", scale.limits.max));
    p.drawText(g.left + 2, g.plot_bottom_y() - 15, number("%.2f", scale.limits.min));
}

}  // namespace kro
