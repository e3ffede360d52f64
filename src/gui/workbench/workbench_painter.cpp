/*
 * Paints a workbench panel with QPainter from a data set's geometry and contents. The title bar
 * holds its W number and a button. The body holds a raised border, the plot frame, value ticks,
 * log-scale decade lines, the samples with their overlays, the range labels and any error text.
 * PlotMapping gives the sample positions, and CurveBuilder reduces each series to a few points per
 * pixel column before it is drawn. Clipping to the plot rectangle keeps curves and ticks inside
 * it, and the panel and plot rectangles must already be laid out in the data set.
 */
#include "gui/workbench/workbench_painter.hpp"

#include <QFontMetrics>
#include <QPolygonF>
#include <QRect>
#include <algorithm>
#include <cmath>

#include "dsp/workbench/panel_layout.hpp"
#include "dsp/workbench/plot_mapping.hpp"

namespace kro {

namespace {

using workbench::DataSet;
using workbench::PixelRect;
using workbench::PlotMapping;

const QColor kBackground(192, 192, 192);
const QColor kNavy(0, 0, 128);
const QColor kInactiveTitle(128, 128, 128);
constexpr int kTickLength = 10;
constexpr int kMinorTick = 4;

QRect qrect(const PixelRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }
QString qtext(const std::string& s) { return QString::fromStdString(s); }

// White top and left edges, dark bottom and right edges, with a grey inner line for depth; r is
// the inclusive outline, hence the callers' -1 adjustments.
void draw_raised_border(QPainter& p, const QRect& r) {
    p.setPen(Qt::white);
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(QColor(64, 64, 64));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(QColor(128, 128, 128));
    p.drawLine(r.bottomLeft() + QPoint(1, -1), r.bottomRight() + QPoint(-1, -1));
    p.drawLine(r.topRight() + QPoint(-1, 1), r.bottomRight() + QPoint(-1, -1));
}

// Keeps a y inside the plot, so very large values are drawn along its top or bottom edge.
double clamp_y(double y, const PixelRect& plot) { return std::clamp(y, double(plot.top), double(plot.bottom)); }

// Joins the points in order, keeping per pixel column only the entry, the
// extremes and the exit, so a long series costs a few points per column.
class CurveBuilder {
public:
    // A point in the same floor(x) column as the last one only widens the column's range and moves
    // its exit point. Example: (10.2,5), (10.7,1), (10.9,3), then (11.1,4) yields (10.2,5),
    // (10.9,1), (10.9,5), (10.9,3), (11.1,4).
    void add(double x, double y) {
        const long column = std::lround(std::floor(x));
        if (!points_.isEmpty() && column == column_) {
            lo_ = std::min(lo_, y);
            hi_ = std::max(hi_, y);
            last_ = QPointF(x, y);
            return;
        }
        flush();
        column_ = column;
        lo_ = hi_ = y;
        last_ = QPointF(x, y);
        points_.append(last_);
        open_ = true;
    }
    // Closes the open column. Its low and high are added at the exit's x only when they differ,
    // then the exit point is added; a column with one point adds that point again.
    void flush() {
        if (!open_) return;
        const double x = last_.x();
        if (lo_ < hi_) {
            points_.append(QPointF(x, lo_));
            points_.append(QPointF(x, hi_));
        }
        points_.append(last_);
        open_ = false;
    }
    // Flushes first so the last column is included.
    const QPolygonF& points() {
        flush();
        return points_;
    }
    // Needed after each break so the next run starts a new polyline.
    void clear() {
        points_.clear();
        open_ = false;
    }

private:
    QPolygonF points_;
    long column_ = 0;
    double lo_ = 0, hi_ = 0;
    QPointF last_;
    bool open_ = false;
};

// Draws a series with the panel's mapping: the data set's own samples by
// index from first to last, an overlay's sample j at time j dx. Non-finite
// values break the line.
void draw_series(QPainter& p, const std::vector<double>& samples, double dx, const DataSet& set, bool own_samples) {
    const PlotMapping m(set, set.plot);
    const PixelRect& plot = set.plot;
    std::size_t begin = 0;
    std::size_t end = samples.size();
    // Own samples are limited to the shown index range: a negative first counts as 0, and last is
    // capped by the sample count. For example, first -3 and last 9 with 5 samples draws indices 0
    // to 4.
    if (own_samples) {
        begin = static_cast<std::size_t>(std::max(0, set.first));
        end = std::min(end, static_cast<std::size_t>(std::max(0, set.last) + 1));
    }
    CurveBuilder curve;
    auto finish = [&] {
        const QPolygonF& points = curve.points();
        if (points.size() >= 2) p.drawPolyline(points);
        else if (points.size() == 1) p.drawPoint(points.front());
        curve.clear();
    };
    for (std::size_t i = begin; i < end; ++i) {
        const double v = samples[i];
        const auto x = own_samples ? m.x_of_index(static_cast<double>(i)) : m.x_of_time(static_cast<double>(i) * dx);
        // An unmapped position or a non-finite value ends the current piece; finish draws it, and
        // drawing resumes with a new piece.
        if (!x || !std::isfinite(v) || !std::isfinite(*x)) {
            finish();
            continue;
        }
        // Points left of the plot are skipped without breaking the line.
        if (*x < plot.left) continue;
        // On a log scale, values of zero or less are pinned to the plot's bottom.
        const double y = clamp_y(set.logarithmic && v <= 0 ? plot.bottom : m.y_of_value(v), plot);
        // The first point past the right edge is added at the edge, and the loop stops there.
        if (*x > plot.right) {
            curve.add(plot.right, y);
            break;
        }
        // Linear plots use whole-pixel y values; log plots keep the fractional value.
        curve.add(*x, set.logarithmic ? y : std::round(y));
    }
    finish();
}

void draw_value_ticks(QPainter& p, const DataSet& set) {
    const PlotMapping m(set, set.plot);
    p.setPen(Qt::black);
    for (const double v : workbench::value_ticks(set)) {
        const double y = m.y_of_value(v);
        // Ticks at non-finite positions, or more than half a pixel outside the plot's height, are
        // skipped; each tick is a 10-pixel line left of the plot.
        if (!std::isfinite(y) || y < set.plot.top - 0.5 || y > set.plot.bottom + 0.5) continue;
        p.drawLine(QPointF(set.plot.left - kTickLength, y), QPointF(set.plot.left, y));
    }
}

void draw_decades(QPainter& p, const DataSet& set) {
    const PlotMapping m(set, set.plot);
    const PixelRect& plot = set.plot;
    const QFontMetrics fm(p.font());
    // For each decade time in the shown range, draws a dotted vertical line, its value just under
    // the plot, and minor ticks at 2 to 10 times that time when they fall inside the plot.
    for (const double t : workbench::decade_times(m.time_from(), m.time_to())) {
        const auto x = m.x_of_time(t);
        if (!x) continue;
        p.setPen(QPen(Qt::black, 1, Qt::DotLine));
        p.drawLine(QPointF(*x, plot.top), QPointF(*x, plot.bottom));
        p.setPen(Qt::black);
        p.drawText(QPointF(*x + 2, plot.bottom + fm.ascent() + 2), qtext(workbench::trimmed_number("%f", t)));
        for (int k = 2; k <= 10; ++k) {
            const auto minor = m.x_of_time(k * t);
            if (!minor || *minor < plot.left || *minor > plot.right) continue;
            p.drawLine(QPointF(*minor, plot.bottom), QPointF(*minor, plot.bottom - kMinorTick));
        }
    }
}

void draw_labels(QPainter& p, const DataSet& set) {
    const PixelRect& plot = set.plot;
    const QFontMetrics fm(p.font());
    p.setPen(Qt::black);
    // The top and bottom values go inside the plot's upper and lower left corners, with three
    // decimals through trimmed_number.
    p.drawText(QPointF(plot.left + 2, plot.top + fm.ascent()), qtext(workbench::trimmed_number("%.3f", set.top)));
    p.drawText(QPointF(plot.left + 2, plot.bottom - fm.descent()), qtext(workbench::trimmed_number("%.3f", set.bottom)));
    // On a log scale the decades carry the time labels, so the range labels are drawn only for
    // linear panels.
    if (set.logarithmic) return;
    // Times are index times dx: first 0, last 999 and dx 0.01 give 0 and 9.99. The end label is
    // right-aligned to the plot's edge.
    const QString from = qtext(workbench::trimmed_number("%f", set.first * set.dx));
    const QString to = qtext(workbench::trimmed_number("%f", set.last * set.dx));
    const double y = plot.bottom + fm.ascent() + 2;
    p.drawText(QPointF(plot.left, y), from);
    p.drawText(QPointF(plot.right - fm.horizontalAdvance(to), y), to);
}

void draw_error(QPainter& p, const DataSet& set) {
    if (set.error.empty()) return;
    const PixelRect& plot = set.plot;
    const QFontMetrics fm(p.font());
    // The error text goes below the first text line, inset 4 pixels, in an area three lines high.
    const QRect area(plot.left + 4, plot.top + fm.height() + 2, std::max(0, plot.width() - 8), fm.height() * 3);
    p.setPen(Qt::red);
    p.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, qtext(set.error));
}

// A small picture of a curve, at the left end of the title bar.
void draw_title_picture(QPainter& p, const QRect& r, const QColor& colour) {
    p.setPen(QPen(colour, 1));
    QPolygonF wave;
    // Thirteen points from 0 to 2 pi: one full sine period of amplitude 4 around the rectangle's
    // middle row.
    for (int i = 0; i <= 12; ++i) wave << QPointF(r.left() + i, r.center().y() - 4 * std::sin(i * 3.14159265 / 6));
    p.drawPolyline(wave);
}

}  // namespace

