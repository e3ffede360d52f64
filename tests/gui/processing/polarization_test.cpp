// The polarization commands in the workstation on a private SQLite
// database: the azimuth by three components of a synthetic plane P wave
// and its storage with the pick, the messages when components, interval,
// rates or data are missing, the sliding-window diagrams against the
// headless computation, and the particle-motion window.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <numbers>

#include "app/build_main_frame.hpp"
#include "core/messenger.hpp"
#include "db/schema.hpp"
#include "db/stations.hpp"
#include "display/workstation.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/phases/phase_list_window.hpp"
#include "gui/processing/particle_motion_window.hpp"
#include "gui/processing/polarization_commands.hpp"
#include "phases/phase_list_rows.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

constexpr double kStart = 1623467850.0;  // span start of every pane
constexpr double kLength = 20.0;
constexpr double kOnset = kStart + 8.0;  // the P wavelet's peak
constexpr double kRadians = std::numbers::pi / 180.0;

// A plane P wave: a Ricker wavelet of 5 Hz moving the ground along the
// ray, up and away from the source (down and towards it with polarity -1),
// arriving from the back azimuth at the incidence angle from the
// vertical; with a constant offset per channel and a little independent
// noise.
class PlaneWaveSource final : public ChannelSource {
public:
    // Angles are in degrees and converted with kRadians in load; polarity multiplies the whole
    // wavelet, so -1 flips the motion on all three components at once.
    double back_azimuth = 60.0, incidence = 30.0, polarity = 1.0;
    std::string missing;  // a channel without data
    std::string flat;     // a channel of zeros

    // Gives one block per call from t0 over duration at the channel's rate. Each channel's last
    // letter picks its share of the ray: with back azimuth 60 and incidence 30, Z gets cos 30 =
    // 0.866, N gets -sin 30 * cos 60 = -0.25 and E gets -sin 30 * sin 60 = -0.433. The horizontal
    // part thus points away from the back azimuth.
    Status load(const ChannelDescription& channel, EpochTime t0, double duration, KRODataBlockArray& out) override {
        out.clear();
        out.set_names(channel.sta, channel.chan);
        // The missing channel still returns success and keeps its names, but holds no block, so
        // the workstation sees a channel without data rather than a failed load.
        if (channel.chan == missing) return {};
        const double sps = channel.sps;
        const double baz = back_azimuth * kRadians, inc = incidence * kRadians;
        const char component = channel.chan.back();
        const double direction = component == 'Z'   ? std::cos(inc)
                                 : component == 'N' ? -std::sin(inc) * std::cos(baz)
                                                    : -std::sin(inc) * std::sin(baz);
        KRODataBlock block;
        block.sps = sps;
        block.start = t0;
        // The count is truncated: 20 s at 100 samples per second gives 2000 samples, and the same
        // span at 50 gives 1000.
        block.samples.resize(static_cast<std::size_t>(duration * sps));
        // Seeding from the component letter gives each channel its own noise sequence. The noise
        // is also repeatable, so a reload yields the same samples.
        std::uint32_t state = 12345u + static_cast<std::uint32_t>(component);
        for (std::size_t k = 0; k < block.samples.size(); ++k) {
            // tau is zero at kOnset, where the wavelet is 1 and the amplitude peaks at 1000 times
            // the direction share.
            const double tau = t0 + static_cast<double>(k) / sps - kOnset;
            const double a = std::numbers::pi * 5.0 * tau;
            const double wavelet = (1.0 - 2.0 * a * a) * std::exp(-a * a);
            state = state * 1664525u + 1013904223u;
            // The top 24 bits of the linear congruential state divided by 2^24 give a value in [0,
            // 1). Centring and scaling then keep the noise within plus or minus 5, far below the
            // wavelet.
            const double noise = (static_cast<double>(state >> 8) / 16777216.0 - 0.5) * 10.0;
            // The constant 200 offsets every non-flat channel. The flat channel is exactly zero,
            // with neither offset nor noise.
            block.samples[k] = channel.chan == flat ? 0.0f
                                                    : static_cast<float>(200.0 + polarity * 1000.0 * direction * wavelet +
                                                                         noise);
        }
        out.append(std::move(block));
        return {};
    }
};

