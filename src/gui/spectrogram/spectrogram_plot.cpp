/*
 * Draws a spectrogram as a widget. set_spectrogram stores the values and the span, and
 * rebuild_cells turns them once into a small colour image. paintEvent stretches that image over
 * the plot area and adds the frequency axis, the time axis, a dB colour bar and an optional note.
 * Rows and columns are placed at paint time through plot_rect, x_of, y_of_fraction and
 * frequency_axis, so switching the frequency scale only repaints. The label getters repeat the
 * painters' tick choices, and readout_at inverts the same mappings to give time, frequency and
 * level under the pointer.
 */
#include "gui/spectrogram/spectrogram_plot.hpp"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "display/trace_geometry.hpp"
#include "gui/spectrogram/plot_scales.hpp"
#include "gui/waveform/trace_painter.hpp"

namespace kro {
namespace {

const QColor kBackground(48, 48, 48);
const QColor kEmptyPlot(96, 96, 96);
const QColor kAxisText(230, 230, 230);
constexpr int kBarWidth = 16;
// Length of a major tick in pixels; minor ticks use half of it.
constexpr int kTick = 4;

QString q(const std::string& s) { return QString::fromStdString(s); }

// "HH:MM:SS.ss" of a time.
QString clock_text(EpochTime t) {
    const double whole = std::floor(t);
    // Hundredths are truncated, not rounded, so 3.996 gives 99; the cap keeps a product that
    // rounds up to 100 from printing three digits.
    const int hundredths = std::min(99, static_cast<int>((t - whole) * 100.0));
    return QString("%1.%2").arg(q(dttostr(whole, 15))).arg(hundredths, 2, 10, QChar('0'));
}

// Two decimals below 10 Hz, one above: 2.5 gives "2.50 Hz", 12.34 gives "12.3 Hz".
QString frequency_text(double f) { return QString::number(f, 'f', f < 10.0 ? 2 : 1) + " Hz"; }

}  // namespace

SpectrogramPlot::SpectrogramPlot(QWidget* parent) : QWidget(parent) {
    // Without tracking, mouseMoveEvent would arrive only while a button is held, and the read-out
    // would not follow the pointer.
    setMouseTracking(true);
    setMinimumSize(320, 200);
    // paintEvent fills the whole widget first, so Qt need not erase it beforehand.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void SpectrogramPlot::set_spectrogram(Spectrogram s, EpochTime origin, EpochTime span_start, double span_length,
                                      DbRange range) {
    spectrogram_ = std::move(s);
    range_ = range;
    origin_ = origin;
    span_start_ = span_start;
    // A zero or negative length falls back to one second, which keeps x_of and readout_at from
    // dividing by zero.
    span_length_ = span_length > 0.0 ? span_length : 1.0;
    note_.clear();
    rebuild_cells();
}

void SpectrogramPlot::clear(const QString& note) {
    spectrogram_ = {};
    // A null image makes has_spectrogram false, so paintEvent draws only the empty plot, the time
    // axis and the note.
    cells_ = {};
    note_ = note;
    update();
}

void SpectrogramPlot::set_log_frequency(bool on) {
    // The cells do not depend on the scale, which is applied when painting, so a repaint is
    // enough.
    log_ = on;
    update();
}

void SpectrogramPlot::rebuild_cells() {
    const std::size_t frames = spectrogram_.frames(), bins = spectrogram_.bins();
    if (frames == 0 || bins == 0) {
        cells_ = {};
        update();
        return;
    }
    // Far more windows than pixels: each column shows the largest value of
    // its run of windows, so that short bursts stay visible.
    const std::size_t columns = std::min(frames, kMaxColumns);
    // Column c merges frames c*frames/columns up to (c+1)*frames/columns. Columns never outnumber
    // frames, so each run holds at least one frame: with 10000 frames, column 0 takes frames 0 and
    // 1, and column 1 takes frames 2 and 3.
    cells_ = QImage(static_cast<int>(columns), static_cast<int>(bins), QImage::Format_RGB32);
    // The floor of 1e-6 keeps an empty dB range from dividing by zero.
    const double width = std::max(1e-6, static_cast<double>(range_.high) - range_.low);
    for (std::size_t k = 0; k < bins; ++k) {
        // Bin k goes to row bins-1-k so the highest frequency is at the top; paint_cells picks
        // rows by the same rule.
        auto* line = reinterpret_cast<QRgb*>(cells_.scanLine(static_cast<int>(bins - 1 - k)));
        for (std::size_t c = 0; c < columns; ++c) {
            const std::size_t first = c * frames / columns, end = (c + 1) * frames / columns;
            float value = spectrogram_.at(first, k);
            for (std::size_t f = first + 1; f < end; ++f) value = std::max(value, spectrogram_.at(f, k));
            // The range's low end maps to 0 and its high end to 1: in a range of -20 to 80 dB, 30
            // dB gives 0.5.
            line[c] = viridis((value - range_.low) / width);
        }
    }
    update();
}

QRect SpectrogramPlot::plot_rect() const {
    const QFontMetrics fm(font());
    // The left margin holds the rotated frequency title, tick labels as wide as "000.00" and the
    // ticks. The right margin holds the colour bar, its ticks, labels as wide as "-300" and its
    // rotated title.
    const int left = fm.height() + 6 + fm.horizontalAdvance("000.00") + kTick + 4;
    const int right = 10 + kBarWidth + kTick + 4 + fm.horizontalAdvance("-300") + 6 + fm.height() + 4;
    const int top = fm.height() / 2 + 6;
    const int bottom = fm.height() + kTick + 8;
    return QRect(QPoint(left, top), QPoint(width() - right, height() - bottom));
}

double SpectrogramPlot::x_of(EpochTime t) const {
    const QRect r = plot_rect();
    // Linear map of the span onto the plot width: with span start 100, length 10 and the plot from
    // 50 to 850, time 105 lands at 450.
    return r.left() + (t - span_start_) * (r.right() - r.left()) / span_length_;
}

double SpectrogramPlot::y_of_fraction(double fraction) const {
    const QRect r = plot_rect();
    return r.bottom() - fraction * (r.bottom() - r.top());
}

void SpectrogramPlot::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBackground);
    const QRect plot = plot_rect();
    // This grey stays wherever no cells are drawn, such as parts of the span without windows.
    p.fillRect(plot, kEmptyPlot);
    p.setFont(font());
    if (has_spectrogram()) {
        paint_cells(p, plot);
        paint_frequency_axis(p, plot);
        paint_colour_bar(p, plot);
    }
    // The time axis depends only on the span, so it is drawn even without a spectrogram.
    paint_time_axis(p, plot);
    p.setPen(kAxisText);
    p.setBrush(Qt::NoBrush);
    // The frame is drawn after the cells so they cannot cover it, and the note comes last so it
    // lies over everything.
    p.drawRect(plot.adjusted(0, 0, -1, -1));
    if (!note_.isEmpty()) p.drawText(plot.adjusted(12, 12, -12, -12), Qt::AlignCenter | Qt::TextWordWrap, note_);
}

