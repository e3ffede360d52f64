#pragma once
// A trace pane: one strip of the waveform window showing one station
// channel over a time span, with its caption strip, raw and processed
// traces, pick and interval marks and time axis; it scrolls and zooms,
// selects intervals, drags picks and reports the pointer in the status bar.

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/settings_tree.hpp"
#include "display/channel_source.hpp"
#include "display/channel_store.hpp"
#include "display/formula_trace_sources.hpp"
#include "display/trace_geometry.hpp"
#include "display/trace_view.hpp"
#include "dsp/formula/formula_interface.hpp"
#include "dsp/pane_detection.hpp"
#include "dsp/pane_filter.hpp"
#include "gui/waveform/trace_painter.hpp"

class QMenu;

namespace kro {

class Messenger;
class TracePane;
struct TraceFormulaResult;

// A pick as the pane draws it.
struct PickMark {
    int key = 0;  // the pick's identity for the pick list
    std::string phase;
    EpochTime time = 0.0;
    bool included = true;
};

// Where the parts built later plug into a pane. Every member may be empty.
struct PaneHooks {
    // The picks of a channel (the pick list).
    std::function<std::vector<PickMark>(const ChannelDescription&)> picks;
    // A dragged pick was released at a new time.
    std::function<void(const ChannelDescription&, const PickMark&, EpochTime)> pick_moved;
    // Pick mode ended with a press and release: middle time, middle x,
    // uncertainty (s). The pick dialog opens here.
    std::function<void(TracePane&, EpochTime, int, double)> pick_requested;
    // The interval under selection, while the pointer moves (the amplitude dialog).
    std::function<void(TracePane&, const IntervalMarks&)> interval_changed;
    // Adds "Formula wizard" and the saved formulas to a menu: the pane's
    // context menu (for that pane) or the tool button's list (pane null:
    // for the active panes).
    std::function<void(QMenu&, TracePane* pane)> formula_menu;
    // "Delete phase in interval" (33156), "Include phase in calculation"
    // (33158), "Exclude phase ..." (33159) on the pane's ordered interval.
    std::function<void(TracePane&, int id, EpochTime start, EpochTime end)> interval_picks;
    // Marks read from the databases for the span when the pane is rebuilt:
    // the times of the station's system events, and the channel's stored
    // picks (nothing: keep the marks drawn so far). Each gives none while
    // the window does not show them.
    std::function<std::vector<EpochTime>(const ChannelDescription&, EpochTime start, EpochTime end)> system_events;
    std::function<std::optional<std::vector<PickMark>>(const ChannelDescription&, EpochTime start, EpochTime end)>
        database_phases;
    // The pane was hidden by its title-strip button after storing its time
    // window: its state goes back to the station record.
    std::function<void(TracePane&)> hidden;
};

// Services a pane uses; owned by the waveform window (or a test).
struct PaneEnvironment {
    ChannelSource* source = nullptr;
    SettingsTree* settings = nullptr;  // KRO\Time
    Messenger* messenger = nullptr;
    PaneHooks* hooks = nullptr;
    std::function<void(const std::string&)> readout;  // status-bar pane 1
    // The variables of the window's traces for a formula, copied; without
    // it the pane's own data alone.
    std::function<FormulaTraceSources()> formula_sources;
    TraceLook look;
};

// What the window does for its panes (the pane works without one).
class PaneHost {
public:
    virtual ~PaneHost() = default;
    virtual void pane_made_main(TracePane& pane) = 0;
    virtual void pane_active_changed(TracePane& pane) = 0;
    virtual void pane_resized(TracePane& pane) = 0;
    virtual void pane_zoomed(TracePane& pane) = 0;
    virtual void pane_pointer_moved(TracePane& pane, int x) = 0;  // common cursor
    virtual void pane_pick_mode_ended() = 0;
    virtual void pane_context_command(TracePane& pane, int id) = 0;
    virtual bool pane_command_enabled(int id) const = 0;
};

class TracePane final : public QWidget, public FormulaInterface {
public:
    TracePane(int number, PaneEnvironment& env, PaneHost* host, QWidget* parent);

    // Identity.
    int number() const { return number_; }
    const ChannelDescription& channel() const { return channel_; }
    QString name() const { return QStringLiteral("D%1").arg(number_); }

