/*
 * Stacks TracePane widgets vertically inside a child stack widget, with a vertical scrollbar
 * beside it, and routes dispatcher commands and keys to the active panes. Redraw, channel lists
 * and channel choice refill panes_ through add_pane. prefetch_loads keeps a shared read open while
 * panes reload, then rebuild_panes prepares raw lines in parallel before each pane draws on this
 * thread. Filtering and formula recalculation run per-pane work through parallel_for while
 * TracePane::busy is set, and the panes take the results afterwards. Panes report back through the
 * pane_* methods, which keep main and active status, time alignment and the common cursor in step;
 * flags_ is mirrored into env_.look and into dispatcher check marks.
 */
#include "display/ui/waveform_window.hpp"

#include <QApplication>
#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QMouseEvent>
#include <QShortcut>
#include <algorithm>
#include <map>

#include "core/messenger.hpp"
#include "core/parallel_for.hpp"
#include "core/profile_file.hpp"
#include "display/channel_store.hpp"
#include "display/ui/filter_constructor_dialog.hpp"
#include "display/ui/filter_page.hpp"
#include "display/ui/menu_builder.hpp"
#include "dsp/conversion_codes.hpp"
#include "dsp/formula/formula_parser.hpp"
#include "dsp/named_filters.hpp"
#include "display/ui/settings_sheet.hpp"

namespace kro {

namespace {
// Key of the window's own context menu, looked up by find_context_menu in show_context_menu.
constexpr int kWindowContextMenu = 157;
// Key of the amplitude menu that drop_down_menu builds for command 32733.
constexpr int kAmplitudeMenu = 740;
}  // namespace

// Lays out the stack and scrollbar side by side and fills env_, which every pane shares. It then
// installs the keys, restores the sort order's check marks and registers the command handlers.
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
    // The filter sends the stack's context-menu and resize events to eventFilter, so a right click
    // on empty stack space opens the window menu.
    stack_->installEventFilter(this);
    scroll_ = new QScrollBar(Qt::Vertical, this);
    // The range is fixed and does not follow the content; on_scroll turns a position into a pixel
    // offset from the current total pane height.
    scroll_->setRange(0, kScrollRange);
    scroll_->setSingleStep(kScrollLine);
    scroll_->setPageStep(kScrollPage);
    connect(scroll_, &QScrollBar::valueChanged, this, [this](int v) { on_scroll(v); });
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(stack_, 1);
    layout->addWidget(scroll_);

    // add_pane gives every TracePane a reference to env_, so later changes to look, settings or
    // hooks reach all panes. formula_sources is called when a pane evaluates, so it sees the data
    // the panes hold at that moment.
    env_.settings = &ctx_.user_settings;
    env_.messenger = ctx_.messenger;
    env_.hooks = &pane_hooks_;
    env_.formula_sources = [this] { return formula_sources(); };
    env_.look.label_font = QApplication::font();

    // Keys: the commands of the menus, for the active panes.
    for (const auto& [key, id] : waveform_keys()) {
        auto* shortcut = new QShortcut(key, this);
        // WidgetWithChildrenShortcut fires a key only while focus is in this window or one of its
        // panes. Plus and Equal share a command, so that zoom works with or without Shift.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        // Keys go through the dispatcher, so they run the same registered handlers as the menu
        // entries.
        connect(shortcut, &QShortcut::activated, this, [this, id] { dispatcher_.dispatch(Receiver::Waveform, id); });
    }
    auto* escape = new QShortcut(Qt::Key_Escape, this);
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    // Escape leaves pick mode on every pane and clears the pick check mark.
    connect(escape, &QShortcut::activated, this, [this] { set_pick_mode(false); });

    // The key is read as spelled, with a default of 0. Only the values 0 and 1 check one of the
    // two entries; any other value leaves both unchecked.
    sort_order_ = ctx_.ini.get_int("WAVEFORMS", "SORTODER", 0);
    dispatcher_.set_checked(33165, sort_order_ == 0);
    dispatcher_.set_checked(33166, sort_order_ == 1);
    // These two start checked. The handler for 606 later sets its mark from flags_.draw_waveforms,
    // and the handler for 33184 sets its mark from flags_.normalize_amplitude.
    dispatcher_.set_checked(606, true);
    dispatcher_.set_checked(33184, true);
    register_commands();
}

// A function-local static, built once on its first call and then shared by every window's
// constructor.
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

// Unregistering removes the handlers, which capture this, before the window is gone.
WaveformWindow::~WaveformWindow() { dispatcher_.unregister_window(Receiver::Waveform); }

// Each channel gets the same span. The vector is taken by value so the descriptions can be moved
// into selection_.
void WaveformWindow::set_selection(std::vector<ChannelDescription> selected, TimeWindow span) {
    selection_.clear();
    for (auto& c : selected) selection_.push_back({std::move(c), span});
}

void WaveformWindow::set_selection(std::vector<SelectedChannel> selected) { selection_ = std::move(selected); }

void WaveformWindow::set_label_font(const QFont& font) {
    env_.look.label_font = font;
    // Panes take the label font from env_.look when they build, so every pane is rebuilt.
    rebuild_panes(panes_);
}