void SpectrogramPlot::paint_cells(QPainter& p, const QRect& plot) const {
    const Spectrogram& s = spectrogram_;
    // Each window extends half a hop either side of its time, so every column is centred on its
    // window and neighbouring columns meet without gaps.
    const double half_hop = static_cast<double>(s.layout.hop) / (2.0 * s.rate);
    const double x0 = x_of(origin_ + s.frame_times.front() - half_hop);
    const double x1 = x_of(origin_ + s.frame_times.back() + half_hop);
    const double df = s.rate / static_cast<double>(s.layout.window);
    const FrequencyAxis axis = frequency_axis(df, s.frequencies.back(), log_);
    p.save();
    // The clip keeps cells that reach beyond the span or the axis inside the plot area.
    p.setClipRect(plot);
    const int rows = cells_.height();
    if (!axis.log) {
        // On a linear axis all rows have the same height, so one call stretches the whole image.
        // It runs from half a bin below 0 Hz to half a bin above the top frequency, which centres
        // each row on its frequency.
        const double top = y_of_fraction(axis.fraction(s.frequencies.back() + df / 2.0));
        const double bottom = y_of_fraction(axis.fraction(-df / 2.0));
        p.drawImage(QRectF(x0, top, x1 - x0, bottom - top), cells_);
    } else {
        // On a logarithmic axis rows differ in height, so each bin is drawn as its own one-row
        // strip of the image; the loop starts at bin 1, so bin 0 is not drawn.
        for (std::size_t k = 1; k < s.bins(); ++k) {
            const double top = y_of_fraction(axis.fraction(s.frequencies[k] + df / 2.0));
            const double bottom = y_of_fraction(axis.fraction(s.frequencies[k] - df / 2.0));
            const QRectF source(0, rows - 1 - static_cast<int>(k), cells_.width(), 1);
            p.drawImage(QRectF(x0, top, x1 - x0, bottom - top), cells_, source);
        }
    }
    p.restore();
}

