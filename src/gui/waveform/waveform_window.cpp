/*
 * Implements the waveform window: a white widget with a stack area of trace panes beside a
 * vertical scroll bar whose range never changes. redraw groups the current selection by station
 * and asks redraw_assignment for the pane order. It then prefetches the loads that share the
 * commonest span, and creates, places, rebuilds and shows the panes. Pane positions are kept as
 * stack coordinates plus offset_, so place, pane_y, sort_panes and on_scroll must agree on that
 * offset. Key and menu commands go through the dispatcher and mostly act on the active panes, with
 * the main pane as the reference for time and amplitude alignment.
 */
#include "gui/waveform/waveform_window.hpp"

#include <QApplication>
#include <QHBoxLayout>
#include <QShortcut>
#include <algorithm>
#include <map>

#include "core/messenger.hpp"
#include "core/parallel_for.hpp"
#include "core/profile_file.hpp"

namespace kro {

// Puts the stack area and the scroll bar side by side and fills the pane environment. It then
// binds the window keys and restores the stored sort order into the menu check marks.
WaveformWindow::WaveformWindow(AppContext& ctx, CommandDispatcher& dispatcher, QWidget* parent)
    : QWidget(parent), ctx_(ctx), dispatcher_(dispatcher) {
    setObjectName("Waveforms");
    setWindowTitle("Waveforms");
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);

