/*
 * Ties a spectrogram window to one trace pane. pane_series copies the series the pane draws, and
 * compute turns it into a spectrogram with the window's parameters and hands it to the
 * SpectrogramPlot. A timer polls the pane and recomputes when state_of no longer matches the state
 * recorded at the last computation. The pane is held by a QPointer, so once it is destroyed
 * compute shows a note instead. The colour range comes either from the data or from the two dB
 * fields, which stay disabled while Auto is checked.
 */
#include "gui/spectrogram/spectrogram_window.hpp"

#include <QApplication>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>
#include <new>

#include "gui/spectrogram/spectrogram_plot.hpp"
#include "gui/waveform/trace_pane.hpp"

namespace kro {
namespace {

constexpr int kFollowMilliseconds = 250;

QDoubleSpinBox* spin_box(const char* name, double lo, double hi, int decimals, double value, const char* suffix) {
    auto* box = new QDoubleSpinBox;
    box->setObjectName(name);
    box->setRange(lo, hi);
    box->setDecimals(decimals);
    box->setValue(value);
    box->setSuffix(suffix);
    // The box signals its value only when editing finishes, not on each keystroke.
    box->setKeyboardTracking(false);
    return box;
}

// The series the pane draws on top: its filtered, converted or formula
// series when it has one; a diagram drawn into the pane is not a signal.
bool uses_processed(const TracePane& pane) {
    // The processed series counts only when it exists, has a positive rate, and the pane is
    // filtering or showing a formula trace.
    return pane.has_processed() && pane.processed_rate() > 0.0 && (pane.filtered() || pane.formula_trace());
}

}  // namespace

PaneSeries pane_series(const TracePane& pane) {
    PaneSeries s;
    s.span_start = pane.view().span_start;
    s.span_length = pane.view().span_length;
    const std::string name = pane.channel().sta + " " + pane.channel().chan;
    if (uses_processed(pane)) {
        s.samples = pane.processed();
        s.rate = pane.processed_rate();
        // The processed series is placed by the pane's offset from the span start; the raw series
        // below starts at the span start itself.
        s.origin = s.span_start + pane.processed_offset();
        s.caption = name + (pane.filtered() ? ", filtered" : ", formula");
    } else {
        s.samples = pane.series();
        s.rate = pane.channel().sps;
        s.origin = s.span_start;
        s.caption = name + ", raw";
    }
    return s;
}

SpectrogramWindow::SpectrogramWindow(QWidget* parent) : QWidget(parent) {
    setWindowTitle("Spectrogram");
    setObjectName("Spectrogram");
    // The window and overlap fields start at the parameter defaults.
    const SpectrogramParams defaults;
    window_seconds_ = spin_box("window_seconds", 0.01, 3600.0, 2, defaults.window_seconds, " s");
    overlap_ = spin_box("overlap", 0.0, kMaxSpectrogramOverlap, 0, defaults.overlap_percent, " %");
    auto_range_ = new QCheckBox("Auto");
    auto_range_->setObjectName("auto_range");
    auto_range_->setChecked(true);
    db_low_ = spin_box("db_low", -400.0, 400.0, 0, 0.0, " dB");
    db_high_ = spin_box("db_high", -400.0, 400.0, 0, 100.0, " dB");
    db_low_->setEnabled(false);
    db_high_->setEnabled(false);
    log_frequency_ = new QCheckBox("Log frequency");
    log_frequency_->setObjectName("log_frequency");
    auto* apply_button = new QPushButton("Apply");
    apply_button->setObjectName("apply");
    apply_button->setDefault(true);
    auto* refresh_button = new QPushButton("Refresh");
    refresh_button->setObjectName("refresh");
    refresh_button->setToolTip("Recompute from the pane's span now");

    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel("Window"));
    fields->addWidget(window_seconds_);
    fields->addWidget(new QLabel("Overlap"));
    fields->addWidget(overlap_);
    fields->addSpacing(12);
    fields->addWidget(new QLabel("Colours"));
    fields->addWidget(auto_range_);
    fields->addWidget(db_low_);
    fields->addWidget(new QLabel("to"));
    fields->addWidget(db_high_);
    fields->addSpacing(12);
    fields->addWidget(log_frequency_);
    fields->addStretch();
    fields->addWidget(apply_button);
    fields->addWidget(refresh_button);

