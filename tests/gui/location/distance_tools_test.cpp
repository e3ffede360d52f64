// The distance tools in the workstation on the demo event (stations,
// tables and picks of demo/): the distance from two phases of one station,
// the distance and azimuth calculator, the plane-wave fit of P arrivals and
// the predicted marks of "Set phases", each against its headless function,
// with the messages for missing picks, hypocentre and bad input.

#include <QApplication>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <functional>

#include "app/build_main_frame.hpp"
#include "core/atomic_file.hpp"
#include "core/messenger.hpp"
#include "display/channel_source.hpp"
#include "display/workstation.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/location/distance_tools_dialogs.hpp"
#include "gui/location/set_phases_dialog.hpp"
#include "gui/phases/pick_commands.hpp"
#include "location/geometry.hpp"
#include "location/station_file.hpp"
#include "phases/arr_file.hpp"
#include "phases/phase_sets.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

// Drives the main frame over a demo workstation through four tools (distance from two phases, the
// distance and azimuth calculator, the plane-wave fit and Set phases) and checks each against the
// headless function it should match. Each test starts from init with a fresh temporary ini, the
// demo stations, tables and 26 picks, a synthetic channel source and a shown frame. cleanup drops
// the frame first, because it refers to the source and the workstation. Modal dialogs are answered
// by when_modal, which must be armed before the command that opens them runs. RecordingMessenger
// collects the beeps and boxes the tests check.
const std::string kDemo = std::string(KRO_SOURCE_DIR) + "/demo";
// The hypocentre that set_hypocentre writes and that the truth distances are computed from;
// kOrigin is also where every shown window and the synthetic source are placed.
constexpr double kLatitude = 47.5, kLongitude = 11.0, kDepth = 10.0;
constexpr double kOrigin = 1623467862.0;
constexpr int kZ = 0, kN = 1, kE = 2;  // channel slots of the demo stations

// Runs `action` on the modal dialog of that caption once it is open.
void when_modal(const QString& caption, std::function<void(QWidget*)> action) {
    // Polls on the event loop every 10 ms. If no modal widget is open, or one with another caption
    // is, it re-arms itself, so it waits through any dialogs in between. A caption that never
    // opens keeps it polling.
    QTimer::singleShot(10, qApp, [caption, action] {
        QWidget* w = QApplication::activeModalWidget();
        if (w && w->windowTitle() == caption) action(w);
        else when_modal(caption, action);
    });
}

// Looks the button up by object name, not by its label. QVERIFY2 returns only from this helper, so
// the test goes on after a missing button, but it is already marked as failed.
void click(QWidget* dialog, const char* button) {
    QPushButton* b = dialog->findChild<QPushButton*>(button);
    QVERIFY2(b, button);
    b->click();
}

}  // namespace

// Fields are rebuilt by init for every test function and released by cleanup, so no state carries
// over between tests.
class DistanceToolsTest : public QObject {
    Q_OBJECT

    fs::path folder;
    // Reassigned in init so that beep counts and boxes start from zero in every test.
    RecordingMessenger messenger;
    // Handed to the frame and set unattended, so only the workstation's own reports reach
    // messenger.
    QtMessenger quiet;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<MainFrame> frame;
    std::unique_ptr<SyntheticChannelSource> source;

