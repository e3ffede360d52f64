// The STA/LTA detectors of the waveform window on the demo event: the
// sheet "Detector parms" run on the active panes, the "D" marks, the
// detections against the headless detector, several panes at once, and
// the values the sheet refuses.

#include <QApplication>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <functional>

#include "app/build_main_frame.hpp"
#include "core/messenger.hpp"
#include "demo/demo_event.hpp"
#include "demo/demo_waveforms.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/processing/detector_commands.hpp"
#include "gui/processing/detector_sheet.hpp"
#include "gui/waveform/waveform_window.hpp"

namespace kro {

namespace {

// The demo event's seismograms as the demo installs them: the whole record
// of each channel, from two minutes before the origin.
class DemoSource final : public ChannelSource {
public:
    explicit DemoSource(std::vector<DemoArrival> arrivals) : arrivals_(std::move(arrivals)) {}

    Status load(const ChannelDescription& channel, EpochTime, double, KRODataBlockArray& out) override {
        out.clear();
        out.set_names(channel.sta, channel.chan);
        const auto count = static_cast<std::size_t>(kDemoRecordSeconds * kDemoSps);
        const DemoTraces traces =
            demo_traces(arrivals_.at(static_cast<std::size_t>(channel.station_index)), kDemoEvent,
                        demo_record_start(), count, kDemoSps);
        const std::vector<std::int32_t>& counts = channel.chan == "HHZ" ? traces.z : channel.chan == "HHN" ? traces.n : traces.e;
        KRODataBlock block;
        block.samples.assign(counts.begin(), counts.end());
        block.sps = kDemoSps;
        block.start = demo_record_start();
        out.append(std::move(block));
        return {};
    }

private:
    std::vector<DemoArrival> arrivals_;
};

// Runs `action` on the modal dialog that the next exec() opens.
void on_next_modal(std::function<void(QWidget*)> action) {
    QTimer::singleShot(0, qApp, [action] {
        if (QWidget* w = QApplication::activeModalWidget()) action(w);
    });
}

DetectorSheet* sheet_of(QWidget* w) { return dynamic_cast<DetectorSheet*>(w); }

// Types the three fields as the analyst would (which enables Apply).
void set_page(DetectorPage* page, const QString& lta, const QString& sta, const QString& level) {
    for (const auto& [field, text] : {std::pair{page->lta(), lta}, std::pair{page->sta(), sta}, std::pair{page->level(), level}}) {
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
}

DetectionList headless(const TracePane& pane, const DetectorParams& params) {
    CKRODetector detector;
    detector.params = params;
    const std::vector<float> samples = pane.series();
    DetectorRun run = detect_onsets(detector, samples, pane.channel().sps, pane.view().span_start);
    return run.detections;
}

std::vector<double> times(const DetectionList& list) {
    std::vector<double> out;
    for (const Detection& d : list) out.push_back(d.time);
    return out;
}

}  // namespace

class DetectorTest : public QObject {
    Q_OBJECT

    RecordingMessenger messenger;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<CommandDispatcher> dispatcher;
    std::unique_ptr<DemoSource> source;
    std::unique_ptr<WaveformWindow> window;
    std::unique_ptr<DetectorCommands> detectors;
    std::vector<DemoArrival> arrivals;
    std::vector<std::size_t> by_distance;  // demo stations, nearest first

