// Picking in the workstation on a private SQLite database: an onset marked
// with the mouse in pick mode, the mark dialog, the row in the phase list
// and the mark on the pane; copies to the other channels; dragging a pick;
// the row image, the phase editor; the sorts that need picks or an
// epicentre; the wheel; the event opened at start from the database or a
// phase file.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/build_main_frame.hpp"
#include "core/messenger.hpp"
#include "db/events.hpp"
#include "db/other_tables.hpp"
#include "db/schema.hpp"
#include "db/stations.hpp"
#include "display/workstation.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/phases/phase_list_window.hpp"
#include "gui/phases/pick_commands.hpp"
#include "gui/phases/pick_dialog.hpp"
#include "phases/arr_file.hpp"
#include "phases/phase_list_rows.hpp"
#include "phases/phase_storage.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

// Every time in these tests is an offset from this start, and pixel columns come from the pane's
// own scale through x_of(), never from fixed coordinates.
constexpr double kStart = 1623467850.0;  // span start of every pane
// Sixty seconds are shown; one wheel step in the wheel test halves this to 30 s.
constexpr double kLength = 60.0;

// Inserts one site and three sitechan rows at 100 sps, HHZ, HHN and HHE with chanindex 0, 1 and 2.
// The nindex passed here decides the starting pane order that the sort test checks, where the
// larger value comes first.
void add_station(Connection& c, const std::string& sta, int nindex, double lat, double lon) {
    SiteRow site;
    site.sta = sta;
    site.ngroups = 8;
    site.lat = lat;
    site.lon = lon;
    site.nindex = nindex;
    insert_site(c, site);
    // Counts the chanindex up from 0 in the order of the list below.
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
    // A zero timer fires only once an event loop runs, which here is the exec() of the dialog the
    // caller opens next, so the modal widget exists by then; if none is active the action is
    // skipped and the test fails on its later checks instead.
    QTimer::singleShot(0, qApp, [action] {
        if (QWidget* w = QApplication::activeModalWidget()) action(w);
    });
}

// Chooses the phase, optionally ticks "Copy phase to other channels", presses "Ok".
void choose_phase(const QString& phase, bool copy = false) {
    on_next_modal([phase, copy](QWidget* w) {
        // If the phase is not in the list, findText gives -1 and setCurrentIndex(-1) leaves
        // nothing chosen.
        auto* combo = w->findChild<QComboBox*>("1030");
        combo->setCurrentIndex(combo->findText(phase));
        if (copy) w->findChild<QCheckBox*>("1159")->setChecked(true);
        // Pressing Ok ends the dialog's exec(), so control returns to the code that opened it.
        QTest::mouseClick(w->findChild<QPushButton*>("IDOK"), Qt::LeftButton);
    });
}

// Whether column x of the pane's picture holds a pixel of that colour in the plot.
bool column_has(TracePane* pane, int x, QColor color) {
    // grab() paints the pane at its current size, so the picture matches the geometry read next.
    const QImage image = pane->grab().toImage();
    const PaneGeometry g = pane->geometry_now();
    // The scan starts 30 rows below the plot top, so colour in that top band never counts.
    for (int y = g.plot_top_y() + 30; y < g.plot_bottom_y(); ++y)
        if (image.pixelColor(x, y) == color) return true;
    return false;
}

}  // namespace

// init() gives each test slot its own folder, SQLite database, workstation and frame, and
// cleanup() removes them, so no pick or row carries over between tests.
class PickingTest : public QObject {
    Q_OBJECT

    fs::path folder;
    // Beeps and message boxes reach this recorder through the AppContext; the frame gets the
    // unattended QtMessenger.
    RecordingMessenger messenger;
    QtMessenger quiet;
    // The workstation is built from the context and the frame from both, which is why cleanup()
    // resets them in the reverse order.
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<MainFrame> frame;

    Connection& db() { return ws->database.main(); }
    int phase(const char* name) { return ws->travel_times.names.phase_index(name); }
    WaveformWindow& waveforms() { return frame->waveforms(); }
    // at() throws if the window shows fewer panes than the index asks for.
    TracePane* pane(int i) { return waveforms().panes().at(static_cast<std::size_t>(i)); }
    // The tree of the phase list window, whose top-level items are the rows of the picks.
    QTreeWidget* rows() { return frame->child_window<PhaseListWindow>(Receiver::PhaseList)->list(); }

