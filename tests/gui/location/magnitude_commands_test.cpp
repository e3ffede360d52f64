// The magnitude commands on a real waveform window: the coda duration of
// the main pane's interval stored in a pick, the energy class by the
// nomogram and by VEGIK with their checks and their stored results, and
// the event-magnitudes dialog that follows the picks.

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <filesystem>

#include "app/build_main_frame.hpp"
#include "core/messenger.hpp"
#include "db/schema.hpp"
#include "db/stations.hpp"
#include "display/channel_source.hpp"
#include "display/workstation.hpp"
#include "dsp/conversion_codes.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/location/magnitude_commands.hpp"
#include "gui/location/magnitude_dialogs.hpp"
#include "gui/processing/measurement_dialog.hpp"
#include "gui/waveform/waveform_window.hpp"
#include "gui/widgets/qt_messenger.hpp"

namespace kro {
namespace {

namespace fs = std::filesystem;

// Event time used for the picks and the synthetic signal; the display window starts 10 s before it
// and is 40 s long.
constexpr double kEvent = 1623467862.0;
constexpr double kStart = kEvent - 10.0;
constexpr double kLength = 40.0;

// Inserts the site and three channels HHZ, HHN and HHE at 100 samples per second with chanindex 0,
// 1 and 2; these indices are the channel slots that add_pick and find take, so slot 1 is HHN.
void add_station(Connection& c, const std::string& sta, int nindex, double lat) {
    SiteRow site;
    site.sta = sta;
    site.ngroups = 8;
    site.lat = lat;
    site.lon = 11.0;
    site.nindex = nindex;
    insert_site(c, site);
    int i = 0;
    for (const char* chan : {"HHZ", "HHN", "HHE"}) {
        SiteChanRow row;
        row.sta = sta;
        row.chan = chan;
        row.sps = 100.0;
        row.ngroup = 1;
        row.chanindex = i++;
        insert_sitechan(c, row);
    }
}

// Runs `action` on the modal dialog that the next exec() opens.
void on_next_modal(std::function<void(QWidget*)> action) {
    // A zero-delay timer fires only once the event loop runs, which happens inside the modal's
    // exec(); when no modal is active the action is skipped silently, so tests set a flag to prove
    // it ran.
    QTimer::singleShot(0, qApp, [action] {
        if (QWidget* w = QApplication::activeModalWidget()) action(w);
    });
}

}  // namespace

// Builds a full main frame on an SQLite database with the single station FUR and its three
// channels displayed, then drives the magnitude commands and checks the boxes and the values
// stored in the picks.
class MagnitudeCommandsTest : public QObject {
    Q_OBJECT

    fs::path folder;
    RecordingMessenger messenger;
    // Set unattended in init and handed to build_main_frame; the boxes the tests check go to
    // messenger through ctx.
    QtMessenger quiet;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<MainFrame> frame;
    std::unique_ptr<SyntheticChannelSource> source;

