// The waveform window and its trace panes, driven as the analyst would.

#include <QApplication>
#include <QtTest>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <filesystem>

#include "core/messenger.hpp"
#include "css_test_source.hpp"
#include "data/waveform_reader.hpp"
#include "dsp/named_filters.hpp"
#include "gui/waveform/filter_page.hpp"
#include "gui/waveform/waveform_window.hpp"

namespace kro {

namespace {

// `stations` stations with three channels each, NINDEX given per station.
std::vector<ChannelDescription> channels(int stations, std::vector<int> nindex = {}) {
    std::vector<ChannelDescription> out;
    for (int s = 0; s < stations; ++s)
        for (int c = 0; c < 3; ++c) {
            ChannelDescription d;
            d.sta = "S" + std::to_string(s);
            // Indexing the literal names channels 0, 1, 2 HHZ, HHN and HHE.
            d.chan = std::string("HH") + "ZNE"[c];
            d.sps = 100.0;
            d.station_index = s;
            d.channel_index = c;
            // A station beyond the given list falls back to NINDEX s + 1; channels(3, {5, 9, 7})
            // gives S0, S1, S2 NINDEX 5, 9 and 7.
            d.nindex = s < static_cast<int>(nindex.size()) ? nindex[static_cast<std::size_t>(s)] : s + 1;
            out.push_back(d);
        }
    return out;
}

// Gives each pane's channel as "sta:chan" in pane order, so a whole ordering is compared in one
// QCOMPARE.
std::vector<std::string> stations_of(const WaveformWindow& w) {
    std::vector<std::string> names;
    for (const TracePane* p : w.panes()) names.push_back(p->channel().sta + ":" + p->channel().chan);
    return names;
}

// Ten minutes of every channel at its rate, sample k of value k, cut to a
// window as the file reader cuts a stored file; counts its loads.
class CountingSource final : public ChannelSource {
public:
    explicit CountingSource(EpochTime begin) : begin_(begin) {}
    // Every call counts, including the fresh reads a test makes itself, so counts must be taken
    // around the command being measured.
    Status load(const ChannelDescription& channel, EpochTime t0, double duration, KRODataBlockArray& out) override {
        ++loads;
        if (prefetching) ++prefetched_loads;
        out.clear();
        out.set_names(channel.sta, channel.chan);
        const auto cut = cut_to_window(begin_, 600.0, channel.sps, t0, t0 + duration);
        // A window outside the ten stored minutes gives an empty array and success, not a failure.
        if (!cut) return {};
        KRODataBlock block;
        block.sps = channel.sps;
        block.start = cut->start;
        for (std::int64_t k = 0; k < cut->count; ++k) block.samples.push_back(static_cast<float>(cut->skip + k));
        out.append(std::move(block));
        return {};
    }
    // Only records how many channels were announced and raises the flag; loads made until
    // end_prefetch also count in prefetched_loads.
    void prefetch(const std::vector<ChannelDescription>& channels, EpochTime, double) override {
        prefetching = true;
        prefetched_channels.push_back(channels.size());
    }
    void end_prefetch() override { prefetching = false; }
    int loads = 0;
    bool prefetching = false;
    int prefetched_loads = 0;                     // loads made while prefetching
    std::vector<std::size_t> prefetched_channels;  // of each prefetch

private:
    EpochTime begin_;
};

}  // namespace

// Each test builds its own window with make_window; cleanup then removes it and its settings file.
class WaveformWindowTest : public QObject {
    Q_OBJECT

    RecordingMessenger messenger;
    // Holds the settings whose ini file is set to a per-process temporary path.
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<CommandDispatcher> dispatcher;
    std::unique_ptr<SyntheticChannelSource> source;
    std::unique_ptr<WaveformWindow> window;
    std::string ini_path;
    // Reference epoch; every span in the tests is set relative to it.
    static constexpr EpochTime kEvent = 1296474910.0;

    // The old window goes first, so it never outlives the context and dispatcher it was built on,
    // which are replaced below.
    void make_window(int client_height = 600) {
        window.reset();
        ctx = std::make_unique<AppContext>(messenger);
        // The process id in the name keeps parallel runs apart, and the file is removed so no sort
        // order or other value from an earlier test is read.
        ini_path = (std::filesystem::temp_directory_path() / ("kro-ui-" + std::to_string(::getpid()) + ".ini")).string();
        std::filesystem::remove(ini_path);
        ctx->ini.set_path(ini_path);
        dispatcher = std::make_unique<CommandDispatcher>();
        source = std::make_unique<SyntheticChannelSource>(kEvent - 60.0, 600.0, kEvent);
        window = std::make_unique<WaveformWindow>(*ctx, *dispatcher);
        window->set_channel_source(source.get());
        window->resize(800, client_height);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The stack area gets the full client height, so panes split that height evenly, e.g. 600
        // / 3 = 200.
        window->stack_area()->resize(window->stack_area()->width(), client_height);
    }