QStringList SpectrogramPlot::frequency_labels() const {
    QStringList out;
    if (!has_spectrogram()) return out;
    const Spectrogram& s = spectrogram_;
    const FrequencyAxis axis = frequency_axis(s.rate / static_cast<double>(s.layout.window), s.frequencies.back(), log_);
    // Same tick choice as paint_frequency_axis, keeping only the labelled major ticks, so the list
    // matches what is drawn.
    const auto ticks = axis.log ? log_ticks(axis.lo, axis.hi) : linear_ticks(axis.lo, axis.hi, 8);
    for (const AxisTick& t : ticks)
        if (t.major) out << q(tick_text(t.value));
    return out;
}

void SpectrogramPlot::paint_frequency_axis(QPainter& p, const QRect& plot) const {
    const Spectrogram& s = spectrogram_;
    const FrequencyAxis axis = frequency_axis(s.rate / static_cast<double>(s.layout.window), s.frequencies.back(), log_);
    const auto ticks = axis.log ? log_ticks(axis.lo, axis.hi) : linear_ticks(axis.lo, axis.hi, 8);
    const QFontMetrics fm(font());
    p.setPen(kAxisText);
    for (const AxisTick& t : ticks) {
        const int y = static_cast<int>(std::lround(y_of_fraction(axis.fraction(t.value))));
        // Major ticks are full length and labelled; minor ticks are half length and bare.
        p.drawLine(plot.left() - (t.major ? kTick : kTick / 2), y, plot.left(), y);
        if (!t.major) continue;
        const QString text = q(tick_text(t.value));
        // Labels end just left of the tick and are centred on it vertically by half the ascent.
        p.drawText(plot.left() - kTick - 3 - fm.horizontalAdvance(text), y + fm.ascent() / 2 - 1, text);
    }
    p.save();
    // The title is turned to read upward and centred on the plot's height, inside the left margin.
    p.translate(fm.height(), (plot.top() + plot.bottom()) / 2.0);
    p.rotate(-90);
    const QString title = axis.log ? "Frequency, Hz (log)" : "Frequency, Hz";
    p.drawText(-fm.horizontalAdvance(title) / 2, 0, title);
    p.restore();
}

QStringList SpectrogramPlot::time_labels() const {
    QStringList out;
    // The scale is built as in paint_time_axis, so the same labels are chosen; only those marked
    // drawn carry text.
    TraceScale scale;
    const QRect plot = plot_rect();
    scale.g.left = plot.left();
    scale.g.right = plot.right();
    scale.span_start = span_start_;
    scale.span_length = span_length_;
    for (const AxisLabel& l : time_axis_labels(scale, [&](std::string_view t) { return text_width(font(), t); }))
        if (l.drawn) out << q(l.text);
    return out;
}

void SpectrogramPlot::paint_time_axis(QPainter& p, const QRect& plot) const {
    TraceScale scale;
    scale.g.left = plot.left();
    scale.g.right = plot.right();
    scale.span_start = span_start_;
    scale.span_length = span_length_;
    const QFontMetrics fm(font());
    p.setPen(kAxisText);
    for (const AxisLabel& l : time_axis_labels(scale, [&](std::string_view t) { return text_width(font(), t); })) {
        p.drawLine(l.x, plot.bottom(), l.x, plot.bottom() + (l.drawn ? kTick : kTick / 2));
        if (!l.drawn) continue;
        const QString text = q(l.text);
        const int w = fm.horizontalAdvance(text);
        // Keeps a label inside the widget. The max keeps the upper bound at 1 or more when a label
        // is wider than the widget, because std::clamp needs its bounds in order.
        const int x = std::clamp(l.x - w / 2, 1, std::max(1, width() - w - 1));
        p.drawText(x, plot.bottom() + kTick + 2 + fm.ascent(), text);
    }
}