    // Clears the history, takes the channel and its span.
    void assign(const ChannelDescription& channel, const TimeWindow& span);
    // Stores the span under KRO\Time, drops the processed buffer, reads the blocks.
    void reload();
    // Recomputes the raw picture and all layers.
    void rebuild();
    // The raw trace's lines for the picture of geometry `g` (taken on the GUI
    // thread), kept for the next rebuild() at the same scale. Touches no
    // widget: the window runs it for all its panes at once.
    void prepare_raw_lines(const PaneGeometry& g);
    // Re-draws the raw trace with the current raw limits.
    void redraw_at_current_scale();
    // Writes the span under KRO\Time.
    void save_time_window();

    // State.
    TraceView& view() { return view_; }
    const TraceView& view() const { return view_; }
    const ViewHistory& history() const { return history_; }
    // The blocks read for a span that holds the view's span: a zoom or a
    // scroll inside it draws from them without reading again.
    const KRODataBlockArray& data() const { return data_; }
    // The blocks cut to the view's span: what a load of the span gives.
    KRODataBlockArray view_data() const;
    const IntervalMarks& interval() const { return interval_; }
    void set_interval(const IntervalMarks& marks);
    void clear_interval();

    bool is_active() const { return active_; }
    bool is_main() const { return main_; }
    int screen_number() const { return screen_number_; }
    void set_active(bool active, int screen_number);
    void set_main(bool main);
    bool pick_mode() const { return pick_mode_; }
    void set_pick_mode(bool on);
    void set_common_cursor(std::optional<int> x);
    // Drops the white marker of a marked onset (the mark dialog closed).
    void clear_pick_marker();
    bool has_pick_marker() const { return pick_marker_x_.has_value(); }
    // The mouse wheel: zooms the time axis around x by halving (steps > 0)
    // or doubling the span; with `scroll` shifts the span by a quarter of
    // its length per step instead.
    void wheel_time(int x, int steps, bool scroll);

    // The processed buffer: samples at span start + offset + i / rate.
    bool has_processed() const { return !processed_.empty(); }
    void set_processed(std::vector<float> samples, double rate, double offset, bool filtered, bool formula);
    void drop_processed();
    bool filtered() const { return filtered_; }
    bool formula_trace() const { return formula_trace_; }
    const std::vector<float>& processed() const { return processed_; }
    double processed_rate() const { return processed_rate_; }
    double processed_offset() const { return processed_offset_; }
    void set_show_processed(bool on);

    // The pane's filter record (the channel's, until a filter is applied).
    const FilterRecord& filter_record() const { return filter_; }
    void set_filter_record(const FilterRecord& record) { filter_ = record; }
    // Takes the record and filters the raw series with it into the
    // processed buffer (a filtered pane, drawn in red); the first filter
    // takes the raw trace's displayed limits as the processed limits. A
    // refused filter leaves the processed buffer as it was.
    Status apply_filter(const FilterRecord& record);
    // The two halves of apply_filter, for filtering many panes at once: the
    // raw series filtered with the record, touching nothing of the pane
    // (safe on a worker thread while the pane is not changed), and taking
    // the filtered series as the processed buffer.
    Status filtered_series(const FilterRecord& record, std::vector<float>& samples) const;
    void take_filtered(const FilterRecord& record, std::vector<float> samples);
    // Takes the samples of a conversion (one per sample of series()) as the
    // processed buffer at the channel's rate: the filter record's type
    // becomes `code` and the pane is filtered; unset processed limits become
    // the largest and smallest sample.
    void set_converted(std::vector<float> samples, int code);

    // The pane's formula. SetFormula makes it a formula trace (clearing the
    // filtered mark; an empty text ends the formula trace); Recalculate
    // evaluates it with "current" standing for the pane's "d<number>",
    // under the status text "Calculating...", and takes the result; a
    // refused formula or result keeps the samples and shows the message
    // in a box captioned "Parser Error". A pane that is no formula trace
    // is not recalculated. Every rebuild of a formula trace recalculates.
    void Recalculate() override;
    void SetFormula(const std::string& formula) override;
    std::string GetFormula() const override { return formula_; }
    // The data the formula variables of this pane are computed from.
    FormulaTraceInput formula_input() const;
    // The pane's formula evaluated over `sources`, touching nothing of the
    // pane (safe on a worker thread while the pane is not changed).
    TraceFormulaResult evaluate_formula(const FormulaSources& sources) const;
    // Takes a result as the processed buffer at rate 1/dx (unset processed
    // limits become its extremes) and redraws. Refused, with nothing
    // changed, when the evaluation failed or the result has no samples, no
    // usable interval or values that are not finite numbers.
    Status take_formula_result(const TraceFormulaResult& result);
    // A series superimposed on the pane: it replaces the processed buffer,
    // its extremes become the processed limits; the pane is then neither
    // filtered nor a formula trace. Refused like a formula result.
    Status take_superimposed(const FormulaValue& value);