// Each id gets one handler that captures this. The dispatcher calls these from menus, from keys
// and from pane context commands.
void WaveformWindow::register_commands() {
    auto on = [this](int id, std::function<void()> f) { dispatcher_.register_handler(Receiver::Waveform, id, std::move(f)); };
    for (int id : {33015, 33016, 33017, 33018, 33019, 33020, 33021, 33022, 33023, 33056})
        on(id, [this, id] { broadcast(id); });
    on(32771, [this] { redraw(); });
    on(32735, [this] { full_window(); });
    on(606, [this] {
        // apply_flags pushes the flipped flag into env_.look, sets the 606 mark and redraws every
        // pane at its current scale.
        flags_.draw_waveforms = !flags_.draw_waveforms;
        apply_flags(flags_);
    });
    on(32712, [this] {
        // The new state is the opposite of the current mark, so the P key and the menu toggle
        // alike. set_pick_mode then writes the mark back.
        const bool now = !dispatcher_.checked(32712);
        set_pick_mode(now);
    });
    on(32737, [this] {
        for (TracePane* p : command_targets()) p->drop_processed();
    });
    on(32704, [this] { edit_filter(); });
    on(33126, [this] { edit_filter(); });
    on(32772, [this] {
        // Marks are drawn during a rebuild, so each toggle rebuilds all panes and not only the
        // active ones.
        flags_.database_phase_marks = !flags_.database_phase_marks;
        dispatcher_.set_checked(32772, flags_.database_phase_marks);
        rebuild_panes(panes_);
    });
    on(33080, [this] {
        flags_.system_event_marks = !flags_.system_event_marks;
        dispatcher_.set_checked(33080, flags_.system_event_marks);
        rebuild_panes(panes_);
    });
    on(32774, [this] { align_amplitudes(); });
    on(32775, [this] {
        // Both commands only repaint the main pane, and do nothing when no pane is main.
        if (TracePane* p = main_pane()) p->update();
    });
    on(33163, [this] {
        if (TracePane* p = main_pane()) p->update();
    });
    on(33057, [this] { set_time_alignment(!flags_.time_alignment); });
    on(33148, [this] { set_common_cursor(!flags_.common_cursor); });
    on(33184, [this] {
        // Only the flag and its mark change; no pane is redrawn here.
        flags_.normalize_amplitude = !flags_.normalize_amplitude;
        dispatcher_.set_checked(33184, flags_.normalize_amplitude);
    });
    on(33135, [this] {
        for (TracePane* p : command_targets()) p->clear_interval();
    });
    on(33169, [this] {
        // Panes without a processed trace are skipped. The limits of the trace not shown are
        // aligned to those of the shown one. When the processed limits are unset, displayed_limits
        // of the raw limits stands in for them.
        for (TracePane* p : command_targets()) {
            if (!p->has_processed()) continue;
            TraceView& v = p->view();
            const Limits processed = v.processed.is_unset() ? displayed_limits(v.raw) : v.processed;
            if (v.show_processed) v.raw = aligned_limits(processed, v.raw);
            else v.processed = aligned_limits(v.raw, processed);
            p->redraw_at_current_scale();
        }
    });
    on(33205, [this] {
        for (TracePane* p : command_targets()) p->set_show_processed(true);
    });
    on(33206, [this] {
        for (TracePane* p : command_targets()) p->set_show_processed(false);
    });
    on(33207, [this] {
        // Going through toggle_active gives each newly activated pane the next free screen number
        // and makes it main in turn. The last pane activated in panes_ order ends up as main.
        for (TracePane* p : panes_)
            if (!p->is_active()) toggle_active(*p);
    });
    on(33208, [this] {
        // Every pane is deactivated with screen number -1. Main flags are not touched here.
        for (TracePane* p : panes_) p->set_active(false, -1);
    });
    for (int id : {33165, 33166, 33203, 33204, 33211})
        on(id, [this, id] { sort_panes(*pane_sort_of_command(id), true); });
    on(33143, [this] {
        // A set choose_list hook replaces the dialog. Otherwise the lambda runs at once; no stored
        // names, or a cancelled dialog, gives nullopt, and nothing loads.
        auto key = hooks_.choose_list ? hooks_.choose_list() : [this]() -> std::optional<std::string> {
            const auto names = channel_list_names(ctx_.user_settings);
            if (names.empty()) return std::nullopt;
            QStringList items;
            for (const auto& n : names) items << QString::fromStdString(n);
            bool ok = false;
            const QString chosen = QInputDialog::getItem(this, "Load list of channels", "List", items, 0, false, &ok);
            if (!ok) return std::nullopt;
            // The chosen display name is turned into the storage key that load_channel_list
            // expects.
            return channel_list_key(chosen.toStdString());
        }();
        if (key) load_channel_list(*key);
    });
    on(33144, [this] {
        auto name = hooks_.ask_list_name ? hooks_.ask_list_name() : [this]() -> std::optional<std::string> {
            bool ok = false;
            const QString text = QInputDialog::getText(this, "Save list of channels", "Name", QLineEdit::Normal, {}, &ok);
            if (!ok) return std::nullopt;
            // The name is trimmed of surrounding whitespace before it is saved.
            return text.trimmed().toStdString();
        }();
        if (!name) return;
        if (Status s = save_channel_list(*name); !s) ctx_.messenger->error(s.message());
    });
    on(33202, [this] {
        // With no preset, choose_channel uses the chosen channel's stored time window. shown_span
        // reaches only the choose_channel hook.
        if (auto chosen = choose_channel(nullptr, shown_span())) create_pane(chosen->first, chosen->second);
    });
    on(33201, [this] {
        if (TracePane* p = main_pane()) choose_pane_channel(*p);
    });
    on(33209, [this] {
        // drop_down_menu returns null while a pane is busy. The unique_ptr deletes the menu once
        // exec returns.
        if (auto menu = drop_down_menu(33209)) menu->exec(QCursor::pos());
    });
    on(33168, [this] { open_options(); });
    // Commands the panes handle themselves: nothing at window level.
    for (int id : {125, 33112, 33162}) on(id, [] {});
    // This handler is registered only if select_channels is already set when register_commands
    // runs from the constructor.
    if (hooks_.select_channels)
        on(32701, [this] {
            // busy stays set across the modal selection, so drop_down_menu, edit_filter and
            // construct_filter refuse to start meanwhile.
            TracePane::busy = true;
            const bool confirmed = hooks_.select_channels();
            TracePane::busy = false;
            if (confirmed) redraw();
        });
}

