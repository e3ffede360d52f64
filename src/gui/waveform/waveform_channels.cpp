// Channel lists, choosing a pane's channel, time windows, options and the
// main and active panes of the waveform window.

#include "gui/waveform/waveform_window.hpp"

#include <QInputDialog>
#include <algorithm>
#include <map>

#include "core/messenger.hpp"
#include "display/channel_store.hpp"
#include "gui/waveform/waveforms_setup_page.hpp"
#include "gui/widgets/settings_sheet.hpp"

namespace kro {

Status WaveformWindow::save_channel_list(const std::string& name) {
    std::vector<ChannelName> channels;
    // Only station and channel names are saved, in pane order; the panes' spans are not part of
    // the list.
    for (const TracePane* p : panes_) channels.push_back({p->channel().sta, p->channel().chan});
    return kro::save_channel_list(ctx_.user_settings, name, channels);
}

const ChannelDescription* WaveformWindow::find_channel(const std::string& sta, const std::string& chan) const {
    // The first station of that name, then the first of its channels of that name.
    const auto station = std::find_if(catalogue_.begin(), catalogue_.end(),
                                      [&](const ChannelDescription& c) { return iequals(c.sta, sta); });
    // No station of that name at all means no match.
    if (station == catalogue_.end()) return nullptr;
    for (const auto& c : catalogue_)
        if (c.station_index == station->station_index && iequals(c.chan, chan)) return &c;
    return nullptr;
}

void WaveformWindow::load_channel_list(const std::string& key) {
    // The current panes go first, even if the list turns out empty or none of its channels are
    // known.
    destroy_panes();
    std::vector<SelectedChannel> loads;
    for (const auto& entry : kro::load_channel_list(ctx_.user_settings, key)) {
        const ChannelDescription* channel = find_channel(entry.sta, entry.chan);
        // Entries whose channel is no longer in the catalogue are skipped without notice.
        if (!channel) continue;
        loads.push_back(
            {*channel, load_time_window(ctx_.user_settings, channel->sta, channel->chan).value_or(TimeWindow{})});
    }
    {
        // The braces end prefetched right after the last add_pane, so it spans every pane's
        // creation but not the layout and rebuild.
        const auto prefetched = prefetch_loads(loads);
        // Panes are numbered 0, 1, 2… by position and stay hidden until they are laid out and
        // rebuilt, so none paints at its initial size.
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
    // The new pane takes the stack height divided by the current pane count, at least 1. For
    // example, 600 pixels with 3 panes gives 200.
    const int height = stack_->height() / std::max<int>(1, static_cast<int>(panes_.size()));
    // The free position is found before add_pane, so the new pane is not yet among rects().
    const int top = lowest_free_position(rects());
    TracePane* pane = add_pane(next_pane_number(numbers), channel, span);
    place(*pane, top, height);
    // The picture is built at the placed size before the pane is shown.
    pane->rebuild();
    pane->show();
    update_scroll_range();
    return pane;
}

std::optional<std::pair<ChannelDescription, TimeWindow>> WaveformWindow::choose_channel(
    const ChannelDescription* preset, TimeWindow span) {
    // A hook, when set, replaces the dialog and the lookup below entirely.
    if (hooks_.choose_channel) return hooks_.choose_channel(preset, span);
    if (catalogue_.empty()) {
        ctx_.messenger->warning("No channels are known");
        return std::nullopt;
    }
    QStringList items;
    int current = 0;
    for (std::size_t i = 0; i < catalogue_.size(); ++i) {
        items << QString::fromStdString(catalogue_[i].sta + ":" + catalogue_[i].chan);
        // This preset comparison is case-sensitive, unlike find_channel.
        if (preset && catalogue_[i].sta == preset->sta && catalogue_[i].chan == preset->chan)
            current = static_cast<int>(i);
    }
    bool ok = false;
    const QString chosen =
        QInputDialog::getItem(this, "Select station and channel", "Channel", items, current, false, &ok);
    if (!ok) return std::nullopt;
    // indexOf returns the first item with the chosen text, so duplicate station:channel entries
    // resolve to the first of them.
    const ChannelDescription& c = catalogue_[static_cast<std::size_t>(items.indexOf(chosen))];
    TimeWindow window = load_time_window(ctx_.user_settings, c.sta, c.chan).value_or(TimeWindow{});
    // When a pane's channel is being changed, the pane's own span wins over the window stored for
    // the new channel.
    if (preset) window = span;
    return std::pair(c, window);
}

TimeWindow WaveformWindow::shown_span() const {
    const TracePane* p = main_pane();
    if (!p && !panes_.empty()) p = panes_.front();
    // With no panes at all, a fixed window of start 1.0 and length 1.0 is returned.
    if (!p) return {1.0, 1.0};
    return {p->view().span_start, p->view().span_length};
}

void WaveformWindow::store_time_windows() {
    for (TracePane* p : panes_) p->save_time_window();
}

void WaveformWindow::apply_flags(const WaveformFlags& flags) {
    flags_ = flags;
    // The menu check mark for 606 follows the flag, whichever way the flags arrive.
    dispatcher_.set_checked(606, flags_.draw_waveforms);
    env_.look.time_grid = flags_.time_grid;
    env_.look.draw_trace = flags_.draw_waveforms;
    // Every pane is redrawn at its current scale, so the grid and trace switches take effect at
    // once.
    for (TracePane* p : panes_) p->redraw_at_current_scale();
}

void WaveformWindow::open_options() {
    SettingsSheet sheet(this);
    auto* page = new WaveformsSetupPage(flags_);
    // apply_flags receives the page's flags whenever the sheet calls back for this page.
    sheet.add_page(page, [this, page] { apply_flags(page->flags()); });
    sheet.exec();
}

void WaveformWindow::set_main_pane(TracePane& pane) {
    // Every pane is told, so exactly the given pane ends up main and any previous main loses the
    // role.
    for (TracePane* p : panes_) p->set_main(p == &pane);
}

void WaveformWindow::toggle_active(TracePane& pane) {
    std::vector<int> screens;
    for (const TracePane* p : panes_) screens.push_back(p->screen_number());
    if (!pane.is_active()) {
        // Activating takes the next free screen number and makes the pane the main one before the
        // hook hears of it.
        pane.set_active(true, next_screen_number(screens));
        set_main_pane(pane);
        if (hooks_.pane_activated) hooks_.pane_activated(pane);
        return;
    }
    const auto index = static_cast<std::size_t>(std::find(panes_.begin(), panes_.end(), &pane) - panes_.begin());
    // The released number is taken out of the copied list; the active panes then receive their
    // entries from it.
    release_screen_number(screens, index);
    for (std::size_t i = 0; i < panes_.size(); ++i)
        if (panes_[i]->is_active()) panes_[i]->set_active(i != index, screens[i]);
    // A deactivated main pane hands the role to the first pane still active; if none is active, no
    // pane is main.
    if (pane.is_main()) {
        pane.set_main(false);
        for (TracePane* p : panes_)
            if (p->is_active()) {
                set_main_pane(*p);
                break;
            }
    }
}

}  // namespace kro
