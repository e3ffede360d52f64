/*
 * Implements a pane that shows one channel over a time span. assign sets the channel and span;
 * span changes go through span_changed, which reloads blocks from env_.source when the loaded span
 * no longer covers the view and otherwise only drops the processed buffer. rebuild then paints the
 * raw picture into raw_picture_, recomputes the processed trace from the formula or filter, and
 * reads marks. Raw polylines are cached with the scale they were built for, so lines prepared
 * beforehand by prepare_raw_lines are reused once. navigate and run_pane_command map command ids
 * onto view changes, each undoable through history_.
 */
#include "gui/waveform/trace_pane.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <span>

#include "core/messenger.hpp"
#include "data/waveform_reader.hpp"
#include "display/command_map.hpp"
#include "gui/waveform/scale_dialog.hpp"

namespace kro {

bool TracePane::busy = false;

TracePane::TracePane(int number, PaneEnvironment& env, PaneHost* host, QWidget* parent)
    : QWidget(parent), number_(number), env_(env), host_(host) {
    setObjectName(name());
    // Mouse tracking delivers move events without a pressed button; the opaque-paint flag tells Qt
    // the widget covers all its pixels, so no background is erased first.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

// The application font's bounding height of "WWW" feeds pane_geometry.
int TracePane::text_height() const { return QFontMetrics(QApplication::font()).boundingRect("WWW").height(); }

PaneGeometry TracePane::geometry_now() const { return pane_geometry(width(), height(), text_height()); }

TraceScale TracePane::raw_scale() const { return raw_scale(geometry_now()); }

TraceScale TracePane::raw_scale(const PaneGeometry& g) const {
    TraceScale s;
    s.g = g;
    s.span_start = view_.span_start;
    // A zero or negative length becomes 1, so the scale always has a positive span.
    s.span_length = view_.span_length > 0.0 ? view_.span_length : 1.0;
    s.limits = displayed_limits(view_.raw);
    return s;
}

TraceScale TracePane::shown_scale() const {
    TraceScale s = raw_scale();
    if (view_.show_processed) {
        // Processed limits that are unset fall back to the raw displayed limits.
        Limits l = view_.processed.is_unset() ? s.limits : view_.processed;
        s.limits = displayed_limits(l);
    }
    return s;
}

void TracePane::assign(const ChannelDescription& channel, const TimeWindow& span) {
    history_.clear();
    channel_ = channel;
    // Resetting loaded_span_ makes the next span change or after_span_change reload, since holds()
    // is then false for any span.
    loaded_span_.reset();  // data_ is the channel shown before
    raw_lines_scale_.reset();
    view_ = TraceView{};
    view_.span_start = span.start;
    view_.span_length = span.length;
    interval_ = {};
    drop_processed();
    formula_.clear();
    filter_ = channel.filter;
    // The detections belong to the channel shown before; the Velmora
    // detector keeps its DC level.
    detectors_.detections.clear();
    const DetectorParams params =
        env_.settings ? read_detector_params(*env_.settings, channel.sta, channel.chan) : DetectorParams{};
    detectors_.kro.params = params;
    detectors_.velmora.params = params;
}

void TracePane::set_detector_params(DetectorKind kind, const DetectorParams& params) {
    // Any kind other than Kro sets the velmora parameters.
    if (kind == DetectorKind::Kro) detectors_.kro.params = params;
    else detectors_.velmora.params = params;
}

void TracePane::take_detector_result(const DetectionList& detections, const CVelmoraDetector& velmora) {
    detectors_.detections = detections;
    detectors_.velmora = velmora;
    update();
}

void TracePane::clear_detections() {
    detectors_.detections.clear();
    update();
}

void TracePane::save_time_window() {
    // Nothing is saved without settings or for a pane with no station; a failure is reported only
    // when a messenger exists.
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

void TracePane::reload() {
    // The window is saved and every buffer cleared before loading. Names are set before the load,
    // so even a failed load leaves a named, empty array.
    save_time_window();
    clear_processed_buffer();
    data_.clear();
    raw_pyramids_.clear();
    raw_lines_scale_.reset();
    loaded_span_.reset();
    data_.set_names(channel_.sta, channel_.chan);
    if (!env_.source) return;
    // On failure loaded_span_ stays unset, so the next span change tries the load again.
    if (Status s = env_.source->load(channel_, view_.span_start, view_.span_length, data_); !s) {
        if (env_.messenger)
            env_.messenger->message_box("Exception\n" + s.message(), "Error", MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    loaded_span_ = TimeWindow{view_.span_start, view_.span_length};
}

bool TracePane::holds(const TimeWindow& span) const {
    // The loaded span must contain the whole span: with loaded start 100 and length 60, start 110
    // with length 40 ends at 150 and is held, while length 60 ends at 170 and is not.
    return loaded_span_ && span.start >= loaded_span_->start &&
           span.start + span.length <= loaded_span_->start + loaded_span_->length;
}

bool TracePane::loaded_span_holds_view() const { return holds({view_.span_start, view_.span_length}); }

const KRODataBlockArray& TracePane::view_blocks(KRODataBlockArray& cut) const {
    // When the loaded span equals the view, data_ is returned without a copy; otherwise the cut is
    // made into the caller's `cut`, which must outlive the returned reference.
    if (loaded_span_ && *loaded_span_ == TimeWindow{view_.span_start, view_.span_length}) return data_;
    cut = blocks_in_window(data_, view_.span_start, view_.span_start + view_.span_length);
    return cut;
}

KRODataBlockArray TracePane::view_data() const {
    KRODataBlockArray cut;
    return view_blocks(cut);
}

void TracePane::settle_raw_limits() {
    // Unset limits come from the samples of the view's span.
    KRODataBlockArray cut;
    // Set limits are passed the whole data_, unset ones only the blocks of the view's span.
    view_.raw = raw_limits_for_rebuild(view_.raw, view_.raw.is_unset() ? view_blocks(cut) : data_);
}

void TracePane::prepare_raw_lines(const PaneGeometry& g) {
    settle_raw_limits();
    const TraceScale scale = raw_scale(g);
    if (env_.look.draw_trace) raw_trace_lines(scale, data_, &raw_pyramids_, raw_lines_);
    else raw_lines_.clear();
    // Recording the scale lets rebuild tell whether these lines still fit.
    raw_lines_scale_ = scale;
}

void TracePane::rebuild() {
    // A nested rebuild shows a message and returns, leaving the running one to finish.
    if (rebuilding_) {
        if (env_.messenger) env_.messenger->message_box("FLAG8", kStandardCaption, MessageIcon::None, MessageButtons::Ok);
        return;
    }
    rebuilding_ = true;
    if (env_.readout) env_.readout("Reading data...");
    settle_raw_limits();
    // The image is at least 16 by 16 pixels and is reallocated only when the size changes.
    const QSize size = this->size().expandedTo(QSize(16, 16));
    if (raw_picture_.size() != size) raw_picture_ = QImage(size, QImage::Format_RGB32);
    raw_picture_.fill(palette().color(QPalette::Window));
    {
        const TraceScale scale = raw_scale();
        // Lines are recomputed unless they were prepared for this exact scale; resetting the cache
        // afterwards makes each prepared set serve one rebuild only.
        if (raw_lines_scale_ != scale) prepare_raw_lines(scale.g);
        raw_lines_scale_.reset();
        // The painter lives in this block, so it ends before the processed trace is computed.
        QPainter p(&raw_picture_);
        paint_raw_picture(p, scale, raw_lines_, env_.look);
    }
    // A formula trace takes precedence over the filter; a filter that fails clears filtered_ and
    // is reported.
    if (formula_trace_) {
        Recalculate();
    } else if (filtered_) {
        if (Status s = apply_filter(filter_); !s) {
            filtered_ = false;
            if (env_.messenger) env_.messenger->error(s.message());
        }
    }
    read_database_marks();
    if (env_.readout) env_.readout(" ");
    rebuilding_ = false;
    update();
}

void TracePane::redraw_at_current_scale() {
    // Without a picture yet, a full rebuild is needed. Otherwise only the raw picture is
    // repainted, recomputing its lines; the processed trace and marks are left alone.
    if (raw_picture_.isNull()) return rebuild();
    raw_picture_.fill(palette().color(QPalette::Window));
    QPainter p(&raw_picture_);
    paint_raw_picture(p, raw_scale(), data_, env_.look, raw_lines_, &raw_pyramids_);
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
    // An inactive pane has screen number -1.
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
    // An unchanged position causes no repaint.
    if (common_cursor_x_ == x) return;
    common_cursor_x_ = x;
    update();
}

void TracePane::clear_pick_marker() {
    pick_marker_x_.reset();
    update();
}

void TracePane::wheel_time(int x, int steps, bool scroll) {
    if (steps == 0 || view_.span_length <= 0.0) return;
    if (scroll) {
        // Scrolling moves the start back by a quarter span per step, forward for negative steps.
        set_span(view_.span_start - steps * view_.span_length / 4.0, view_.span_length, true);
    } else {
        const EpochTime at = raw_scale().time_at(x);
        // Zooming keeps the time under x at the same place: span 0..100, at = 40, one step gives
        // factor 0.5, length 50 and start 40 - 40 * 50 / 100 = 20. The length stays within
        // 1..359999.
        const double factor = steps > 0 ? std::pow(0.5, steps) : std::pow(2.0, -steps);
        const double length = std::clamp(view_.span_length * factor, 1.0, 359999.0);
        set_span(at - (at - view_.span_start) * length / view_.span_length, length, true);
    }
    if (host_) host_->pane_zoomed(*this);
}

void TracePane::span_changed() {
    raw_lines_scale_.reset();
    // reload already saves the window and clears the processed buffer; a held span only needs
    // those two steps.
    if (!loaded_span_holds_view()) return reload();
    save_time_window();
    clear_processed_buffer();
}

void TracePane::after_span_change(bool rebuild_now) {
    span_changed();
    if (rebuild_now) rebuild();
}

void TracePane::redraw_limits_changed() {
    // The raw limits are painted into raw_picture_, so changing them needs the picture redrawn; in
    // the processed view a repaint suffices.
    if (view_.show_processed) update();
    else redraw_at_current_scale();
}

void TracePane::set_span(EpochTime start, double length, bool push_view) {
    change_span(start, length, push_view);
    rebuild();
}

void TracePane::change_span(EpochTime start, double length, bool push_view) {
    // The current view goes onto history_ before any change, so it can be restored later.
    if (push_view) history_.push(view_.record());
    view_.span_start = start;
    view_.span_length = length;
    span_changed();
}

bool TracePane::navigate(int id, bool rebuild_now) {
    const ViewRecord before = view_.record();
    // Each handled id pushes the view before changing it, returns true, and unknown ids return
    // false for the caller to handle elsewhere.
    switch (id) {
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
            // The view is pushed even when compressed_horizontally gives no span and nothing
            // changes.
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
            // 33020 is ignored during a rebuild, without a history entry.
            if (id == 33020 && rebuilding_) return true;
            history_.push(before);
            // The step is 10% of the limits in the processed view and 25% in the raw view; unset
            // processed limits are first seeded from the raw displayed limits.
            const double fraction = view_.show_processed ? 0.10 : 0.25;
            Limits& l = view_.shown_limits();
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
            l = id == 33015 ? expanded_vertically(l) : compressed_vertically(l);
            redraw_limits_changed();
            return true;
        }
        case 33056: {
            history_.push(before);
            if (view_.show_processed) view_.processed = series_limits(processed_);
            else view_.raw = centered_limits(series());
            redraw_limits_changed();
            return true;
        }
        case 33023: {
            // Popping pushes nothing, and an empty history leaves the view unchanged.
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
    // The interval ids are handled only with an interval present and a hook set; 32771 and 33162
    // are always handled.
    if (id == 33156 || id == 33158 || id == 33159) return interval_.present && env_.hooks && env_.hooks->interval_picks;
    return id == 32771 || id == 33162;
}

bool TracePane::run_pane_command(int id) {
    switch (id) {
        case 32771:
            after_span_change();
            return true;
        case 33156:
        case 33158:
        case 33159:
            if (!handles_pane_command(id)) return false;
            // t1 and t2 are ordered so the hook gets the earlier time first.
            env_.hooks->interval_picks(*this, id, std::min(interval_.t1, interval_.t2), std::max(interval_.t1, interval_.t2));
            return true;
        case 33162: {
            // The dialog edits copies; the view changes only on OK.
            Limits raw = view_.raw, processed = view_.processed;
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

}  // namespace kro