// Returns the first pane flagged main in panes_ order, or nullptr.
TracePane* WaveformWindow::main_pane() const {
    for (TracePane* p : panes_)
        if (p->is_main()) return p;
    return nullptr;
}

// Returns the same panes as active_panes. When there are none, it tells the user through the
// readout whether no pane exists or none is active, and callers loop over nothing.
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

// Signals are blocked so that resetting the bar does not run on_scroll, and offset_ stays at the 0
// set just above.
void WaveformWindow::destroy_panes() {
    for (TracePane* p : panes_) delete p;
    panes_.clear();
    offset_ = 0;
    scroll_->blockSignals(true);
    scroll_->setValue(0);
    scroll_->blockSignals(false);
}

// The look fields are copied before construction, so the new pane starts with the current grid and
// trace flags. The pane reads its data in reload, through the caller's PrefetchScope if one is
// alive. It is neither placed nor shown here.
TracePane* WaveformWindow::add_pane(int number, const ChannelDescription& channel, const TimeWindow& span) {
    env_.look.time_grid = flags_.time_grid;
    env_.look.draw_trace = flags_.draw_waveforms;
    auto* pane = new TracePane(number, env_, this, stack_);
    pane->assign(channel, span);
    pane->reload();
    panes_.push_back(pane);
    return pane;
}

// Loads are grouped by exact start and length, and only the largest group is batched. Example: A
// and B at (t, 60) and C at (t, 120) give a scope for A and B while C is read alone. On a tie,
// max_element keeps the first group in map order. Null means no batching; callers hold the result
// in scope while they reload.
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

void WaveformWindow::place(TracePane& pane, int y, int height) {
    // y is a layout position before scrolling; adding offset_ gives the position inside the
    // scrolled stack.
    pane.setGeometry(0, y + offset_, stack_->width(), height);
}

std::vector<PaneRect> WaveformWindow::rects() const {
    std::vector<PaneRect> r;
    // Rectangles follow panes_ order, with tops taken from pane_y.
    for (const TracePane* p : panes_) r.push_back({pane_y(*p), p->height()});
    return r;
}

void WaveformWindow::apply_rects(const std::vector<TracePane*>& order, const std::vector<PaneRect>& rects) {
    // Orders and rects are paired by index; any extra entries on either side are ignored.
    for (std::size_t i = 0; i < order.size() && i < rects.size(); ++i) place(*order[i], rects[i].y, rects[i].height);
    update_scroll_range();
}

void WaveformWindow::redraw() {
    // When the selection hook is set, it replaces the stored selection on every redraw.
    if (hooks_.selection) selection_ = hooks_.selection();
    if (selection_.empty() && !panes_.empty()) {
        // Nothing is selected (the panes came from a channel list or an
        // import): the panes shown are read and drawn again.
        {
            std::vector<SelectedChannel> loads;
            // Each pane reloads with its own current span. The prefetch scope ends at the closing
            // brace, after all reloads and before the rebuild.
            for (const TracePane* p : panes_) loads.push_back({p->channel(), {p->view().span_start, p->view().span_length}});
            const auto prefetched = prefetch_loads(loads);
            for (TracePane* p : panes_) p->reload();
        }
        rebuild_panes(panes_);
        return;
    }
    // The selection as the station table gives it: stations in table order
    // with their selected slots.
    std::vector<StationSelection> stations;
    // Channels are grouped by station_index. The first channel seen for a station supplies its
    // nindex and earliest pick. A channel_index outside 0 to kChannelSlots - 1 marks no slot.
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
    // Stations are ordered by station_index; each index occurs once after the grouping above.
    std::stable_sort(stations.begin(), stations.end(),
                     [](const auto& a, const auto& b) { return a.station_index < b.station_index; });
    // redraw_assignment decides which station and channel pairs get panes, and in what order, from
    // the stored sort order.
    const auto assignment = redraw_assignment(stations, station_order_from_int(sort_order_));

    destroy_panes();
    if (!assignment.empty()) {
        // The stack height is split among as many panes as the assignment holds.
        const auto layout = equal_layout(static_cast<int>(assignment.size()), stack_->height());
        std::vector<SelectedChannel> loads;
        for (const auto& a : assignment) {
            // Each assigned pair is mapped back to its first selection entry with the same station
            // and channel index, which supplies the description and span.
            const auto it = std::find_if(selection_.begin(), selection_.end(), [&](const SelectedChannel& c) {
                return c.channel.station_index == a.station_index && c.channel.channel_index == a.channel_index;
            });
            loads.push_back(*it);
        }
        const auto prefetched = prefetch_loads(loads);
        std::vector<TracePane*> made;
        for (std::size_t i = 0; i < loads.size(); ++i) {
            TracePane* pane = add_pane(static_cast<int>(i), loads[i].channel, loads[i].span);
            place(*pane, layout[i].y, layout[i].height);
            made.push_back(pane);
        }
        // Panes are rebuilt before they are shown, so they first appear already drawn.
        rebuild_panes(made);
        for (TracePane* pane : made) pane->show();
    }
    update_scroll_range();
    // The readout is cleared by writing a single space.
    if (env_.readout) env_.readout(" ");
    update();
}