    WaveformWindow& waveforms() { return frame->waveforms(); }
    // Index in the travel-time tables' name list; picks store this index, so lookups by phase go
    // through it.
    int phase(const char* name) const { return ws->travel_times.names.phase_index(name); }
    // Linear search by name; returns -1 for an unknown station, which the callers never check.
    int station(const char* name) const {
        for (int i = 0; i < ws->stations.count(); ++i)
            if (ws->stations.at(i).name == name) return i;
        return -1;
    }
    // Copies the texts in the order shown, so one QCOMPARE checks both how many boxes there were
    // and what they said.
    std::vector<std::string> box_texts() const {
        std::vector<std::string> texts;
        for (const auto& b : messenger.boxes) texts.push_back(b.text);
        return texts;
    }
    // Stored as float except the origin time; defined is set last and is what makes the calculator
    // start from this point instead of 0.
    void set_hypocentre() {
        Hypocentre& h = ws->event.hypocentre;
        h.latitude = static_cast<float>(kLatitude);
        h.longitude = static_cast<float>(kLongitude);
        h.depth = static_cast<float>(kDepth);
        h.origin_time = kOrigin;
        h.defined = true;
    }
    // Shows the (station, slot) channels and makes the first one the main pane.
    TracePane* show(std::vector<std::pair<int, int>> channels) {
        // Each channel's window runs from 10 s before the origin for 150 s, so the demo picks fall
        // inside it.
        for (const auto& [st, slot] : channels) {
            ws->stations.set_selected(st, slot, true);
            set_window(ws->stations.at(st), kOrigin - 10.0, 150.0);
        }
        frame->run_command(Receiver::Waveform, 32771);
        // Needs at least one channel, because front() is taken; the result is nullptr if that
        // channel got no pane.
        return pane_of(channels.front().first, channels.front().second);
    }
    // Matches on both station and slot; returns nullptr when the channel is not displayed.
    TracePane* pane_of(int st, int slot) {
        for (TracePane* p : waveforms().panes())
            if (p->channel().station_index == st && p->channel().channel_index == slot) return p;
        return nullptr;
    }
    // A failed QVERIFY returns from make_main only, so callers continue after a missing pane.
    void make_main(TracePane* p) {
        QVERIFY(p);
        waveforms().set_main_pane(*p);
        QCOMPARE(waveforms().main_pane(), p);
    }

private Q_SLOTS:
    // The folder name carries the process id, and any leftover from an earlier run is removed
    // first. Because the ini lives there, values the dialogs remember, such as the depth, start
    // from their defaults in every test.
    void init() {
        folder = fs::temp_directory_path() / ("kro-distance-tools-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        messenger = RecordingMessenger{};
        quiet.set_unattended(true);
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        ws = std::make_unique<Workstation>(*ctx);
        QVERIFY(read_station_file(kDemo + "/event/stations.txt", ws->stations).ok());
        ws->travel_times.load(kDemo + "/tables");
        std::string arr;
        QVERIFY(read_whole_file(kDemo + "/event/demo.arr", arr).ok());
        ArrReadReport report;
        read_arr_text(arr, ws->stations, ws->travel_times.names, ws->event.picks, report);
        // 26 is the baseline the pick counts of later tests are measured from.
        QCOMPARE(ws->event.picks.count(), 26);
        // Must follow the station file, since it sizes the per-station arrays by the station
        // count.
        ws->event.size_station_values(ws->stations.count());
        // The source spans 60 s before to 240 s after the origin, which covers every 150 s window
        // that show sets.
        source = std::make_unique<SyntheticChannelSource>(kOrigin - 60.0, 300.0, kOrigin);
        frame = build_main_frame(*ctx, quiet, ws.get());
        // The source is attached before the frame is shown and before any channel is selected.
        waveforms().set_channel_source(source.get());
        frame->resize(1200, 900);
        frame->show();
        // Waits until the frame is on screen so that focus and modal-widget checks behave as in
        // use.
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }
    void cleanup() {
        frame.reset();
        source.reset();
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    void every_command_has_a_handler() {
        // All four command ids the tests run are registered for the waveform receiver, so each
        // run_command below reaches a handler.
        for (int id : {32717, 33182, 32768, 32724}) QVERIFY(frame->dispatcher().handles(Receiver::Waveform, id));
    }

    // Sg - Pg of FUR (P on the vertical, S on a horizontal) at 10 km depth:
    // the distance of the true epicentre within a few km, the origin time
    // within a second; OK of the result box stores them.
    void distance_from_sg_minus_pg_of_fur() {
        // FUR is shown on its vertical, which becomes the main pane the command works on.
        const int fur = station("FUR");
        make_main(show({{fur, kZ}}));
        DistanceAzimuth truth;
        distance_azimuth(kLatitude, kLongitude, ws->stations.at(fur).lat, ws->stations.at(fur).lon, truth);
        // Computed before the dialog runs, from the same demo picks: Pg on the vertical and Sg on
        // the north component, as the checks below find them.
        const TwoPhaseDistance expected =
            distance_from_two_phases(ws->event, ws->travel_times, fur, kZ, "Pg", "Sg", kDepth);
        QVERIFY2(expected.ok, expected.text.c_str());

        when_modal("Estimation of distance to the epicenter...", [&](QWidget* w) {
            auto* dialog = static_cast<TwoPhaseDistanceDialog*>(w);
            // Default depth of a fresh ini; each test gets one from init.
            QCOMPARE(dialog->depth()->text(), QString("5"));  // at program start
            QCOMPARE(dialog->first()->currentIndex(), 0);
            QCOMPARE(dialog->second()->currentIndex(), 1);
            dialog->first()->setCurrentText("Pg");
            dialog->second()->setCurrentText("Sg");
            dialog->depth()->setText("10");
            // Calculate reports through the messenger and keeps the dialog open; only exit closes
            // it.
            click(w, "calculate");
            QVERIFY(w->isVisible());  // stays open
            click(w, "exit");
        });
        QVERIFY(frame->run_command(Receiver::Waveform, 32717));
        // Exactly one box, and its text is the headless result's text.
        QCOMPARE(box_texts(), std::vector<std::string>{expected.text});
        // Both distances are in degrees and are scaled to km with the same factor, so the 5 km
        // tolerance applies to the epicentral distance.
        const double km = expected.distance_deg * kKmPerDegree;
        QVERIFY2(std::abs(km - truth.distance * kKmPerDegree) < 5.0, qPrintable(QString::number(km)));
        QVERIFY2(std::abs(expected.origin_time - kOrigin) < 1.0, qPrintable(QString::number(expected.origin_time, 'f')));
        // The station distance and the pick distances are stored as float, hence the cast of the
        // double result.
        QCOMPARE(ws->event.station_distance[static_cast<std::size_t>(fur)], static_cast<float>(expected.distance_deg));
        QCOMPARE(ws->event.hypocentre.origin_time, expected.origin_time);
        // Both picks used in the calculation receive the distance, each on its own component.
        QCOMPARE(ws->event.picks.find_phase(fur, kN, phase("Sg"))->distance, static_cast<float>(expected.distance_deg));
        QCOMPARE(ws->event.picks.find_phase(fur, kZ, phase("Pg"))->distance, static_cast<float>(expected.distance_deg));

        // The depth used is offered the next time.
        when_modal("Estimation of distance to the epicenter...", [&](QWidget* w) {
            QCOMPARE(static_cast<TwoPhaseDistanceDialog*>(w)->depth()->text(), QString("10"));
            click(w, "exit");
        });
        frame->run_command(Receiver::Waveform, 32717);
    }

    // Same-phase input is the only row captioned "Error"; the rest use the standard caption. FUR
    // has no Pn and no Sn pick in the demo, and depth must parse and lie in 0 to 700, so "ten" and
    // "-3" both fail.
    void distance_messages_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("second");
        QTest::addColumn<QString>("depth");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        QTest::newRow("same phase") << "Pn" << "Pn" << "10" << "Phases correspond" << "Error";
        QTest::newRow("no first pick") << "Pn" << "Sg" << "10" << "No mark for phase Pn" << QString(kStandardCaption.data());
        QTest::newRow("no second pick") << "Pg" << "Sn" << "10" << "No mark for phase Sn" << QString(kStandardCaption.data());
        QTest::newRow("depth not a number")
            << "Pg" << "Sg" << "ten" << "Enter the depth in km as a number from 0 to 700." << QString(kStandardCaption.data());
        QTest::newRow("depth out of range")
            << "Pg" << "Sg" << "-3" << "Enter the depth in km as a number from 0 to 700." << QString(kStandardCaption.data());
    }
    // Every row must end with exactly one box, while the event keeps its origin time and FUR keeps
    // the -1 station distance it has before any calculation.
    void distance_messages() {
        QFETCH(QString, first);
        QFETCH(QString, second);
        QFETCH(QString, depth);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        const int fur = station("FUR");
        make_main(show({{fur, kZ}}));
        const double origin_before = ws->event.hypocentre.origin_time;
        when_modal("Estimation of distance to the epicenter...", [&](QWidget* w) {
            auto* dialog = static_cast<TwoPhaseDistanceDialog*>(w);
            dialog->first()->setCurrentText(first);
            dialog->second()->setCurrentText(second);
            dialog->depth()->setText(depth);
            click(w, "calculate");
            click(w, "exit");
        });
        frame->run_command(Receiver::Waveform, 32717);
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(messenger.boxes[0].text), text);
        QCOMPARE(QString::fromStdString(messenger.boxes[0].caption), caption);
        QCOMPARE(ws->event.hypocentre.origin_time, origin_before);
        QCOMPARE(ws->event.station_distance[static_cast<std::size_t>(fur)], -1.0f);
    }

