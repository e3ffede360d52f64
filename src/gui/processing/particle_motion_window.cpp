/*
 * Draws the particle motion of a three-component selection and holds the names of the components
 * it comes from. set_motion turns the Z, X and Y samples into three projections, and each one is
 * placed in a quarter of a grey square by its column and row. paintEvent paints those quarters,
 * and set_note drops them and shows a centred message instead. The window puts three short name
 * fields above the plot: names() reads them trimmed, and set_names and set_name write them, with
 * component 0 as Z, 1 as X and 2 as Y.
 */
#include "gui/processing/particle_motion_window.hpp"

#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

namespace kro {

namespace {

// kInset is the margin between the widget edge and the grey square, and kGap is the grey strip
// left between quarters.
constexpr int kInset = 10;
constexpr int kGap = 10;

// Axes with arrowheads and labels, and the motion as a red polyline.
void paint_quarter(QPainter& p, const QRect& r, const MotionProjection& m, const QString& h_label,
                   const QString& v_label) {
    const double range = m.high - m.low;
    // Written as !(range > 0.0) so that a NaN range is skipped along with zero and negative ones,
    // which keeps the mappings below from dividing by zero.
    if (!(range > 0.0) || !std::isfinite(range)) return;
    // Linear mapping with low at the left or bottom and high at the right or top; with low -2,
    // high 2 and a width of 100, the value 0 lands at left + 50.
    auto x_of = [&](double v) { return r.left() + (v - m.low) / range * r.width(); };
    auto y_of = [&](double v) { return r.bottom() - (v - m.low) / range * r.height(); };
    p.setPen(QPen(Qt::black, 1));
    // Zero is clamped into the rectangle, so when zero lies outside [low, high] the axis is drawn
    // along the nearest edge rather than off the quarter.
    const double x0 = std::clamp(x_of(0.0), double(r.left()), double(r.right()));
    const double y0 = std::clamp(y_of(0.0), double(r.top()), double(r.bottom()));
    p.drawLine(QPointF(r.left(), y0), QPointF(r.right(), y0));
    p.drawLine(QPointF(r.right(), y0), QPointF(r.right() - 6, y0 - 3));
    p.drawLine(QPointF(r.right(), y0), QPointF(r.right() - 6, y0 + 3));
    p.drawText(QPointF(r.right() - 12, y0 - 5), h_label);
    p.drawLine(QPointF(x0, r.bottom()), QPointF(x0, r.top()));
    p.drawLine(QPointF(x0, r.top()), QPointF(x0 - 3, r.top() + 6));
    p.drawLine(QPointF(x0, r.top()), QPointF(x0 + 3, r.top() + 6));
    p.drawText(QPointF(x0 + 5, r.top() + 12), v_label);
    QPainterPath path;
    // vertical is indexed with the same i, so it must hold at least as many values as horizontal;
    // an empty projection gives an empty path and draws nothing.
    for (std::size_t i = 0; i < m.horizontal.size(); ++i) {
        const QPointF pt(x_of(m.horizontal[i]), y_of(m.vertical[i]));
        if (i == 0) path.moveTo(pt);
        else path.lineTo(pt);
    }
    // The red pen is set after the axes so that only the motion is red.
    p.setPen(QPen(Qt::red, 1));
    p.drawPath(path);
}

}  // namespace

ParticleMotionPlot::ParticleMotionPlot(QWidget* parent) : QWidget(parent) {
    setObjectName("particle_motion_plot");
    setMinimumSize(240, 240);
}

void ParticleMotionPlot::set_motion(const std::array<std::vector<float>, 3>& zxy) {
    projections_.clear();
    // The note is cleared so that an older message does not cover fresh motion.
    note_.clear();
    // Only Z is checked for emptiness; an empty Z leaves no quarters, and the plot shows just the
    // grey square.
    if (!zxy[0].empty()) {
        // Index 2 (Y) plays E and index 1 (X) plays N; column 0, row 1 is bottom left, and the
        // bottom-right quarter stays empty grey.
        projections_.push_back({motion_projection(zxy[2], zxy[1]), "E", "N", 0, 1});
        projections_.push_back({motion_projection(zxy[1], zxy[0]), "N", "Z", 0, 0});
        projections_.push_back({motion_projection(zxy[2], zxy[0]), "E", "Z", 1, 0});
    }
    update();
}

void ParticleMotionPlot::set_note(const QString& note) {
    projections_.clear();
    note_ = note;
    update();
}

void ParticleMotionPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::white);
    // The square uses the smaller side; for a 240 by 300 widget, side is 220 and each quarter is
    // (220 - 10) / 2 = 105 pixels.
    const int side = std::min(width(), height()) - 2 * kInset;
    if (side <= 2 * kGap) return;
    const QRect square(kInset, kInset, side, side);
    p.fillRect(square, QColor(128, 128, 128));
    const int half = (side - kGap) / 2;
    for (const Quarter& q : projections_) {
        // Each column or row step moves one quarter plus the gap, so column 1 starts at
        // square.left() + 115 when half is 105.
        const QRect r(square.left() + q.column * (half + kGap), square.top() + q.row * (half + kGap), half, half);
        paint_quarter(p, r, q.projection, q.horizontal, q.vertical);
    }
    if (!note_.isEmpty()) {
        p.setPen(Qt::white);
        // The note is drawn in white and word-wrapped over the whole square, on top of any
        // quarters.
        p.drawText(square.adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap, note_);
    }
}

ParticleMotionWindow::ParticleMotionWindow(QWidget* parent) : QWidget(parent, Qt::Tool) {
    setWindowTitle("Motion of particles");
    setObjectName("Motion of particles");
    auto* names = new QHBoxLayout;
    const std::array<const char*, 3> labels = {"Z", "X (NS)", "Y (EW)"};
    const std::array<const char*, 3> objects = {"z_name", "x_name", "y_name"};
    for (std::size_t i = 0; i < 3; ++i) {
        names_[i] = new QLineEdit;
        names_[i]->setObjectName(objects[i]);
        // Component names are limited to three characters.
        names_[i]->setMaxLength(3);
        names_[i]->setMaximumWidth(60);
        names->addWidget(new QLabel(labels[i]));
        names->addWidget(names_[i]);
    }
    names->addStretch();
    auto* box = new QGroupBox("Particle motion");
    auto* box_layout = new QVBoxLayout(box);
    plot_ = new ParticleMotionPlot;
    box_layout->addWidget(plot_);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(names);
    layout->addWidget(box, 1);
    resize(420, 480);
}

std::array<std::string, 3> ParticleMotionWindow::names() const {
    std::array<std::string, 3> out;
    // Trimmed so that stray spaces do not take part in the name lookup.
    for (std::size_t i = 0; i < 3; ++i) out[i] = names_[i]->text().trimmed().toStdString();
    return out;
}

void ParticleMotionWindow::set_names(const std::array<std::string, 3>& names) {
    for (int i = 0; i < 3; ++i) set_name(i, names[static_cast<std::size_t>(i)]);
}

void ParticleMotionWindow::set_name(int component, const std::string& name) {
    // Components outside 0 to 2 are ignored.
    if (component >= 0 && component < 3) names_[static_cast<std::size_t>(component)]->setText(QString::fromStdString(name));
}

}  // namespace kro