void WaveformWindow::full_window() {
    if (panes_.empty()) return;
    // The text height is that of "WWW" in the application font. The layout keeps the first pane's
    // current top.
    const int text_height = QFontMetrics(QApplication::font()).boundingRect("WWW").height();
    const auto layout = full_window_layout(static_cast<int>(panes_.size()), stack_->height(), pane_y(*panes_.front()),
                                           text_height);
    apply_rects(panes_, layout);
    rebuild_panes(panes_);
}

// Each pane keeps its height. Panes are stacked from the top in the new order, and the scroll
// position returns to 0. write_sort_order decides whether the order is saved to the ini file and
// the check marks change.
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
    // A distance sort needs a distance for every pane. If any lacks one, nothing is reordered.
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
        // The y values are placeholders of 0; stacked_from_top works out the tops from the
        // heights.
        heights.push_back({0, panes_[static_cast<std::size_t>(i)]->height()});
    }
    panes_ = sorted;
    offset_ = 0;
    scroll_->blockSignals(true);
    scroll_->setValue(0);
    scroll_->blockSignals(false);
    apply_rects(panes_, stacked_from_top(heights));

    if (!write_sort_order) return;
    // sort_order_written gives a value only for some sorts. For the others the ini file and
    // sort_order_ stay as they are.
    if (const auto value = sort_order_written(sort)) {
        sort_order_ = *value;
        if (Status s = ctx_.ini.write("WAVEFORMS", "SORTODER", std::to_string(*value)); !s)
            ctx_.messenger->error(s.message());
    }
    // Only these two sorts change check marks here; the other sorts leave them as they are.
    if (sort == PaneSort::ArrivalTimes) {
        dispatcher_.set_checked(33166, true);
        dispatcher_.set_checked(33165, false);
    } else if (sort == PaneSort::Alphabet) {
        dispatcher_.set_checked(33203, true);
        dispatcher_.set_checked(33165, false);
        dispatcher_.set_checked(33166, false);
    }
}

void WaveformWindow::update_scroll_range() {
    // The bar keeps its fixed range; it is only useful when the stack is taller than the window.
    int total = 0;
    for (const TracePane* p : panes_) total += p->height();
    // The total is the sum of all pane heights. Example: three 300 px panes in a 600 px stack give
    // 900 > 600, so the bar is enabled.
    scroll_->setEnabled(total > stack_->height());
}

// The position is clamped to the bar's range. setValue runs on_scroll only when the value actually
// changes.
void WaveformWindow::scroll_to(int position) { scroll_->setValue(std::clamp(position, 0, kScrollRange)); }

void WaveformWindow::on_scroll(int position) {
    // The guard keeps a scroll that starts while panes are still moving from running again; such a
    // request beeps and is dropped.
    if (scrolling_) {
        QApplication::beep();
        return;
    }
    scrolling_ = true;
    int total = 0;
    for (const TracePane* p : panes_) total += p->height();
    // stack_offset turns the bar position into a pixel offset for the current total height. Panes
    // move by the difference from the old offset, which keeps place's y + offset_ rule true.
    const int offset = kro::stack_offset(total, position);
    const int delta = offset - offset_;
    offset_ = offset;
    for (TracePane* p : panes_) p->move(p->x(), p->y() + delta);
    stack_->update();
    scrolling_ = false;
}

void WaveformWindow::broadcast(int id) {
    const bool scroll = id == 33017 || id == 33018;
    // With time alignment, a horizontal scroll first copies the main pane's span into every other
    // active pane, so all of them scroll from the same span.
    if (scroll && flags_.time_alignment)
        if (const TracePane* main = main_pane())
            for (TracePane* p : active_panes())
                if (p != main) {
                    p->view().span_start = main->view().span_start;
                    p->view().span_length = main->view().span_length;
                }
    // navigate gets true only for ids that leave the span as it is. For the others, the window
    // rebuilds all targets in one batch once every pane has navigated.
    const bool span_changes = scroll || id == 33021 || id == 33022 || id == 33023;
    const std::vector<TracePane*> targets = command_targets();
    for (TracePane* p : targets) p->navigate(id, !span_changes);
    if (span_changes) rebuild_panes(targets);
}

void WaveformWindow::rebuild_panes(const std::vector<TracePane*>& panes) {
    // The raw traces of all panes are computed at once (the reductions of
    // long spans and the first drawings' pyramids), then each pane draws.
    std::vector<PaneGeometry> geometry;
    // Geometry is read from the widgets on this thread. Each worker then touches only its own pane
    // and geometry slot, and the rebuilds that follow run one by one here.
    geometry.reserve(panes.size());
    for (const TracePane* p : panes) geometry.push_back(p->geometry_now());
    parallel_for(panes.size(), [&](std::size_t i) { panes[i]->prepare_raw_lines(geometry[i]); });
    for (TracePane* p : panes) p->rebuild();
}