    // Catalogue and selection are set before command 32771 is dispatched, so it sees both; the
    // span defaults to 60 s starting 10 s before kEvent.
    void show(const std::vector<ChannelDescription>& selected, TimeWindow span = {kEvent - 10.0, 60.0}) {
        window->set_catalogue(selected);
        window->set_selection(selected, span);
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 32771));
    }

private Q_SLOTS:
    // QtTest runs this after each test function; the window is destroyed before its settings file
    // is removed.
    void cleanup() {
        window.reset();
        std::filesystem::remove(ini_path);
    }

    // The last row shows a cap: ten stations give 30 channels but only 24 panes.
    void redraw_builds_one_pane_per_selected_channel_data() {
        QTest::addColumn<int>("stations");
        QTest::addColumn<int>("panes");
        QTest::newRow("none") << 0 << 0;
        QTest::newRow("3 channels") << 1 << 3;
        QTest::newRow("30 channels give 24 panes") << 10 << 24;
    }
    void redraw_builds_one_pane_per_selected_channel() {
        QFETCH(int, stations);
        QFETCH(int, panes);
        make_window(600);
        show(channels(stations));
        QCOMPARE(static_cast<int>(window->panes().size()), panes);
        for (std::size_t i = 0; i < window->panes().size(); ++i) {
            const TracePane* p = window->panes()[i];
            QCOMPARE(p->number(), static_cast<int>(i));
            // For the "none" row the loop body never runs, so 600 / 0 is never evaluated; with 24
            // panes each is 25 pixels high at y = 25 i.
            QCOMPARE(p->height(), 600 / panes);
            QCOMPARE(p->y(), static_cast<int>(i) * (600 / panes));
            QVERIFY(p->data().count() > 0);
        }
    }

    void redraw_and_pane_sorts_follow_the_sort_order() {
        make_window();
        show(channels(3, {5, 9, 7}));
        QCOMPARE(window->panes().front()->channel().sta, std::string("S1"));  // NINDEX 9, 7, 5
        // Pane 3 is the first channel of the second station in that order, S2.
        QCOMPARE(window->panes()[3]->channel().sta, std::string("S2"));

        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33203));  // alphabet: writes 2
        QCOMPARE(ctx->ini.find("WAVEFORMS", "SORTODER"), std::optional<std::string>("2"));
        QCOMPARE(window->panes().front()->channel().sta, std::string("S0"));
        QVERIFY(dispatcher->checked(33203));
        QVERIFY(!dispatcher->checked(33165));
        int y = 0;
        for (const TracePane* p : window->panes()) {  // re-laid from the top, heights kept
            QCOMPARE(p->y(), y);
            y += p->height();
        }
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 32771));  // unsorted now: table order
        QCOMPARE(window->panes().front()->channel().sta, std::string("S0"));

        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33165));
        QCOMPARE(ctx->ini.find("WAVEFORMS", "SORTODER"), std::optional<std::string>("0"));
        QCOMPARE(window->panes().front()->channel().sta, std::string("S1"));

        // Without an epicentre the distance sort changes nothing and writes nothing.
        const auto before = stations_of(*window);
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33211));
        QCOMPARE(stations_of(*window), before);
        QCOMPARE(ctx->ini.find("WAVEFORMS", "SORTODER"), std::optional<std::string>("0"));
    }

    void in_full_window_and_scrolling() {
        // Client height 300 with three panes; pane 1 is shrunk to 40 first, so the command below
        // is seen to give all three equal heights again.
        make_window(300);
        show(channels(1));
        window->panes()[1]->resize(800, 40);
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 32735));
        for (int i = 0; i < 3; ++i) {
            QCOMPARE(window->panes()[static_cast<std::size_t>(i)]->y(), i * 100);
            QCOMPARE(window->panes()[static_cast<std::size_t>(i)]->height(), 100);
        }
        QVERIFY(window->scroll_bar()->isVisible());
        // With the scroll bar shown, pane width plus bar width fills the window.
        QCOMPARE(window->panes()[0]->width() + window->scroll_bar()->width(), window->width());
        // A request far past the end is limited: the offset stops at -150 and every pane moves up
        // by it, so pane 1 sits at 100 - 150.
        window->scroll_to(5000);
        QCOMPARE(window->stack_offset(), -150);
        QCOMPARE(window->panes()[1]->y(), 100 - 150);
        window->scroll_to(0);
        QCOMPARE(window->panes()[1]->y(), 100);
    }

    void navigation_keeps_twenty_views() {
        make_window();
        show(channels(1));
        TracePane* pane = window->panes().front();
        // Only active panes follow dispatched navigation, so the first pane is activated.
        window->toggle_active(*pane);
        const EpochTime start = pane->view().span_start;
        const double shift = scroll_shift(pane->view().span_length);
        // Each step moves by scroll_shift of the span, giving start + 21 shift, while the history
        // keeps only the last 20 earlier views.
        for (int i = 0; i < 21; ++i) QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33018));
        QCOMPARE(pane->view().span_start, start + 21 * shift);
        QCOMPARE(pane->history().size(), std::size_t{20});
        // Going back 21 times with 20 stored views ends at the view after the first step, start +
        // shift, not at start.
        for (int i = 0; i < 21; ++i) QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33023));
        QCOMPARE(pane->view().span_start, start + shift);  // the oldest view was dropped

        // Inactive panes ignore broadcast commands.
        TracePane* other = window->panes()[1];
        const EpochTime other_start = other->view().span_start;
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33017));
        QCOMPARE(other->view().span_start, other_start);

        // Compressing far beyond the longest span pushes a view and changes nothing.
        pane->set_span(start, 200000.0, false);
        const auto pushed = pane->history().size();
        QVERIFY(pane->navigate(33022));
        QCOMPARE(pane->view().span_length, 200000.0);
        QCOMPARE(pane->history().size(), pushed + 1);
        QVERIFY(pane->navigate(33023));
        QCOMPARE(pane->view().span_length, 200000.0);
    }

    void zooming_and_scrolling_inside_the_read_span_read_nothing() {
        make_window();
        // A local source beginning 50 s before the shown span; it must be detached before it goes
        // out of scope.
        CountingSource counting(kEvent - 60.0);
        window->set_channel_source(&counting);
        show(channels(1), {kEvent - 10.0, 60.0});
        // All three panes active, so each command moves all of them and each reread costs three
        // loads.
        for (TracePane* p : window->panes()) window->toggle_active(*p);
        QCOMPARE(counting.loads, 3);
        // The redraw told the source of its three loads at once.
        QCOMPARE(counting.prefetched_channels, std::vector<std::size_t>{3});
        QCOMPARE(counting.prefetched_loads, 3);
        QVERIFY(!counting.prefetching);
        // Each step: the command, and whether the panes read their span again.
        const std::vector<std::pair<int, bool>> steps = {
            {33021, false},  // zoom in: 30 s inside the 60 s read
            {33018, false},  // scroll right by half the span: still inside
            {33017, false},  // and back
            {33021, false},  // zoom in again: 15 s
            {33022, false},  // zoom out: 30 s
            {33022, false},  // zoom out: the 60 s read
            {33022, true},   // zoom out: 120 s, beyond it
            {33023, false},  // back to 60 s inside the 120 s just read
            {33017, false},  // scroll left by 30 s: to the start of the 120 s
            {33017, true},   // and by 30 s more: beyond it
        };
        for (const auto& [id, reads] : steps) {
            // Taken per step; the fresh loads made by the checks below come after the comparison
            // and before the next snapshot, so they never count toward a step.
            const int before = counting.loads;
            QVERIFY(dispatcher->dispatch(Receiver::Waveform, id));
            QVERIFY2(counting.loads - before == (reads ? 3 : 0), qPrintable(QString("command %1: %2 loads, span %3 s")
                                                                        .arg(id)
                                                                        .arg(counting.loads - before)
                                                                        .arg(window->panes()[0]->view().span_length)));
            // What each pane draws and computes from equals a fresh read of its span.
            for (const TracePane* p : window->panes()) {
                KRODataBlockArray fresh;
                QVERIFY(counting.load(p->channel(), p->view().span_start, p->view().span_length, fresh));
                const KRODataBlockArray shown = p->view_data();
                QCOMPARE(shown.count(), fresh.count());
                for (std::size_t b = 0; b < fresh.count(); ++b) {
                    QCOMPARE(shown.block(b).start, fresh.block(b).start);
                    QVERIFY(shown.block(b).samples == fresh.block(b).samples);
                }
                // Number of samples in the span, e.g. 60 s at 100 per second gives 6000; the drawn
                // series must equal the fresh read placed on a series of that length.
                const auto n = static_cast<std::int32_t>(std::trunc(p->view().span_length * p->channel().sps));
                QVERIFY(p->series() == place_on_series(fresh, p->view().span_start, p->view().span_length, n));
            }
        }
        // The member source is attached again before counting, a local, is destroyed, so the
        // window keeps no pointer to it.
        window->set_channel_source(source.get());
    }

    void zoom_rectangle_sets_span_and_limits() {
        make_window();
        show(channels(1));
        TracePane* pane = window->panes().front();
        // Taken before the zoom, because the expected span and limits are read from pixels of the
        // old view.
        const TraceScale before = pane->raw_scale();
        const QPoint a(100, 30), b(300, 60);
        QTest::mouseDClick(pane, Qt::LeftButton, {}, a);
        QVERIFY(pane->is_active());
        QVERIFY(pane->is_main());
        QTest::mouseMove(pane, b);
        QTest::mouseDClick(pane, Qt::LeftButton, {}, b);
        QCOMPARE(pane->view().span_start, before.time_at(100));
        // The length is floored to whole seconds; row 30 gives the upper limit and row 60 the
        // lower, since rows count downward.
        QCOMPARE(pane->view().span_length, std::floor(before.time_at(300) - before.time_at(100)));
        QCOMPARE(pane->view().raw.max, before.value_at_row(30));
        QCOMPARE(pane->view().raw.min, before.value_at_row(60));
        // The zoom pushed exactly one view, and going back restores the old start.
        QCOMPARE(pane->history().size(), std::size_t{1});
        QVERIFY(pane->navigate(33023));
        QCOMPARE(pane->view().span_start, before.span_start);
    }

    void interval_selection_needs_more_than_five_pixels_data() {
        QTest::addColumn<int>("release_x");
        QTest::addColumn<bool>("interval");
        // Press at x 200 and release 5 or 6 pixels away on either side; 6 is the least distance
        // that makes an interval.
        QTest::newRow("5 right") << 205 << false;
        QTest::newRow("6 right") << 206 << true;
        QTest::newRow("5 left") << 195 << false;
        QTest::newRow("6 left") << 194 << true;
    }
    void interval_selection_needs_more_than_five_pixels() {
        QFETCH(int, release_x);
        QFETCH(bool, interval);
        make_window();
        show(channels(1));
        TracePane* pane = window->panes().front();
        QTest::mousePress(pane, Qt::LeftButton, {}, QPoint(200, 60));
        QTest::mouseMove(pane, QPoint(release_x, 60));
        QTest::mouseRelease(pane, Qt::LeftButton, {}, QPoint(release_x, 60));
        QCOMPARE(pane->interval().present, interval);
        if (interval) {
            const TraceScale s = pane->raw_scale();
            // t1 is always the earlier (left) time and t2 the later, whichever way the drag went.
            QCOMPARE(pane->interval().t1, s.time_at(std::min(200, release_x)));
            QCOMPARE(pane->interval().t2, s.time_at(std::max(200, release_x)));
            QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33135));  // only active panes drop them
            QVERIFY(pane->interval().present);
            window->toggle_active(*pane);
            QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33135));
            QVERIFY(!pane->interval().present);
        }
    }

    void pick_dragging_moves_the_pick() {
        make_window();
        show(channels(1));
        TracePane* pane = window->panes().front();
        PickMark pick{7, "P", pane->view().span_start + 20.0, true};
        std::vector<std::pair<int, EpochTime>> moved;
        // Only HHZ channels report the pick; moves are recorded as key and new time.
        window->pane_hooks().picks = [&](const ChannelDescription& c) {
            return c.chan == "HHZ" ? std::vector<PickMark>{pick} : std::vector<PickMark>{};
        };
        window->pane_hooks().pick_moved = [&](const ChannelDescription&, const PickMark& p, EpochTime t) {
            moved.emplace_back(p.key, t);
        };
        const int x = static_cast<int>(pane->raw_scale().x_of(pick.time));
        // Three pixels away: no drag, an ordinary (too short) press.
        QTest::mousePress(pane, Qt::LeftButton, Qt::ShiftModifier, QPoint(x + 3, 60));
        QTest::mouseRelease(pane, Qt::LeftButton, Qt::ShiftModifier, QPoint(x + 3, 60));
        QVERIFY(moved.empty());
        // Two pixels away: dragged to x + 80.
        QTest::mousePress(pane, Qt::LeftButton, Qt::ShiftModifier, QPoint(x + 2, 60));
        QTest::mouseMove(pane, QPoint(x + 40, 60));
        QTest::mouseRelease(pane, Qt::LeftButton, Qt::ShiftModifier, QPoint(x + 80, 60));
        QCOMPARE(moved.size(), std::size_t{1});
        QCOMPARE(moved[0].first, 7);
        // The new time comes from the release point x + 80, not from the intermediate move to x +
        // 40.
        QCOMPARE(moved[0].second, pane->raw_scale().time_at(x + 80));
    }

    void pick_mode_opens_the_pick_hook_once() {
        make_window();
        show(channels(1));
        TracePane* pane = window->panes().front();
        std::vector<std::pair<EpochTime, double>> requests;
        window->pane_hooks().pick_requested = [&](TracePane&, EpochTime t, int, double u) { requests.emplace_back(t, u); };
        // Command 32712 turns pick mode on for every pane, including pane 2 which is never
        // pressed.
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 32712));
        QVERIFY(dispatcher->checked(32712));
        QVERIFY(window->panes()[2]->pick_mode());
        QTest::mousePress(pane, Qt::LeftButton, {}, QPoint(300, 60));
        QTest::mouseRelease(pane, Qt::LeftButton, {}, QPoint(310, 60));
        QCOMPARE(requests.size(), std::size_t{1});
        const TraceScale s = pane->raw_scale();
        // The hook gets the midpoint of the pressed span, between the times at 300 and 310 pixels,
        // and its width as the last value.
        QCOMPARE(requests[0].first, (s.time_at(300) + s.time_at(310)) / 2.0);
        QCOMPARE(requests[0].second, std::fabs(s.time_at(310) - s.time_at(300)));
        QVERIFY(!window->panes()[2]->pick_mode());  // pick mode ended for all panes
        QVERIFY(!dispatcher->checked(32712));
    }

    void amplitude_alignment_keeps_each_middle() {
        make_window();
        show(channels(1));
        TracePane* main = window->panes()[0];
        TracePane* other = window->panes()[1];
        TracePane* inactive = window->panes()[2];
        window->toggle_active(*other);
        window->toggle_active(*main);  // activated last: the main pane
        QVERIFY(main->is_main());
        QVERIFY(!other->is_main());
        main->view().raw = {-4.0, 4.0};
        other->view().raw = {0.0, 2.0};
        inactive->view().raw = {0.0, 2.0};
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 32774));
        // Main has middle 0 and half-range 4; other keeps its middle 1 and takes that half-range:
        // 1 - 4 = -3 and 1 + 4 = 5, while the inactive pane keeps {0, 2}.
        QCOMPARE(other->view().raw, (Limits{-3.0, 5.0}));
        QCOMPARE(main->view().raw, (Limits{-4.0, 4.0}));
        QCOMPARE(inactive->view().raw, (Limits{0.0, 2.0}));

        // Deactivating the main pane makes the first active pane main; screen numbers close up.
        QCOMPARE(other->screen_number(), 1);
        QCOMPARE(main->screen_number(), 2);
        window->toggle_active(*other);
        QCOMPARE(main->screen_number(), 1);
        QVERIFY(main->is_main());
    }

    void time_alignment_copies_the_main_span() {
        make_window();
        show(channels(1));
        TracePane* a = window->panes()[0];
        TracePane* b = window->panes()[1];
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33057));  // no main pane: nothing changes
        QVERIFY(dispatcher->checked(33057));
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33057));
        window->toggle_active(*b);
        window->toggle_active(*a);
        // Main pane a is moved 5 s later and cut to 20 s; the command then gives b exactly that
        // start and length.
        a->set_span(a->view().span_start + 5.0, 20.0, true);
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33057));
        QCOMPARE(b->view().span_start, a->view().span_start);
        QCOMPARE(b->view().span_length, 20.0);
    }

    void channel_list_round_trip() {
        make_window();
        auto all = channels(2);
        // Selected out of table order: S0:HHZ, S1:HHN and S0:HHE.
        show({all[0], all[4], all[2]});
        QVERIFY(window->save_channel_list("quarry 'blast'"));
        // The list names a channel twice and one that is not known.
        QVERIFY(ctx->user_settings.set_text("KRO\\waveforms-\\quarry 'blast'\\3", "STA", "s0"));
        QVERIFY(ctx->user_settings.set_text("KRO\\waveforms-\\quarry 'blast'\\3", "CHAN", "hhz"));
        QVERIFY(ctx->user_settings.set_text("KRO\\waveforms-\\quarry 'blast'\\4", "STA", "NOPE"));
        QVERIFY(ctx->user_settings.set_text("KRO\\waveforms-\\quarry 'blast'\\4", "CHAN", "HHZ"));
        // The catalogue must hold all six channels for the listed entries to be found.
        window->set_catalogue(all);
        // A stored time window only for S1:HHN, to show a listed pane takes its channel's stored
        // window.
        QVERIFY(save_time_window(ctx->user_settings, "S1", "HHN", {kEvent, 30.0}));
        window->load_channel_list("KRO\\waveforms-\\quarry 'blast'");
        // Redraw showed S1 first (larger NINDEX); the list keeps that order.
        QCOMPARE(stations_of(*window), (std::vector<std::string>{"S1:HHN", "S0:HHZ", "S0:HHE", "S0:HHZ"}));
        QCOMPARE(window->panes()[0]->view().span_length, 30.0);          // its stored time window
        QCOMPARE(window->panes()[1]->view().span_start, kEvent - 10.0);  // stored when Redraw loaded it
        for (std::size_t i = 0; i < 4; ++i) {
            QCOMPARE(window->panes()[i]->number(), static_cast<int>(i));
            // Four panes share the 600 pixels, 150 each.
            QCOMPARE(window->panes()[i]->height(), 600 / 4);
            QVERIFY(window->panes()[i]->isVisible());
        }
    }

    void create_new_window_takes_the_next_number() {
        make_window();
        auto all = channels(1);
        window->set_catalogue(all);
        // Created panes are numbered in turn; the first alone fills the 600-pixel client.
        TracePane* first = window->create_pane(all[1], {kEvent, 30.0});
        QCOMPARE(first->number(), 0);
        QCOMPARE(first->height(), 600);
        QCOMPARE(first->y(), 0);
        TracePane* second = window->create_pane(all[2], {kEvent, 30.0});
        QCOMPARE(second->number(), 1);
        // The second goes below at y 600, outside the visible area, rather than shrinking the
        // first.
        QCOMPARE(second->y(), 600);
        // Creating a pane stores its time window under its station and channel.
        QCOMPARE(load_time_window(ctx->user_settings, "S0", "HHE"), (std::optional<TimeWindow>{TimeWindow{kEvent, 30.0}}));
    }

    void named_filter_filters_the_active_panes_and_remove_filter_restores_them() {
        make_window();
        std::vector<std::string> readouts;
        // The sink collects every status text, so the "Filtering..." readout can be found
        // afterwards.
        window->set_status_sink([&](const std::string& t) { readouts.push_back(t); });
        show(channels(1));
        TracePane* first = window->panes()[0];
        TracePane* second = window->panes()[1];
        TracePane* idle = window->panes()[2];
        window->toggle_active(*first);
        window->toggle_active(*second);
        // Kept to show that removing the filter restores the raw series.
        const std::vector<float> raw_first = first->series();
        FilterRecord bp;
        bp.type = kBandPass;
        bp.low = 1.0f;
        bp.high = 5.0f;
        bp.low_text = "1";
        bp.high_text = "5";
        bp.order = 4;
        // Saved under a name, so it appears as an item of the drop-down menu of command 32704.
        QVERIFY(save_named_filter(ctx->user_settings, "BP 1-5", bp).ok());

        auto menu = window->drop_down_menu(32704);
        QVERIFY(menu);
        QAction* chosen = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == "BP 1-5") chosen = a;
        QVERIFY(chosen && chosen->isEnabled());
        chosen->trigger();

        const FilterRecord stored = read_named_filter(ctx->user_settings, "BP 1-5");
        for (TracePane* p : {first, second}) {
            // Expected output: the pane's raw series filtered with the stored record at the
            // channel rate.
            std::vector<float> expected = p->series();
            QVERIFY(filter_pane(expected, p->channel().sps, stored).ok());
            QVERIFY(p->filtered());
            QCOMPARE(p->processed(), expected);
            QCOMPARE(p->processed_rate(), p->channel().sps);
            QCOMPARE(p->filter_record(), stored);
        }
        // The third pane was not active and gets no processed trace.
        QVERIFY(!idle->has_processed());
        QVERIFY(std::find(readouts.begin(), readouts.end(), "Filtering...") != readouts.end());
        QVERIFY(!TracePane::busy);

        // The processed trace is drawn in red over the raw one.
        const QImage picture = first->render();
        int red = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y) == QColor(Qt::red)) ++red;
        // The test passes only with more than 200 pure red pixels.
        QVERIFY(red > 200);

        // Command 32737 drops the processed traces of the active panes and brings back their raw
        // series.
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 32737));
        for (TracePane* p : {first, second}) {
            QVERIFY(!p->filtered());
            QVERIFY(!p->has_processed());
        }
        QCOMPARE(first->series(), raw_first);
    }

    void a_filtered_pane_is_filtered_again_after_reloading() {
        make_window();
        show(channels(1));
        TracePane* pane = window->panes()[0];
        window->toggle_active(*pane);
        FilterRecord hp = default_filter_record();
        hp.type = kHighPass;
        hp.low = 2.0f;
        hp.zero_phase = false;
        // A causal high-pass at 2 Hz applied directly, without the filter page.
        window->apply_filter(hp);
        QVERIFY(pane->filtered());
        const EpochTime start = pane->view().span_start;
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33018));  // scroll right: reload and rebuild
        QVERIFY(pane->view().span_start > start);
        // Expected is computed from the series read after the scroll, so a match shows the filter
        // ran again instead of the old output being kept.
        std::vector<float> expected = pane->series();
        QVERIFY(filter_pane(expected, pane->channel().sps, hp).ok());
        QVERIFY(pane->filtered());
        QCOMPARE(pane->processed(), expected);
    }

    void a_pane_starts_with_the_filter_record_of_its_channel() {
        make_window();
        std::vector<ChannelDescription> selected = channels(1);
        // Only channel 1 carries its own record; the others keep the default.
        selected[1].filter.type = kHighPass;
        selected[1].filter.low = 3.0f;
        selected[1].filter.low_text = "3";
        show(selected);
        TracePane* pane = window->panes()[1];
        QCOMPARE(pane->filter_record(), selected[1].filter);
        QCOMPARE(window->panes()[0]->filter_record(), default_filter_record());
        window->toggle_active(*pane);
        std::optional<FilterRecord> shown;
        // Returning false stands for a cancelled page; the hook only records the record it was
        // given.
        window->hooks().edit_filter = [&](FilterRecord& r) {
            shown = r;
            return false;
        };
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33126));
        QCOMPARE(shown, std::optional<FilterRecord>(selected[1].filter));
        QVERIFY(!pane->has_processed());  // cancelled
    }

    void filters_that_do_not_fit_the_panes_are_refused_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<float>("low");
        QTest::addColumn<float>("high");
        QTest::addColumn<int>("order");
        QTest::addColumn<QString>("message");
        // At 100 samples per second the Nyquist frequency is 50 Hz: 60 Hz lies above it, and a
        // low-pass at exactly 50 Hz is refused too.
        QTest::newRow("upper cut-off above Nyquist") << int(kBandPass) << 1.0f << 60.0f << 4
                                                     << "does not lie below the Nyquist frequency";
        QTest::newRow("low-pass at Nyquist") << int(kLowPass) << 0.0f << 50.0f << 4
                                             << "does not lie below the Nyquist frequency";
        QTest::newRow("low above high") << int(kBandReject) << 5.0f << 1.0f << 4 << "lies above the upper one";
        QTest::newRow("order 0") << int(kBandPass) << 1.0f << 5.0f << 0 << "order 0 lies outside 1 to 10";
        // Type 1000 matches no filter design.
        QTest::newRow("conversion code") << 1000 << 1.0f << 5.0f << 4 << "has no filter design";
    }
    void filters_that_do_not_fit_the_panes_are_refused() {
        QFETCH(int, type);
        QFETCH(float, low);
        QFETCH(float, high);
        QFETCH(int, order);
        QFETCH(QString, message);
        make_window();
        show(channels(1));
        TracePane* pane = window->panes()[0];
        window->toggle_active(*pane);
        FilterRecord record = default_filter_record();
        record.type = type;
        record.low = low;
        record.high = high;
        record.order = order;
        // Overwrites the record and returns true, as if the page were accepted with these values.
        window->hooks().edit_filter = [&](FilterRecord& r) {
            r = record;
            return true;
        };
        // Cleared so exactly one message box from this command is counted.
        messenger.boxes.clear();
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 32704));
        QVERIFY(!pane->has_processed());
        QVERIFY(!pane->filtered());
        QCOMPARE(static_cast<int>(messenger.boxes.size()), 1);
        QVERIFY2(QString::fromStdString(messenger.boxes[0].text).contains(message), messenger.boxes[0].text.c_str());
        // A refused filter also leaves busy cleared.
        QVERIFY(!TracePane::busy);
    }

    void the_filter_page_checks_its_fields_data() {
        QTest::addColumn<QString>("low");
        QTest::addColumn<QString>("high");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("message");
        // An empty message means accepted: "0." and "5." with trailing dots parse, and equal
        // cut-offs pass.
        QTest::newRow("the defaults") << "0." << "5." << "6" << "";
        QTest::newRow("equal cut-offs") << "2" << "2" << "3" << "";
        QTest::newRow("low above high") << "5" << "1" << "4" << "The low frequency must not lie above the upper frequency.";
        QTest::newRow("negative") << "-1" << "5" << "4" << "Enter both frequencies as numbers of 0 Hz or more.";
        QTest::newRow("not a number") << "1" << "abc" << "4" << "Enter both frequencies as numbers of 0 Hz or more.";
        // 1e999 overflows a double to infinity and is refused like negative and non-numeric input.
        QTest::newRow("infinite") << "1" << "1e999" << "4" << "Enter both frequencies as numbers of 0 Hz or more.";
        QTest::newRow("order 0") << "1" << "5" << "0" << "Please enter an integer between 1 and 10.";
        QTest::newRow("order 11") << "1" << "5" << "11" << "Please enter an integer between 1 and 10.";
        // The order must be whole: 2.5 fails like 0 and 11.
        QTest::newRow("order not whole") << "1" << "5" << "2.5" << "Please enter an integer between 1 and 10.";
    }
    void the_filter_page_checks_its_fields() {
        QFETCH(QString, low);
        QFETCH(QString, high);
        QFETCH(QString, order);
        QFETCH(QString, message);
        const Status s = check_filter_page(low.toStdString(), high.toStdString(), order.toStdString());
        QCOMPARE(QString::fromStdString(s.message()), message);
    }

    void the_filter_page_stays_on_bad_input_and_applies_to_the_active_panes() {
        make_window();
        show(channels(1));
        TracePane* pane = window->panes()[1];
        window->toggle_active(*pane);
        messenger.boxes.clear();
        int attempts = 0;
        // Low above high first: the page beeps, says why and stays; then a
        // low-pass of order 3 at 4 Hz, causal.
        std::function<void()> drive = [&] {
            // The page is modal, so the dispatch below blocks inside it; this callback polls every
            // 10 ms until the page is up, then drives it from within the page's event loop.
            auto* page = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!page) return QTimer::singleShot(10, drive);
            ++attempts;
            page->findChild<QLineEdit*>("101")->setText("6");
            page->findChild<QLineEdit*>("102")->setText("4");
            QTest::keyClick(page, Qt::Key_Return);
            // After the refused Return with 6 above 4, the page is still shown.
            QVERIFY(page->isVisible());
            page->findChild<QRadioButton*>("701")->click();
            // Choosing 701 disables field 101.
            QVERIFY(!page->findChild<QLineEdit*>("101")->isEnabled());
            page->findChild<QLineEdit*>("101")->setText("0");
            page->findChild<QLineEdit*>("704")->setText("3");
            // Unchecking 705 is what the zero_phase check below expects to be false.
            page->findChild<QCheckBox*>("705")->setChecked(false);
            QTest::keyClick(page, Qt::Key_Return);
        };
        QTimer::singleShot(10, drive);
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 32704));
        // One attempt shows the page stayed open across the refused Return instead of reopening.
        QCOMPARE(attempts, 1);
        QCOMPARE(static_cast<int>(messenger.boxes.size()), 1);
        QCOMPARE(messenger.boxes[0].text, std::string("The low frequency must not lie above the upper frequency."));
        const FilterRecord r = pane->filter_record();
        QCOMPARE(r.type, int(kLowPass));
        QCOMPARE(r.high, 4.0f);
        // The stored text keeps the "4" exactly as typed.
        QCOMPARE(r.high_text, std::string("4"));
        QCOMPARE(r.order, 3);
        QVERIFY(!r.zero_phase);
        std::vector<float> expected = pane->series();
        QVERIFY(filter_pane(expected, pane->channel().sps, r).ok());
        QCOMPARE(pane->processed(), expected);
    }

    void the_filter_page_selects_and_removes_stored_filters() {
        make_window();
        show(channels(1));
        TracePane* pane = window->panes()[0];
        window->toggle_active(*pane);
        FilterRecord stored[3] = {default_filter_record(), default_filter_record(), default_filter_record()};
        stored[1].type = kBandReject;
        stored[1].low_text = "2.5";
        stored[1].high_text = "7";
        stored[1].order = 5;
        stored[1].zero_phase = false;
        QVERIFY(save_named_filter(ctx->user_settings, "A", stored[0]).ok());
        QVERIFY(save_named_filter(ctx->user_settings, "B", stored[1]).ok());
        QVERIFY(save_named_filter(ctx->user_settings, "C", stored[2]).ok());
        QStringList after_removals;
        std::function<void()> drive = [&] {
            auto* page = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!page) return QTimer::singleShot(10, drive);
            auto* list = page->findChild<QListWidget*>("1157");
            // Three stored filters listed, the first row current.
            QCOMPARE(list->count(), 3);
            QCOMPARE(list->currentRow(), 0);
            list->setCurrentRow(1);
            page->findChild<QPushButton*>("1086")->click();  // Select "B"
            QCOMPARE(page->findChild<QLineEdit*>("101")->text(), QString("2.5"));
            // Selecting B checks radio 703 for its type.
            QVERIFY(page->findChild<QRadioButton*>("703")->isChecked());
            page->findChild<QPushButton*>("1085")->click();  // Remove "B": "C" takes its row
            after_removals << list->currentItem()->text();
            page->findChild<QPushButton*>("1085")->click();  // Remove "C": the last row, "A"
            after_removals << list->currentItem()->text();
            // Return accepts the fields that Select filled from B.
            QTest::keyClick(page, Qt::Key_Return);
        };
        QTimer::singleShot(10, drive);
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 32704));
        QCOMPARE(after_removals, QStringList({"C", "A"}));
        // Removals reach the settings at once: only A remains.
        QCOMPARE(named_filters(ctx->user_settings), std::vector<std::string>{"A"});
        FilterRecord expected = stored[1];
        // The pane's record takes low and high parsed from B's texts, 2.5 and 7.
        expected.low = 2.5f;
        expected.high = 7.0f;
        QCOMPARE(pane->filter_record(), expected);
        QVERIFY(pane->filtered());
    }

    void real_seismograms_from_the_shared_sample_set() {
        const std::string folder = std::string(KRO_SHARED_DATA_DIR) + "/css";
        // Skipped, not failed, when the folder lacks the table.
        if (!std::filesystem::exists(folder + "/test_css.wfdisc")) QSKIP("the shared CSS 3.0 sample set is absent");
        make_window();
        test::CssTestSource css(folder);
        window->set_channel_source(&css);
        show(css.channels(), {1296474900.0, 60.0});
        // The sample table gives six panes here.
        QCOMPARE(window->panes().size(), std::size_t{6});
        const TracePane* be = nullptr;
        const TracePane* le = nullptr;
        for (const TracePane* p : window->panes()) {
            if (p->channel().chan != "HHZ") continue;
            (p->channel().sta == "TESTbe" ? be : le) = p;
        }
        QVERIFY(be && le);
        QCOMPARE(be->data().count(), std::size_t{1});
        // The shown minute lies in one block of 4800 samples.
        QCOMPARE(be->data().block(0).count(), 4800);
        QVERIFY(be->data().block(0).samples == le->data().block(0).samples);  // the same samples in both byte orders
        // The drawn pane shows its trace: many pixels in the trace colour.
        QImage image = window->panes().front()->grab().toImage().convertToFormat(QImage::Format_RGB32);
        int trace_pixels = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) trace_pixels += image.pixel(x, y) == kRawTraceColor.rgb();
        // More trace-coloured pixels than the image is wide, so the trace covers at least about
        // one pixel per column.
        QVERIFY2(trace_pixels > image.width(), qPrintable(QString::number(trace_pixels)));
    }
};

}  // namespace kro

// QTEST_MAIN creates the QApplication and runs every private slot; the .moc include is needed
// because this Q_OBJECT class is declared in the .cpp file.
QTEST_MAIN(kro::WaveformWindowTest)
#include "waveform_window_test.moc"