    // The selected slots of the stations, all over one window, shown by Redraw.
    void show(const std::vector<std::pair<int, int>>& channels) {
        // Each pair selects one slot of one station and gives that station the window kStart to
        // kStart + 60 s.
        for (const auto& [station, slot] : channels) {
            ws->stations.set_selected(station, slot, true);
            set_window(ws->stations.at(station), kStart, kLength);
        }
        // The pane count must then equal the number of pairs passed in.
        QVERIFY(frame->run_command(Receiver::Waveform, 32771));
        QCOMPARE(waveforms().panes().size(), channels.size());
    }
    // Truncates the scale's x, so a time maps to the pixel column it falls in.
    int x_of(TracePane* p, double t) { return static_cast<int>(p->raw_scale().x_of(t)); }
    // Pick mode, then a press at t1 and a release at t2 on the pane.
    void mark(TracePane* p, double t1, double t2) {
        QVERIFY(frame->run_command(Receiver::Waveform, 32712));
        // Presses in the vertical middle of the plot, away from its top and bottom edges.
        const int y = (p->geometry_now().plot_top_y() + p->geometry_now().plot_bottom_y()) / 2;
        // Press at t1 and release at t2: in the first test 20 s and 21 s give a pick at 20.5 s
        // with deltim near 1.0.
        QTest::mousePress(p, Qt::LeftButton, {}, QPoint(x_of(p, t1), y));
        QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(x_of(p, t2), y));
    }

