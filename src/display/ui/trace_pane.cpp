/*
 * Shows one channel's waveform over a time span as a Qt widget, with overlays for picks, database
 * marks, detections, a processed (filtered, converted or formula) trace, a selected interval and
 * zoom and pick gestures. assign sets the channel and span, reload fills data_ from the source and
 * records loaded_span_, rebuild paints the raw trace into the cached raw_picture_ and recomputes
 * the processed trace, and paintEvent copies that image and draws every overlay on top. Span
 * changes go through change_span, navigate, wheel_time or finish_zoom, which push the old view
 * onto history_ and reload only when the loaded span no longer covers the view. Mouse presses,
 * moves and releases form a small gesture state machine in gesture_, and the optional PaneHost and
 * env_ hooks hear about zoom, activation, picks and interval changes.
 */
#include "display/ui/trace_pane.hpp"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <span>

#include "core/messenger.hpp"
#include "core/time_format.hpp"
#include "data/waveform_reader.hpp"
#include "display/command_map.hpp"
#include "display/ui/menu_builder.hpp"
#include "display/ui/scale_dialog.hpp"
#include "dsp/finite_samples.hpp"
#include "dsp/formula/formula_parser.hpp"

namespace kro {

// Shared by every pane: while it is set, mouse presses, moves, releases, double clicks, wheel
// turns and context menus are ignored on all of them.
bool TracePane::busy = false;

namespace {
// Id of the context menu definition that contextMenuEvent looks up with find_context_menu.
constexpr int kPaneContextMenu = 741;

// The samples of a result in single precision, or why they cannot be
// taken: none, an interval that gives no rate, a value beyond the numbers.
template <typename T>
Status result_samples(const std::vector<T>& values, double dx, std::vector<float>& samples) {
    // The checks run in order. A dx of 0.01 gives a rate of 100 samples per second. A dx of 1e-320
    // is positive and finite, but 1/dx overflows to infinity, so it fails the second check.
    if (values.empty()) return Status::failure("The formula gives no samples");
    if (!std::isfinite(dx) || dx <= 0.0 || !std::isfinite(1.0 / dx))
        return Status::failure("The formula's result has no usable sample interval (dx = " + std::to_string(dx) + ")");
    // The finiteness check runs on the single-precision copy, so it judges the values as they will
    // be stored and drawn, not the source values.
    samples.assign(values.begin(), values.end());
    if (!all_finite(std::span<const float>(samples)))
        return Status::failure("The formula's result holds values that are not finite numbers");
    return {};
}
}

// host may be null. Title clicks, activation and the end of pick mode then fall back to changing
// this pane alone. number_ goes into the title caption and the formula input.
TracePane::TracePane(int number, PaneEnvironment& env, PaneHost* host, QWidget* parent)
    : QWidget(parent), number_(number), env_(env), host_(host) {
    setObjectName(name());
    // Lets mouseMoveEvent run without a button held, which the cursor readout, the resize cursor
    // and the host's common cursor depend on.
    setMouseTracking(true);
    // paintEvent always covers the whole widget, with either the image or a placeholder fill, so
    // Qt can skip erasing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The label height is measured on the application font and passed to pane_geometry, so the plot
// area leaves room for text.
int TracePane::text_height() const { return QFontMetrics(QApplication::font()).boundingRect("WWW").height(); }

PaneGeometry TracePane::geometry_now() const { return pane_geometry(width(), height(), text_height()); }

TraceScale TracePane::raw_scale() const { return raw_scale(geometry_now()); }

// A span length of zero or less is replaced by 1.0, so a scale never gets a non-positive time
// length.
TraceScale TracePane::raw_scale(const PaneGeometry& g) const {
    TraceScale s;
    s.g = g;
    s.span_start = view_.span_start;
    s.span_length = view_.span_length > 0.0 ? view_.span_length : 1.0;
    s.limits = displayed_limits(view_.raw);
    return s;
}

// In the processed view the processed limits are used. If they are unset, the raw limits are used
// instead, and both go through displayed_limits.
TraceScale TracePane::shown_scale() const {
    TraceScale s = raw_scale();
    if (view_.show_processed) {
        Limits l = view_.processed.is_unset() ? s.limits : view_.processed;
        s.limits = displayed_limits(l);
    }
    return s;
}

// Resets all per-channel state but does not load anything: data_ still holds the previous
// channel's samples until reload runs.
void TracePane::assign(const ChannelDescription& channel, const TimeWindow& span) {
    history_.clear();
    channel_ = channel;
    loaded_span_.reset();  // data_ is the channel shown before
    raw_lines_scale_.reset();
    view_ = TraceView{};
    view_.span_start = span.start;
    view_.span_length = span.length;
    interval_ = {};
    // Also clears the filtered and formula flags, so the next rebuild recomputes no processed
    // trace for the new channel.
    drop_processed();
    formula_.clear();
    // The filter starts as the channel's own filter record and is reused when filtering is
    // switched on again.
    filter_ = channel.filter;
    // The detections belong to the channel shown before; the Velmora
    // detector keeps its DC level.
    detectors_.detections.clear();
    // Detector parameters are read per station and channel, and both detectors get the same
    // values. Without settings they take the defaults.
    const DetectorParams params =
        env_.settings ? read_detector_params(*env_.settings, channel.sta, channel.chan) : DetectorParams{};
    detectors_.kro.params = params;
    detectors_.velmora.params = params;
}

// Any kind other than Kro sets the Velmora detector's parameters.
void TracePane::set_detector_params(DetectorKind kind, const DetectorParams& params) {
    if (kind == DetectorKind::Kro) detectors_.kro.params = params;
    else detectors_.velmora.params = params;
}

// Replaces the whole Velmora detector object, including its kept state, along with the detection
// list.
void TracePane::take_detector_result(const DetectionList& detections, const CVelmoraDetector& velmora) {
    detectors_.detections = detections;
    detectors_.velmora = velmora;
    update();
}

void TracePane::clear_detections() {
    detectors_.detections.clear();
    update();
}

// Does nothing without settings or while no station is assigned. A failed save is reported as an
// error only when a messenger exists.
void TracePane::save_time_window() {
    if (!env_.settings || channel_.sta.empty()) return;
    if (Status s = kro::save_time_window(*env_.settings, channel_.sta, channel_.chan,
                                         {view_.span_start, view_.span_length});
        !s && env_.messenger)
        env_.messenger->error(s.message());
}

void TracePane::clear_processed_buffer() {
    // The buffer goes, the filtered and formula flags stay: the rebuild
    // computes the processed trace again for the new span.
    processed_.clear();
    processed_pyramid_ = {};
    processed_rate_ = 0.0;
    processed_offset_ = 0.0;
}

// Saves the current window first, then drops every cache derived from the old data. On a failed
// load loaded_span_ stays empty, so holds() is false and the next span change tries the load
// again.
void TracePane::reload() {
    save_time_window();
    clear_processed_buffer();
    data_.clear();
    raw_pyramids_.clear();
    raw_lines_scale_.reset();
    loaded_span_.reset();
    // The names are set before the load, so even an empty array carries the channel's station and
    // channel names.
    data_.set_names(channel_.sta, channel_.chan);
    if (!env_.source) return;
    if (Status s = env_.source->load(channel_, view_.span_start, view_.span_length, data_); !s) {
        if (env_.messenger)
            env_.messenger->message_box("Exception\n" + s.message(), "Error", MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    // Set only after a successful load. holds() and view_blocks rely on it naming exactly what
    // data_ contains.
    loaded_span_ = TimeWindow{view_.span_start, view_.span_length};
}

// Both ends count as inside. With a loaded span starting at 100 and lasting 60 s, a span starting
// at 110 and lasting 50 s ends at 160 and is held, but one lasting 51 s is not.
bool TracePane::holds(const TimeWindow& span) const {
    return loaded_span_ && span.start >= loaded_span_->start &&
           span.start + span.length <= loaded_span_->start + loaded_span_->length;
}

bool TracePane::loaded_span_holds_view() const { return holds({view_.span_start, view_.span_length}); }

// When the view equals the loaded span exactly, data_ is returned with no copy. Otherwise the
// blocks are cut into the caller's cut and a reference to it is returned, so cut must outlive
// every use of the result.
const KRODataBlockArray& TracePane::view_blocks(KRODataBlockArray& cut) const {
    if (loaded_span_ && *loaded_span_ == TimeWindow{view_.span_start, view_.span_length}) return data_;
    cut = blocks_in_window(data_, view_.span_start, view_.span_start + view_.span_length);
    return cut;
}

// Returns a copy, so the result stays valid after the local cut goes away.
KRODataBlockArray TracePane::view_data() const {
    KRODataBlockArray cut;
    return view_blocks(cut);
}

void TracePane::settle_raw_limits() {
    // Unset limits come from the samples of the view's span.
    KRODataBlockArray cut;
    // Unset limits are computed from the view's own span. Set limits are passed with the whole
    // loaded data to raw_limits_for_rebuild.
    view_.raw = raw_limits_for_rebuild(view_.raw, view_.raw.is_unset() ? view_blocks(cut) : data_);
}

// Caches the line set together with the scale it was made for. With trace drawing switched off the
// lines are emptied, so only the frame is painted.
void TracePane::prepare_raw_lines(const PaneGeometry& g) {
    settle_raw_limits();
    const TraceScale scale = raw_scale(g);
    if (env_.look.draw_trace) raw_trace_lines(scale, data_, &raw_pyramids_, raw_lines_);
    else raw_lines_.clear();
    raw_lines_scale_ = scale;
}

// rebuilding_ guards against re-entry. While it is set, paintEvent draws nothing and navigate
// ignores 33020. The order matters: limits are settled first, then the raw image is painted, then
// the processed trace is recomputed, with a formula taking precedence over a filter, and the
// database marks are read last.
void TracePane::rebuild() {
    if (rebuilding_) {
        if (env_.messenger) env_.messenger->message_box("FLAG8", kStandardCaption, MessageIcon::None, MessageButtons::Ok);
        return;
    }
    rebuilding_ = true;
    if (env_.readout) env_.readout("Reading data...");
    settle_raw_limits();
    // Keeps the image at least 16x16 px, so a 300x0 pane gets a 300x16 image. Because that size
    // differs from the widget's, paintEvent then draws the placeholder frame instead.
    const QSize size = this->size().expandedTo(QSize(16, 16));
    if (raw_picture_.size() != size) raw_picture_ = QImage(size, QImage::Format_RGB32);
    raw_picture_.fill(palette().color(QPalette::Window));
    {
        const TraceScale scale = raw_scale();
        // Lines already prepared for exactly this scale are used as they are. The reset on the
        // next line means such a prepared set serves one rebuild only.
        if (raw_lines_scale_ != scale) prepare_raw_lines(scale.g);
        raw_lines_scale_.reset();
        QPainter p(&raw_picture_);
        paint_raw_picture(p, scale, raw_lines_, env_.look);
    }
    if (formula_trace_) {
        Recalculate();
    } else if (filtered_) {
        if (Status s = apply_filter(filter_); !s) {
            // A failed filter switches filtering off, so later rebuilds do not retry it. The
            // message goes to the messenger if one exists.
            filtered_ = false;
            if (env_.messenger) env_.messenger->error(s.message());
        }
    }
    read_database_marks();
    // A single space blanks the readout line after "Reading data...".
    if (env_.readout) env_.readout(" ");
    rebuilding_ = false;
    update();
}

// Repaints the raw image from data_ and the cached lines and pyramids without reloading or
// recomputing the processed trace. Before the first rebuild it falls through to a full rebuild.
void TracePane::redraw_at_current_scale() {
    if (raw_picture_.isNull()) return rebuild();
    raw_picture_.fill(palette().color(QPalette::Window));
    QPainter p(&raw_picture_);
    paint_raw_picture(p, raw_scale(), data_, env_.look, raw_lines_, &raw_pyramids_);
    // Ends painting on the image before the widget is asked to repaint from it.
    p.end();
    update();
}

void TracePane::set_interval(const IntervalMarks& marks) {
    interval_ = marks;
    update();
}

void TracePane::clear_interval() {
    interval_ = {};
    update();
}

void TracePane::set_active(bool active, int screen_number) {
    active_ = active;
    // An inactive pane gets -1. paint_title_strip draws the number box only when the number is
    // above 0.
    screen_number_ = active ? screen_number : -1;
    update();
}

void TracePane::set_main(bool main) {
    main_ = main;
    update();
}

void TracePane::set_pick_mode(bool on) {
    pick_mode_ = on;
    setCursor(on ? Qt::CrossCursor : Qt::ArrowCursor);
}

void TracePane::set_common_cursor(std::optional<int> x) {
    // Repeated positions cause no repaint. The host can call this on every pointer move of any
    // pane.
    if (common_cursor_x_ == x) return;
    common_cursor_x_ = x;
    update();
}

void TracePane::clear_pick_marker() {
    pick_marker_x_.reset();
    update();
}

// Positive steps zoom in, or with scroll they move the span earlier by a quarter span per step; a
// 100 s span and 2 steps move the start back 50 s. When zooming, the time under x stays at the
// same pixel: with a span of 0..100, t=40 under x and 1 step, the length becomes 50 and the start
// becomes 40 - 40*50/100 = 20.
void TracePane::wheel_time(int x, int steps, bool scroll) {
    if (steps == 0 || view_.span_length <= 0.0) return;
    if (scroll) {
        set_span(view_.span_start - steps * view_.span_length / 4.0, view_.span_length, true);
    } else {
        const EpochTime at = raw_scale().time_at(x);
        const double factor = steps > 0 ? std::pow(0.5, steps) : std::pow(2.0, -steps);
        // The zoomed length is always kept between 1 s and 359999 s, whatever the number of steps.
        const double length = std::clamp(view_.span_length * factor, 1.0, 359999.0);
        set_span(at - (at - view_.span_start) * length / view_.span_length, length, true);
    }
    // The host is told only after set_span has reloaded if needed and rebuilt.
    if (host_) host_->pane_zoomed(*this);
}

// Resetting the pyramid makes paint_marks build it again for the new buffer. The flags are taken
// exactly as passed, so a superimposed result clears both.
void TracePane::set_processed(std::vector<float> samples, double rate, double offset, bool filtered, bool formula) {
    processed_ = std::move(samples);
    processed_pyramid_ = {};
    processed_rate_ = rate;
    processed_offset_ = offset;
    filtered_ = filtered;
    formula_trace_ = formula;
    update();
}

// The record is stored even when filtering fails, so a later rebuild or filter toggle uses it.
Status TracePane::apply_filter(const FilterRecord& record) {
    filter_ = record;
    std::vector<float> samples;
    if (Status s = filtered_series(record, samples); !s) return s;
    take_filtered(record, std::move(samples));
    return {};
}

// Const and separate from take_filtered, so the samples can be computed first and committed to the
// pane afterwards. The input comes from series(), laid out at the channel's sample rate.
Status TracePane::filtered_series(const FilterRecord& record, std::vector<float>& samples) const {
    samples = series();
    if (samples.empty()) return Status::failure("No data to filter on " + channel_.sta + ":" + channel_.chan);
    return filter_pane(samples, channel_.sps, record);
}

void TracePane::take_filtered(const FilterRecord& record, std::vector<float> samples) {
    filter_ = record;
    // On first use the processed limits are seeded from the raw ones, so the filtered trace starts
    // at the same vertical scale.
    if (view_.processed.is_unset()) view_.processed = displayed_limits(view_.raw);
    set_processed(std::move(samples), channel_.sps, 0.0, true, false);
}

void TracePane::set_converted(std::vector<float> samples, int code) {
    // The conversion code is stored as the filter type. Limits come from the samples' minimum and
    // maximum only when unset; empty samples leave them unset.
    filter_.type = code;
    if (view_.processed.is_unset() && !samples.empty()) {
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        view_.processed = {*low, *high};
    }
    set_processed(std::move(samples), channel_.sps, 0.0, true, false);
}

// Only stores the formula. Recalculate or the next rebuild evaluates it. An empty formula clears
// the formula flag but leaves the processed buffer as it is.
void TracePane::SetFormula(const std::string& formula) {
    formula_ = formula;
    formula_trace_ = !formula_.empty();
    if (formula_trace_) filtered_ = false;
    update();
}

// A snapshot of this pane for formula evaluation. The view's data blocks and the processed buffer
// are copied into it.
FormulaTraceInput TracePane::formula_input() const {
    FormulaTraceInput in;
    in.number = number_;
    in.sta = channel_.sta;
    in.chan = channel_.chan;
    in.rate = channel_.sps;
    in.span_start = view_.span_start;
    in.span_length = view_.span_length;
    in.data = view_data();
    in.has_selection = interval_.present;
    in.selection_a = interval_.t1;
    in.selection_b = interval_.t2;
    in.processed = processed_;
    in.processed_rate = processed_rate_;
    return in;
}

TraceFormulaResult TracePane::evaluate_formula(const FormulaSources& sources) const {
    // current_trace_name(number_) gives the name under which this pane's own trace is referenced
    // in the formula.
    return EvaluateFormulaForTrace(formula_, current_trace_name(number_), sources);
}

Status TracePane::take_formula_result(const TraceFormulaResult& result) {
    if (!result.ok) return Status::failure(result.error);
    std::vector<float> samples;
    if (Status s = result_samples(result.samples, result.dx, samples); !s) return s;
    if (view_.processed.is_unset()) {
        const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
        view_.processed = {*low, *high};
    }
    // The rate is the inverse of the interval, so a dx of 0.02 gives 50 samples per second. The
    // offset is always 0.
    set_processed(std::move(samples), 1.0 / static_cast<double>(result.dx), 0.0, false, true);
    return {};
}

Status TracePane::take_superimposed(const FormulaValue& value) {
    std::vector<float> samples;
    if (Status s = result_samples(value.samples, value.dx, samples); !s) return s;
    const auto [low, high] = std::minmax_element(samples.begin(), samples.end());
    // Unlike the other results, a superimposed value always replaces the processed limits with its
    // own minimum and maximum.
    view_.processed = {*low, *high};
    set_processed(std::move(samples), 1.0 / value.dx, 0.0, false, false);
    return {};
}

// Does nothing unless a formula is set. Without an env_ source provider, only this pane's own
// input is offered to the formula. Any failure is shown in a "Parser Error" box.
void TracePane::Recalculate() {
    if (!formula_trace_) return;
    if (env_.readout) env_.readout("Calculating...");
    const FormulaTraceSources sources =
        env_.formula_sources ? env_.formula_sources() : FormulaTraceSources({formula_input()});
    const TraceFormulaResult result = evaluate_formula(sources);
    if (env_.readout) env_.readout(" ");
    if (Status s = take_formula_result(result); !s) show_parser_error(s.message());
}

void TracePane::show_parser_error(const std::string& message) {
    if (env_.messenger) env_.messenger->message_box(message, "Parser Error", MessageIcon::Error, MessageButtons::Ok);
}

// Unlike clear_processed_buffer, this also clears both flags, so later rebuilds compute no
// processed trace.
void TracePane::drop_processed() {
    processed_.clear();
    processed_pyramid_ = {};
    processed_rate_ = 0.0;
    processed_offset_ = 0.0;
    filtered_ = false;
    formula_trace_ = false;
    update();
}

void TracePane::set_show_processed(bool on) {
    view_.show_processed = on;
    update();
}

std::vector<float> TracePane::series() const {
    // The sample count is truncated: 60 s at 100 samples per second gives 6000, while 0.5 s at 1
    // sample per second gives 0 and an empty series.
    const auto n = static_cast<std::int32_t>(std::trunc(view_.span_length * channel_.sps));
    if (n <= 0) return {};
    // Placed as a load of the span would be: the blocks' first positions
    // depend on where they begin.
    KRODataBlockArray cut;
    return place_on_series(view_blocks(cut), view_.span_start, view_.span_length, n);
}

// Zooming into data that is already loaded needs no reload; only the line cache and the processed
// buffer go, and the processed flags stay. Nothing is redrawn here.
void TracePane::span_changed() {
    raw_lines_scale_.reset();
    if (!loaded_span_holds_view()) return reload();
    save_time_window();
    clear_processed_buffer();
}

void TracePane::after_span_change(bool rebuild_now) {
    span_changed();
    if (rebuild_now) rebuild();
}

void TracePane::redraw_limits_changed() {
    // Processed limits are used only by the overlay in paintEvent, so a repaint is enough. Raw
    // limits are baked into raw_picture_, which has to be redrawn.
    if (view_.show_processed) update();
    else redraw_at_current_scale();
}

// change_span followed by a full rebuild. change_span alone leaves the rebuild to the caller.
void TracePane::set_span(EpochTime start, double length, bool push_view) {
    change_span(start, length, push_view);
    rebuild();
}

void TracePane::change_span(EpochTime start, double length, bool push_view) {
    if (push_view) history_.push(view_.record());
    view_.span_start = start;
    view_.span_length = length;
    span_changed();
}

// Returns true for every id it knows, even when nothing changed, and false for all others so the
// caller can route them elsewhere. With rebuild_now false, span changes are applied but the
// rebuild is left to the caller.
bool TracePane::navigate(int id, bool rebuild_now) {
    const ViewRecord before = view_.record();
    switch (id) {
        // 33017 moves the span earlier by scroll_shift of its length, and 33018 moves it later.
        case 33017:
        case 33018: {
            history_.push(before);
            const double shift = scroll_shift(view_.span_length);
            view_.span_start += id == 33017 ? -shift : shift;
            after_span_change(rebuild_now);
            return true;
        }
        case 33022: {
            history_.push(before);
            // History is pushed even when compressed_horizontally gives no span, so the next undo
            // restores an unchanged view.
            if (const auto span = compressed_horizontally({view_.span_start, view_.span_length})) {
                view_.span_start = span->start;
                view_.span_length = span->length;
                after_span_change(rebuild_now);
            }
            return true;
        }
        case 33021: {
            history_.push(before);
            const Span span = expanded_horizontally({view_.span_start, view_.span_length});
            view_.span_start = span.start;
            view_.span_length = span.length;
            after_span_change(rebuild_now);
            return true;
        }
        case 33019:
        case 33020: {
            // 33020 is ignored while a rebuild runs. Vertical shifts move the limits by 10% in the
            // processed view and by 25% in the raw view.
            if (id == 33020 && rebuilding_) return true;
            history_.push(before);
            const double fraction = view_.show_processed ? 0.10 : 0.25;
            Limits& l = view_.shown_limits();
            // In the processed view, unset limits are first seeded from the raw ones, so the shift
            // has something to act on.
            if (view_.show_processed && l.is_unset()) l = displayed_limits(view_.raw);
            l = shifted_vertically(l, id == 33019 ? -fraction : fraction);
            redraw_limits_changed();
            return true;
        }
        case 33015:
        case 33016: {
            history_.push(before);
            Limits& l = view_.shown_limits();
            if (view_.show_processed && l.is_unset()) l = displayed_limits(view_.raw);
            // 33015 expands the shown limits and 33016 compresses them.
            l = id == 33015 ? expanded_vertically(l) : compressed_vertically(l);
            redraw_limits_changed();
            return true;
        }
        case 33056: {
            history_.push(before);
            // 33056 takes the processed limits from the processed buffer, or centers the raw
            // limits on the view's samples.
            if (view_.show_processed) view_.processed = series_limits(processed_);
            else view_.raw = centered_limits(series());
            redraw_limits_changed();
            return true;
        }
        case 33023: {
            // Undo pops without pushing. With an empty history nothing changes, though the command
            // still counts as handled.
            const auto record = history_.pop();
            if (!record) return true;
            view_.restore(*record);
            after_span_change(rebuild_now);
            return true;
        }
        default: return false;
    }
}

bool TracePane::handles_pane_command(int id) const {
    // The interval commands count only with an interval present and the interval_picks hook set,
    // so the context menu disables them otherwise.
    if (id == 33156 || id == 33158 || id == 33159) return interval_.present && env_.hooks && env_.hooks->interval_picks;
    return id == 32771 || id == 33162;
}

bool TracePane::run_pane_command(int id) {
    switch (id) {
        case 32771:
            // Reapplies the current span with the default rebuild argument.
            after_span_change();
            return true;
        case 33156:
        case 33158:
        case 33159:
            if (!handles_pane_command(id)) return false;
            // The times are ordered, so the hook always gets the earlier one first, whichever way
            // the interval was dragged.
            env_.hooks->interval_picks(*this, id, std::min(interval_.t1, interval_.t2), std::max(interval_.t1, interval_.t2));
            return true;
        case 33162: {
            Limits raw = view_.raw, processed = view_.processed;
            // The dialog edits copies, so the view changes only when it reports acceptance.
            if (edit_waveform_scale(this, raw, processed)) {
                view_.raw = raw;
                view_.processed = processed;
                redraw_at_current_scale();
            }
            return true;
        }
        default: return false;
    }
}

// Captures the widget as drawn by paintEvent, overlays included.
QImage TracePane::render() {
    QImage image(size(), QImage::Format_RGB32);
    QWidget::render(&image);
    return image;
}

void TracePane::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // No rebuild before the first image exists, and none during a resize drag; the release of that
    // drag rebuilds once.
    if (!raw_picture_.isNull() && gesture_ != Gesture::Resize) rebuild();
}

void TracePane::paintEvent(QPaintEvent*) {
    QPainter p(this);
    if (rebuilding_) return;
    const PaneGeometry g = geometry_now();
    // The size differs before the first rebuild, for panes smaller than 16 px and during a resize
    // drag. A placeholder with a red frame below the title strip is drawn then.
    if (raw_picture_.size() != size()) {
        p.fillRect(rect(), kPlotFill);
        p.setPen(Qt::red);
        p.drawRect(0, kTitleStripHeight, width() - 1, height() - kTitleStripHeight - 1);
    } else {
        p.drawImage(0, 0, raw_picture_);
    }
    // Database marks go first and the live marks after the title strip, so picks and gestures lie
    // on top.
    paint_database_marks(p, g);
    paint_title_strip(p, g);
    paint_marks(p, g);
}

void TracePane::read_database_marks() {
    if (!env_.hooks) return;
    const EpochTime start = view_.span_start, end = view_.span_end();
    // System events are replaced whenever their hook exists. Database phases are kept from the
    // previous read when their hook returns nothing.
    if (env_.hooks->system_events) system_events_ = env_.hooks->system_events(channel_, start, end);
    if (env_.hooks->database_phases)
        if (auto marks = env_.hooks->database_phases(channel_, start, end)) database_phases_ = std::move(*marks);
}

void TracePane::paint_database_marks(QPainter& p, const PaneGeometry& g) {
    const TraceScale scale = raw_scale();
    const int plot_top = g.plot_top_y();
    const int plot_bottom = g.plot_bottom_y();
    // Both span ends count here. paint_marks uses strict bounds instead.
    auto inside = [&](EpochTime t) { return t >= view_.span_start && t <= view_.span_end(); };

    // System events: a wide grey line with "?".
    QFont event_font("Arial");
    event_font.setPixelSize(18);
    p.setFont(event_font);
    const QFontMetrics event_metrics(event_font);
    for (const EpochTime t : system_events_) {
        if (!inside(t)) continue;
        const int x = static_cast<int>(scale.x_of(t));
        p.setPen(QPen(QColor(128, 128, 128), 3));
        p.drawLine(x, plot_top, x, plot_bottom);
        p.drawText(x + 3, plot_top + event_metrics.ascent(), "?");
    }

    // Stored picks: a yellow line with the phase name in olive.
    const QFont name_font = env_.look.label_font;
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

void TracePane::paint_title_strip(QPainter& p, const PaneGeometry& g) {
    const QPalette& pal = palette();
    p.fillRect(0, 0, width(), kTitleStripHeight, pal.color(QPalette::Window));
    const QColor fill = active_ ? QColor(0, 84, 166) : QColor(160, 160, 160);
    const QColor text = active_ ? Qt::white : QColor(230, 230, 230);
    // The coloured strip starts 14 px right of the plot's left edge, beside the 15 px "M" button.
    p.fillRect(g.left + 14, 0, g.right - g.left - 14, kTitleStripHeight - 1, fill);
    p.setPen(Qt::black);
    p.drawLine(0, kTitleStripHeight - 1, width() - 1, kTitleStripHeight - 1);

    QFont font = env_.look.label_font;
    p.setFont(font);
    const QFontMetrics fm(font);
    const QString caption = QString::fromStdString(
        pane_title_text(number_, channel_.sta, channel_.chan, channel_.sps, view_.span_start));
    // The caption is clipped between left+50 and right-76, so it never runs into the buttons drawn
    // at right-75 and beyond.
    const int text_left = g.left + 50;
    const int clip_right = g.right - 76;
    p.save();
    p.setClipRect(text_left, 0, std::max(0, clip_right - text_left), kTitleStripHeight);
    p.setPen(text);
    // Centres the text line vertically within the strip, above its bottom rule.
    const int baseline = (kTitleStripHeight - 1 + fm.ascent() - fm.descent()) / 2;
    p.drawText(text_left, baseline, caption);
    p.restore();
    if (screen_number_ > 0) {
        const QString number = QString::asprintf("%3d", screen_number_);
        // The number box follows the caption but is pulled left so it always ends before the clip
        // edge.
        const int x = std::min(text_left + fm.horizontalAdvance(caption) + 6, clip_right - fm.horizontalAdvance(number) - 4);
        const QRect box(x, 1, fm.horizontalAdvance(number) + 4, kTitleStripHeight - 3);
        p.fillRect(box, Qt::yellow);
        p.setPen(Qt::black);
        p.drawText(box, Qt::AlignCenter, number);
    }

    // Buttons: 141 "Make window main", 142 "Filtering/initial data", 143 maximize, and hide.
    auto button = [&](const QRect& r, const QString& label, bool down) {
        p.fillRect(r, QColor(212, 208, 200));
        p.setPen(down ? QColor(64, 64, 64) : Qt::white);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(down ? Qt::white : QColor(64, 64, 64));
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        p.setPen(Qt::black);
        p.drawText(r, Qt::AlignCenter, label);
    };
    QFont small = font;
    small.setPixelSize(9);
    p.setFont(small);
    // These rectangles match the hit ranges in title_click: 0..15, right-75..right-30,
    // right-29..right-13 and beyond right-13.
    button(QRect(0, 0, 15, 15), main_ ? "M" : "m", main_);
    button(QRect(g.right - 75, 0, 45, 15), view_.show_processed ? "filter" : "initial", view_.show_processed);
    button(QRect(g.right - 29, 0, 16, 15), maximized_ ? "v" : "^", maximized_);
    button(QRect(g.right - 12, 0, 13, 15), "_", false);
}

void TracePane::paint_marks(QPainter& p, const PaneGeometry& g) {
    const TraceScale scale = raw_scale();
    const int plot_top = g.plot_top_y();
    const int plot_bottom = g.plot_bottom_y();
    auto inside = [&](EpochTime t) { return t > view_.span_start && t < view_.span_end(); };

    // Pick marks.
    if (env_.hooks && env_.hooks->picks) {
        QFont pick_font("Arial");
        pick_font.setPixelSize(22);
        p.setFont(pick_font);
        const QFontMetrics fm(pick_font);
        for (const auto& pick : env_.hooks->picks(channel_)) {
            if (!inside(pick.time)) continue;
            const int x = static_cast<int>(scale.x_of(pick.time));
            // Only a single-letter P or p is drawn red, and every other phase green. Picks not
            // included are drawn dotted.
            const bool is_p = pick.phase.size() == 1 && (pick.phase[0] == 'P' || pick.phase[0] == 'p');
            const QColor color = is_p ? Qt::red : QColor(0, 255, 0);
            p.setPen(QPen(color, 1, pick.included ? Qt::SolidLine : Qt::DotLine));
            // The line stops one text height below the plot top, leaving room for the phase name
            // above it.
            p.drawLine(x, plot_bottom, x, plot_top + fm.height());
            const QString name = QString::fromStdString(pick.phase);
            p.drawText(x - fm.horizontalAdvance(name) / 2, plot_top + fm.ascent(), name);
        }
    }

    // Processed trace.
    if (!processed_.empty() && processed_rate_ > 0.0) {
        // The processed trace shares the raw time axis but has its own vertical limits, or the raw
        // ones while its own are unset.
        TraceScale ps = scale;
        ps.limits = displayed_limits(view_.processed.is_unset() ? view_.raw : view_.processed);
        // Built at the first paint after the buffer changed (every change
        // resets it), then reused by every paint.
        if (!processed_pyramid_.built_on(processed_)) processed_pyramid_ = MinMaxPyramid(processed_);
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
        // The marker comes from the last pick gesture. The arrow spans half the drag width in
        // pixels on each side of the middle line.
        const int x = *pick_marker_x_;
        const int y = (plot_top + plot_bottom) / 2;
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
        p.drawRect(QRect(*rubber_anchor_, pointer_).normalized());
    }
    // The common cursor x comes from the host, which shares one pane's pointer position with the
    // others.
    if (common_cursor_x_) {
        p.setPen(QColor(211, 211, 211));
        p.drawLine(*common_cursor_x_, plot_top, *common_cursor_x_, plot_bottom);
    }
}

void TracePane::paint_detections(QPainter& p, const PaneGeometry& g) {
    if (detectors_.detections.empty()) return;
    const TraceScale scale = raw_scale();
    const int plot_top = g.plot_top_y();
    const int plot_bottom = g.plot_bottom_y();
    QFont font("Arial");
    font.setPixelSize(18);
    p.setFont(font);
    const QFontMetrics fm(font);
    const QColor grey(128, 128, 128);
    for (const Detection& d : detectors_.detections) {
        // Detections on either span end are still drawn.
        if (d.time < view_.span_start || d.time > view_.span_end()) continue;
        const int x = static_cast<int>(scale.x_of(d.time));
        p.setPen(QPen(grey, 3));
        p.drawLine(x, plot_top, x, plot_bottom);
        p.setPen(grey);
        p.drawText(x + 3, plot_top + fm.ascent(), "D");
    }
}

bool TracePane::in_resize_zone(int y) const {
    const PaneGeometry g = geometry_now();
    const int above_bottom = height() - y;
    // For example, with g.h 30 in a 200 px pane, the zone is the rows from 174 to 190.
    return above_bottom >= std::max(0, g.h - 20) && above_bottom <= g.h - 4;
}

std::optional<PickMark> TracePane::pick_near(int x) const {
    if (!env_.hooks || !env_.hooks->picks) return std::nullopt;
    const TraceScale scale = raw_scale();
    // Returns the first pick in hook order within kPickGrabDistance px, not the nearest one.
    for (const auto& pick : env_.hooks->picks(channel_)) {
        if (pick.time <= view_.span_start || pick.time >= view_.span_end()) continue;
        if (std::abs(static_cast<int>(scale.x_of(pick.time)) - x) <= kPickGrabDistance) return pick;
    }
    return std::nullopt;
}

// Clicks in the gaps between the hit ranges do nothing.
void TracePane::title_click(int x) {
    const PaneGeometry g = geometry_now();
    if (x < 16) {
        if (!main_) {
            set_main(true);
            if (host_) host_->pane_made_main(*this);
        }
    } else if (x >= g.right - 75 && x <= g.right - 30) {
        set_show_processed(!view_.show_processed);
    } else if (x >= g.right - 29 && x <= g.right - 13) {
        maximized_ = !maximized_;
        update();
    } else if (x > g.right - 13) {
        // The span is saved before hiding. The host is told through pane_resized, so it can lay
        // out the remaining panes.
        save_time_window();
        hide();
        if (env_.hooks && env_.hooks->hidden) env_.hooks->hidden(*this);
        if (host_) host_->pane_resized(*this);
    } else if (x >= g.left + 15 && x <= g.right - 76) {
        // Without a host, the active state toggles locally with screen number 1.
        if (host_) host_->pane_active_changed(*this);
        else set_active(!active_, 1);
    }
}

// Only the left button starts anything. Title clicks act at once, the resize zone starts a resize,
// presses outside the plot are dropped, Shift near a pick starts dragging it, and any other press
// starts a pick or an interval depending on pick mode.
void TracePane::mousePressEvent(QMouseEvent* event) {
    if (busy) return;
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton) return;
    press_ = pointer_ = pos;
    if (pos.y() < kTitleStripHeight) return title_click(pos.x());
    if (in_resize_zone(pos.y())) {
        gesture_ = Gesture::Resize;
        return;
    }
    const PaneGeometry g = geometry_now();
    if (!g.plot_contains(pos.x(), pos.y())) return;
    if ((event->modifiers() & Qt::ShiftModifier) != 0) {
        if (auto pick = pick_near(pos.x())) {
            dragged_ = pick;
            gesture_ = Gesture::DragPick;
            return;
        }
    }
    gesture_ = pick_mode_ ? Gesture::Pick : Gesture::Interval;
}

void TracePane::show_readout(const QPoint& pos, bool button_held) {
    if (!env_.readout) return;
    const PaneGeometry g = geometry_now();
    // Plots with less than 5 between top and bottom or less than 10 between left and right get no
    // readout.
    if (g.top - g.bottom < 5 || g.right - g.left < 10 || !g.plot_contains(pos.x(), pos.y())) return;
    const TraceScale s = shown_scale();
    const EpochTime t = s.time_at(pos.x());
    const double a = s.value_at_row(pos.y());
    // With a button held, the readout shows time and amplitude differences from the press point
    // instead of absolute values.
    if (button_held)
        env_.readout(format_difference_readout(t - s.time_at(press_.x()), a - s.value_at_row(press_.y())));
    else
        env_.readout(format_cursor_time_amplitude(t, a));
}

void TracePane::mouseMoveEvent(QMouseEvent* event) {
    if (busy) return;
    const QPoint pos = event->position().toPoint();
    pointer_ = pos;
    setCursor(in_resize_zone(pos.y()) || gesture_ == Gesture::Resize ? Qt::SizeVerCursor
              : pick_mode_                                              ? Qt::CrossCursor
                                                                        : Qt::ArrowCursor);
    switch (gesture_) {
        case Gesture::Resize: {
            const PaneGeometry g = geometry_now();
            // The pane never gets shorter than g.h plus kMinimumPlotHeight.
            resize(width(), std::max(g.h + kMinimumPlotHeight, pos.y()));
            return;
        }
        case Gesture::DragPick: {
            if (env_.readout) env_.readout(format_cursor_time(raw_scale().time_at(pos.x())));
            update();
            return;
        }
        case Gesture::Interval:
            // The hook sees the interval grow during the drag, with its end clamped to the plot's
            // right edge. The pane's own interval is set only on release.
            if (is_interval_drag(press_.x(), pos.x()) && env_.hooks && env_.hooks->interval_changed) {
                const TraceScale s = raw_scale();
                env_.hooks->interval_changed(*this, interval_from_times(s.time_at(press_.x()),
                                                                        s.time_at(std::min(pos.x(), s.g.right)),
                                                                        channel_.sps));
            }
            update();
            break;
        default: break;
    }
    // Resize and pick-drag gestures return earlier, so this readout runs only for no gesture, a
    // pick gesture or an interval gesture.
    show_readout(pos, gesture_ != Gesture::None);
    if (rubber_anchor_) update();
    if (host_) host_->pane_pointer_moved(*this, pos.x());
}

void TracePane::mouseReleaseEvent(QMouseEvent* event) {
    if (busy || event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    // The gesture is cleared before it is handled, so events arriving during the handling see no
    // gesture.
    const Gesture gesture = std::exchange(gesture_, Gesture::None);
    const TraceScale s = raw_scale();
    const PaneGeometry& g = s.g;
    switch (gesture) {
        case Gesture::Resize:
            rebuild();
            if (host_) host_->pane_resized(*this);
            break;
        case Gesture::DragPick:
            if (dragged_ && g.plot_contains(pos.x(), pos.y()) && env_.hooks && env_.hooks->pick_moved)
                env_.hooks->pick_moved(channel_, *dragged_, s.time_at(pos.x()));
            dragged_.reset();
            update();
            break;
        case Gesture::Pick: {
            // Pick mode ends after one pick, through the host when there is one.
            if (host_) host_->pane_pick_mode_ended();
            else set_pick_mode(false);
            // The pick lies midway between the press and release times, with their full difference
            // as uncertainty. A press at t=10.0 and a release at t=10.4 request a pick at 10.2
            // with an uncertainty of 0.4.
            const EpochTime a = s.time_at(press_.x()), b = s.time_at(pos.x());
            const int middle_x = (press_.x() + pos.x()) / 2;
            pick_marker_x_ = middle_x;
            pick_marker_half_ = std::abs(pos.x() - press_.x()) / 2.0;
            update();
            if (env_.hooks && env_.hooks->pick_requested)
                env_.hooks->pick_requested(*this, (a + b) / 2.0, middle_x, std::fabs(a - b));
            break;
        }
        case Gesture::Interval:
            // A drag too short to count as an interval drag leaves the previous interval in place.
            if (is_interval_drag(press_.x(), pos.x()))
                set_interval(interval_from_times(s.time_at(press_.x()), s.time_at(std::min(pos.x(), g.right)),
                                                 channel_.sps));
            update();
            break;
        case Gesture::None: break;
    }
}

void TracePane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (busy || event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    gesture_ = Gesture::None;
    if (!geometry_now().plot_contains(pos.x(), pos.y())) return;
    // The first double click anchors the rubber band and makes the pane active and main. The
    // second one, anywhere in the plot, finishes the zoom.
    if (!rubber_anchor_) {
        rubber_anchor_ = pos;
        pointer_ = pos;
        if (!active_) {
            if (host_) host_->pane_active_changed(*this);
            else set_active(true, 1);
        }
        if (!main_) {
            set_main(true);
            if (host_) host_->pane_made_main(*this);
        }
        update();
        return;
    }
    finish_zoom(pos);
}

// Uses the shown scale, so in the processed view the processed limits are the ones replaced. The
// bottom row gives the lower value, and the length is whole seconds of at least 1: from t=100.3 to
// 105.9 it becomes 5.
void TracePane::finish_zoom(const QPoint& end) {
    const QRect r = QRect(*rubber_anchor_, end).normalized();
    rubber_anchor_.reset();
    const TraceScale s = shown_scale();
    history_.push(view_.record());
    Limits& limits = view_.shown_limits();
    limits = {s.value_at_row(r.bottom()), s.value_at_row(r.top())};
    const EpochTime t_left = s.time_at(r.left());
    view_.span_start = t_left;
    view_.span_length = std::max(1.0, std::floor(s.time_at(r.right()) - t_left));
    // The host hears of the zoom before the span change reloads and rebuilds.
    if (host_) host_->pane_zoomed(*this);
    after_span_change();
}

void TracePane::contextMenuEvent(QContextMenuEvent* event) {
    // No menu opens in pick mode. Each entry is enabled and run by the pane first, then by the
    // host.
    if (busy || pick_mode_) return;
    const ContextMenuDef* def = find_context_menu(kPaneContextMenu);
    if (!def) return;
    QMenu menu(this);
    MenuCallbacks callbacks;
    callbacks.enabled = [this](int id) {
        return handles_pane_command(id) || (host_ && host_->pane_command_enabled(id));
    };
    callbacks.trigger = [this](int id) {
        if (!run_pane_command(id) && host_) host_->pane_context_command(*this, id);
    };
    fill_menu(menu, def->entries, callbacks);
    if (env_.hooks && env_.hooks->formula_menu) {
        menu.addSeparator();
        env_.hooks->formula_menu(menu, this);
    }
    menu.exec(event->globalPos());
}

void TracePane::wheelEvent(QWheelEvent* event) {
    // Counts whole 120-unit notches: 240 gives 2 steps, while a 90-unit touchpad delta gives 0 and
    // is passed on.
    const int steps = event->angleDelta().y() / 120;
    // Ignored events can still be handled by a parent widget.
    if (busy || steps == 0) return event->ignore();
    wheel_time(static_cast<int>(event->position().x()), steps, (event->modifiers() & Qt::ShiftModifier) != 0);
    event->accept();
}

void TracePane::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    // -1 tells the host that the pointer has left this pane.
    if (host_) host_->pane_pointer_moved(*this, -1);
}

}  // namespace kro