// Inserts the site and its HHZ, HHN and HHE channels with channel indexes 0, 1 and 2, so sps[i] is
// the rate of the i-th of these.
void add_station(Connection& c, const std::string& sta, int nindex, std::array<double, 3> sps) {
    SiteRow site;
    site.sta = sta;
    site.ngroups = 8;
    site.lat = 48.0;
    site.lon = 11.0;
    site.nindex = nindex;
    insert_site(c, site);
    int i = 0;
    for (const char* chan : {"HHZ", "HHN", "HHE"}) {
        SiteChanRow row;
        row.sta = sta;
        row.chan = chan;
        row.sps = sps[static_cast<std::size_t>(i)];
        row.ngroup = 1;
        row.chanindex = i++;
        insert_sitechan(c, row);
    }
}

// Runs `action` on the modal dialog that the next exec() opens.
void on_next_modal(std::function<void(QWidget*)> action) {
    // A zero-delay timer fires only once the event loop runs, which happens inside the dialog's
    // exec(). A nested call made from within action therefore targets the next dialog, such as the
    // result opened by a click. If no modal widget is active when it fires, nothing is done.
    QTimer::singleShot(0, qApp, [action] {
        if (QWidget* w = QApplication::activeModalWidget()) action(w);
    });
}

// The button is looked up by its object name.
void click(QWidget* dialog, const char* button) { QTest::mouseClick(dialog->findChild<QPushButton*>(button), Qt::LeftButton); }

}  // namespace

class PolarizationTest : public QObject {
    Q_OBJECT

    fs::path folder;
    // Records every message box and beep raised through the context, so tests can compare texts,
    // icons and beep counts.
    RecordingMessenger messenger;
    // Set to unattended in init and handed to build_main_frame separately from the recording
    // messenger.
    QtMessenger quiet;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<MainFrame> frame;
    PlaneWaveSource source;

    WaveformWindow& waveforms() { return frame->waveforms(); }
    int phase(const char* name) { return ws->travel_times.names.phase_index(name); }
    // Yields nullptr when no pane shows that station and channel, which the tests check before
    // using the panes.
    TracePane* pane_of(const std::string& sta, const std::string& chan) {
        for (TracePane* p : waveforms().panes())
            if (p->channel().sta == sta && p->channel().chan == chan) return p;
        return nullptr;
    }
    std::vector<std::string> box_texts() const {
        std::vector<std::string> texts;
        for (const auto& b : messenger.boxes) texts.push_back(b.text);
        return texts;
    }

