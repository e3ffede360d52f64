// The mouse and the wheel over a pane: picking, zooming, resizing, the
// title strip's clicks and the context menu.

#include "gui/waveform/trace_pane.hpp"

#include <QContextMenuEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <span>

#include "core/messenger.hpp"
#include "core/time_format.hpp"
#include "display/command_map.hpp"
#include "gui/widgets/menu_builder.hpp"

namespace kro {

namespace {

// Id of the context menu definition that contextMenuEvent looks up.
constexpr int kPaneContextMenu = 741;

}  // namespace

// Measures y from the pane's bottom. The resize band lies between g.h-20 (not below 0) and g.h-4
// above the bottom. For example, with g.h 30 and height 200, rows 174 to 190 qualify.
bool TracePane::in_resize_zone(int y) const {
    const PaneGeometry g = geometry_now();
    const int above_bottom = height() - y;
    return above_bottom >= std::max(0, g.h - 20) && above_bottom <= g.h - 4;
}

// Returns the first pick, in pick-list order, whose column is within kPickGrabDistance pixels of
// x. Picks on or outside the span edges are skipped.
std::optional<PickMark> TracePane::pick_near(int x) const {
    if (!env_.hooks || !env_.hooks->picks) return std::nullopt;
    const TraceScale scale = raw_scale();
    for (const auto& pick : env_.hooks->picks(channel_)) {
        if (pick.time <= view_.span_start || pick.time >= view_.span_end()) continue;
        if (std::abs(static_cast<int>(scale.x_of(pick.time)) - x) <= kPickGrabDistance) return pick;
    }
    return std::nullopt;
}

// Picks a title-strip zone by x, tested in order. Below 16 makes the pane main; right-75 to
// right-30 toggles the processed display; right-29 to right-13 toggles maximizing; past right-13
// hides the pane; left+15 to right-76 changes activity. Clicks in the gaps between zones do
// nothing.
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
        // The span is saved before hiding. The hidden hook then returns the pane's state, and the
        // host is told last.
        save_time_window();
        hide();
        if (env_.hooks && env_.hooks->hidden) env_.hooks->hidden(*this);
        if (host_) host_->pane_resized(*this);
    } else if (x >= g.left + 15 && x <= g.right - 76) {
        if (host_) host_->pane_active_changed(*this);
        else set_active(!active_, 1);
    }
}

// Handles only the left button. The press is tested in order: title strip, resize band, then plot
// area. Shift near a pick starts dragging it; otherwise pick mode chooses between a pick and an
// interval. Presses outside the plot start no gesture.
void TracePane::mousePressEvent(QMouseEvent* event) {
    if (busy) return;
    const QPoint pos = event->position().toPoint();
    if (event->button() != Qt::LeftButton) return;
    // press_ anchors the gesture and the difference readout shown while the button is held.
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

// With a button held, shows time and amplitude differences from the press point; otherwise shows
// the absolute values under the pointer. Nothing is shown for a plot under 5 rows or 10 columns,
// or for a pointer outside the plot.
void TracePane::show_readout(const QPoint& pos, bool button_held) {
    if (!env_.readout) return;
    const PaneGeometry g = geometry_now();
    if (g.top - g.bottom < 5 || g.right - g.left < 10 || !g.plot_contains(pos.x(), pos.y())) return;
    const TraceScale s = shown_scale();
    const EpochTime t = s.time_at(pos.x());
    const double a = s.value_at_row(pos.y());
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
            // The height follows the pointer but never drops below g.h + kMinimumPlotHeight. The
            // picture is rebuilt only on release.
            resize(width(), std::max(g.h + kMinimumPlotHeight, pos.y()));
            return;
        }
        case Gesture::DragPick: {
            if (env_.readout) env_.readout(format_cursor_time(raw_scale().time_at(pos.x())));
            update();
            return;
        }
        case Gesture::Interval:
            // The interval hook sees the live interval during the drag, clamped to the plot's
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
    // Reached only with no gesture, Pick or Interval, because Resize and DragPick return early.
    show_readout(pos, gesture_ != Gesture::None);
    if (rubber_anchor_) update();
    // Reports the pointer x to the host on every move that is not resize or pick dragging.
    if (host_) host_->pane_pointer_moved(*this, pos.x());
}

void TracePane::mouseReleaseEvent(QMouseEvent* event) {
    if (busy || event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    // Clears gesture_ before any hook or rebuild runs, so the pane is idle whichever branch is
    // taken.
    const Gesture gesture = std::exchange(gesture_, Gesture::None);
    const TraceScale s = raw_scale();
    const PaneGeometry& g = s.g;
    switch (gesture) {
        case Gesture::Resize:
            rebuild();
            if (host_) host_->pane_resized(*this);
            break;
        case Gesture::DragPick:
            // Releasing outside the plot drops the drag without calling pick_moved.
            if (dragged_ && g.plot_contains(pos.x(), pos.y()) && env_.hooks && env_.hooks->pick_moved)
                env_.hooks->pick_moved(channel_, *dragged_, s.time_at(pos.x()));
            dragged_.reset();
            update();
            break;
        // The uncertainty is the full time width |a-b|, while the marker's half is half the pixel
        // width. For example, a press at 100 and release at 140 give a marker at 120 with half 20.
        // The marker is set before pick_requested runs.
        case Gesture::Pick: {
            if (host_) host_->pane_pick_mode_ended();
            else set_pick_mode(false);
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
            // Too short a drag, as judged by is_interval_drag, keeps the previous interval.
            if (is_interval_drag(press_.x(), pos.x()))
                set_interval(interval_from_times(s.time_at(press_.x()), s.time_at(std::min(pos.x(), g.right)),
                                                 channel_.sps));
            update();
            break;
        case Gesture::None: break;
    }
}

// Zooming takes two double-clicks. The first anchors the rubber band and makes the pane active and
// main; the second finishes the zoom. gesture_ is reset because the double-click's press has
// already started one.
void TracePane::mouseDoubleClickEvent(QMouseEvent* event) {
    if (busy || event->button() != Qt::LeftButton) return;
    const QPoint pos = event->position().toPoint();
    gesture_ = Gesture::None;
    if (!geometry_now().plot_contains(pos.x(), pos.y())) return;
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

// Pushes the view to history before changing it. The lower amplitude limit comes from the
// rectangle's bottom row. The span length is floored to whole seconds, at least 1: a 3.7 s box
// gives 3 s, a 0.4 s box gives 1 s.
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
    if (host_) host_->pane_zoomed(*this);
    after_span_change();
}

void TracePane::contextMenuEvent(QContextMenuEvent* event) {
    // No menu is shown while busy or in pick mode.
    if (busy || pick_mode_) return;
    const ContextMenuDef* def = find_context_menu(kPaneContextMenu);
    if (!def) return;
    QMenu menu(this);
    MenuCallbacks callbacks;
    // An entry is enabled when the pane handles it or the host enables it. A trigger goes to the
    // pane first and reaches the host only if the pane declines.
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
    // Counts whole notches of 120 units. A delta under 120 gives 0 steps and is ignored, so Qt
    // passes the event on to the parent.
    const int steps = event->angleDelta().y() / 120;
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