QStringList SpectrogramPlot::db_labels() const {
    QStringList out;
    // Every tick is returned, since the colour bar labels each one.
    for (const AxisTick& t : linear_ticks(range_.low, range_.high, 6)) out << q(tick_text(t.value));
    return out;
}

void SpectrogramPlot::paint_colour_bar(QPainter& p, const QRect& plot) const {
    const QRect bar(plot.right() + 10, plot.top(), kBarWidth, plot.height());
    for (int y = bar.top(); y <= bar.bottom(); ++y) {
        // Fraction 0 is the bar's bottom row and 1 its top; max(1, ...) avoids dividing by zero
        // for a one-pixel bar.
        const double t = static_cast<double>(bar.bottom() - y) / std::max(1, bar.height() - 1);
        p.setPen(QColor::fromRgb(viridis(t)));
        p.drawLine(bar.left(), y, bar.right(), y);
    }
    p.setPen(kAxisText);
    p.setBrush(Qt::NoBrush);
    p.drawRect(bar.adjusted(0, 0, -1, -1));
    const QFontMetrics fm(font());
    const double span = std::max(1e-6, static_cast<double>(range_.high) - range_.low);
    for (const AxisTick& t : linear_ticks(range_.low, range_.high, 6)) {
        // Same mapping as the gradient: with 0 to 100 dB and a bar from row 10 to 209, 50 dB lands
        // at 209 - 0.5*199, rounded to row 110.
        const int y = static_cast<int>(std::lround(bar.bottom() - (t.value - range_.low) / span * (bar.height() - 1)));
        p.drawLine(bar.right(), y, bar.right() + kTick, y);
        p.drawText(bar.right() + kTick + 3, y + fm.ascent() / 2 - 1, q(tick_text(t.value)));
    }
    p.save();
    p.translate(width() - 6, (plot.top() + plot.bottom()) / 2.0);
    p.rotate(-90);
    const QString title = "Power spectral density, dB";
    p.drawText(-fm.horizontalAdvance(title) / 2, 0, title);
    p.restore();
}

std::optional<QString> SpectrogramPlot::readout_at(QPoint pos) const {
    const QRect plot = plot_rect();
    if (!has_spectrogram() || !plot.contains(pos)) return std::nullopt;
    const Spectrogram& s = spectrogram_;
    // Inverts x_of; the max(1, ...) guards a plot of zero width.
    const EpochTime t = span_start_ + (pos.x() - plot.left()) * span_length_ / std::max(1, plot.right() - plot.left());
    const double df = s.rate / static_cast<double>(s.layout.window);
    const FrequencyAxis axis = frequency_axis(df, s.frequencies.back(), log_);
    // Inverts y_of_fraction; plot.height()-1 equals bottom minus top.
    const double f = axis.frequency_at((plot.bottom() - pos.y()) / static_cast<double>(std::max(1, plot.height() - 1)));
    QString text = clock_text(t) + "   " + frequency_text(f);
    // The window whose middle is nearest, the bin whose frequency is nearest.
    const double hop_seconds = static_cast<double>(s.layout.hop) / s.rate;
    // Nearest window, taking windows to be one hop apart: with origin 100, first frame time 0.5, a
    // hop of 0.25 s and t = 101.3, (1.3 - 0.5)/0.25 = 3.2 gives frame 3.
    const double frame = std::round((t - origin_ - s.frame_times.front()) / hop_seconds);
    // Nearest bin, taking bin k to lie at k*df: 12.4 Hz with df = 0.5 gives bin 25.
    const double bin = std::round(f / df);
    // The level is added only when both indices fall inside the spectrogram; elsewhere the
    // read-out shows time and frequency alone.
    if (frame >= -0.5 && frame <= static_cast<double>(s.frames() - 1) && bin >= 0.0 &&
        bin <= static_cast<double>(s.bins() - 1))
        text += "   " + QString::number(s.at(static_cast<std::size_t>(frame), static_cast<std::size_t>(bin)), 'f', 1) +
                " dB";
    return text;
}

void SpectrogramPlot::mouseMoveEvent(QMouseEvent* event) {
    // With no callback set, the read-out is not computed at all.
    if (!readout_) return;
    const auto text = readout_at(event->position().toPoint());
    // A point outside the plot sends an empty text, which clears the status.
    readout_(text.value_or(QString()));
}

void SpectrogramPlot::leaveEvent(QEvent*) {
    if (readout_) readout_(QString());
}

}  // namespace kro