    // The HHZ (slot 0) or other channels of demo stations, over the demo window.
    std::vector<ChannelDescription> channels(const std::vector<std::pair<std::size_t, int>>& which) const {
        std::vector<ChannelDescription> out;
        for (const auto& [station, slot] : which) {
            ChannelDescription d;
            d.sta = demo_stations().at(station).sta;
            d.chan = std::string(kDemoChannels.at(static_cast<std::size_t>(slot)));
            d.sps = kDemoSps;
            d.station_index = static_cast<int>(station);
            d.channel_index = slot;
            d.nindex = static_cast<int>(station) + 1;
            out.push_back(d);
        }
        return out;
    }
    void show(const std::vector<ChannelDescription>& selected) {
        window->set_catalogue(selected);
        window->set_selection(selected, {demo_window_start(), kDemoWindowSeconds});
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 32771));
        QCOMPARE(window->panes().size(), selected.size());
    }
    TracePane* pane(std::size_t i) const { return window->panes().at(i); }
    // The pane of a demo station's channel (the window orders the panes itself).
    TracePane* pane_of(std::size_t station, int slot) const {
        for (TracePane* p : window->panes())
            if (p->channel().station_index == static_cast<int>(station) && p->channel().channel_index == slot) return p;
        return nullptr;
    }
    void activate_only(std::vector<TracePane*> panes) {
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33208));
        for (TracePane* p : panes) window->toggle_active(*p);
    }
    // Opens the sheet (33132) and runs `action` on it.
    void with_sheet(std::function<void(DetectorSheet&)> action) {
        bool opened = false;
        on_next_modal([&](QWidget* w) {
            DetectorSheet* sheet = sheet_of(w);
            if (!sheet) return;
            opened = true;
            action(*sheet);
            if (sheet->isVisible()) sheet->reject();
        });
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33132));
        QVERIFY(opened);
    }
    // Whether column x of the pane's picture holds the marks' grey in the plot.
    static bool column_is_marked(TracePane* p, int x) {
        const QImage image = p->render();
        const PaneGeometry g = p->geometry_now();
        int grey = 0;
        for (int y = g.plot_top_y(); y < g.plot_bottom_y(); ++y)
            if (image.pixelColor(x, y) == QColor(128, 128, 128)) ++grey;
        return grey > (g.plot_bottom_y() - g.plot_top_y()) / 2;
    }