    // Without a main pane the command only beeps.
    void distance_needs_an_active_trace() {
        // No channel is shown, so there is no main pane; the command gives one beep and no box.
        frame->run_command(Receiver::Waveform, 32717);
        QCOMPARE(messenger.beeps, 1);
        QVERIFY(messenger.boxes.empty());
    }

    // The headless fields give the expected strings for distance, azimuth and back azimuth from
    // the hypocentre to FUR.
    void calculator() {
        set_hypocentre();
        const int fur = station("FUR");
        const CScreenFields& s = ws->stations.at(fur);
        const CalculatorFields expected = distance_azimuth_fields(kLatitude, kLongitude, s.lat, s.lon);
        when_modal("Distance and azimuth", [&](QWidget* w) {
            auto* dialog = static_cast<DistanceAzimuthDialog*>(w);
            // The first point comes from the hypocentre with two decimals; the second point starts
            // at "0.".
            QCOMPARE(dialog->coordinate(0)->text(), QString("47.50"));
            QCOMPARE(dialog->coordinate(1)->text(), QString("11.00"));
            QCOMPARE(dialog->coordinate(2)->text(), QString("0."));
            dialog->coordinate(2)->setText(QString::number(s.lat, 'f', 4));
            dialog->coordinate(3)->setText(QString::number(s.lon, 'f', 4));
            // A successful calculation counts as one beep here, and the dialog stays open for
            // further input.
            click(w, "ok");
            QVERIFY(w->isVisible());
            QCOMPARE(dialog->distance()->text().toStdString(), expected.distance);
            QCOMPARE(dialog->azimuth()->text().toStdString(), expected.azimuth);
            QCOMPARE(dialog->back_azimuth()->text().toStdString(), expected.back_azimuth);
            QCOMPARE(messenger.beeps, 1);

            // Identical points: all zero.
            dialog->coordinate(2)->setText("47.5");
            dialog->coordinate(3)->setText("11");
            click(w, "ok");
            for (QLineEdit* f : {dialog->distance(), dialog->azimuth(), dialog->back_azimuth()})
                QCOMPARE(f->text(), QString("0.00"));

            // A bad value beeps, takes the focus and leaves the results.
            struct Case {
                int field;
                const char* text;
            };
            // Latitude above 90, longitude below -180, text, and a number that overflows a double.
            // Each case is restored afterwards so the next one tests a single bad field.
            for (const Case c : {Case{0, "90.5"}, Case{1, "-181"}, Case{2, "north"}, Case{3, "1e999"}}) {
                const QString before = dialog->coordinate(c.field)->text();
                dialog->coordinate(c.field)->setText(c.text);
                const int beeps = messenger.beeps;
                // Called directly so the result can be read after the call instead of through the
                // button.
                dialog->calculate();
                QCOMPARE(messenger.beeps, beeps + 1);
                QVERIFY2(dialog->focusWidget() == dialog->coordinate(c.field), c.text);
                // The results are left as they were, still "0.00" from the identical-point step.
                QCOMPARE(dialog->distance()->text(), QString("0.00"));
                dialog->coordinate(c.field)->setText(before);
            }
            click(w, "cancel");
        });
        // Cancel closes the dialog without any box.
        QVERIFY(frame->run_command(Receiver::Waveform, 33182));
        QVERIFY(messenger.boxes.empty());
    }