    stack_ = new QWidget(this);
    stack_->setObjectName("stack");
    // The stack's events reach this window's eventFilter.
    stack_->installEventFilter(this);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    scroll_->setRange(0, kScrollRange);
    scroll_->setSingleStep(kScrollLine);
    scroll_->setPageStep(kScrollPage);
    // Every change of the bar's value, by the user or through scroll_to, runs on_scroll, which
    // moves the panes.
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) { on_scroll(v); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(stack_, 1);
    layout->addWidget(scroll_);

    // env_ is handed to every pane when add_pane creates it; its settings and hooks pointers refer
    // to ctx_ and to this window.
    env_.settings = &ctx_.user_settings;
    env_.messenger = ctx_.messenger;
    env_.hooks = &pane_hooks_;
    // Evaluated on each request, so formula variables are copied from the panes as they are at
    // that moment.
    env_.formula_sources = [this] { return formula_sources(); };
    env_.look.label_font = QApplication::font();

    // Keys: the commands of the menus, for the active panes.
    for (const auto& [key, id] : waveform_keys()) {
        auto* shortcut = new QShortcut(key, this);
        // The key fires while focus is in the window or any of its panes, not elsewhere in the
        // application.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, id] { dispatcher_.dispatch(Receiver::Waveform, id); });
    }
    auto* escape = new QShortcut(Qt::Key_Escape, this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    // Escape goes straight to set_pick_mode(false) rather than through the dispatcher.
    connect(escape, &QShortcut::activated, this, [this] { set_pick_mode(false); });

    // A missing key yields 0; the two check marks mirror sort orders 0 and 1.
    sort_order_ = ctx_.ini.get_int("WAVEFORMS", "SORTODER", 0);
    dispatcher_.set_checked(33165, sort_order_ == 0);
    dispatcher_.set_checked(33166, sort_order_ == 1);
    dispatcher_.set_checked(606, true);
    dispatcher_.set_checked(33184, true);
    register_commands();
}

// Built once on first use and shared by every caller; + and = both map to the same command.
const std::vector<std::pair<QKeySequence, int>>& waveform_keys() {
    static const std::vector<std::pair<QKeySequence, int>> keys = {
        {QKeySequence(Qt::Key_P), 32712},     {QKeySequence(Qt::Key_Left), 33017},
        {QKeySequence(Qt::Key_Right), 33018}, {QKeySequence(Qt::Key_Plus), 33021},
        {QKeySequence(Qt::Key_Equal), 33021}, {QKeySequence(Qt::Key_Minus), 33022},
        {QKeySequence(Qt::Key_Up), 33015},    {QKeySequence(Qt::Key_Down), 33016},
        {QKeySequence(Qt::Key_Backspace), 33023},
    };
    return keys;
}

// Takes the Waveform receiver out of the dispatcher when the window is destroyed.
WaveformWindow::~WaveformWindow() { dispatcher_.unregister_window(Receiver::Waveform); }

// Every channel gets the same span; the old selection is dropped even when `selected` is empty.
void WaveformWindow::set_selection(std::vector<ChannelDescription> selected, TimeWindow span) {
    selection_.clear();
    for (auto& c : selected) selection_.push_back({std::move(c), span});
}

void WaveformWindow::set_selection(std::vector<SelectedChannel> selected) { selection_ = std::move(selected); }

// Rebuilds every pane so that they all redraw with the new font.
void WaveformWindow::set_label_font(const QFont& font) {
    env_.look.label_font = font;
    rebuild_panes(panes_);
}

// The first pane in stack order that is main, or null when none is.
TracePane* WaveformWindow::main_pane() const {
    for (TracePane* p : panes_)
        if (p->is_main()) return p;
    return nullptr;
}

// The same list as active_panes; when it is empty and a readout is set, the readout says whether
// there are no panes at all or just none active.
std::vector<TracePane*> WaveformWindow::command_targets() const {
    auto targets = active_panes();
    if (targets.empty() && env_.readout)
        env_.readout(panes_.empty() ? "No panes are shown: choose channels with \"Select...\" first"
                                    : "No pane is active: click the title strip of a pane to activate it");
    return targets;
}

std::vector<TracePane*> WaveformWindow::active_panes() const {
    std::vector<TracePane*> active;
    for (TracePane* p : panes_)
        if (p->is_active()) active.push_back(p);
    return active;
}

// The panes are deleted here, so every TracePane pointer held elsewhere becomes invalid. Signals
// are blocked so that resetting the bar to 0 does not run on_scroll; offset_ is reset directly.
void WaveformWindow::destroy_panes() {
    for (TracePane* p : panes_) delete p;
    panes_.clear();
    offset_ = 0;
    scroll_->blockSignals(true);
    scroll_->setValue(0);
    scroll_->blockSignals(false);
}

// The current grid and trace flags are copied into env_ first, so each new pane starts with the
// flags in force. The pane reads its data at once and is appended to the stack, but it is not
// placed or shown.
TracePane* WaveformWindow::add_pane(int number, const ChannelDescription& channel, const TimeWindow& span) {
    env_.look.time_grid = flags_.time_grid;
    env_.look.draw_trace = flags_.draw_waveforms;
    auto* pane = new TracePane(number, env_, this, stack_);
    pane->assign(channel, span);
    pane->reload();
    panes_.push_back(pane);
    return pane;
}

// Groups the loads by exact (start, length) span. The largest group becomes one PrefetchScope over
// env_.source when it has at least two channels. For example, spans A, A, A, B give a scope for
// the three A channels, while A, B gives null. On a tie max_element keeps the first group in map
// order, which is the earliest start and then the shortest length.
std::unique_ptr<PrefetchScope> WaveformWindow::prefetch_loads(const std::vector<SelectedChannel>& loads) {
    // The span most of the loads share; the others are read one by one.
    std::map<std::pair<EpochTime, double>, std::vector<ChannelDescription>> by_span;
    for (const SelectedChannel& l : loads) by_span[{l.span.start, l.span.length}].push_back(l.channel);
    if (by_span.empty()) return nullptr;
    const auto most = std::max_element(by_span.begin(), by_span.end(), [](const auto& a, const auto& b) {
        return a.second.size() < b.second.size();
    });
    if (most->second.size() < 2) return nullptr;
    return std::make_unique<PrefetchScope>(env_.source, most->second, most->first.first, most->first.second);
}

// The pane covers the stack's full width, and its y is shifted by the scroll offset; pane_y undoes
// the shift.
void WaveformWindow::place(TracePane& pane, int y, int height) {
    pane.setGeometry(0, y + offset_, stack_->width(), height);
}

// Each pane's unscrolled y and its height, in panes_ order.
std::vector<PaneRect> WaveformWindow::rects() const {
    std::vector<PaneRect> r;
    for (const TracePane* p : panes_) r.push_back({pane_y(*p), p->height()});
    return r;
}

// Pairs order[i] with rects[i] and stops at the shorter list; the scroll bar's state is then
// checked again.
void WaveformWindow::apply_rects(const std::vector<TracePane*>& order, const std::vector<PaneRect>& rects) {
    for (std::size_t i = 0; i < order.size() && i < rects.size(); ++i) place(*order[i], rects[i].y, rects[i].height);
    update_scroll_range();
}

void WaveformWindow::redraw() {
    // When a selection hook is set, it replaces whatever set_selection stored, on every redraw.
    if (hooks_.selection) selection_ = hooks_.selection();
    if (selection_.empty() && !panes_.empty()) {
        // Nothing is selected (the panes came from a channel list or an
        // import): the panes shown are read and drawn again.
        {
            // Each pane's own channel and current span are gathered; the prefetch scope lives only
            // while the panes reload, and ends before the rebuild.
            std::vector<SelectedChannel> loads;
            for (const TracePane* p : panes_) loads.push_back({p->channel(), {p->view().span_start, p->view().span_length}});
            const auto prefetched = prefetch_loads(loads);
            for (TracePane* p : panes_) p->reload();
        }
        // Pane count, order and layout stay as they were.
        rebuild_panes(panes_);
        return;
    }
    // The selection as the station table gives it: stations in table order
    // with their selected slots.
    std::vector<StationSelection> stations;
    // Groups the selected channels by station in first-seen order. The station's nindex and its
    // whole-station earliest pick come from its first channel. Slot indices outside
    // 0..kChannelSlots-1 are ignored.
    for (const auto& [c, span] : selection_) {
        auto it = std::find_if(stations.begin(), stations.end(),
                               [&](const StationSelection& s) { return s.station_index == c.station_index; });
        if (it == stations.end()) {
            StationSelection s;
            s.station_index = c.station_index;
            s.nindex = c.nindex;
            s.earliest_pick = hooks_.earliest_pick ? hooks_.earliest_pick(c, true) : kNoPickTime;
            stations.push_back(s);
            it = stations.end() - 1;
        }
        if (c.channel_index >= 0 && c.channel_index < kChannelSlots)
            it->selected[static_cast<std::size_t>(c.channel_index)] = true;
    }
    // Orders the stations by ascending station index.
    std::stable_sort(stations.begin(), stations.end(),
                     [](const auto& a, const auto& b) { return a.station_index < b.station_index; });
    // Each entry of the assignment names a station and a channel slot, in the order the stored
    // sort order gives.
    const auto assignment = redraw_assignment(stations, station_order_from_int(sort_order_));

    destroy_panes();
    if (!assignment.empty()) {
        // Equal heights that share the stack's current height among the assigned panes.
        const auto layout = equal_layout(static_cast<int>(assignment.size()), stack_->height());
        std::vector<SelectedChannel> loads;
        for (const auto& a : assignment) {
            // Recovers the span of each assigned channel from the selection; when a station and
            // slot appear twice, the first match wins.
            const auto it = std::find_if(selection_.begin(), selection_.end(), [&](const SelectedChannel& c) {
                return c.channel.station_index == a.station_index && c.channel.channel_index == a.channel_index;
            });
            loads.push_back(*it);
        }
        // Lives to the end of the block, so every add_pane load below can use the prefetch.
        const auto prefetched = prefetch_loads(loads);
        std::vector<TracePane*> made;
        for (std::size_t i = 0; i < loads.size(); ++i) {
            TracePane* pane = add_pane(static_cast<int>(i), loads[i].channel, loads[i].span);
            place(*pane, layout[i].y, layout[i].height);
            made.push_back(pane);
        }
        // The panes are rebuilt before they are shown.
        rebuild_panes(made);
        for (TracePane* pane : made) pane->show();
    }
    update_scroll_range();
    // A single space replaces any earlier readout text.
    if (env_.readout) env_.readout(" ");
    update();
}

// Lays out the existing panes again without changing their order. The layout starts at the first
// pane's unscrolled y and uses the height of "WWW" in the application font as the text measure
// passed to full_window_layout.
void WaveformWindow::full_window() {
    if (panes_.empty()) return;
    const int text_height = QFontMetrics(QApplication::font()).boundingRect("WWW").height();
    const auto layout = full_window_layout(static_cast<int>(panes_.size()), stack_->height(), pane_y(*panes_.front()),
                                           text_height);
    apply_rects(panes_, layout);
    rebuild_panes(panes_);
}

// Builds one key per pane from its channel and the hooks, and gets a permutation of pane indices
// from pane_sort_permutation. The panes are then restacked from the top in the new order, each
// keeping its height, with the scroll reset to the top.
void WaveformWindow::sort_panes(PaneSort sort, bool write_sort_order) {
    std::vector<PaneSortKey> keys;
    for (const TracePane* p : panes_) {
        PaneSortKey k;
        k.nindex = p->channel().nindex;
        k.earliest_pick = hooks_.earliest_pick ? hooks_.earliest_pick(p->channel(), false) : kNoPickTime;
        k.screen_number = p->screen_number();
        k.station_name = p->channel().sta;
        k.distance = hooks_.distance ? hooks_.distance(p->channel()) : std::nullopt;
        keys.push_back(std::move(k));
    }
    // A distance sort is refused when any pane has no distance, including when no distance hook is
    // set; the order then stays unchanged.
    if (sort == PaneSort::DistanceFromEpicentre &&
        std::any_of(keys.begin(), keys.end(), [](const auto& k) { return !k.distance; })) {
        if (env_.readout) env_.readout("There is no epicentre to sort by distance: locate the event or load it first");
        return;
    }
    const auto order = pane_sort_permutation(keys, sort);
    std::vector<TracePane*> sorted;
    std::vector<PaneRect> heights;
    for (int i : order) {
        sorted.push_back(panes_[static_cast<std::size_t>(i)]);
        // y is left at 0 here; stacked_from_top computes the positions from the heights in the new
        // order.
        heights.push_back({0, panes_[static_cast<std::size_t>(i)]->height()});
    }
    panes_ = sorted;
    offset_ = 0;
    // Signals are blocked so that the reset does not run on_scroll; offset_ was already set to 0
    // above.
    scroll_->blockSignals(true);
    scroll_->setValue(0);
    scroll_->blockSignals(false);
    apply_rects(panes_, stacked_from_top(heights));

    if (!write_sort_order) return;
    // Only sorts for which sort_order_written gives a value are stored, both in memory and in the
    // ini file. A failed write is reported, but the sort stays applied.
    if (const auto value = sort_order_written(sort)) {
        sort_order_ = *value;
        if (Status s = ctx_.ini.write("WAVEFORMS", "SORTODER", std::to_string(*value)); !s)
            ctx_.messenger->error(s.message());
    }
    // The check marks follow the sort just applied; any other sort leaves them as they were.
    if (sort == PaneSort::ArrivalTimes) {
        dispatcher_.set_checked(33166, true);
        dispatcher_.set_checked(33165, false);
    } else if (sort == PaneSort::Alphabet) {
        dispatcher_.set_checked(33203, true);
        dispatcher_.set_checked(33165, false);
        dispatcher_.set_checked(33166, false);
    }
}

// Enabled only when the panes' summed height exceeds the stack's height; for example, three
// 200-pixel panes in a 500-pixel stack enable it.
void WaveformWindow::update_scroll_range() {
    // The bar keeps its fixed range; it is only useful when the stack is taller than the window.
    int total = 0;
    for (const TracePane* p : panes_) total += p->height();
    scroll_->setEnabled(total > stack_->height());
}

// Positions outside 0..kScrollRange are clamped before they reach the bar.
void WaveformWindow::scroll_to(int position) { scroll_->setValue(std::clamp(position, 0, kScrollRange)); }

// Turns the bar position into a stack offset for the panes' total height, then moves every pane by
// the change from the previous offset. For example, if offset_ is 40 and stack_offset returns 100,
// every pane moves down by 60 pixels. A call that arrives while a shift is in progress only beeps
// and is dropped.
void WaveformWindow::on_scroll(int position) {
    if (scrolling_) {
        QApplication::beep();
        return;
    }
    scrolling_ = true;
    int total = 0;
    for (const TracePane* p : panes_) total += p->height();
    const int offset = kro::stack_offset(total, position);
    const int delta = offset - offset_;
    offset_ = offset;
    for (TracePane* p : panes_) p->move(p->x(), p->y() + delta);
    stack_->update();
    scrolling_ = false;
}

void WaveformWindow::broadcast(int id) {
    // These are the commands of the Left and Right keys.
    const bool scroll = id == 33017 || id == 33018;
    // With time alignment on, the non-main active panes take the main pane's span before
    // scrolling, so that they all scroll together.
    if (scroll && flags_.time_alignment)
        if (const TracePane* main = main_pane())
            for (TracePane* p : active_panes())
                if (p != main) {
                    p->view().span_start = main->view().span_start;
                    p->view().span_length = main->view().span_length;
                }
    // The Left, Right, +, - and Backspace commands change spans. The panes get false from navigate
    // for these and are then rebuilt together in one pass.
    const bool span_changes = scroll || id == 33021 || id == 33022 || id == 33023;
    const std::vector<TracePane*> targets = command_targets();
    for (TracePane* p : targets) p->navigate(id, !span_changes);
    if (span_changes) rebuild_panes(targets);
}

// Geometry is captured first on this thread. Only prepare_raw_lines runs in parallel, one index
// per pane, and rebuild then runs for each pane in order.
void WaveformWindow::rebuild_panes(const std::vector<TracePane*>& panes) {
    // The raw traces of all panes are computed at once (the reductions of
    // long spans and the first drawings' pyramids), then each pane draws.
    std::vector<PaneGeometry> geometry;
    geometry.reserve(panes.size());
    for (const TracePane* p : panes) geometry.push_back(p->geometry_now());
    parallel_for(panes.size(), [&](std::size_t i) { panes[i]->prepare_raw_lines(geometry[i]); });
    for (TracePane* p : panes) p->rebuild();
}

// Without a main pane the window only beeps. Otherwise every active pane, the main one included if
// it is active, gets limits aligned to the main pane's raw or processed limits, depending on which
// ones the main pane shows.
void WaveformWindow::align_amplitudes() {
    TracePane* main = main_pane();
    if (!main) {
        QApplication::beep();
        return;
    }
    if (!main->view().show_processed) {
        // The reference is copied before the loop, so aligning the main pane to itself cannot
        // shift the reference partway through.
        const Limits reference = main->view().raw;
        for (TracePane* p : active_panes()) {
            p->view().raw = aligned_limits(reference, p->view().raw);
            // Raw limits need a redraw at the current scale, whereas processed limits only need a
            // repaint.
            p->redraw_at_current_scale();
        }
    } else {
        const Limits reference = main->view().processed;
        for (TracePane* p : active_panes()) {
            p->view().processed = aligned_limits(reference, p->view().processed);
            p->update();
        }
    }
}

// Turning alignment on copies the main pane's span to every other active pane at once; turning it
// off leaves all spans as they are.
void WaveformWindow::set_time_alignment(bool on) {
    flags_.time_alignment = on;
    dispatcher_.set_checked(33057, on);
    if (!on) return;
    const TracePane* main = main_pane();
    if (!main) return;
    for (TracePane* p : active_panes())
        if (p != main) p->set_span(main->view().span_start, main->view().span_length, false);
}

// Turning the common cursor off clears it from every pane, active or not.
void WaveformWindow::set_common_cursor(bool on) {
    flags_.common_cursor = on;
    dispatcher_.set_checked(33148, on);
    if (!on)
        for (TracePane* p : panes_) p->set_common_cursor(std::nullopt);
}

// Updates the check mark of the P key's command and applies the mode to every pane, not only the
// active ones.
void WaveformWindow::set_pick_mode(bool on) {
    dispatcher_.set_checked(32712, on);
    for (TracePane* p : panes_) p->set_pick_mode(on);
}

}  // namespace kro
