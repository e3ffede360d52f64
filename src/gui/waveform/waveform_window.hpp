#pragma once
// The waveform window: the stack of trace panes of the loaded channels. It
// builds the stack from the channel selection, lays it out, sorts and
// scrolls it, keeps named channel lists, and sends most display commands
// to the panes the analyst made active.

#include <QKeySequence>
#include <QMenu>
#include <QScrollBar>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/app_context.hpp"
#include "display/channel_source.hpp"
#include "display/command_dispatcher.hpp"
#include "display/pane_stack.hpp"
#include "display/station_channels.hpp"
#include "dsp/formula/formula_interface.hpp"
#include "dsp/pane_filter.hpp"
#include "gui/waveform/trace_pane.hpp"
#include "gui/waveform/waveform_flags.hpp"

namespace kro {

// Where the parts built later plug into the window. Every member may be empty.
struct WaveformHooks {
    // The channels Redraw shows, each with its time window (the selection
    // matrix and the stations' windows); without it, set_selection's.
    std::function<std::vector<SelectedChannel>()> selection;
    // The modal channel selection of "Select..."; true when confirmed.
    std::function<bool()> select_channels;
    // The station-and-channel dialog: preset channel (or none) and span; the
    // chosen channel and span, or nothing when cancelled.
    std::function<std::optional<std::pair<ChannelDescription, TimeWindow>>(const ChannelDescription*, TimeWindow)>
        choose_channel;
    // Earliest included pick time of a station (channel_index < 0) or a
    // channel; kNoPickTime without picks.
    std::function<double(const ChannelDescription&, bool whole_station)> earliest_pick;
    // Distance in degrees from the current epicentre; nothing without one.
    std::function<std::optional<double>(const ChannelDescription&)> distance;
    // Name of a channel list to save; nothing when cancelled.
    std::function<std::optional<std::string>()> ask_list_name;
    // Key of a channel list to load; nothing when cancelled.
    std::function<std::optional<std::string>()> choose_list;
    // The filter page on a record; true when the analyst applied it.
    // Without it, the window's own filter page.
    std::function<bool(FilterRecord&)> edit_filter;
    // A pane was activated (it has its screen number and is main).
    std::function<void(TracePane&)> pane_activated;
    // Runs a conversion code (ground motion, simulated instrument) on the
    // active panes; the conversion entries of the filter list need it.
    std::function<void(int code)> convert;
};

// The keys of the window and the commands they run: P pick mode, Left and
// Right scroll, + (=) and - zoom the time axis, Up and Down the amplitude,
// Backspace returns to the previous view; Escape leaves pick mode.
const std::vector<std::pair<QKeySequence, int>>& waveform_keys();

class WaveformWindow final : public QWidget, public PaneHost, public FormulaInterface {
public:
    WaveformWindow(AppContext& ctx, CommandDispatcher& dispatcher, QWidget* parent = nullptr);
    ~WaveformWindow() override;

    // Services.
    void set_channel_source(ChannelSource* source) { env_.source = source; }
    // The channels known by name (station table): looked up by channel lists.
    void set_catalogue(std::vector<ChannelDescription> channels) { catalogue_ = std::move(channels); }
    const std::vector<ChannelDescription>& catalogue() const { return catalogue_; }
    // The selected channels and the time window chosen with them; Redraw shows them.
    void set_selection(std::vector<ChannelDescription> selected, TimeWindow span);
    void set_selection(std::vector<SelectedChannel> selected);
    void set_status_sink(std::function<void(const std::string&)> sink) { env_.readout = std::move(sink); }
    void set_label_font(const QFont& font);
    WaveformHooks& hooks() { return hooks_; }
    PaneHooks& pane_hooks() { return pane_hooks_; }
    // Registers the handlers of every command the window handles now (call
    // again after setting a hook that enables a command).
    void register_commands();

    // The stack.
    const std::vector<TracePane*>& panes() const { return panes_; }
    TracePane* main_pane() const;
    std::vector<TracePane*> active_panes() const;
    // The active panes for a command that acts on them; without any the
    // status bar says what to do.
    std::vector<TracePane*> command_targets() const;
    // The span of the main pane (else the first pane); {1, 1} without panes.
    TimeWindow shown_span() const;
    QWidget* stack_area() const { return stack_; }
    int stack_offset() const { return offset_; }
    QScrollBar* scroll_bar() const { return scroll_; }