    // Without a hypocentre the initial point starts at 0.
    void calculator_without_hypocentre() {
        when_modal("Distance and azimuth", [&](QWidget* w) {
            auto* dialog = static_cast<DistanceAzimuthDialog*>(w);
            // Without a defined hypocentre the first point reads "0", not "0.00" as with one.
            QCOMPARE(dialog->coordinate(0)->text(), QString("0"));
            QCOMPARE(dialog->coordinate(1)->text(), QString("0"));
            click(w, "cancel");
        });
        frame->run_command(Receiver::Waveform, 33182);
    }

    // The demo has no picks named P: the fit refuses. With P picks at the
    // Pn stations it gives the headless fit, and "Ok" stores it with the
    // reference station's P pick.
    void azimuth_by_p_arrivals() {
        const int grfo = station("GRFO");
        // Arms the chooser to pick a row; the rows are selected by station index, matching the
        // station order.
        const auto choose = [&](int st) {
            when_modal("Reference station", [&, st](QWidget* w) {
                auto* chooser = static_cast<ReferenceStationDialog*>(w);
                chooser->list()->setCurrentRow(st);
                click(w, "ok");
            });
        };
        choose(grfo);
        frame->run_command(Receiver::Waveform, 32768);
        // Message of the run with no P picks; its caption is checked next.
        QCOMPARE(box_texts(), std::vector<std::string>{"Required > 2 P-phases"});
        QCOMPARE(messenger.boxes[0].caption, std::string("KRO error"));

        // The Pn picks are copied out first, because inserting into the pick list while iterating
        // over it would change what the loop walks.
        std::vector<SEISMIC_PHASE> p_picks;
        for (const SEISMIC_PHASE& p : ws->event.picks)
            if (p.phase_index == phase("Pn")) p_picks.push_back(p);
        for (SEISMIC_PHASE p : p_picks) {
            p.phase_index = phase("P");
            p.included = 1;
            ws->event.picks.insert_phase(p);
        }
        // Computed after the P picks exist, with GRFO as reference, to compare with the dialog's
        // fields.
        const PlaneWaveFit expected = fit_plane_wave(ws->event, ws->stations, grfo);
        QVERIFY(expected.ok);

        // The result dialog's handler is armed inside the chooser's handler, before its ok is
        // clicked, so it is already polling when that dialog opens.
        when_modal("Reference station", [&](QWidget* w) {
            when_modal("Calculation result", [&](QWidget* result) {
                QCOMPARE(result->findChild<QLineEdit*>("azimuth")->text(), QString::number(expected.azimuth, 'f', 1));
                QCOMPARE(result->findChild<QLineEdit*>("velocity")->text().toStdString(),
                         plane_wave_value_text(expected.velocity));
                QCOMPARE(result->findChild<QLineEdit*>("slowness")->text().toStdString(),
                         plane_wave_value_text(expected.slowness));
                QCOMPARE(result->findChild<QLineEdit*>("rms")->text().toStdString(), plane_wave_value_text(expected.rms));
                click(result, "ok");
            });
            static_cast<ReferenceStationDialog*>(w)->list()->setCurrentRow(grfo);
            click(w, "ok");
        });
        frame->run_command(Receiver::Waveform, 32768);
        // Still the single box from the first run: the successful fit adds none.
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
        const SEISMIC_PHASE* stored = ws->event.picks.find_phase(grfo, kZ, phase("P"));
        QVERIFY(stored);
        QCOMPARE(stored->azimuth_valid, 1);
        QCOMPARE(stored->azimuth, static_cast<float>(expected.azimuth));
        QCOMPARE(stored->velocity_valid, 1);
        QCOMPARE(stored->apparent_velocity, static_cast<float>(expected.velocity));
        // Only the reference station's P pick receives the azimuth; STU's stays without one.
        QCOMPARE(ws->event.picks.find_phase(station("STU"), kZ, phase("P"))->azimuth_valid, 0);

        // Cancel of the chooser ends the command.
        when_modal("Reference station", [&](QWidget* w) { click(w, "cancel"); });
        // No new box after the cancel, and the fit does not run.
        frame->run_command(Receiver::Waveform, 32768);
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
    }

