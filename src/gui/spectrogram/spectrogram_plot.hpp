#pragma once
// The drawing of a spectrogram: the values as colours over time (the
// pane's span and time labels) and frequency (linear or logarithmic, in
// Hz), the colour scale in dB on the right, and the time, frequency and
// value under the pointer.

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "core/time.hpp"
#include "dsp/spectrogram.hpp"

namespace kro {

class SpectrogramPlot final : public QWidget {
public:
    // The most columns of cells(): the windows of a long span are merged.
    static constexpr std::size_t kMaxColumns = 4096;

    explicit SpectrogramPlot(QWidget* parent = nullptr);

    // The spectrogram of a series whose first sample is at `origin`, drawn
    // over the span start ... start + length (the pane's span) in the
    // colours of `range`.
    void set_spectrogram(Spectrogram s, EpochTime origin, EpochTime span_start, double span_length, DbRange range);
    // Nothing drawn; `note` says why.
    void clear(const QString& note);
    void set_log_frequency(bool on);
    // Called with the read-out text when the pointer moves over the plot
    // (empty when it leaves).
    void set_readout(std::function<void(const QString&)> readout) { readout_ = std::move(readout); }

    const Spectrogram& spectrogram() const { return spectrogram_; }
    bool has_spectrogram() const { return !cells_.isNull(); }
    // One pixel per window (columns; beyond kMaxColumns windows each column
    // the largest value of its run of windows) and frequency (rows, the
    // highest at the top).
    const QImage& cells() const { return cells_; }
    DbRange db_range() const { return range_; }
    bool log_frequency() const { return log_; }
    const QString& note() const { return note_; }
    // The area of the cells within the widget.
    QRect plot_rect() const;
    // The read-out at a point of the widget; nothing outside the plot.
    std::optional<QString> readout_at(QPoint pos) const;
    // The labels of the axes as drawn: time, frequency and dB.
    QStringList time_labels() const;
    QStringList frequency_labels() const;
    QStringList db_labels() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void rebuild_cells();
    double x_of(EpochTime t) const;
    double y_of_fraction(double fraction) const;
    void paint_cells(QPainter& p, const QRect& plot) const;
    void paint_frequency_axis(QPainter& p, const QRect& plot) const;
    void paint_time_axis(QPainter& p, const QRect& plot) const;
    void paint_colour_bar(QPainter& p, const QRect& plot) const;

    Spectrogram spectrogram_;
    EpochTime origin_ = 0.0;
    EpochTime span_start_ = 0.0;
    double span_length_ = 1.0;
    DbRange range_{-0.5f, 0.5f};
    bool log_ = false;
    QImage cells_;
    QString note_;
    std::function<void(const QString&)> readout_;
};

}  // namespace kro
