// What the panes ask of the waveform window (PaneHost), and the events of
// the pane stack.

#include "gui/waveform/waveform_window.hpp"

#include <QContextMenuEvent>
#include <algorithm>
#include <map>

#include "core/messenger.hpp"

namespace kro {

void WaveformWindow::pane_made_main(TracePane& pane) { set_main_pane(pane); }

void WaveformWindow::pane_active_changed(TracePane& pane) { toggle_active(pane); }

void WaveformWindow::pane_resized(TracePane&) {
    // Only visible panes are restacked; hidden panes keep their positions.
    std::vector<TracePane*> visible;
    std::vector<PaneRect> r;
    for (TracePane* p : panes_)
        if (p->isVisible()) {
            visible.push_back(p);
            r.push_back({pane_y(*p), p->height()});
        }
    apply_rects(visible, restacked(r));
}

void WaveformWindow::pane_zoomed(TracePane& pane) {
    // Zooming affects other panes only while time alignment is on.
    if (!flags_.time_alignment) return;
    std::vector<TracePane*> others;
    std::vector<SelectedChannel> loads;  // of the panes that read their new span
    const TimeWindow span{pane.view().span_start, pane.view().span_length};
    // The span is passed to every active pane except the one that was zoomed.
    for (TracePane* p : active_panes()) {
        if (p == &pane) continue;
        others.push_back(p);
        // Only panes that do not already hold the new span are prefetched.
        if (!p->holds(span)) loads.push_back({p->channel(), span});
    }
    {
        const auto prefetched = prefetch_loads(loads);
        // Spans change while prefetched is alive, with false passed to each pane; the rebuild
        // follows after the block ends.
        for (TracePane* p : others) p->change_span(span.start, span.length, false);
    }
    rebuild_panes(others);
}

void WaveformWindow::pane_pointer_moved(TracePane&, int x) {
    if (!flags_.common_cursor) return;
    // A negative x clears the common cursor on every pane, the reporting one included.
    for (TracePane* p : panes_) p->set_common_cursor(x < 0 ? std::nullopt : std::optional<int>(x));
}

void WaveformWindow::pane_pick_mode_ended() { set_pick_mode(false); }

void WaveformWindow::pane_context_command(TracePane& pane, int id) {
    // 33112 is answered by the window itself; every other id goes to the dispatcher.
    if (id == 33112) choose_pane_channel(pane);
    else dispatcher_.dispatch(Receiver::Waveform, id);
}

void WaveformWindow::choose_pane_channel(TracePane& pane) {
    // busy is set only while the choice is open, so menus and filter dialogs cannot start during
    // it.
    TracePane::busy = true;
    auto chosen = choose_channel(&pane.channel(), {pane.view().span_start, pane.view().span_length});
    TracePane::busy = false;
    if (!chosen) return;
    // The new channel and span are assigned first, then the data is reloaded, then the picture is
    // rebuilt from it.
    pane.assign(chosen->first, chosen->second);
    pane.reload();
    pane.rebuild();
}

void WaveformWindow::show_channels(const std::vector<SelectedChannel>& channels, int height_divisor) {
    // The old panes are destroyed before the new ones are made.
    destroy_panes();
    // A divisor below 1 counts as 1. For example, an 800-pixel stack with divisor 4 gives
    // 200-pixel panes.
    const int h = stack_->height() / std::max(1, height_divisor);
    std::vector<TracePane*> made;
    {
        const auto prefetched = prefetch_loads(channels);
        for (std::size_t k = 0; k < channels.size(); ++k) {
            TracePane* pane = add_pane(static_cast<int>(k), channels[k].channel, channels[k].span);
            // Panes are numbered by their index and stacked top to bottom, each h pixels high.
            place(*pane, static_cast<int>(k) * h, h);
            made.push_back(pane);
        }
    }
    rebuild_panes(made);
    for (TracePane* pane : made) pane->show();
    update_scroll_range();
    update();
}

bool WaveformWindow::pane_command_enabled(int id) const { return dispatcher_.enabled(Receiver::Waveform, id); }

void WaveformWindow::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Panes follow the stack's width and keep their heights.
    for (TracePane* p : panes_) p->resize(stack_->width(), p->height());
    update_scroll_range();
}

bool WaveformWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stack_) {
        if (event->type() == QEvent::ContextMenu) {
            show_context_menu(static_cast<QContextMenuEvent*>(event)->globalPos());
            // The context menu event is consumed here and goes no further.
            return true;
        }
        if (event->type() == QEvent::Resize) {
            // Resize events are not consumed; after the widths are adjusted the event is passed
            // on.
            for (TracePane* p : panes_) p->resize(stack_->width(), p->height());
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kro