    // From the demo hypocentre, the predicted Pn and Sn marks on the east
    // components fall within a second of the analyst's picks of the
    // station (vertical Pn, north Sn); the panes draw them as not included.
    void predicted_marks_at_the_demo_stations() {
        // Marks go on the east components, where the demo has no picks, so find_phase on kE finds
        // only the predictions.
        set_hypocentre();
        std::vector<std::pair<int, int>> east;
        for (const char* name : {"RJOB", "STU", "BFO", "WET", "GRFO", "MANZ", "MOX", "TNS", "BRG", "CLL", "BUG"})
            east.push_back({station(name), kE});
        show(east);
        for (const auto& [st, slot] : east) {
            TracePane* pane = pane_of(st, slot);
            make_main(pane);
            // Built directly from the channel of the main pane, without running a command.
            SetPhasesDialog dialog(*ws, pane->channel(), frame.get());
            DistanceAzimuth d;
            distance_azimuth(kLatitude, kLongitude, pane->channel().latitude, pane->channel().longitude, d);
            // The distance is the one from the hypocentre to the channel's coordinates, with two
            // decimals; the depth is shown with one.
            QCOMPARE(dialog.distance()->text(), QString::number(d.distance, 'f', 2));
            QCOMPARE(dialog.depth()->text(), QString("10.0"));
            QCOMPARE(dialog.origin_time(), kOrigin);
            for (int i = 0; i < dialog.phases()->count(); ++i) {
                const QString name = dialog.phases()->item(i)->text();
                // Only Pn and Sn are checked, so each station gets exactly two marks.
                dialog.phases()->item(i)->setCheckState(name == "Pn" || name == "Sn" ? Qt::Checked : Qt::Unchecked);
            }
            click(&dialog, "set_phases");
            // On failure the message shows the first box text if there is any.
            QVERIFY2(messenger.boxes.empty(), box_texts().empty() ? "" : box_texts().front().c_str());
            const std::string sta = ws->stations.at(st).name;
            for (const auto& [name, picked_on] : {std::pair{"Pn", kZ}, std::pair{"Sn", kN}}) {
                const SEISMIC_PHASE* mark = ws->event.picks.find_phase(st, kE, phase(name));
                const SEISMIC_PHASE* pick = ws->event.picks.find_phase(st, picked_on, phase(name));
                QVERIFY2(mark && pick, (sta + " " + name).c_str());
                QVERIFY2(std::abs(mark->time - pick->time) < 1.0,
                         qPrintable(QString("%1 %2: %3 s off").arg(sta.c_str(), name).arg(mark->time - pick->time)));
                // Predicted marks are not the analyst's own, are not included, and get weight
                // class 3.
                QCOMPARE(mark->own, 0);
                QCOMPARE(mark->included, 0);
                QCOMPARE(mark->weight_class, 3);
            }
            // The pane draws both marks of its channel, each as not included.
            const std::vector<PickMark> drawn = frame->family<PickCommands>()->marks_of(pane->channel());
            QCOMPARE(drawn.size(), std::size_t{2});
            for (const PickMark& m : drawn) QVERIFY(!m.included);
        }
        // Two marks for each of the 11 stations: 26 + 22 = 48.
        QCOMPARE(ws->event.picks.count(), 26 + 2 * static_cast<int>(east.size()));
    }