private Q_SLOTS:
    void init() {
        // The process id keeps concurrent runs apart; remove_all clears what an earlier run left
        // behind.
        folder = fs::temp_directory_path() / ("kro-picking-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        messenger = RecordingMessenger{};
        quiet.set_unattended(true);
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        ctx->settings.data_folder = (folder / "data").string();
        ws = std::make_unique<Workstation>(*ctx);
        // The main database is a fresh SQLite file inside the per-run folder.
        db().open("Driver=SQLite3;Database=" + (folder / "main.sqlite").string() + ";");
        QVERIFY(create_schema(db(), SchemaKind::Main));
        // Three stations with nindex 1, 2 and 3, whose coordinates drive the distance sort.
        add_station(db(), "FUR", 1, 48.16, 11.28);
        add_station(db(), "BUG", 2, 51.45, 7.27);
        add_station(db(), "ZUGS", 3, 47.42, 10.98);
        // Stations are loaded as of kStart, and the event's per-station values are sized to their
        // count before any pick is made.
        ws->reload_stations(kStart);
        ws->event.size_station_values(ws->stations.count());
        // Only Pg and Sg get a curve marked available; the phase editor case relies on Pn having
        // none.
        for (const char* p : {"Pg", "Sg"}) ws->travel_times.names.set_curve_available(phase(p), true);
        // The frame is built after stations and curves are in place.
        frame = build_main_frame(*ctx, quiet, ws.get());
        frame->resize(1200, 900);
        frame->show();
        // Waiting for exposure makes grab() and the synthetic mouse events act on a laid-out
        // window.
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }
    void cleanup() {
        frame.reset();
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    void marked_onset_becomes_a_row_and_a_mark() {
        show({{0, 0}});
        TracePane* p = pane(0);
        // The dialog opens inside the mouse release, so its action must be queued before mark().
        choose_phase("Pg");
        mark(p, kStart + 20.0, kStart + 21.0);
        // QTRY polls while processing events, since the pick may arrive only after the dialog
        // closes.
        QTRY_COMPARE(ws->event.picks.count(), 1);
        const SEISMIC_PHASE& pick = *ws->event.picks.phase_at(0);
        QCOMPARE(pick.phase_index, phase("Pg"));
        // 20.5 s is the midpoint of the press at 20 s and the release at 21 s.
        QVERIFY(std::abs(pick.time - (kStart + 20.5)) < 0.1);  // the middle of press and release
        QVERIFY(std::abs(pick.deltim - 1.0) < 0.2);
        QCOMPARE(pick.included, 1);
        // The pick-mode command is no longer checked once a pick has been made.
        QVERIFY(!frame->dispatcher().checked(32712));  // the pick ends pick mode
        QVERIFY(!p->has_pick_marker());
        QTRY_COMPARE(rows()->topLevelItemCount(), 1);
        QCOMPARE(rows()->topLevelItem(0)->text(static_cast<int>(PhaseColumn::Station)), QString("FUR"));
        QCOMPARE(rows()->topLevelItem(0)->text(static_cast<int>(PhaseColumn::Phase)), QString("Pg"));
        QVERIFY(column_has(p, x_of(p, pick.time), QColor(0, 255, 0)));  // not P: green

        // A phase that is not in the table only beeps; Cancel adds nothing.
        on_next_modal([](QWidget* w) {
            auto* combo = w->findChild<QComboBox*>("1030");
            combo->setEditable(true);
            combo->setEditText("Zz");
            QTest::mouseClick(w->findChild<QPushButton*>("IDOK"), Qt::LeftButton);
            QTimer::singleShot(0, w, [w] { QTest::mouseClick(w->findChild<QPushButton*>("IDCANCEL"), Qt::LeftButton); });
        });
        // Press and release at the same time: an onset with no width.
        mark(p, kStart + 30.0, kStart + 30.0);
        QTRY_VERIFY(!p->has_pick_marker());
        // Exactly one beep, from the refused phase; the Cancel adds no pick.
        QCOMPARE(messenger.beeps, 1);
        QCOMPARE(ws->event.picks.count(), 1);
    }

    void copy_to_other_channels_picks_every_shown_channel_of_the_station() {
        // The three FUR slots plus slot 0 of BUG, so that one pane belongs to another station.
        show({{0, 0}, {0, 1}, {0, 2}, {1, 0}});
        // The window orders the panes itself, so the HHZ pane of FUR is looked up by its names.
        TracePane* z = nullptr;
        for (TracePane* p : waveforms().panes())
            if (p->channel().sta == "FUR" && p->channel().chan == "HHZ") z = p;
        QVERIFY(z);
        choose_phase("P", true);
        mark(z, kStart + 10.0, kStart + 10.0);
        // One pick per FUR channel and none for BUG, so three in all.
        QTRY_COMPARE(ws->event.picks.count(), 3);
        for (int c = 0; c < 3; ++c) {
            const SEISMIC_PHASE* p = ws->event.picks.find_phase(0, c, phase("P"));
            QVERIFY(p);
            QCOMPARE(p->time, ws->event.picks.phase_at(0)->time);
        }
        // A red column at the pick time appears on each FUR pane and on no BUG pane.
        for (TracePane* p : waveforms().panes())
            QCOMPARE(column_has(p, x_of(p, ws->event.picks.phase_at(0)->time), Qt::red), p->channel().sta == "FUR");
    }

    void shift_drag_moves_the_pick_and_its_row() {
        show({{0, 0}});
        TracePane* p = pane(0);
        // The Sg pick goes straight into the event, and notify_picks_changed() makes the pane and
        // the list show it.
        SEISMIC_PHASE pick;
        pick.station_index = 0;
        pick.phase_index = phase("Sg");
        pick.set_time(kStart + 20.0);
        ws->event.picks.insert_phase(pick);
        ctx->notifier.notify_picks_changed();
        // Presses 10 pixels above the plot bottom.
        const int y = p->geometry_now().plot_bottom_y() - 10;
        const int from = x_of(p, kStart + 20.0);
        // Three pixels off the pick is too far to grab it, so this press and release leave the
        // pick at 20 s.
        QTest::mousePress(p, Qt::LeftButton, Qt::ShiftModifier, QPoint(from + 3, y));  // 3 pixels: no drag
        QTest::mouseRelease(p, Qt::LeftButton, {}, QPoint(x_of(p, kStart + 40.0), y));
        QCOMPARE(ws->event.picks.phase_at(0)->time, kStart + 20.0);
        // One pixel off grabs the pick; the move and the release drag it to about 40 s.
        QTest::mousePress(p, Qt::LeftButton, Qt::ShiftModifier, QPoint(from + 1, y));
        QTest::mouseMove(p, QPoint(x_of(p, kStart + 40.0), y));
        QTest::mouseRelease(p, Qt::LeftButton, Qt::ShiftModifier, QPoint(x_of(p, kStart + 40.0), y));
        const double moved = ws->event.picks.phase_at(0)->time;
        QVERIFY(std::abs(moved - (kStart + 40.0)) < 0.2);
        // The row's time text follows the moved pick.
        QCOMPARE(rows()->topLevelItem(0)->text(static_cast<int>(PhaseColumn::Time)),
                 QString::fromStdString(arrival_time_text(moved)));
        QVERIFY(column_has(p, x_of(p, moved), QColor(0, 255, 0)));
        // The old column must no longer hold the mark.
        QVERIFY(!column_has(p, from, QColor(0, 255, 0)));
    }

    void row_image_and_phase_editor_redraw_the_mark() {
        show({{0, 0}});
        TracePane* p = pane(0);
        // Pg at 20 s and Sg at 35 s, inserted without setting included; the click on the row's
        // icon must leave included at 1.
        for (const char* name : {"Pg", "Sg"}) {
            SEISMIC_PHASE pick;
            pick.phase_index = phase(name);
            pick.set_time(kStart + (name[0] == 'P' ? 20.0 : 35.0));
            ws->event.picks.insert_phase(pick);
        }
        ctx->notifier.notify_picks_changed();
        QTRY_COMPARE(rows()->topLevelItemCount(), 2);
        // The picture before the click, compared after it to prove that the mark was redrawn.
        const QImage excluded = p->grab().toImage();
        // The click lands 8 pixels inside the left edge of the first cell of row 0, on its image.
        const QRect icon = rows()->visualRect(rows()->model()->index(0, 0));
        QTest::mouseClick(rows()->viewport(), Qt::LeftButton, {}, QPoint(icon.left() + 8, icon.center().y()));
        QCOMPARE(ws->event.picks.phase_at(0)->included, 1);
        QVERIFY(p->grab().toImage() != excluded);  // dotted became solid

        // Double click: the phase editor; Sg is taken on this channel.
        on_next_modal([](QWidget* w) {
            QCOMPARE(w->windowTitle(), QString("Phase editor"));
            QVERIFY(!w->findChild<QCheckBox*>("1159")->isVisible());
            auto* combo = w->findChild<QComboBox*>("1030");
            combo->setCurrentIndex(combo->findText("Sg"));
            QTest::mouseClick(w->findChild<QPushButton*>("IDOK"), Qt::LeftButton);
            QTimer::singleShot(0, w, [w, combo] {
                combo->setCurrentIndex(combo->findText("Pn"));  // no curve loaded
                QTest::mouseClick(w->findChild<QPushButton*>("IDOK"), Qt::LeftButton);
            });
        });
        // Emitting the signal opens the editor exactly as a double click on the Time column would.
        Q_EMIT rows()->itemDoubleClicked(rows()->topLevelItem(0), static_cast<int>(PhaseColumn::Time));
        QTRY_COMPARE(ws->event.picks.phase_at(0)->phase_index, phase("Pn"));
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
        QCOMPARE(QString::fromStdString(messenger.boxes[0].text), QString("Selected phase already exists"));
        // The edited pick ends with included 0.
        QCOMPARE(ws->event.picks.phase_at(0)->included, 0);
        QCOMPARE(rows()->topLevelItem(0)->text(static_cast<int>(PhaseColumn::Phase)), QString("Pn"));
        // The pane's marks come from the pick commands, so the first mark of this channel must now
        // be Pn.
        QVERIFY(frame->family<PickCommands>()->marks_of(p->channel()).front().phase == "Pn");
    }

    void insert_phase_adds_typed_picks_until_exit() {
        on_next_modal([this](QWidget* w) {
            QCOMPARE(w->windowTitle(), QString("Insert phase"));
            auto* add = w->findChild<QPushButton*>("Add");
            // The first Add comes before any station is chosen and only brings up "Select seismic
            // station".
            w->findChild<QLineEdit*>("51")->setText("12/06/2021");
            QTest::mouseClick(add, Qt::LeftButton);  // no station yet
            auto* tree = w->findChild<QTreeWidget*>();
            // Child 1 of the first top-level item of the tree is BUG, station index 1.
            tree->setCurrentItem(tree->topLevelItem(0)->child(1));  // BUG
            auto* channel = w->findChild<QComboBox*>("1031");
            // BUG's three channels; index 1 is the second.
            QCOMPARE(channel->count(), 3);
            channel->setCurrentIndex(1);
            auto* phase = w->findChild<QComboBox*>("1030");
            phase->setCurrentIndex(phase->findText("Sg"));
            w->findChild<QLineEdit*>("104")->setText("03:18:40.50");
            QTest::mouseClick(add, Qt::LeftButton);
            // 31 February is not a date: "Enter correct date" appears and no pick is added.
            w->findChild<QLineEdit*>("51")->setText("31/02/2021");
            QTest::mouseClick(add, Qt::LeftButton);
            QTest::mouseClick(w->findChild<QPushButton*>("Exit"), Qt::LeftButton);
        });
        // The Insert phase dialog runs modally inside this command, so its whole script runs
        // before the checks below.
        QVERIFY(frame->run_command(Receiver::PhaseList, 33106));
        QCOMPARE(messenger.boxes.size(), std::size_t{2});
        QCOMPARE(QString::fromStdString(messenger.boxes[0].text), QString("Select seismic station"));
        QCOMPARE(QString::fromStdString(messenger.boxes[1].text), QString("Enter correct date"));
        QCOMPARE(ws->event.picks.count(), 1);
        const SEISMIC_PHASE& p = *ws->event.picks.phase_at(0);
        QCOMPARE(key_of(p), (PhaseKey{1, 1, phase("Sg")}));
        // "12/06/2021" is read day first, giving 12 June 2021 at 03:18:40.5.
        QCOMPARE(p.time, calendar_to_time(2021, 6, 12, 3, 18, 40.5));
        QCOMPARE(p.included, 1);
        QCOMPARE(rows()->topLevelItemCount(), 1);
    }

    void sorts_by_arrival_time_and_by_distance() {
        show({{0, 0}, {1, 0}, {2, 0}});
        const auto order = [this] {
            QStringList names;
            for (TracePane* p : waveforms().panes()) names << QString::fromStdString(p->channel().sta);
            return names;
        };
        QCOMPARE(order(), QStringList({"ZUGS", "BUG", "FUR"}));  // the larger NINDEX first
        // With no hypocentre the order stays as it was and the status bar says there is no
        // epicentre.
        QVERIFY(frame->run_command(Receiver::Waveform, 33211));
        QCOMPARE(order(), QStringList({"ZUGS", "BUG", "FUR"}));
        QVERIFY(frame->kro_status_bar().status_text().contains("no epicentre"));
        // Taking 47.5 and 11.0 as latitude and longitude, ZUGS (47.42, 10.98) lies closest, FUR
        // (48.16, 11.28) next and BUG (51.45, 7.27) farthest, the order checked below.
        ws->event.hypocentre = {47.5f, 11.0f, 10.0f, kStart, true};
        QVERIFY(frame->run_command(Receiver::Waveform, 33211));
        QCOMPARE(order(), QStringList({"ZUGS", "FUR", "BUG"}));
        // Pg picks at 5 s for BUG, 8 s for FUR and 9 s for ZUGS; this order differs from the
        // distance order, so the next sort must follow the picks.
        for (const auto& [station, t] : std::vector<std::pair<int, double>>{{1, 5.0}, {0, 8.0}, {2, 9.0}}) {
            SEISMIC_PHASE pick;
            pick.station_index = station;
            pick.phase_index = phase("Pg");
            pick.included = 1;
            pick.set_time(kStart + t);
            ws->event.picks.insert_phase(pick);
        }
        QVERIFY(frame->run_command(Receiver::Waveform, 33166));
        QCOMPARE(order(), QStringList({"BUG", "FUR", "ZUGS"}));
    }

    void wheel_zooms_around_the_pointer_and_commands_say_when_no_pane_is_active() {
        show({{0, 0}});
        TracePane* p = pane(0);
        const int x = x_of(p, kStart + 15.0);
        // One step in at the 15 s column halves the span to 30 s and keeps 15 s under the pointer.
        p->wheel_time(x, 1, false);
        QCOMPARE(p->view().span_length, kLength / 2);
        QVERIFY(std::abs(p->raw_scale().time_at(x) - (kStart + 15.0)) < 0.2);
        // The zoom has left the start at 7.5 s (15 s minus a quarter of 30 s); the expected start
        // is that plus kLength / 8, so kStart + 15.
        p->wheel_time(x, -1, true);
        QVERIFY(std::abs(p->view().span_start - (kStart + 7.5 + kLength / 8)) < 0.1);
        // The command still returns true with no active pane but reports that in the status bar.
        QVERIFY(frame->run_command(Receiver::Waveform, 33017));  // no active pane
        QVERIFY(frame->kro_status_bar().status_text().contains("No pane is active"));
        // Redraw with nothing selected keeps the panes shown.
        ws->stations.set_selected(0, 0, false);
        QVERIFY(frame->run_command(Receiver::Waveform, 32771));
        QCOMPARE(waveforms().panes().size(), std::size_t{1});
    }

    void event_opens_from_the_database_else_from_its_phase_file() {
        const fs::path arr = folder / "event.arr";
        SEISMIC_PHASE from_file;
        from_file.phase_index = phase("Pg");
        from_file.set_time(kStart + 5.0);
        ws->event.picks.insert_phase(from_file);
        // The file holds a single Pg pick at 5 s; the picks are cleared afterwards, so anything
        // that opens later can only come from the file or the database.
        QVERIFY(write_arr_file(arr.string(), ws->event.picks, ws->stations, ws->travel_times.names));
        ws->event.picks.clear();
        // Nothing is saved for this event id yet, so the pick comes from the phase file.
        ws->open_event("20210612031742", arr.string());  // nothing saved yet: the file's pick
        QCOMPARE(ws->event.picks.count(), 1);
        QCOMPARE(ws->event.picks.phase_at(0)->phase_index, phase("Pg"));
        QTRY_COMPARE(rows()->topLevelItemCount(), 1);
        ws->event.picks.clear();
        SEISMIC_PHASE pick;
        pick.phase_index = phase("Sg");
        pick.set_time(kStart + 12.0);
        ws->event.picks.insert_phase(pick);
        // The Sg pick is saved under the same event id, so the next open finds it in the database.
        ws->event.event_id = "20210612031742";
        PhaseListScope scope{ws->event, ws->stations, ws->travel_times.names, ctx->notifier, messenger};
        QVERIFY(save_phases_to_main(ws->database, scope));
        ws->event.picks.clear();
        ws->open_event("20210612031742", arr.string());
        QCOMPARE(ws->event.picks.count(), 1);  // the saved pick, not the file's
        QCOMPARE(ws->event.picks.phase_at(0)->phase_index, phase("Sg"));
    }

    void database_marks_are_read_and_drawn_while_their_commands_are_on() {
        // Two Sn arrivals for FUR, on HHZ at 15 s and HHN at 25 s; only HHZ is shown, so the HHN
        // one must never be drawn.
        ArrivalRow stored;
        stored.eventid = "E1";
        stored.sta = "FUR";
        stored.chan = "HHZ";
        stored.iphase = "Sn";
        stored.itime = kStart + 15.0;
        insert_arrival(db(), stored);
        stored.chan = "HHN";  // another channel
        stored.itime = kStart + 25.0;
        insert_arrival(db(), stored);
        // System events at 40 s, inside the 60 s span, and at 3600 s, outside it.
        EventListRow event;
        event.sta = "FUR";
        event.tbegin = kStart + 40.0;
        event.event_type = 1;
        insert_system_event(db(), event);
        event.tbegin = kStart + 3600.0;  // outside the span
        insert_system_event(db(), event);

        show({{0, 0}});
        TracePane* p = pane(0);
        const QColor yellow(Qt::yellow), grey(128, 128, 128);
        QVERIFY(!column_has(p, x_of(p, kStart + 15.0), yellow));
        QVERIFY(!column_has(p, x_of(p, kStart + 40.0), grey));
        // The box count before the commands; toggling the marks on and off must add no box.
        const std::size_t boxes = messenger.boxes.size();

        // This command on draws the yellow HHZ arrival but not the grey event mark, which needs
        // the next command.
        QVERIFY(frame->run_command(Receiver::Waveform, 32772));
        QVERIFY(frame->dispatcher().checked(32772));
        QVERIFY(column_has(p, x_of(p, kStart + 15.0), yellow));
        QVERIFY(!column_has(p, x_of(p, kStart + 25.0), yellow));
        QVERIFY(!column_has(p, x_of(p, kStart + 40.0), grey));

        QVERIFY(frame->run_command(Receiver::Waveform, 33080));
        QVERIFY(frame->dispatcher().checked(33080));
        QVERIFY(column_has(p, x_of(p, kStart + 40.0), grey));

        // Off again: the next rebuild drops them.
        QVERIFY(frame->run_command(Receiver::Waveform, 32772));
        QVERIFY(frame->run_command(Receiver::Waveform, 33080));
        QVERIFY(!column_has(p, x_of(p, kStart + 15.0), yellow));
        QVERIFY(!column_has(p, x_of(p, kStart + 40.0), grey));
        QCOMPARE(messenger.boxes.size(), boxes);
    }
};

}  // namespace kro

// QTEST_MAIN creates the QApplication that the widgets need and runs each slot between init() and
// cleanup().
QTEST_MAIN(kro::PickingTest)
#include "picking_test.moc"