private Q_SLOTS:
    void initTestCase() {
        TravelTimeTables tables;
        tables.load(std::string(KRO_SOURCE_DIR) + "/demo/tables");
        QVERIFY(demo_arrivals(tables, kDemoEvent, arrivals).ok());
        for (std::size_t i = 0; i < arrivals.size(); ++i) by_distance.push_back(i);
        std::sort(by_distance.begin(), by_distance.end(), [&](std::size_t a, std::size_t b) {
            return arrivals[a].hypocentral_km < arrivals[b].hypocentral_km;
        });
    }

    void init() {
        messenger = RecordingMessenger{};
        ctx = std::make_unique<AppContext>(messenger);
        const auto ini = std::filesystem::temp_directory_path() / ("kro-detector-" + std::to_string(::getpid()) + ".ini");
        std::filesystem::remove(ini);
        ctx->ini.set_path(ini.string());
        dispatcher = std::make_unique<CommandDispatcher>();
        source = std::make_unique<DemoSource>(arrivals);
        window = std::make_unique<WaveformWindow>(*ctx, *dispatcher);
        window->set_channel_source(source.get());
        detectors = std::make_unique<DetectorCommands>(*window, *dispatcher, *ctx);
        detectors->install();
        window->resize(1200, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->stack_area()->resize(window->stack_area()->width(), 600);
    }
    void cleanup() {
        detectors.reset();
        window.reset();
        dispatcher.reset();
        ctx.reset();
        TracePane::busy = false;
    }

    // OK on the sheet runs the KRO detector on the active pane: the first
    // detection is the P onset of the station nearest the event, the marks
    // are those of the headless detector on the same samples, each drawn as
    // a grey line; the settings stay with the channel.
    void ok_marks_the_p_onset_of_the_nearest_station() {
        QCOMPARE(QString::fromStdString(command_prompt(33132)), QString("Load detector"));
        const std::size_t nearest = by_distance.front();
        show(channels({{nearest, 0}, {by_distance[1], 0}}));
        TracePane* p = pane_of(nearest, 0);
        TracePane* other = pane_of(by_distance[1], 0);
        QVERIFY(p && other);
        activate_only({p});
        with_sheet([](DetectorSheet& sheet) {
            QCOMPARE(sheet.windowTitle(), QString("Detector parms"));
            QCOMPARE(sheet.tabs()->tabText(0), QString("LTA/STA detector"));
            QCOMPARE(sheet.tabs()->tabText(1), QString("Velmora+LTA/STA detector"));
            QCOMPARE(sheet.page(DetectorKind::Kro)->lta()->text(), QString("10"));
            QCOMPARE(sheet.page(DetectorKind::Kro)->sta()->text(), QString("1"));
            QCOMPARE(sheet.page(DetectorKind::Kro)->level()->text(), QString("4"));
            QVERIFY(sheet.page(DetectorKind::Kro)->filter()->isEnabled());
            QVERIFY(!sheet.page(DetectorKind::Velmora)->filter()->isEnabled());
            QVERIFY(!sheet.apply_button()->isEnabled());
            QTest::keyClick(sheet.page(DetectorKind::Kro)->sta(), Qt::Key_Backspace);
            QTest::keyClicks(sheet.page(DetectorKind::Kro)->sta(), "0.5");
            QVERIFY(sheet.apply_button()->isEnabled());
            sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
            QVERIFY(!sheet.isVisible());
        });
        QVERIFY(messenger.boxes.empty());
        const DetectorParams used{10.0, 0.5, 4.0, false};
        QCOMPARE(p->detectors().kro.params, used);
        const DetectionList& found = p->detectors().detections;
        QVERIFY(!found.empty());
        QCOMPARE(times(found), times(headless(*p, used)));
        const double p_time = arrivals[nearest].p_time;
        QVERIFY2(found.front().time >= p_time - 0.05 && found.front().time <= p_time + 0.5,
                 qPrintable(QString("detection at %1 s, P at %2 s").arg(found.front().time - kDemoEvent.origin)
                                .arg(p_time - kDemoEvent.origin)));
        QCOMPARE(found.front().tlta, 10.0);
        QCOMPARE(found.front().tsta, 0.5);
        const int x = static_cast<int>(p->raw_scale().x_of(found.front().time));
        QVERIFY(column_is_marked(p, x));
        QVERIFY(!column_is_marked(p, x - 40));
        QVERIFY(other->detectors().detections.empty());  // not active
        QCOMPARE(read_detector_params(ctx->user_settings, p->channel().sta, "HHZ"), used);
        QVERIFY(std::find(messenger.status_texts.begin(), messenger.status_texts.end(), "Detecting...") !=
                messenger.status_texts.end());
        QVERIFY(!TracePane::busy);
        QVERIFY(!QApplication::overrideCursor());

        // The next pane set up for the channel starts with its settings;
        // "clear list of detections" removes the marks of the active panes.
        window->create_pane(p->channel(), {demo_window_start(), kDemoWindowSeconds});
        QCOMPARE(window->panes().back()->detectors().kro.params, used);
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 33134));
        QVERIFY(p->detectors().detections.empty());
        QVERIFY(!column_is_marked(p, x));
    }

    // Two panes in one run (in parallel) get what each gets alone, for
    // both detectors.
    void two_panes_at_once_equal_one_at_a_time() {
        show(channels({{by_distance[0], 0}, {by_distance[1], 0}, {by_distance[0], 1}}));
        for (const DetectorKind kind : {DetectorKind::Kro, DetectorKind::Velmora}) {
            std::vector<DetectionList> alone;
            std::vector<CVelmoraDetector> before;
            for (std::size_t i = 0; i < 3; ++i) before.push_back(pane(i)->detectors().velmora);
            for (std::size_t i = 0; i < 3; ++i) {
                activate_only({pane(i)});
                detectors->run(kind);
                alone.push_back(pane(i)->detectors().detections);
            }
            // The Velmora detector's DC level outlives a run: start again from where it was.
            for (std::size_t i = 0; i < 3; ++i) {
                pane(i)->take_detector_result({}, before[i]);
            }
            activate_only({pane(0), pane(1), pane(2)});
            detectors->run(kind);
            for (std::size_t i = 0; i < 3; ++i) QCOMPARE(times(pane(i)->detectors().detections), times(alone[i]));
            QVERIFY(!alone[0].empty() || !alone[1].empty() || !alone[2].empty());
        }
        QVERIFY(messenger.boxes.empty());
    }

    // Values the sheet refuses are shown and change nothing; a detector
    // that cannot run on the pane says why and keeps its marks.
    void the_sheet_refuses_bad_values() {
        show(channels({{by_distance[0], 0}}));
        TracePane* p = pane(0);
        activate_only({p});
        detectors->run(DetectorKind::Kro);
        const DetectionList kept = p->detectors().detections;
        QVERIFY(!kept.empty());
        struct Case {
            const char *lta, *sta, *level, *message;
        };
        const Case cases[] = {
            {"abc", "1", "4", "LTA must be a number"},
            {"10", "", "4", "STA must be a number"},
            {"10", "1", "nan", "The detection level must be a number"},
            {"inf", "1", "4", "LTA must be a number"},
            {"10", "10", "4", "must be shorter than LTA"},
            {"10", "20", "4", "must be shorter than LTA"},
            {"0.5", "0.1", "4", "LTA must be a number of seconds from 1 to 999"},
            {"10", "0.01", "4", "STA must be a number of seconds from 0.1 to 999"},
            {"10", "1", "0", "from 1 to 1000"},
            {"10", "1", "-4", "from 1 to 1000"},
            {"10", "1", "1e6", "from 1 to 1000"},
        };
        for (const DetectorKind kind : {DetectorKind::Kro, DetectorKind::Velmora})
            with_sheet([&](DetectorSheet& sheet) {
                sheet.tabs()->setCurrentIndex(kind == DetectorKind::Kro ? 0 : 1);
                for (const Case& c : cases) {
                    set_page(sheet.page(kind), c.lta, c.sta, c.level);
                    messenger.boxes.clear();
                    sheet.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
                    QVERIFY2(sheet.isVisible(), c.message);
                    QCOMPARE(messenger.boxes.size(), std::size_t{1});
                    QVERIFY2(messenger.boxes[0].text.find(c.message) != std::string::npos, messenger.boxes[0].text.c_str());
                    QCOMPARE(messenger.boxes[0].icon, MessageIcon::Error);
                }
            });
        QCOMPARE(times(p->detectors().detections), times(kept));
        QCOMPARE(p->detectors().kro.params, DetectorParams{});
        QVERIFY(!ctx->user_settings.get_text("KRO\\Detector\\" + p->channel().sta + "\\HHZ", "Tlta"));

        // Windows the three minutes shown cannot fill; the filter without a
        // filtered trace. Apply leaves the sheet open.
        with_sheet([&](DetectorSheet& sheet) {
            set_page(sheet.page(DetectorKind::Kro), "999", "1", "4");
            messenger.boxes.clear();
            sheet.apply_button()->click();
            QCOMPARE(messenger.boxes.size(), std::size_t{1});
            QVERIFY2(messenger.boxes[0].text.find("too short for the detector windows") != std::string::npos,
                     messenger.boxes[0].text.c_str());
            set_page(sheet.page(DetectorKind::Kro), "10", "1", "4");
            sheet.page(DetectorKind::Kro)->filter()->setChecked(true);
            messenger.boxes.clear();
            sheet.apply_button()->click();
            QCOMPARE(messenger.boxes.size(), std::size_t{1});
            QCOMPARE(messenger.boxes[0].text, std::string("No filtered data"));
            QVERIFY(sheet.isVisible());
            QCOMPARE(times(p->detectors().detections), times(kept));

            // "Clear the list of detections" clears them and enables Apply.
            QVERIFY(!sheet.apply_button()->isEnabled());
            sheet.page(DetectorKind::Kro)->clear_button()->click();
            QVERIFY(p->detectors().detections.empty());
            QVERIFY(sheet.apply_button()->isEnabled());
        });
        QVERIFY(!TracePane::busy);
    }

    // With the filter flag the KRO detector reads the filtered trace.
    void the_filter_flag_reads_the_filtered_trace() {
        show(channels({{by_distance[0], 0}}));
        TracePane* p = pane(0);
        activate_only({p});
        FilterRecord bp;
        bp.low = 1.0f;
        bp.high = 10.0f;
        bp.low_text = "1";
        bp.high_text = "10";
        window->apply_filter(bp);
        QVERIFY(p->filtered());
        const DetectorParams params{10.0, 1.0, 4.0, true};
        detectors->set_params(DetectorKind::Kro, params);
        detectors->run(DetectorKind::Kro);
        QVERIFY(messenger.boxes.empty());
        CKRODetector detector;
        detector.params = params;
        const DetectorRun expected = detect_onsets(detector, p->processed(), p->processed_rate(), p->view().span_start);
        QVERIFY(!expected.detections.empty());
        QCOMPARE(times(p->detectors().detections), times(expected.detections));
    }

    // The frame gives the commands their handlers: the menu items are enabled.
    void the_main_frame_handles_the_detector_commands() {
        QtMessenger quiet;
        quiet.set_unattended(true);
        const auto frame_owner = build_main_frame(*ctx, quiet);
        MainFrame& frame = *frame_owner;
        for (int id : {33132, 33134}) QVERIFY(frame.dispatcher().enabled(Receiver::Waveform, id));
    }
};

}  // namespace kro

QTEST_MAIN(kro::DetectorTest)
#include "detector_test.moc"