    // Spin buttons re-run the mode: the marks move, none is added; the
    // other modes against the headless function; the messages.
    void spin_buttons_and_modes() {
        set_hypocentre();
        const int stu = station("STU");
        TracePane* pane = show({{stu, kE}});
        make_main(pane);
        SetPhasesDialog dialog(*ws, pane->channel(), frame.get());
        for (int i = 0; i < dialog.phases()->count(); ++i)
            if (dialog.phases()->item(i)->text() == "Pn") dialog.phases()->item(i)->setCheckState(Qt::Checked);
        click(&dialog, "set_phases");
        // Reference time for the moves; the count checks that the steps replace marks rather than
        // add them.
        const double first = ws->event.picks.find_phase(stu, kE, phase("Pn"))->time;
        const int count = ws->event.picks.count();
        click(&dialog, "distance+1");
        click(&dialog, "distance+1");
        QCOMPARE(ws->event.picks.count(), count);
        const double moved = ws->event.picks.find_phase(stu, kE, phase("Pn"))->time;
        // Two distance steps move the Pn mark more than 20 s later.
        QVERIFY2(moved > first + 20.0, qPrintable(QString::number(moved - first)));
        click(&dialog, "depth+50");
        // 10 km plus one step of 50 gives 60.0.
        QCOMPARE(dialog.depth()->text(), QString("60.0"));
        // Twenty more steps would pass 700 km; the depth stops at 700.0.
        for (int i = 0; i < 20; ++i) click(&dialog, "depth+50");
        QCOMPARE(dialog.depth()->text(), QString("700.0"));
        messenger.boxes.clear();  // the demo tables may end above 700 km

        // The analyst's Pn pick on the vertical is the reference once the
        // predicted mark of this channel is gone.
        ws->event.picks.remove_phase(stu, kE, phase("Pn"));
        // Relative to that pick: the origin time follows from it.
        click(&dialog, "load");
        dialog.set_mode(PredictionMode::FromPhase);
        dialog.reference()->setCurrentText("Pn");
        // The origin time is zeroed so that the result can only come from the pick.
        dialog.set_origin_time(0.0);
        click(&dialog, "set_phases");
        QVERIFY2(std::abs(dialog.origin_time() - kOrigin) < 1.0, qPrintable(QString::number(dialog.origin_time(), 'f')));

        // Relative to the pick and the origin time: the distance follows.
        dialog.set_mode(PredictionMode::FromPhaseAndOriginTime);
        dialog.set_origin_time(kOrigin);
        // The distance is zeroed so that it must be derived from the pick and the origin time,
        // within 0.15 of the true one.
        dialog.distance()->setText("0");
        click(&dialog, "set_phases");
        DistanceAzimuth d;
        distance_azimuth(kLatitude, kLongitude, pane->channel().latitude, pane->channel().longitude, d);
        QVERIFY2(std::abs(dialog.distance()->text().toDouble() - d.distance) < 0.15, qPrintable(dialog.distance()->text()));
        QVERIFY(messenger.boxes.empty());

        dialog.set_mode(PredictionMode::FromPhase);
        // STU has no Pg pick, so this mode reports a missing mark.
        dialog.reference()->setCurrentText("Pg");
        click(&dialog, "set_phases");
        QCOMPARE(box_texts(), std::vector<std::string>{"No mark for phase Pg"});

        // Without an active trace "Set phases" beeps; the distance starts at 5.
        SetPhasesDialog idle(*ws, std::nullopt, frame.get());
        QCOMPARE(idle.distance()->text(), QString("5.00"));
        const int beeps = messenger.beeps;
        click(&idle, "set_phases");
        QCOMPARE(messenger.beeps, beeps + 1);
        QCOMPARE(ws->event.picks.count(), count);
    }