    // Commands (also reachable through the dispatcher).
    void redraw();
    void full_window();
    void sort_panes(PaneSort sort, bool write_sort_order);
    void scroll_to(int position);
    void align_amplitudes();
    // Every active pane takes a copy of the record and filters its data,
    // under the busy flag and the status text "Filtering...". A record whose
    // cut-offs do not fit the rate of one of the panes (below its Nyquist
    // frequency) is refused with a message and filters none.
    void apply_filter(const FilterRecord& record);
    // The filter page on the main pane's record; applied to the active panes.
    void edit_filter();
    // The filter constructor for the active panes (their rates bound the
    // cut-offs); the filter it builds is applied to them.
    void construct_filter();
    // A stored filter of "KRO\Butter Filter" applied to the active panes.
    void apply_named_filter(const std::string& name);
    void set_time_alignment(bool on);
    void set_common_cursor(bool on);
    Status save_channel_list(const std::string& name);
    void load_channel_list(const std::string& key);
    TracePane* create_pane(const ChannelDescription& channel, const TimeWindow& span);
    // Replaces the stack with one pane per channel, numbered from 0, each
    // client height / `height_divisor` high (the import shows its inventory
    // this way: the divisor counts every inventory record, found or not).
    void show_channels(const std::vector<SelectedChannel>& channels, int height_divisor);
    // The pane whose station channel the window-level commands address
    // (33201 and the pane's own 33112): station-and-channel dialog, then
    // assign, reload and rebuild.
    void choose_pane_channel(TracePane& pane);
    void set_main_pane(TracePane& pane);
    void toggle_active(TracePane& pane);
    // Every pane stores its time window (window close).
    void store_time_windows();
    // The drop-down list of a tool button (33209, 32704, 33145, 32733), or null.
    std::unique_ptr<QMenu> drop_down_menu(int id);

    // Formulas, forwarded to the active panes: SetFormula gives each the
    // text, Recalculate evaluates their formulas (several at once on
    // copies of the window's data, unless a formula reads processed
    // samples or random numbers: then one after another in pane order) and
    // shows the refusals in one box captioned "Parser Error"; GetFormula
    // is the first active pane's formula, empty without one.
    void Recalculate() override;
    void SetFormula(const std::string& formula) override;
    std::string GetFormula() const override;
    // The same for the given panes.
    void recalculate(const std::vector<TracePane*>& panes);
    // The workbench's data sets as the formulas' "w<k>" (not owned; null: none).
    void set_workbench_sources(const FormulaSources* workbench) { workbench_ = workbench; }
    // Every pane's data as formula variables, copied.
    FormulaTraceSources formula_sources() const;
    // The panes' data as formula variables for another window (the
    // workbench): each variable copies only its own pane, when asked.
    const FormulaSources& live_formula_sources() const { return live_sources_; }

    const WaveformFlags& flags() const { return flags_; }
    void apply_flags(const WaveformFlags& flags);
    int sort_order() const { return sort_order_; }

    // PaneHost
    void pane_made_main(TracePane& pane) override;
    void pane_active_changed(TracePane& pane) override;
    void pane_resized(TracePane& pane) override;
    void pane_zoomed(TracePane& pane) override;
    void pane_pointer_moved(TracePane& pane, int x) override;
    void pane_pick_mode_ended() override;
    void pane_context_command(TracePane& pane, int id) override;
    bool pane_command_enabled(int id) const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void destroy_panes();
    TracePane* add_pane(int number, const ChannelDescription& channel, const TimeWindow& span);
    void place(TracePane& pane, int y, int height);
    int pane_y(const TracePane& pane) const { return pane.y() - offset_; }
    std::vector<PaneRect> rects() const;
    void apply_rects(const std::vector<TracePane*>& order, const std::vector<PaneRect>& rects);
    void broadcast(int id);
    void rebuild_panes(const std::vector<TracePane*>& panes);
    // Lets the source look up the loads of the span most of `loads` share
    // at once; they must be made while the scope lives.
    std::unique_ptr<PrefetchScope> prefetch_loads(const std::vector<SelectedChannel>& loads);
    void set_pick_mode(bool on);
    void update_scroll_range();
    void on_scroll(int position);
    const ChannelDescription* find_channel(const std::string& sta, const std::string& chan) const;
    std::optional<std::pair<ChannelDescription, TimeWindow>> choose_channel(const ChannelDescription* preset,
                                                                            TimeWindow span);
    void open_options();
    void show_context_menu(const QPoint& global);

    AppContext& ctx_;
    CommandDispatcher& dispatcher_;
    WaveformHooks hooks_;
    PaneHooks pane_hooks_;
    PaneEnvironment env_;
    WaveformFlags flags_;
    int sort_order_ = 0;
    std::vector<ChannelDescription> catalogue_;
    std::vector<SelectedChannel> selection_;
    std::vector<TracePane*> panes_;
    QWidget* stack_;
    QScrollBar* scroll_;
    int offset_ = 0;
    bool scrolling_ = false;
    const FormulaSources* workbench_ = nullptr;

    class LiveSources final : public FormulaSources {
    public:
        explicit LiveSources(const WaveformWindow& window) : window_(window) {}
        FormulaValue trace(int k, TraceDataView view) const override;
        bool has_channel(std::string_view station, std::string_view channel) const override;
        FormulaValue channel(std::string_view station, std::string_view channel, TraceDataView view) const override;

    private:
        const TracePane* find(std::string_view station, std::string_view channel) const;
        const WaveformWindow& window_;
    };
    LiveSources live_sources_{*this};
};

}  // namespace kro
