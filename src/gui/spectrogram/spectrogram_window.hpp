#pragma once
// "Spectrogram": a window with the spectrogram of one trace pane
// over the pane's span, of the series the pane draws (its filtered or
// converted series when it has one, else the raw data). It follows the
// pane: a new span, filter or channel is recomputed within a quarter of a
// second; "Refresh" recomputes at once. The parameters (window length,
// overlap, colour range, logarithmic frequencies) take effect with Apply;
// the status line reads time, frequency and level under the pointer.

#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "core/time.hpp"
#include "dsp/pane_filter.hpp"
#include "dsp/spectrogram.hpp"

class QCheckBox;
class QDoubleSpinBox;
class QLabel;

namespace kro {

class SpectrogramPlot;
class TracePane;

// What a pane shows, copied so the spectrogram can be computed without it.
struct PaneSeries {
    std::vector<float> samples;
    double rate = 0.0;
    EpochTime origin = 0.0;  // time of the first sample
    EpochTime span_start = 0.0;
    double span_length = 0.0;
    std::string caption;  // station, channel and which series
};
PaneSeries pane_series(const TracePane& pane);

class SpectrogramWindow final : public QWidget {
public:
    explicit SpectrogramWindow(QWidget* parent = nullptr);

    // Shows the window for `pane` and computes its spectrogram.
    void show_pane(TracePane& pane);
    // Recomputes from the pane (nothing drawn when it is gone).
    void refresh();
    // The fields into the parameters and the colour range; recomputes.
    void apply();

    const TracePane* pane() const { return pane_; }
    SpectrogramParams params() const;
    SpectrogramPlot& plot() { return *plot_; }
    QString status_text() const;

private:
    // What of the pane the spectrogram depends on.
    struct PaneState {
        EpochTime span_start = 0.0;
        double span_length = 0.0;
        const void* processed = nullptr;
        std::size_t processed_size = 0;
        FilterRecord filter;
        std::size_t blocks = 0;
        int station = -1, channel = -1;
        bool operator==(const PaneState&) const = default;
    };
    static PaneState state_of(const TracePane& pane);
    void follow(TracePane* pane);
    // Recomputes when the pane changed since the last computation.
    void follow_pane();
    void compute();
    void set_status(const QString& text);

    QPointer<TracePane> pane_;
    std::optional<PaneState> shown_;

    QDoubleSpinBox* window_seconds_;
    QDoubleSpinBox* overlap_;
    QCheckBox* auto_range_;
    QDoubleSpinBox* db_low_;
    QDoubleSpinBox* db_high_;
    QCheckBox* log_frequency_;
    QLabel* info_;
    QLabel* status_;
    SpectrogramPlot* plot_;
};

}  // namespace kro