QColor overlay_colour(int slot) {
    static const QColor colours[workbench::kOverlaySlots] = {
        Qt::black,          Qt::white,          QColor(0, 255, 0),   QColor(255, 0, 0),
        QColor(255, 0, 255), QColor(0, 255, 255), QColor(128, 0, 128), QColor(255, 255, 0)};
    // A slot out of range takes the colour at the nearer end.
    return colours[std::clamp(slot, 0, workbench::kOverlaySlots - 1)];
}

// Slot 6's swatch is light green instead of its purple line colour.
QColor overlay_swatch_colour(int slot) { return slot == 6 ? QColor(128, 255, 128) : overlay_colour(slot); }

void draw_panel_body(QPainter& p, const DataSet& set) {
    // The body starts 24 pixels below the panel top, under the title bar; an empty body draws
    // nothing.
    const QRect body = qrect(set.panel).adjusted(0, 24, 0, 0);
    if (body.isEmpty()) return;
    p.fillRect(body, kBackground);
    draw_raised_border(p, body.adjusted(0, 0, -1, -1));
    // Without a plot area, only the background and the border are drawn.
    if (set.plot.empty()) return;
    p.setPen(QColor(128, 128, 128));
    p.drawRect(qrect(set.plot));
    p.save();
    // The clip reaches kTickLength pixels left of the plot, so the value ticks outside its frame
    // are shown.
    p.setClipRect(qrect(set.plot).adjusted(-kTickLength, 0, 1, 1));
    draw_value_ticks(p, set);
    p.restore();
    if (set.logarithmic) draw_decades(p, set);
    // A single sample is shown as centred text instead of a curve; an empty set draws no samples.
    if (set.count() == 1) {
        p.setPen(kNavy);
        p.drawText(qrect(set.plot), Qt::AlignCenter, qtext(workbench::one_sample_text(set.samples.front())));
    } else if (set.count() > 1) {
        p.save();
        p.setClipRect(qrect(set.plot).adjusted(0, 0, 1, 1));
        // Overlays are drawn only when the value range is not flat, and before the blue main
        // series, which therefore lies on top.
        if (set.top != set.bottom) {
            for (int slot = 0; slot < workbench::kOverlaySlots; ++slot) {
                const workbench::Overlay& o = set.overlays[static_cast<std::size_t>(slot)];
                if (o.samples.empty()) continue;
                p.setPen(QPen(overlay_colour(slot), 1));
                draw_series(p, o.samples, o.dx, set, false);
            }
        }
        p.setPen(QPen(Qt::blue, 1));
        draw_series(p, set.samples, set.dx, set, true);
        p.restore();
    }
    draw_labels(p, set);
    draw_error(p, set);
}

void draw_title_bar(QPainter& p, const DataSet& set, int index, bool active) {
    const QRect title = qrect(workbench::title_rect(set.panel));
    if (title.isEmpty()) return;
    // Navy with white ink when active, grey with black ink otherwise; the bar holds the curve
    // picture, W and the index, and a raised button at the right.
    const QColor fill = active ? kNavy : kInactiveTitle;
    const QColor ink = active ? Qt::white : Qt::black;
    p.fillRect(title, fill);
    draw_raised_border(p, title.adjusted(0, 0, -1, -1));
    draw_title_picture(p, QRect(title.left() + 4, title.top(), 14, title.height()), ink);
    p.setPen(ink);
    p.drawText(title.adjusted(24, 0, -24, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("W%1").arg(index));
    const QRect button = qrect(workbench::title_button_rect(set.panel));
    p.fillRect(button, kBackground);
    draw_raised_border(p, button.adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    // A small frame inside the button.
    p.drawRect(button.adjusted(4, 4, -5, -5));
}

}  // namespace kro