    // The predefined sets check their phases and are remembered.
    void phase_sets() {
        // The set lists Pn, Sn, Pg in that order; the dialog checks them in table order.
        QVERIFY(write_phase_set(ctx->ini, "Regional", {"Pn", "Sn", "Pg"}).ok());
        const auto checked = [](const SetPhasesDialog& d) {
            std::vector<std::string> names;
            for (int i = 0; i < d.phases()->count(); ++i)
                if (d.phases()->item(i)->checkState() == Qt::Checked)
                    names.push_back(d.phases()->item(i)->text().toStdString());
            return names;
        };
        {
            SetPhasesDialog dialog(*ws, std::nullopt, frame.get());
            QVERIFY(checked(dialog).empty());
            click(&dialog, "setRegional");
            QCOMPARE(checked(dialog), (std::vector<std::string>{"Pn", "Pg", "Sn"}));  // table order
        }
        // Choosing a set stores its name in the ini under the phase-set section.
        QCOMPARE(ctx->ini.get_text(kPhaseSetSection, "Selection", "", 1024), std::string("Regional"));
        {
            SetPhasesDialog dialog(*ws, std::nullopt, frame.get());
            // A new dialog restores the remembered set and checks its three phases.
            QCOMPARE(checked(dialog).size(), std::size_t{3});
            click(&dialog, "pure");
            QVERIFY(checked(dialog).empty());
        }
        // "pure" clears every check and stores an empty selection.
        QCOMPARE(ctx->ini.get_text(kPhaseSetSection, "Selection", "x", 1024), std::string());
        QVERIFY(messenger.boxes.empty());
    }
};

}  // namespace kro

QTEST_MAIN(kro::DistanceToolsTest)
#include "distance_tools_test.moc"