    info_ = new QLabel;
    info_->setObjectName("info");
    plot_ = new SpectrogramPlot;
    status_ = new QLabel;
    status_->setObjectName("status");
    status_->setFrameShape(QFrame::StyledPanel);
    status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    // The plot's read-out goes straight into the status line.
    plot_->set_readout([this](const QString& text) { status_->setText(text); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(info_);
    layout->addWidget(plot_, 1);
    layout->addWidget(status_);
    resize(900, 480);

    // The pane changes its span, data and filter without telling: it is
    // looked at a few times a second (also while it is covered).
    auto* timer = new QTimer(this);
    // follow_pane decides whether anything changed; most ticks do nothing.
    connect(timer, &QTimer::timeout, this, [this] { follow_pane(); });
    timer->start(kFollowMilliseconds);

    connect(auto_range_, &QCheckBox::toggled, this, [this](bool on) {
        db_low_->setEnabled(!on);
        db_high_->setEnabled(!on);
    });
    // The frequency scale reaches the plot at once, without recomputing, because the plot applies
    // it when painting.
    connect(log_frequency_, &QCheckBox::toggled, this, [this](bool on) { plot_->set_log_frequency(on); });
    connect(apply_button, &QPushButton::clicked, this, [this] { apply(); });
    connect(refresh_button, &QPushButton::clicked, this, [this] { refresh(); });
}

SpectrogramParams SpectrogramWindow::params() const { return {window_seconds_->value(), overlap_->value()}; }

QString SpectrogramWindow::status_text() const { return status_->text(); }

void SpectrogramWindow::set_status(const QString& text) { status_->setText(text); }

void SpectrogramWindow::show_pane(TracePane& pane) {
    follow(&pane);
    show();
    // Computes at once instead of waiting for the next poll.
    compute();
}

void SpectrogramWindow::follow(TracePane* pane) {
    // Following the same pane keeps the recorded state. A new pane drops it, so the next poll
    // recomputes even if the span is unchanged.
    if (pane_ == pane) return;
    pane_ = pane;
    shown_.reset();
}

void SpectrogramWindow::refresh() { compute(); }

void SpectrogramWindow::apply() {
    // With a manual range the low end must lie strictly below the high end, so equal ends are
    // refused too.
    if (!auto_range_->isChecked() && !(db_low_->value() < db_high_->value())) {
        QApplication::beep();
        set_status("The lower end of the colour range must lie below the upper end");
        return;
    }
    compute();
}

SpectrogramWindow::PaneState SpectrogramWindow::state_of(const TracePane& pane) {
    PaneState s;
    s.span_start = pane.view().span_start;
    s.span_length = pane.view().span_length;
    if (uses_processed(pane)) {
        // The buffer's address and size stand for its contents, so a reallocated or resized buffer
        // counts as a change.
        s.processed = pane.processed().data();
        s.processed_size = pane.processed().size();
        s.filter = pane.filter_record();
    }
    // The count of data blocks stands for new data arriving.
    s.blocks = pane.data().count();
    s.station = pane.channel().station_index;
    s.channel = pane.channel().channel_index;
    return s;
}

void SpectrogramWindow::follow_pane() {
    // Does nothing while the window is hidden, the pane is gone, panes are busy, or the pane is
    // unchanged.
    if (!isVisible() || !pane_ || TracePane::busy || shown_ == state_of(*pane_)) return;
    compute();
}

void SpectrogramWindow::compute() {
    if (!pane_) {
        plot_->clear("The pane of this spectrogram is gone: activate a pane and choose Spectrogram again");
        info_->clear();
        return;
    }
    // The state is recorded before computing, so a failing computation is not retried on every
    // poll until the pane changes.
    shown_ = state_of(*pane_);
    const PaneSeries series = pane_series(*pane_);
    setWindowTitle(QString::fromStdString("Spectrogram - " + series.caption));
    Spectrogram s;
    // The wait cursor is restored after both success and an allocation failure, since the catch
    // returns to the same path.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    Status status;
    try {
        status = compute_spectrogram(series.samples, series.rate, params(), s);
    } catch (const std::bad_alloc&) {
        // A long span with high overlap can exhaust memory; that becomes an ordinary failure,
        // shown in the plot.
        status = Status::failure("Not enough memory for the spectrogram: show a shorter span or lower the overlap");
    }
    QApplication::restoreOverrideCursor();
    if (!status) {
        plot_->clear(QString::fromStdString(status.message()));
        info_->setText(QString::fromStdString(series.caption));
        set_status(QString::fromStdString(status.message()));
        return;
    }
    const SpectrogramLayout l = s.layout;
    // For example, 1024-sample windows at 100 samples per second read 10.24 s and 0.09766 Hz per
    // bin.
    info_->setText(QString("%1: %2 windows of %3 samples (%4 s) every %5 samples, Hann taper, %6 Hz per bin")
                       .arg(QString::fromStdString(series.caption))
                       .arg(l.frames)
                       .arg(l.window)
                       .arg(static_cast<double>(l.window) / series.rate, 0, 'g', 4)
                       .arg(l.hop)
                       .arg(series.rate / static_cast<double>(l.window), 0, 'g', 4));
    DbRange range{static_cast<float>(db_low_->value()), static_cast<float>(db_high_->value())};
    if (auto_range_->isChecked()) {
        range = automatic_db_range(s);
        // The fields get whole dB values around the automatic range, so turning Auto off starts
        // from a range that covers it; the plot uses the unrounded range.
        db_low_->setValue(std::floor(range.low));
        db_high_->setValue(std::ceil(range.high));
    }
    plot_->set_spectrogram(std::move(s), series.origin, series.span_start, series.span_length, range);
    set_status("Move the pointer over the spectrogram to read time, frequency and level");
}

}  // namespace kro