    // The three channels of a station (index), shown and activated Z, N, E:
    // the E pane is main.
    std::array<TracePane*, 3> show_station(int station, const std::string& sta) {
        // All three slots of the station are selected and given the same 20 s window from kStart,
        // so every pane covers the wavelet's peak.
        for (int slot = 0; slot < 3; ++slot) {
            ws->stations.set_selected(station, slot, true);
            set_window(ws->stations.at(station), kStart, kLength);
        }
        // The panes are looked up by station and channel after this command, and activated in Z,
        // N, E order.
        frame->run_command(Receiver::Waveform, 32771);
        std::array<TracePane*, 3> zne = {pane_of(sta, "HHZ"), pane_of(sta, "HHN"), pane_of(sta, "HHE")};
        for (TracePane* p : zne)
            if (p) waveforms().toggle_active(*p);
        return zne;
    }
    // Drags from t1 to t2 across the middle of the pane's plot.
    void drag(TracePane* p, double t1, double t2) {
        // Converts times to pixels with the pane's current scale. The frame must already be shown
        // and sized, which init ensures, or the positions are meaningless.
        const TraceScale s = p->raw_scale();
        const int y = (p->geometry_now().plot_top_y() + p->geometry_now().plot_bottom_y()) / 2;
        const QPoint a(static_cast<int>(s.x_of(t1)), y), b(static_cast<int>(s.x_of(t2)), y);
        QTest::mousePress(p, Qt::LeftButton, {}, a);
        // The intermediate move makes the press and release a drag across the plot rather than a
        // plain click.
        QTest::mouseMove(p, QPoint((a.x() + b.x()) / 2, y));
        QTest::mouseMove(p, b);
        QTest::mouseRelease(p, Qt::LeftButton, {}, b);
    }
    void add_pick(int station, int slot, const char* name) {
        SEISMIC_PHASE p;
        p.station_index = station;
        p.channel_index = slot;
        p.phase_index = phase(name);
        // 0.1 s before the peak, this lies inside every interval the tests drag (peak - 0.3 to
        // peak + 0.4).
        p.time = kOnset - 0.1;
        ws->event.picks.insert_phase(p);
        // Without the notification, windows that show picks, such as the phase list, would not see
        // the new pick.
        ws->context.notifier.notify_picks_changed();
    }

private Q_SLOTS:
    void init() {
        // The process id keeps concurrent runs apart. The folder is removed first so leftovers of
        // an earlier run do not leak into this one.
        folder = fs::temp_directory_path() / ("kro-polarization-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        // Each test starts from a fresh record of boxes and beeps.
        messenger = RecordingMessenger{};
        quiet.set_unattended(true);
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        ctx->settings.data_folder = (folder / "data").string();
        ws = std::make_unique<Workstation>(*ctx);
        ws->database.main().open("Driver=SQLite3;Database=" + (folder / "main.sqlite").string() + ";");
        QVERIFY(create_schema(ws->database.main(), SchemaKind::Main));
        // FUR has all three channels at 100 samples per second. BUG has its N channel at 50, which
        // the rate-mismatch check relies on.
        add_station(ws->database.main(), "FUR", 1, {100.0, 100.0, 100.0});
        add_station(ws->database.main(), "BUG", 2, {100.0, 50.0, 100.0});
        ws->reload_stations(kStart);
        // Called after reload_stations so the event's per-station values match the station count
        // just loaded.
        ws->event.size_station_values(ws->stations.count());
        // Resets the wave parameters and the missing and flat channels a previous test may have
        // changed.
        source = PlaneWaveSource{};
        frame = build_main_frame(*ctx, quiet, ws.get());
        waveforms().set_channel_source(&source);
        frame->resize(1200, 900);
        frame->show();
        // Waiting for exposure gives the panes real geometry before any drag computes pixel
        // positions.
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }
    void cleanup() {
        // Destroyed in reverse order of creation: the frame uses the workstation and both use the
        // context.
        frame.reset();
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    void every_polarization_command_has_a_handler() {
        for (int id : {22, 37, 38, 32711}) QVERIFY(frame->dispatcher().handles(Receiver::Waveform, id));
        QVERIFY(frame->dispatcher().handles(Receiver::Frame, 43));
    }

    void azimuth_of_a_plane_p_wave_is_stored_with_the_pick_data() {
        QTest::addColumn<double>("back_azimuth");
        QTest::addColumn<double>("incidence");
        QTest::addColumn<double>("polarity");
        // Each row gives back azimuth, incidence and polarity in degrees. They cover each
        // horizontal quadrant and a negative-polarity case.
        QTest::newRow("NE, steep, up") << 60.0 << 30.0 << 1.0;
        QTest::newRow("SW, shallow, up") << 235.0 << 55.0 << 1.0;
        QTest::newRow("NW, dilatation") << 320.0 << 20.0 << -1.0;
        QTest::newRow("due south") << 180.0 << 40.0 << 1.0;
    }
    void azimuth_of_a_plane_p_wave_is_stored_with_the_pick() {
        QFETCH(double, back_azimuth);
        QFETCH(double, incidence);
        QFETCH(double, polarity);
        source.back_azimuth = back_azimuth;
        source.incidence = incidence;
        source.polarity = polarity;
        const auto zne = show_station(0, "FUR");
        QVERIFY(zne[0] && zne[1] && zne[2]);
        QVERIFY(zne[2]->is_main());
        // The pick is on slot 0 (HHZ), yet the azimuth must reach it although the interval is
        // dragged in the E pane.
        add_pick(0, 0, "P");  // on HHZ, while the main pane is HHE
        // The S pick shares the station and slot, so the check at the end shows that only the
        // phase chosen in the dialog receives the azimuth.
        add_pick(0, 0, "S");
        drag(zne[2], kOnset - 0.3, kOnset + 0.4);
        QVERIFY(zne[2]->interval().present);

        QString shown_azimuth;
        on_next_modal([&](QWidget* w) {
            QCOMPARE(w->windowTitle(), QString("Parameters"));
            // Names take the form d plus the pane's screen number. Here Z fills z_name and the
            // main E pane fills y_name.
            QCOMPARE(w->findChild<QLineEdit*>("z_name")->text(), QString("d%1").arg(zne[0]->number()));
            QCOMPARE(w->findChild<QLineEdit*>("y_name")->text(), QString("d%1").arg(zne[2]->number()));
            auto* combo = w->findChild<QComboBox*>("phase");
            combo->setCurrentIndex(combo->findText("P"));
            on_next_modal([&](QWidget* result) {
                QCOMPARE(result->windowTitle(), QString("Azimuth"));
                shown_azimuth = result->findChild<QLineEdit*>("azimuth")->text();
                click(result, "ok");
            });
            // Clicking calculate opens the Azimuth result, which the nested handler accepts with
            // ok.
            click(w, "calculate");
        });
        QVERIFY(frame->run_command(Receiver::Waveform, 32711));
        // On failure, the first box text becomes the message.
        QVERIFY2(messenger.boxes.empty(), messenger.boxes.empty() ? "" : messenger.boxes.front().text.c_str());

        const SEISMIC_PHASE* p = ws->event.picks.find_phase(0, 0, phase("P"));
        QVERIFY(p);
        QCOMPARE(p->azimuth_valid, 1);
        // remainder folds the difference into [-180, 180]: an azimuth of 359.6 against 0 gives
        // -0.4, not 359.6.
        const double off = std::remainder(p->azimuth - back_azimuth, 360.0);
        QVERIFY2(std::abs(off) < 1.0, qPrintable(QString("azimuth %1, expected %2").arg(p->azimuth).arg(back_azimuth)));
        QVERIFY2(std::abs(p->emergence_angle - incidence) < 1.0, qPrintable(QString::number(p->emergence_angle)));
        QVERIFY(p->rectilinearity > 0.95f);
        // The result dialog shows the stored azimuth to one decimal.
        QCOMPARE(shown_azimuth, QString::number(p->azimuth, 'f', 1));
        QCOMPARE(ws->event.picks.find_phase(0, 0, phase("S"))->azimuth_valid, 0);
        // The phase list shows the azimuth.
        QTreeWidget* rows = frame->child_window<PhaseListWindow>(Receiver::PhaseList)->list();
        bool listed = false;
        // listed is overwritten for each row whose phase is P, so the last such row decides.
        for (int i = 0; i < rows->topLevelItemCount(); ++i)
            if (rows->topLevelItem(i)->text(static_cast<int>(PhaseColumn::Phase)) == "P")
                listed = rows->topLevelItem(i)->text(static_cast<int>(PhaseColumn::Azimuth)) ==
                         QString::asprintf("%.1f", p->azimuth);
        QVERIFY(listed);
    }

    // Cancel in the Azimuth result must leave the pick's azimuth_valid at 0 even though the
    // calculation ran.
    void cancel_in_the_result_stores_nothing() {
        const auto zne = show_station(0, "FUR");
        add_pick(0, 0, "P");
        drag(zne[2], kOnset - 0.3, kOnset + 0.4);
        on_next_modal([](QWidget* w) {
            on_next_modal([](QWidget* result) { click(result, "cancel"); });
            click(w, "calculate");
        });
        QVERIFY(frame->run_command(Receiver::Waveform, 32711));
        QCOMPARE(ws->event.picks.find_phase(0, 0, phase("P"))->azimuth_valid, 0);
    }

    void missing_components_interval_rates_and_data_are_told() {
        // Two components only.
        auto zne = show_station(0, "FUR");
        // Deactivating E leaves only Z and N active.
        waveforms().toggle_active(*zne[2]);
        QVERIFY(frame->run_command(Receiver::Waveform, 32711));
        QCOMPARE(box_texts(), std::vector<std::string>{"Three windows not selected to calculate azimuth."});
        QCOMPARE(messenger.boxes.back().icon, MessageIcon::Error);

        // Three components without a selection in the main one.
        messenger.boxes.clear();
        // E is active again, but no interval has been dragged in it yet.
        waveforms().toggle_active(*zne[2]);
        QVERIFY(frame->run_command(Receiver::Waveform, 32711));
        QCOMPARE(box_texts(), std::vector<std::string>{"No selection of time interval in main window"});
        // None of the three is main.
        messenger.boxes.clear();
        // Clearing main on every pane, not only the three, ensures no active pane is main.
        for (TracePane* p : waveforms().panes()) p->set_main(false);
        QVERIFY(frame->run_command(Receiver::Waveform, 32711));
        QCOMPARE(box_texts(), std::vector<std::string>{"Main window is not among selected to be used in azimuth calculation."});

        // The converted signal of panes that have none.
        messenger.boxes.clear();
        // Restores E as main so the following calls get past the main-pane checks.
        waveforms().set_main_pane(*zne[2]);
        drag(zne[2], kOnset - 0.3, kOnset + 0.4);
        on_next_modal([](QWidget* w) {
            w->findChild<QCheckBox*>("converted")->setChecked(true);
            // With converted checked, the x component's name starts with t instead of d.
            QVERIFY(w->findChild<QLineEdit*>("x_name")->text().startsWith("t"));
            click(w, "calculate");
            // After the error the Parameters dialog is still open, so cancel closes it and the
            // command returns.
            click(w, "cancel");
        });
        QVERIFY(frame->run_command(Receiver::Waveform, 32711));
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
        QVERIFY(messenger.boxes[0].text.find("has no converted signal") != std::string::npos);

        // No pick of the chosen phase: told, nothing stored. The check box
        // was remembered: uncheck it.
        messenger.boxes.clear();
        on_next_modal([](QWidget* w) {
            QVERIFY(w->findChild<QCheckBox*>("converted")->isChecked());
            w->findChild<QCheckBox*>("converted")->setChecked(false);
            // This test adds no picks, so the result's ok finds no P pick and picks stay empty.
            on_next_modal([](QWidget* result) { click(result, "ok"); });
            click(w, "calculate");
        });
        QVERIFY(frame->run_command(Receiver::Waveform, 32711));
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
        QVERIFY(messenger.boxes[0].text.find("the azimuth is not stored") != std::string::npos);
        QCOMPARE(ws->event.picks.count(), 0);

        // An interval of two samples, a flat component, a component without data.
        struct Fault {
            const char* missing;
            const char* flat;
            double length;  // s
            const char* message;
        };
        // At 100 samples per second, 0.015 s spans too few samples. The other two faults use a 0.7
        // s interval around the peak.
        for (const Fault& f : {Fault{"", "", 0.015, "select a longer interval (at least 3 samples)"},
                               Fault{"", "HHN", 0.7, "its polarization cannot be measured"},
                               Fault{"HHE", "", 0.7, "(FUR:HHE) holds no data over its time span"}}) {
            messenger.boxes.clear();
            source.missing = f.missing;
            source.flat = f.flat;
            for (TracePane* p : zne) {
                // Reloading and rebuilding make the panes take up the source's new missing and
                // flat channels.
                p->reload();
                p->rebuild();
            }
            // The interval is set directly, so it does not depend on the pane's pixel scale.
            zne[2]->set_interval(interval_from_times(kOnset - 0.3, kOnset - 0.3 + f.length, 100.0));
            on_next_modal([](QWidget* w) {
                click(w, "calculate");
                click(w, "cancel");
            });
            QVERIFY(frame->run_command(Receiver::Waveform, 32711));
            QCOMPARE(messenger.boxes.size(), std::size_t{1});
            QVERIFY2(messenger.boxes[0].text.find(f.message) != std::string::npos, messenger.boxes[0].text.c_str());
        }
        // Restores full data on all channels for the BUG part that follows.
        source.missing = source.flat = "";

        // Components at 100 and 50 samples per second.
        messenger.boxes.clear();
        // The beep count is reset so the mismatch can be shown to beep exactly once.
        messenger.beeps = 0;
        zne = show_station(1, "BUG");
        drag(zne[2], kOnset - 0.3, kOnset + 0.4);
        on_next_modal([](QWidget* w) {
            click(w, "calculate");
            click(w, "cancel");
        });
        QVERIFY(frame->run_command(Receiver::Waveform, 32711));
        QCOMPARE(box_texts(), std::vector<std::string>{"Channels have different frequencies of discretization"});
        QCOMPARE(messenger.beeps, 1);

        // The sliding window and the particle motion say the same.
        messenger.boxes.clear();
        on_next_modal([](QWidget* w) {
            click(w, "apply");
            click(w, "exit");
        });
        // The sliding window with apply meets the same rate check as the azimuth and leaves no
        // processed signal in the main pane.
        QVERIFY(frame->run_command(Receiver::Waveform, 38));
        QCOMPARE(box_texts(), std::vector<std::string>{"Channels have different frequencies of discretization"});
        QVERIFY(!zne[2]->has_processed());
    }

    void sliding_window_diagrams_equal_the_headless_computation_data() {
        QTest::addColumn<int>("command");
        QTest::addColumn<int>("measure");
        // Each row pairs a command with the measure the headless sliding_polarization must compute
        // to match the diagram.
        QTest::newRow("planarity") << 38 << static_cast<int>(PolarizationMeasure::Planarity);
        QTest::newRow("rectilinearity") << 22 << static_cast<int>(PolarizationMeasure::Rectilinearity);
        QTest::newRow("azimuth") << 37 << static_cast<int>(PolarizationMeasure::Azimuth);
    }
    void sliding_window_diagrams_equal_the_headless_computation() {
        QFETCH(int, command);
        QFETCH(int, measure);
        const auto zne = show_station(0, "FUR");
        TracePane* main = waveforms().main_pane();
        QCOMPARE(main, zne[2]);
        on_next_modal([&](QWidget* w) {
            QCOMPARE(w->findChild<QLineEdit*>("z_name")->text(), QString("d%1").arg(zne[0]->number()));
            QCOMPARE(w->findChild<QLineEdit*>("x_name")->text(), QString("d%1").arg(zne[1]->number()));
            // The dialog opens with length 100 and shift 10. The test switches to 40 and 8, so the
            // kept settings can be told apart from the defaults.
            QCOMPARE(w->findChild<QSpinBox*>("length")->value(), 100);
            QCOMPARE(w->findChild<QSpinBox*>("shift")->value(), 10);
            w->findChild<QSpinBox*>("length")->setValue(40);
            w->findChild<QSpinBox*>("shift")->setValue(8);
            click(w, "apply");
            click(w, "exit");
        });
        QVERIFY(frame->run_command(Receiver::Waveform, command));
        QVERIFY(messenger.boxes.empty());

        const std::vector<float> z = zne[0]->series(), x = zne[1]->series(), y = zne[2]->series();
        // The sample interval 0.01 s matches FUR's 100 samples per second. Z, N and E are passed
        // in the dialog's z, x and y order.
        const auto expected = sliding_polarization({z, 0.01}, {x, 0.01}, {y, 0.01}, {40, 8},
                                                   static_cast<PolarizationMeasure>(measure));
        QVERIFY(expected);
        QCOMPARE(main->processed(), expected->values);
        // One value per shift of 8 samples: 2000 samples give 250 values at 100 / 8 = 12.5 per
        // second.
        QCOMPARE(main->processed().size(), z.size() / 8);
        QCOMPARE(main->processed_rate(), 100.0 / 8.0);
        // The azimuth command 37 draws on a 0 to 360 scale; planarity and rectilinearity draw on 0
        // to 1.
        QCOMPARE(main->view().processed, (Limits{0.0, command == 37 ? 360.0 : 1.0}));
        QVERIFY(!main->filtered());
        // The window settings are kept for the station.
        const SlidingWindowParams kept = frame->family<PolarizationCommands>()->window_params("FUR");
        QCOMPARE(kept.length, 40);
        QCOMPARE(kept.shift, 8);
        // Drawn in red in the pane.
        const QImage picture = main->render();
        int red = 0;
        // Counting exact red pixels shows the diagram is drawn in the pane and not only stored.
        for (int yy = 0; yy < picture.height(); ++yy)
            for (int xx = 0; xx < picture.width(); ++xx)
                if (picture.pixelColor(xx, yy) == QColor(Qt::red)) ++red;
        QVERIFY(red > 100);
    }

    void a_bad_component_name_in_the_sliding_window_is_told() {
        show_station(0, "FUR");
        on_next_modal([](QWidget* w) {
            // No pane has screen number 17, so the component cannot be resolved.
            w->findChild<QLineEdit*>("x_name")->setText("d17");
            click(w, "apply");
            click(w, "exit");
        });
        QVERIFY(frame->run_command(Receiver::Waveform, 22));
        QCOMPARE(box_texts(), std::vector<std::string>{"Wrong window name: d17"});
        QVERIFY(!waveforms().main_pane()->has_processed());
    }

    void particle_motion_follows_the_dragged_selection() {
        const auto zne = show_station(0, "FUR");
        // The window already exists before command 43; the command only makes it visible.
        ParticleMotionWindow* motion = frame->family<PolarizationCommands>()->particle_motion_window();
        QVERIFY(!motion->isVisible());
        QVERIFY(frame->run_command(Receiver::Frame, 43));
        QVERIFY(motion->isVisible());
        QCOMPARE(motion->windowTitle(), QString("Motion of particles"));
        const std::array<std::string, 3> expected = {"d" + std::to_string(zne[0]->number()),
                                                     "d" + std::to_string(zne[1]->number()),
                                                     "d" + std::to_string(zne[2]->number())};
        // The three names follow the panes' screen numbers in Z, N, E order.
        QCOMPARE(motion->names(), expected);
        QVERIFY(!motion->plot().has_motion());  // nothing selected yet

        // The drag is in the Z pane, not the main E pane, and still fills the plot.
        drag(zne[0], kOnset - 0.3, kOnset + 0.4);
        QVERIFY(motion->plot().has_motion());
        const QImage picture = motion->plot().grab().toImage();
        int red = 0;
        for (int yy = 0; yy < picture.height(); ++yy)
            for (int xx = 0; xx < picture.width(); ++xx)
                if (picture.pixelColor(xx, yy) == QColor(Qt::red)) ++red;
        QVERIFY(red > 50);

        // A name that no pane has: the note says so.
        motion->set_name(1, "d9");
        drag(zne[0], kOnset - 0.3, kOnset + 0.4);
        QVERIFY(!motion->plot().has_motion());
        QCOMPARE(motion->plot().note(), QString("Wrong window name: d9"));

        // Activating a pane fills the field of its screen number.
        waveforms().toggle_active(*zne[1]);  // off: E becomes 2
        waveforms().toggle_active(*zne[1]);  // on again as 3
        QCOMPARE(motion->names()[2], "d" + std::to_string(zne[1]->number()));

        // Closing only hides.
        motion->close();
        QVERIFY(!motion->isVisible());
        // The same window is returned after closing, so its state survives close.
        QVERIFY(frame->family<PolarizationCommands>()->particle_motion_window() == motion);
    }
};

}  // namespace kro

// QTEST_MAIN supplies the QApplication the widgets need. The moc include is required because the
// Q_OBJECT class is defined in this file.
QTEST_MAIN(kro::PolarizationTest)
#include "polarization_test.moc"
