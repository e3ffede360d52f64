/*
 * Holds the curves, depth and last distance given to set_curves. set_curves also rounds the latest
 * curve time up to the end of the time axis and schedules a repaint. paintEvent maps time to x and
 * distance to y inside a margin rectangle. It draws a grid with about ten ticks per axis, the axis
 * titles and a depth heading. It then draws each curve, piece by piece, in a colour chosen by its
 * index, with the phase name at the curve's last point.
 */
#include "gui/location/travel_time_diagram_window.hpp"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace kro {

namespace {

// Pixel margins around the plot: these leave room for the tick labels, axis titles and heading.
constexpr int kLeft = 70;
constexpr int kRight = 40;
constexpr int kTop = 30;
constexpr int kBottom = 50;

// Curve i takes colour i % 10, so the eleventh curve reuses the first colour.
const std::array<QColor, 10> kColours{QColor(200, 0, 0),   QColor(0, 0, 200),   QColor(0, 140, 0),
                                      QColor(160, 0, 160), QColor(0, 140, 140), QColor(200, 110, 0),
                                      QColor(90, 60, 30),  QColor(120, 120, 0), QColor(0, 90, 160),
                                      QColor(100, 100, 100)};

// About `wanted` round steps over 0 .. end.
double tick_step(double end, int wanted) { return round_axis_end(end / wanted); }

QString axis_number(double v) { return QString::number(v, 'g', 6); }

}  // namespace

TravelTimeDiagramWindow::TravelTimeDiagramWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Hodograph");
    setObjectName("Hodograph");
    // paintEvent fills the whole rectangle white, so Qt need not clear the background first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(320, 240);
}

void TravelTimeDiagramWindow::set_curves(std::vector<DiagramCurve> curves, double depth_km, int last_distance_deg) {
    curves_ = std::move(curves);
    depth_km_ = depth_km;
    // At least 1, so y_of never divides by zero.
    last_distance_ = std::max(1, last_distance_deg);
    time_end_ = round_axis_end(diagram_latest_time(curves_));
    update();
}

void TravelTimeDiagramWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    p.setRenderHint(QPainter::Antialiasing);
    // Width and height are kept at least 1 on very small windows.
    const QRectF plot(kLeft, kTop, std::max(1, width() - kLeft - kRight), std::max(1, height() - kTop - kBottom));
    // E.g. time_end_ 1000 with a plot 500 px wide puts t = 300 at 150 px right of the left edge.
    const auto x_of = [&](double t) { return plot.left() + t / time_end_ * plot.width(); };
    // Distance grows upward, so y is measured up from the bottom.
    const auto y_of = [&](double d) { return plot.bottom() - d / last_distance_ * plot.height(); };

    // Grid, ticks and axis texts.
    const QFontMetrics fm = p.fontMetrics();
    p.setPen(QPen(QColor(225, 225, 225), 1));
    const double t_step = tick_step(time_end_, 10);
    const double d_step = tick_step(last_distance_, 10);
    // The tiny tolerance keeps the last tick when summed steps overshoot by rounding, e.g. ten
    // steps of 0.1 summing just above 1.
    for (double t = 0.0; t <= time_end_ + t_step * 1e-9; t += t_step) {
        p.setPen(QPen(QColor(225, 225, 225), 1));
        p.drawLine(QPointF(x_of(t), plot.top()), QPointF(x_of(t), plot.bottom()));
        p.setPen(Qt::black);
        const QString text = axis_number(t);
        // The label is centred under its grid line, one text line below the plot.
        p.drawText(QPointF(x_of(t) - fm.horizontalAdvance(text) / 2.0, plot.bottom() + fm.height()), text);
    }
    for (double d = 0.0; d <= last_distance_ + d_step * 1e-9; d += d_step) {
        p.setPen(QPen(QColor(225, 225, 225), 1));
        p.drawLine(QPointF(plot.left(), y_of(d)), QPointF(plot.right(), y_of(d)));
        p.setPen(Qt::black);
        const QString text = axis_number(d);
        // The label is right-aligned 6 px left of the axis and centred vertically on its line.
        p.drawText(QPointF(plot.left() - 6 - fm.horizontalAdvance(text), y_of(d) + fm.ascent() / 2.0), text);
    }
    p.setPen(QPen(Qt::black, 1));
    p.drawRect(plot);
    const QString time_title = "Travel time, s";
    p.drawText(QPointF(plot.center().x() - fm.horizontalAdvance(time_title) / 2.0, height() - 10), time_title);
    p.save();
    // The distance title is drawn rotated to run up the left margin.
    p.translate(16, plot.center().y());
    p.rotate(-90);
    const QString distance_title = "Distance, degrees";
    p.drawText(QPointF(-fm.horizontalAdvance(distance_title) / 2.0, fm.ascent() / 2.0), distance_title);
    p.restore();
    p.drawText(QPointF(kLeft, kTop - 10),
               QString("Travel times from a source at %1 km depth").arg(axis_number(depth_km_)));

    // The curves, each labelled at its farthest point.
    p.setClipRect(plot.adjusted(-1, -1, 1, 1));
    for (std::size_t i = 0; i < curves_.size(); ++i) {
        // A curve whose last piece is empty has no end point for its label, so it is skipped
        // whole.
        if (curves_[i].pieces.empty() || curves_[i].pieces.back().empty()) continue;
        const QColor colour = kColours[i % kColours.size()];
        p.setPen(QPen(colour, 1.5));
        for (const auto& piece : curves_[i].pieces) {
            if (piece.empty()) continue;
            QPainterPath path;
            path.moveTo(x_of(piece.front().time_s), y_of(piece.front().distance_deg));
            for (const DiagramPoint& pt : piece) path.lineTo(x_of(pt.time_s), y_of(pt.distance_deg));
            // A piece of one point would draw no line, so it is marked with a small dot.
            if (piece.size() == 1) p.drawEllipse(path.currentPosition(), 1.5, 1.5);
            else p.drawPath(path);
        }
        const DiagramPoint& end = curves_[i].pieces.back().back();
        const QString name = QString::fromStdString(curves_[i].phase);
        QPointF at(x_of(end.time_s) + 4, y_of(end.distance_deg) - 4);
        // The label is pulled left to stay inside the plot's right edge, which the clip would
        // otherwise cut.
        at.setX(std::min(at.x(), plot.right() - fm.horizontalAdvance(name) - 2));
        // The label is kept below the top edge of the plot.
        at.setY(std::max(at.y(), plot.top() + fm.ascent() + 2));
        p.drawText(at, name);
    }
}

}  // namespace kro