    WaveformWindow& waveforms() { return frame->waveforms(); }
    // Returns the displayed pane of that station and channel, or null when none is shown.
    TracePane* pane(const std::string& sta, const std::string& chan) {
        for (TracePane* p : waveforms().panes())
            if (p->channel().sta == sta && p->channel().chan == chan) return p;
        return nullptr;
    }
    int phase(const char* name) const { return ws->travel_times.names.phase_index(name); }
    // A pick of FUR (station 0) on a channel slot, with an amplitude (um).
    SEISMIC_PHASE& add_pick(int channel, const char* name, double time, float amplitude = 0.0f) {
        SEISMIC_PHASE p;
        p.station_index = 0;
        p.channel_index = channel;
        p.phase_index = phase(name);
        p.time = time;
        p.amplitude = amplitude;
        return ws->event.picks.insert_phase(p);
    }
    // Null when FUR has no pick of that phase on that channel slot.
    const SEISMIC_PHASE* find(int channel, const char* name) const {
        return ws->event.picks.find_phase(0, channel, phase(name));
    }
    // Empty string when no box was shown, so comparisons fail cleanly instead of reading an empty
    // list.
    std::string last_box() const { return messenger.boxes.empty() ? std::string() : messenger.boxes.back().text; }

private Q_SLOTS:
    void init() {
        folder = fs::temp_directory_path() / ("kro-magnitudes-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        messenger = RecordingMessenger{};
        quiet.set_unattended(true);
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        // The program folder is given with a trailing separator.
        ctx->settings.program_folder = folder.string() + "/";
        ws = std::make_unique<Workstation>(*ctx);
        // A new SQLite main database in the temporary folder, with the schema created before the
        // station rows go in.
        ws->database.main().open("Driver=SQLite3;Database=" + (folder / "main.sqlite").string() + ";");
        QVERIFY(create_schema(ws->database.main(), SchemaKind::Main));
        add_station(ws->database.main(), "FUR", 1, 48.16);
        // Stations are reloaded for the window start and the per-station values sized to their
        // count before the frame is built on the workstation.
        ws->reload_stations(kStart);
        ws->event.size_station_values(ws->stations.count());
        frame = build_main_frame(*ctx, quiet, ws.get());
        // The synthetic source covers 100 s before the window and 600 s in all, so the 40 s window
        // lies inside it.
        source = std::make_unique<SyntheticChannelSource>(kStart - 100.0, 600.0, kEvent);
        waveforms().set_channel_source(source.get());
        frame->resize(1200, 900);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        // All three slots are selected with the same window; after the command below the frame
        // must show exactly three panes.
        for (int slot : {0, 1, 2}) {
            ws->stations.set_selected(0, slot, true);
            set_window(ws->stations.at(0), kStart, kLength);
        }
        QVERIFY(frame->run_command(Receiver::Waveform, 32771));
        QCOMPARE(waveforms().panes().size(), std::size_t{3});
        // HHN is made the main pane, the channel the coda and class commands read.
        waveforms().set_main_pane(*pane("FUR", "HHN"));
    }
    void cleanup() {
        frame.reset();
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    void every_command_has_a_handler() {
        // Each command id is paired with the receiver it belongs to.
        for (const auto& [receiver, id] : {std::pair{Receiver::Waveform, kCodaCommand},
                                           {Receiver::Waveform, kNomogramClassCommand},
                                           {Receiver::Waveform, kVegikClassCommand},
                                           {Receiver::PhaseList, kEventMagnitudesCommand}})
            QVERIFY2(frame->dispatcher().handles(receiver, id), std::to_string(id).c_str());
    }

    // The interval length goes into the chosen phase's pick; a phase not
    // picked on the channel keeps the dialog open with its message.
    void coda_of_the_interval_goes_into_the_chosen_pick() {
        add_pick(1, "Tk", kEvent + 30.0);
        TracePane* n = pane("FUR", "HHN");
        // The times are given later one first; the dialog still shows 22.500, the 22.5 s between
        // them.
        n->set_interval(interval_from_times(kEvent + 25.0, kEvent + 2.5, 100.0));
        bool shown = false;
        on_next_modal([&](QWidget* w) {
            auto* dialog = dynamic_cast<CodaDialog*>(w);
            if (!dialog) return;
            shown = true;
            QCOMPARE(dialog->length()->text(), QString("22.500"));
            // Pg is not picked on HHN, so confirming keeps the dialog open and shows the box;
            // choosing Tk then closes it.
            dialog->phase()->setCurrentText("Pg");
            dialog->confirm();
            QVERIFY(dialog->isVisible());
            QCOMPARE(last_box(), std::string("Label absent for phase 'Pg'"));
            dialog->phase()->setCurrentText("Tk");
            dialog->confirm();
        });
        QVERIFY(frame->run_command(Receiver::Waveform, kCodaCommand));
        QVERIFY(shown);
        QVERIFY(find(1, "Tk"));
        // The interval length lands in the Tk pick's coda.
        QCOMPARE(find(1, "Tk")->coda, 22.5);
    }

    void coda_refusals() {
        TracePane* n = pane("FUR", "HHN");
        n->clear_interval();
        // Without an interval the command is still handled (true) but only shows the box.
        QVERIFY(frame->run_command(Receiver::Waveform, kCodaCommand));
        QCOMPARE(last_box(), std::string("Interval not selected"));
    }

    // Each missing input is named in turn; with both amplitudes K lands in
    // the Pg pick only after the confirming OK.
    void nomogram_class_checks_then_stores_on_ok() {
        struct Case {
            const char* name;
            std::function<void()> setup;
            const char* message;
        };
        // The setups add up: each case adds the input the previous one lacked, so the cases must
        // run in this order for each message to name the next missing input.
        const Case cases[] = {
            {"no Pg", [] {}, "Label absent for Pg"},
            {"Pg without amplitude", [&] { add_pick(1, "Pg", kEvent + 5.0); }, "No measurement of amplitude for phase Pg"},
            {"no Sg", [&] { ws->event.picks.find_phase(0, 1, phase("Pg"))->amplitude = 2.0f; }, "Label absent for Sg"},
            {"Sg without amplitude", [&] { add_pick(2, "Sg", kEvent + 9.0); }, "No measurement of amplitude for phase Sg"},
            {"no distance", [&] { ws->event.picks.find_phase(0, 2, phase("Sg"))->amplitude = 3.0f; },
             "Parameters for class calculation are out of acceptable range"},
        };
        // The hypocentre lies on the station, so the distance is 0 and even with both amplitudes
        // the parameters are out of range.
        ws->event.hypocentre = Hypocentre{48.16f, 11.0f, 10.0f, kEvent, true};  // on the station: D = 0
        for (const Case& c : cases) {
            c.setup();
            messenger.boxes.clear();
            QVERIFY(frame->run_command(Receiver::Waveform, kNomogramClassCommand));
            QVERIFY2(last_box() == c.message, c.name);
        }
        // The distance on the Pg pick is 1 degree, and the expected class is computed from
        // 111.1953 km, the kilometres of that degree.
        ws->event.picks.find_phase(0, 1, phase("Pg"))->distance = 1.0f;  // 111 km
        const double expected = *nomogram_class(111.1953, 2.0, 3.0);
        // The confirmation answered with Cancel leaves energy_class at 0; answered with Ok, the
        // class is stored and the box has the caption "Class".
        messenger.script_answers({MessageAnswer::Cancel});
        QVERIFY(frame->run_command(Receiver::Waveform, kNomogramClassCommand));
        QCOMPARE(find(1, "Pg")->energy_class, 0.0);
        messenger.script_answers({MessageAnswer::Ok});
        QVERIFY(frame->run_command(Receiver::Waveform, kNomogramClassCommand));
        QCOMPARE(messenger.boxes.back().caption, std::string("Class"));
        QVERIFY(last_box().starts_with("Class for station FUR = "));
        QCOMPARE(find(1, "Pg")->energy_class, expected);
    }

    void vegik_class_computes_and_saves_into_the_chosen_pick() {
        add_pick(0, "P", kEvent + 5.0, 1.5f);
        add_pick(1, "Sn", kEvent + 9.0, 4.0f);
        add_pick(1, "Pg", kEvent + 5.5);
        // One degree south of FUR at 20 km depth; the dialog shows the depth as "20".
        ws->event.hypocentre = Hypocentre{47.16f, 11.0f, 20.0f, kEvent, true};  // about 111 km south
        bool shown = false;
        on_next_modal([&](QWidget* w) {
            auto* dialog = dynamic_cast<VegikDialog*>(w);
            if (!dialog) return;
            shown = true;
            QCOMPARE(dialog->depth()->text(), QString("20"));
            // Ap comes from the P pick on HHZ and As from the Sn pick on HHN, so amplitudes are
            // gathered across channels.
            QCOMPARE(dialog->ap()->text(), QString("1.500"));
            QCOMPARE(dialog->as()->text(), QString("4.000"));
            // The phase list offers only the picks of the main pane's channel: Sn and Pg, not the
            // P on HHZ.
            QCOMPARE(dialog->phase()->count(), 2);  // Sn and Pg are picked on HHN
            dialog->distance()->setText("900");
            QVERIFY(!dialog->calculate());
            QCOMPARE(dialog->result()->text(), QString("???"));
            dialog->save();
            QVERIFY(dialog->isVisible());
            dialog->distance()->setText("250");
            dialog->phase()->setCurrentText("Pg");
            dialog->save();
        });
        QVERIFY(frame->run_command(Receiver::Waveform, kVegikClassCommand));
        QVERIFY(shown);
        // The stored class uses the typed 250 km, not the hypocentre's distance.
        const double expected = *vegik_class(250.0, 20.0, 1.5, 4.0);
        QCOMPARE(find(1, "Pg")->energy_class, expected);
        // Only the chosen Pg pick receives the class; Sn keeps 0.
        QCOMPARE(find(1, "Sn")->energy_class, 0.0);
    }

    void vegik_class_needs_both_groups() {
        // With no picks the P group is named first; after a Pn with amplitude is added the S group
        // is named.
        QVERIFY(frame->run_command(Receiver::Waveform, kVegikClassCommand));
        QCOMPARE(last_box(), std::string("Absent measurements of amplitude for phase group P"));
        add_pick(0, "Pn", kEvent + 5.0, 1.0f);
        QVERIFY(frame->run_command(Receiver::Waveform, kVegikClassCommand));
        QCOMPARE(last_box(), std::string("Absent measurements of amplitude for phase group S"));
    }

    // With a Tk mark on the channel, the measurement dialog offers its coda
    // duration as the period (the coda magnitude's tau) while Tk is the
    // associated phase, and the measured period otherwise.
    void measurement_offers_the_tk_coda_as_period() {
        // A Tk pick on HHN whose coda, 42.5, should be offered as the period.
        add_pick(1, "Tk", kEvent + 30.0).coda = 42.5;
        TracePane* n = pane("FUR", "HHN");
        // 40 s at 100 samples per second gives 4000 samples of a sine with amplitude 500 and
        // period 0.8 s, set as displacement.
        std::vector<float> samples(static_cast<std::size_t>(kLength * 100.0));
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<float>(500.0 * std::sin(6.283185307179586 * (double(i) / 100.0) / 0.8));
        n->set_converted(samples, kPzDisplacement);
        // The interval from 3.1 s to 3.9 s after the start spans one period, so the measured
        // period reads 0.800.
        n->set_interval(interval_from_times(kStart + 3.1, kStart + 3.9, 100.0));
        waveforms().set_main_pane(*n);
        std::vector<std::string> periods;
        on_next_modal([&](QWidget* w) {
            auto* d = dynamic_cast<MeasurementDialog*>(w);
            if (!d) return;
            // Switching Pg, Tk, Pg checks that the Tk coda replaces the measured period and that
            // the measured one comes back afterwards.
            for (const char* phase : {"Pg", "Tk", "Pg"}) {
                d->phase()->setCurrentIndex(d->phase()->findText(phase));
                periods.push_back(d->period()->text().toStdString());
            }
            // Rejected, so nothing is stored.
            d->reject();
        });
        // This command must open the MeasurementDialog; otherwise periods stays empty and the
        // comparison fails.
        QVERIFY(frame->run_command(Receiver::Waveform, 33164));
        QCOMPARE(periods, (std::vector<std::string>{"0.800", "42.5", "0.800"}));
    }

    // Opened once, the dialog follows every change of the picks, and the
    // event's Mb with it.
    void event_magnitudes_follow_the_picks() {
        // One MWA value of 3.4 on FUR's HHN before the dialog opens.
        add_pick(1, "Sg", kEvent + 9.0).mwa = 3.4f;
        QVERIFY(frame->run_command(Receiver::PhaseList, kEventMagnitudesCommand));
        // The dialog is not modal; the MagnitudeCommands family keeps it, so it can still be
        // reached after run_command returns.
        EventMagnitudesDialog* dialog = frame->family<MagnitudeCommands>()->event_magnitudes_dialog();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(dialog->text(), std::string("MWA     3.40 +- 0.00   (1 station, 1 value)\n"));
        // A second MWA of 3.8 makes the mean 3.60 with a spread of 0.20 (half the difference of
        // the two values), still one station with two values; a Pn pick adds Mb 4.2.
        add_pick(2, "Sg", kEvent + 9.0).mwa = 3.8f;
        add_pick(0, "Pn", kEvent + 5.0).mb = 4.2f;
        // The dialog only refreshes on this notification; without it the text would stay at the
        // single MWA line.
        ctx->notifier.notify_picks_changed();
        QCOMPARE(dialog->text(), std::string("Mb      4.20 +- 0.00   (1 station, 1 value)\n"
                                             "MWA     3.60 +- 0.20   (1 station, 2 values)\n"));
        // The event's Mb follows the picks too.
        QCOMPARE(ws->event.mb, 4.2f);
    }
};

}  // namespace kro

QTEST_MAIN(kro::MagnitudeCommandsTest)
#include "magnitude_commands_test.moc"