    // The pane's two detectors (their parameters read from KRO\Detector
    // for the channel on assign) and its detections, drawn as "D" marks.
    const PaneDetectors& detectors() const { return detectors_; }
    void set_detector_params(DetectorKind kind, const DetectorParams& params);
    // The outcome of a run: its detections, and the Velmora detector's state.
    void take_detector_result(const DetectionList& detections, const CVelmoraDetector& velmora);
    void clear_detections();

    // The raw data on a regular series of trunc(span length x rate) samples.
    std::vector<float> series() const;

    // The navigation commands 33015-33023, 33056 and Return; false for other ids.
    // With `rebuild_now` false a command that changes the span leaves the
    // rebuild to the caller (the window rebuilds its panes at once).
    bool navigate(int id, bool rebuild_now = true);
    // Whether the blocks read hold `span` (a change to it reads nothing).
    bool holds(const TimeWindow& span) const;
    // Sets a span (zoom, alignment) after pushing the current view.
    void set_span(EpochTime start, double length, bool push_view);
    // set_span without the rebuild: the caller rebuilds (several panes at once).
    void change_span(EpochTime start, double length, bool push_view);

    // Pane commands of its context menu; false when the pane does not handle id.
    bool run_pane_command(int id);
    bool handles_pane_command(int id) const;

    // The pane's scale for time and the shown trace.
    TraceScale raw_scale() const;
    TraceScale raw_scale(const PaneGeometry& g) const;
    TraceScale shown_scale() const;
    PaneGeometry geometry_now() const;

    // Process-wide: pointer handling is suspended while set (modal
    // selection, filtering).
    static bool busy;

    // Drawing without a window (tests, screenshots of single panes).
    QImage render();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    enum class Gesture { None, Interval, Resize, DragPick, Pick };

    int text_height() const;
    void paint_title_strip(QPainter& p, const PaneGeometry& g);
    void paint_marks(QPainter& p, const PaneGeometry& g);
    void paint_detections(QPainter& p, const PaneGeometry& g);
    void read_database_marks();
    void paint_database_marks(QPainter& p, const PaneGeometry& g);
    void redraw_limits_changed();
    void after_span_change(bool rebuild_now = true);
    void span_changed();
    bool loaded_span_holds_view() const;
    // data_ when it was read for the view's span, else `cut` holding its cut.
    const KRODataBlockArray& view_blocks(KRODataBlockArray& cut) const;
    void settle_raw_limits();
    void clear_processed_buffer();
    bool in_resize_zone(int y) const;
    std::optional<PickMark> pick_near(int x) const;
    void show_readout(const QPoint& pos, bool button_held);
    void title_click(int x);
    void finish_zoom(const QPoint& end);
    void show_parser_error(const std::string& message);

    int number_;
    PaneEnvironment& env_;
    PaneHost* host_;
    ChannelDescription channel_;
    TraceView view_;
    ViewHistory history_;
    KRODataBlockArray data_;
    std::optional<TimeWindow> loaded_span_;  // what data_ was read for; none after a failed load
    IntervalMarks interval_;
    std::vector<float> processed_;
    double processed_rate_ = 0.0;
    double processed_offset_ = 0.0;
    bool filtered_ = false;
    bool formula_trace_ = false;
    std::string formula_;
    FilterRecord filter_ = default_filter_record();
    PaneDetectors detectors_;

    bool active_ = false;
    bool main_ = false;
    bool maximized_ = false;
    bool pick_mode_ = false;
    int screen_number_ = -1;

    std::vector<EpochTime> system_events_;
    std::vector<PickMark> database_phases_;

    QImage raw_picture_;
    bool rebuilding_ = false;
    std::vector<ColumnPoint> scratch_;
    std::vector<std::vector<ColumnPoint>> raw_lines_;
    std::optional<TraceScale> raw_lines_scale_;  // the scale raw_lines_ were prepared for
    BlockPyramids raw_pyramids_;        // of data_'s blocks, for long spans
    MinMaxPyramid processed_pyramid_;  // of processed_; reset whenever it changes

    Gesture gesture_ = Gesture::None;
    QPoint press_;
    QPoint pointer_;
    std::optional<PickMark> dragged_;
    std::optional<QPoint> rubber_anchor_;
    std::optional<int> pick_marker_x_;
    double pick_marker_half_ = 0.0;  // pixels
    std::optional<int> common_cursor_x_;
};

}  // namespace kro