// With no main pane it only beeps. The reference is the main pane's limits for whichever trace it
// shows.
void WaveformWindow::align_amplitudes() {
    TracePane* main = main_pane();
    if (!main) {
        QApplication::beep();
        return;
    }
    // Raw limits are redrawn at the current scale, while processed limits only need a repaint. The
    // main pane, if active, is aligned to itself.
    if (!main->view().show_processed) {
        const Limits reference = main->view().raw;
        for (TracePane* p : active_panes()) {
            p->view().raw = aligned_limits(reference, p->view().raw);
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

void WaveformWindow::set_time_alignment(bool on) {
    flags_.time_alignment = on;
    dispatcher_.set_checked(33057, on);
    // Turning alignment off only clears the flag and mark. Turning it on snaps the other active
    // panes to the main pane's span once; broadcast and pane_zoomed keep them in step afterwards.
    if (!on) return;
    const TracePane* main = main_pane();
    if (!main) return;
    for (TracePane* p : active_panes())
        if (p != main) p->set_span(main->view().span_start, main->view().span_length, false);
}

void WaveformWindow::set_common_cursor(bool on) {
    flags_.common_cursor = on;
    dispatcher_.set_checked(33148, on);
    // Turning the cursor off clears it on every pane. Turning it on shows nothing until the
    // pointer moves.
    if (!on)
        for (TracePane* p : panes_) p->set_common_cursor(std::nullopt);
}

void WaveformWindow::set_pick_mode(bool on) {
    dispatcher_.set_checked(32712, on);
    for (TracePane* p : panes_) p->set_pick_mode(on);
}

Status WaveformWindow::save_channel_list(const std::string& name) {
    std::vector<ChannelName> channels;
    // Only station and channel names are saved, in panes_ order; spans are not part of the list.
    for (const TracePane* p : panes_) channels.push_back({p->channel().sta, p->channel().chan});
    return kro::save_channel_list(ctx_.user_settings, name, channels);
}

const ChannelDescription* WaveformWindow::find_channel(const std::string& sta, const std::string& chan) const {
    // The first station of that name, then the first of its channels of that name.
    const auto station = std::find_if(catalogue_.begin(), catalogue_.end(),
                                      [&](const ChannelDescription& c) { return iequals(c.sta, sta); });
    if (station == catalogue_.end()) return nullptr;
    for (const auto& c : catalogue_)
        if (c.station_index == station->station_index && iequals(c.chan, chan)) return &c;
    return nullptr;
}

// Entries with no match in the catalogue are skipped. Each span comes from the channel's stored
// time window, or a default TimeWindow when none is stored.
void WaveformWindow::load_channel_list(const std::string& key) {
    destroy_panes();
    std::vector<SelectedChannel> loads;
    for (const auto& entry : kro::load_channel_list(ctx_.user_settings, key)) {
        const ChannelDescription* channel = find_channel(entry.sta, entry.chan);
        if (!channel) continue;
        loads.push_back(
            {*channel, load_time_window(ctx_.user_settings, channel->sta, channel->chan).value_or(TimeWindow{})});
    }
    {
        const auto prefetched = prefetch_loads(loads);
        // Each pane is numbered with the current count, giving 0, 1, 2 and so on. Panes stay
        // hidden until they are laid out and rebuilt.
        for (const SelectedChannel& l : loads) add_pane(static_cast<int>(panes_.size()), l.channel, l.span)->hide();
    }
    const auto layout = equal_layout(static_cast<int>(panes_.size()), stack_->height());
    apply_rects(panes_, layout);
    rebuild_panes(panes_);
    for (TracePane* p : panes_) p->show();
}

TracePane* WaveformWindow::create_pane(const ChannelDescription& channel, const TimeWindow& span) {
    std::vector<int> numbers;
    for (const TracePane* p : panes_) numbers.push_back(p->number());
    // The height is the stack height over the current pane count, with a floor of 1. Example:
    // three panes in a 600 px stack give 200 px. The new pane goes at lowest_free_position and
    // takes the number next_pane_number picks.
    const int height = stack_->height() / std::max<int>(1, static_cast<int>(panes_.size()));
    const int top = lowest_free_position(rects());
    TracePane* pane = add_pane(next_pane_number(numbers), channel, span);
    place(*pane, top, height);
    // Only the new pane is rebuilt; the others keep their drawings.
    pane->rebuild();
    pane->show();
    update_scroll_range();
    return pane;
}

std::optional<std::pair<ChannelDescription, TimeWindow>> WaveformWindow::choose_channel(
    const ChannelDescription* preset, TimeWindow span) {
    // A set hook replaces the dialog and the catalogue checks entirely.
    if (hooks_.choose_channel) return hooks_.choose_channel(preset, span);
    if (catalogue_.empty()) {
        ctx_.messenger->warning("No channels are known");
        return std::nullopt;
    }
    QStringList items;
    int current = 0;
    for (std::size_t i = 0; i < catalogue_.size(); ++i) {
        // Entries read "sta:chan". The preset's match becomes the current item; without a match
        // the first item is current.
        items << QString::fromStdString(catalogue_[i].sta + ":" + catalogue_[i].chan);
        if (preset && catalogue_[i].sta == preset->sta && catalogue_[i].chan == preset->chan)
            current = static_cast<int>(i);
    }
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(this, "Select station and channel", "Channel", items, current, false, &ok);
    if (!ok) return std::nullopt;
    // The chosen text is looked up by its index, so with duplicate labels the first matching
    // catalogue entry is taken.
    const ChannelDescription& c = catalogue_[static_cast<std::size_t>(items.indexOf(chosen))];
    TimeWindow window = load_time_window(ctx_.user_settings, c.sta, c.chan).value_or(TimeWindow{});
    // When a pane's channel is being replaced, the pane's span is kept. Otherwise the chosen
    // channel's stored window is used.
    if (preset) window = span;
    return std::pair(c, window);
}

TimeWindow WaveformWindow::shown_span() const {
    // The main pane is used if there is one, else the first pane. With no panes the result is
    // {1.0, 1.0}.
    const TracePane* p = main_pane();
    if (!p && !panes_.empty()) p = panes_.front();
    if (!p) return {1.0, 1.0};
    return {p->view().span_start, p->view().span_length};
}

void WaveformWindow::store_time_windows() {
    for (TracePane* p : panes_) p->save_time_window();
}

void WaveformWindow::apply_flags(const WaveformFlags& flags) {
    // Once flags_ is replaced, the check mark, env_.look and every pane are brought in line with
    // it.
    flags_ = flags;
    dispatcher_.set_checked(606, flags_.draw_waveforms);
    env_.look.time_grid = flags_.time_grid;
    env_.look.draw_trace = flags_.draw_waveforms;
    for (TracePane* p : panes_) p->redraw_at_current_scale();
}

void WaveformWindow::open_options() {
    SettingsSheet sheet(this);
    auto* page = new WaveformsSetupPage(flags_);
    // The callback registered with the page hands the page's flags to apply_flags.
    sheet.add_page(page, [this, page] { apply_flags(page->flags()); });
    sheet.exec();
}

void WaveformWindow::set_main_pane(TracePane& pane) {
    // Only the given pane ends up main; every other pane in panes_ is cleared.
    for (TracePane* p : panes_) p->set_main(p == &pane);
}

void WaveformWindow::toggle_active(TracePane& pane) {
    std::vector<int> screens;
    for (const TracePane* p : panes_) screens.push_back(p->screen_number());
    // Activating gives the pane the next free screen number, makes it main and calls the
    // pane_activated hook.
    if (!pane.is_active()) {
        pane.set_active(true, next_screen_number(screens));
        set_main_pane(pane);
        if (hooks_.pane_activated) hooks_.pane_activated(pane);
        return;
    }
    // The pane is found by pointer, so it must be in panes_. release_screen_number adjusts the
    // numbers in screens for that index. Every active pane then gets its number again, and the
    // released pane is set inactive because i == index.
    const auto index = static_cast<std::size_t>(std::find(panes_.begin(), panes_.end(), &pane) - panes_.begin());
    release_screen_number(screens, index);
    for (std::size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i]->is_active()) panes_[i]->set_active(i != index, screens[i]);
    // If the released pane was main, main passes to the first active pane in panes_ order; when
    // none is active, no pane is main.
    if (pane.is_main()) {
        pane.set_main(false);
        for (TracePane* p : panes_)
            if (p->is_active()) {
                set_main_pane(*p);
                break;
            }
    }
}

std::unique_ptr<QMenu> WaveformWindow::drop_down_menu(int id) {
    // No menu is built while a pane is busy; callers get null.
    if (TracePane::busy) return nullptr;
    auto menu = std::make_unique<QMenu>(this);
    MenuCallbacks callbacks;
    callbacks.enabled = [this](int cmd) { return dispatcher_.enabled(Receiver::Waveform, cmd); };
    switch (id) {
        case 33209: {
            // The five orders; chosen here the sort does not write SORTODER.
            for (int cmd : {33165, 33204, 33166, 33203, 33211}) {
                QAction* a = menu->addAction(QString::fromStdString(command_prompt(cmd)));
                connect(a, &QAction::triggered, this, [this, cmd] { sort_panes(*pane_sort_of_command(cmd), false); });
            }
            return menu;
        }
        case 32733: {
            callbacks.trigger = [this](int cmd) { dispatcher_.dispatch(Receiver::Waveform, cmd); };
            fill_menu(*menu, find_context_menu(kAmplitudeMenu)->entries, callbacks);
            // Once the menu is filled, each action's enabled state is taken from the dispatcher,
            // using the command id stored in its data.
            for (QAction* a : menu->actions()) a->setEnabled(callbacks.enabled(a->data().toInt()));
            return menu;
        }
        case 32704: {
            // The filter page, the conversions (run directly on the active
            // panes) and the stored filters.
            connect(menu->addAction("Filter wizard"), &QAction::triggered, this, [this] { edit_filter(); });
            connect(menu->addAction("Filter constructor"), &QAction::triggered, this, [this] { construct_filter(); });
            const std::pair<QString, int> conversions[] = {
                {"Recalc in velocity", kPzVelocity},
                {QString::fromStdString(command_prompt(33137)), kPzDisplacement},
                {QString::fromStdString(command_prompt(33138)), kPzWwsssp},
                {QString::fromStdString(command_prompt(33142)), kPzWwsslp},
                {QString::fromStdString(command_prompt(33141)), kPzLpsro},
                {QString::fromStdString(command_prompt(33140)), kPzWoodAnderson},
                {QString::fromStdString(command_prompt(33139)), kPzKirnos},
                {QString::fromUtf8("Simulation of ВЭГИК-0.7"), kPzVegik}};
            for (const auto& [text, code] : conversions) {
                QAction* a = menu->addAction(text);
                // Without a convert hook these entries are disabled, so their lambdas never run.
                a->setEnabled(static_cast<bool>(hooks_.convert));
                connect(a, &QAction::triggered, this, [this, code] { hooks_.convert(code); });
            }
            // Each stored filter name gets its own entry, which applies that filter to the active
            // panes.
            for (const auto& name : named_filters(ctx_.user_settings)) {
                QAction* a = menu->addAction(QString::fromStdString(name));
                connect(a, &QAction::triggered, this, [this, name] { apply_named_filter(name); });
            }
            return menu;
        }
        case 33145: {
            // This menu exists only when the pane hooks provide formula_menu.
            if (!pane_hooks_.formula_menu) return nullptr;
            pane_hooks_.formula_menu(*menu, nullptr);
            return menu;
        }
        default: return nullptr;
    }
}

void WaveformWindow::apply_filter(const FilterRecord& record) {
    const std::vector<TracePane*> targets = command_targets();
    if (targets.empty()) return;
    // Every target is checked against its own sample rate before any change is made. The first
    // failure beeps, names the pane as "sta:chan: message" and stops with nothing filtered.
    for (const TracePane* p : targets)
        if (Status s = check_filter_record(record, p->channel().sps); !s) {
            ctx_.messenger->beep();
            ctx_.messenger->error(p->channel().sta + ":" + p->channel().chan + ": " + s.message());
            return;
        }
    TracePane::busy = true;
    if (env_.readout) env_.readout("Filtering...");
    // Each pane's series is filtered on a core of its own; the panes take
    // their results afterwards, here on the window's thread.
    std::vector<std::vector<float>> filtered(targets.size());
    std::vector<Status> results(targets.size());
    // Each worker writes only its own slot in results and filtered, so no worker shares data with
    // another.
    parallel_for(targets.size(), [&](std::size_t i) { results[i] = targets[i]->filtered_series(record, filtered[i]); });
    std::string problems;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Panes whose filtering succeeded take their series. Failures are only collected, one
        // message per line, and reported once after the repaint.
        if (results[i]) targets[i]->take_filtered(record, std::move(filtered[i]));
        else problems += results[i].message() + "\n";
    }
    if (env_.readout) env_.readout(" ");
    // busy is cleared before the repaint so panes draw normally again.
    TracePane::busy = false;
    for (TracePane* p : targets) p->update();
    if (!problems.empty()) ctx_.messenger->error(problems);
}

void WaveformWindow::edit_filter() {
    TracePane* main = main_pane();
    // A main pane is required. Its filter record is edited, and a record that is applied goes to
    // every active pane.
    if (!main || TracePane::busy) return;
    FilterRecord record = main->filter_record();
    const bool applied = hooks_.edit_filter ? hooks_.edit_filter(record)
                                            : edit_filter_page(this, ctx_.user_settings, *ctx_.messenger, record);
    if (applied) apply_filter(record);
}

void WaveformWindow::construct_filter() {
    if (TracePane::busy) return;
    const std::vector<TracePane*> targets = command_targets();
    if (targets.empty()) return;
    std::vector<double> rates;
    for (const TracePane* p : targets) rates.push_back(p->channel().sps);
    // The dialog gets the sample rate of each target pane.
    FilterConstructorDialog dialog(ctx_.user_settings, *ctx_.messenger, rates, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The panes become formula traces of the constructed filter, so the
    // filter follows their spans.
    const std::string formula = dialog.formula();
    for (TracePane* p : targets) p->SetFormula(formula);
    recalculate(targets);
}

// Looks a trace up by pane number. An unknown number yields the scalar 0.
FormulaValue WaveformWindow::LiveSources::trace(int k, TraceDataView view) const {
    for (const TracePane* p : window_.panes_)
        if (p->number() == k) return trace_view_value(p->formula_input(), view);
    return FormulaValue::scalar(0);
}

const TracePane* WaveformWindow::LiveSources::find(std::string_view station, std::string_view channel) const {
    // The first pane in panes_ order that matches both names is used.
    for (const TracePane* p : window_.panes_)
        if (iequals(p->channel().sta, station) && iequals(p->channel().chan, channel)) return p;
    return nullptr;
}

bool WaveformWindow::LiveSources::has_channel(std::string_view station, std::string_view channel) const {
    return find(station, channel) != nullptr;
}

FormulaValue WaveformWindow::LiveSources::channel(std::string_view station, std::string_view channel,
                                                  TraceDataView view) const {
    const TracePane* p = find(station, channel);
    return p ? trace_view_value(p->formula_input(), view) : FormulaValue::scalar(0);
}

// Takes a snapshot of every pane's formula input in panes_ order, together with workbench_.
FormulaTraceSources WaveformWindow::formula_sources() const {
    std::vector<FormulaTraceInput> inputs;
    inputs.reserve(panes_.size());
    for (const TracePane* p : panes_) inputs.push_back(p->formula_input());
    return FormulaTraceSources(std::move(inputs), workbench_);
}

void WaveformWindow::SetFormula(const std::string& formula) {
    for (TracePane* p : command_targets()) p->SetFormula(formula);
}

std::string WaveformWindow::GetFormula() const {
    const auto active = active_panes();
    // The formula comes from the first active pane; with no active pane the result is empty.
    return active.empty() ? std::string() : active.front()->GetFormula();
}

void WaveformWindow::Recalculate() { recalculate(command_targets()); }

// Only panes holding a formula trace take part. If any formula depends on pane order, the panes
// are evaluated one by one, each with fresh sources; otherwise one snapshot feeds parallel
// evaluation.
void WaveformWindow::recalculate(const std::vector<TracePane*>& panes) {
    std::vector<TracePane*> targets;
    for (TracePane* p : panes)
        if (p->formula_trace()) targets.push_back(p);
    if (targets.empty()) return;
    TracePane::busy = true;
    if (env_.readout) env_.readout("Calculating...");
    const bool one_by_one = std::any_of(targets.begin(), targets.end(),
                                        [](const TracePane* p) { return formula_depends_on_order(p->GetFormula()); });
    std::vector<Status> outcomes(targets.size());
    if (one_by_one) {
        // Each formula sees the results of the panes before it.
        for (std::size_t i = 0; i < targets.size(); ++i)
            outcomes[i] = targets[i]->take_formula_result(targets[i]->evaluate_formula(formula_sources()));
    } else {
        // One copy of the window's data for all; each formula on a core of
        // its own; the panes take their results afterwards on this thread.
        const FormulaTraceSources sources = formula_sources();
        std::vector<TraceFormulaResult> results(targets.size());
        parallel_for(targets.size(), [&](std::size_t i) { results[i] = targets[i]->evaluate_formula(sources); });
        for (std::size_t i = 0; i < targets.size(); ++i) outcomes[i] = targets[i]->take_formula_result(results[i]);
    }
    if (env_.readout) env_.readout(" ");
    TracePane::busy = false;
    std::string problems;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (outcomes[i]) continue;
        if (!problems.empty()) problems += "\n";
        // The pane name and channel are prefixed only when several panes were calculated. Messages
        // are joined by newlines, so two failures read "name sta:chan: msg" on two lines.
        if (targets.size() > 1)
            problems += targets[i]->name().toStdString() + " " + targets[i]->channel().sta + ":" +
                        targets[i]->channel().chan + ": ";
        problems += outcomes[i].message();
    }
    if (!problems.empty()) ctx_.messenger->message_box(problems, "Parser Error", MessageIcon::Error, MessageButtons::Ok);
}

void WaveformWindow::apply_named_filter(const std::string& name) {
    apply_filter(read_named_filter(ctx_.user_settings, name));
}

void WaveformWindow::pane_made_main(TracePane& pane) { set_main_pane(pane); }

void WaveformWindow::pane_active_changed(TracePane& pane) { toggle_active(pane); }

// Only visible panes are restacked, from their current tops and heights. Hidden panes stay where
// they are.
void WaveformWindow::pane_resized(TracePane&) {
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
    // Without time alignment a zoom stays in its own pane. With it, every other active pane takes
    // the zoomed span.
    if (!flags_.time_alignment) return;
    std::vector<TracePane*> others;
    std::vector<SelectedChannel> loads;  // of the panes that read their new span
    const TimeWindow span{pane.view().span_start, pane.view().span_length};
    for (TracePane* p : active_panes()) {
        if (p == &pane) continue;
        others.push_back(p);
        // Only panes that do not already hold the span are prefetched, and change_span runs inside
        // the prefetch scope.
        if (!p->holds(span)) loads.push_back({p->channel(), span});
    }
    {
        const auto prefetched = prefetch_loads(loads);
        for (TracePane* p : others) p->change_span(span.start, span.length, false);
    }
    rebuild_panes(others);
}

void WaveformWindow::pane_pointer_moved(TracePane&, int x) {
    if (!flags_.common_cursor) return;
    // A negative x clears the cursor; any other x is shown on every pane, the one under the
    // pointer included.
    for (TracePane* p : panes_) p->set_common_cursor(x < 0 ? std::nullopt : std::optional<int>(x));
}

void WaveformWindow::pane_pick_mode_ended() { set_pick_mode(false); }

void WaveformWindow::pane_context_command(TracePane& pane, int id) {
    // 33112 is handled here because it needs the channel dialog for that very pane; every other id
    // goes through the dispatcher.
    if (id == 33112) choose_pane_channel(pane);
    else dispatcher_.dispatch(Receiver::Waveform, id);
}

void WaveformWindow::choose_pane_channel(TracePane& pane) {
    // busy stays set during the dialog. If it is cancelled, the pane keeps its channel and is not
    // reloaded.
    TracePane::busy = true;
    auto chosen = choose_channel(&pane.channel(), {pane.view().span_start, pane.view().span_length});
    TracePane::busy = false;
    if (!chosen) return;
    pane.assign(chosen->first, chosen->second);
    pane.reload();
    pane.rebuild();
}

void WaveformWindow::show_channels(const std::vector<SelectedChannel>& channels, int height_divisor) {
    destroy_panes();
    // Each pane is the stack height divided by height_divisor (at least 1) and sits at k * h.
    // Example: divisor 4 in 800 px gives 200 px panes at 0, 200, 400 and so on. More channels than
    // the divisor run below the window and enable the bar.
    const int h = stack_->height() / std::max(1, height_divisor);
    std::vector<TracePane*> made;
    {
        const auto prefetched = prefetch_loads(channels);
        for (std::size_t k = 0; k < channels.size(); ++k) {
            TracePane* pane = add_pane(static_cast<int>(k), channels[k].channel, channels[k].span);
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
    // Pane widths follow the stack while their heights stay the same.
    for (TracePane* p : panes_) p->resize(stack_->width(), p->height());
    update_scroll_range();
}

void WaveformWindow::show_context_menu(const QPoint& global) {
    QMenu menu(this);
    MenuCallbacks callbacks;
    callbacks.enabled = [this](int id) { return dispatcher_.enabled(Receiver::Waveform, id); };
    callbacks.checked = [this](int id) { return dispatcher_.checked(id); };
    callbacks.trigger = [this](int id) { dispatcher_.dispatch(Receiver::Waveform, id); };
    // The menu entries come from the context menu found under kWindowContextMenu; the callbacks
    // route enabled state, check marks and triggers through the dispatcher.
    fill_menu(menu, find_context_menu(kWindowContextMenu)->entries, callbacks);
    menu.exec(global);
}

bool WaveformWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == stack_) {
        if (event->type() == QEvent::ContextMenu) {
            show_context_menu(static_cast<QContextMenuEvent*>(event)->globalPos());
            // The context menu event is consumed here. A resize is passed on to QWidget after the
            // panes are resized.
            return true;
        }
        if (event->type() == QEvent::Resize) {
            for (TracePane* p : panes_) p->resize(stack_->width(), p->height());
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace kro
