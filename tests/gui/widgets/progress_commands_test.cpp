// Long commands of the workstation under their progress dialog: Cancel
// stops them between whole pieces, tells so in the status text and leaves
// what was not finished as it was; the CSS 3.0 import, the conversions of
// the active panes, the detectors and the location from the grid search.

#include <QApplication>
#include <QProgressDialog>
#include <QTimer>
#include <QtTest>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "../../data/wfdisc_text.hpp"
#include "app/build_main_frame.hpp"
#include "core/atomic_file.hpp"
#include "core/messenger.hpp"
#include "db/filelist.hpp"
#include "db/schema.hpp"
#include "db/stations.hpp"
#include "display/channel_source.hpp"
#include "display/command_dispatcher.hpp"
#include "display/workstation.hpp"
#include "gui/data/data_commands.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/location/location_commands.hpp"
#include "gui/processing/detector_commands.hpp"
#include "gui/widgets/qt_messenger.hpp"
#include "location/station_file.hpp"
#include "phases/arr_file.hpp"

namespace kro {
namespace {

namespace fs = std::filesystem;

// kEvent is the event time in epoch seconds; each selected channel gets a window from kStart, 10 s
// before the event, lasting kLength 40 s, so it covers 10 s before and 30 s after kEvent.
constexpr double kEvent = 1623467862.0;
constexpr double kStart = kEvent - 10.0;
constexpr double kLength = 40.0;
// Written as it stands into the SAC column of every calibration row that add_station inserts.
constexpr const char* kPolesZeros = "ZEROS 3\nPOLES 2\n-0.03702 0.03702\n-0.03702 -0.03702\nCONSTANT 6.0e8\n";
// The grid-search test reads its stations, travel-time tables and arrivals from this folder under
// the source tree.
const std::string kDemo = std::string(KRO_SOURCE_DIR) + "/demo";

// Inserts one site with the given nindex and three channels, HHZ, HHN and HHE, each at 100 samples
// per second with a calibration row at location "00" from 2000-01-01, the kPolesZeros text and an
// empty FAP.
void add_station(Connection& c, const std::string& sta, int nindex) {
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
        row.sps = 100.0;
        row.ngroup = 1;
        // chanindex follows the list order, so HHZ gets 0, HHN 1 and HHE 2.
        row.chanindex = i++;
        insert_sitechan(c, row);
        c.execute("insert into CALIBRATION (STA, LOCATION, CHAN, STARTDATE, SAC, FAP) values (?, ?, ?, ?, ?, ?)",
                  {sta, "00", std::string(chan), DbTimestamp{2000, 1, 1, 0, 0, 0}, std::string(kPolesZeros),
                   std::optional<std::string>("")});
    }
}

// Presses Cancel on every progress dialog as soon as events are processed:
// at the first progress step of the command that runs next.
void cancel_at_first_step() {
    // A zero delay queues the lambda instead of running it now, so it has to be armed just before
    // the command it is meant to stop.
    QTimer::singleShot(0, qApp, [] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            // This handles a dialog shown as its own top-level window; the next line handles one
            // parented inside another top-level widget.
            if (auto* dialog = qobject_cast<QProgressDialog*>(top)) dialog->cancel();
            for (QProgressDialog* dialog : top->findChildren<QProgressDialog*>()) dialog->cancel();
        }
    });
}

void write_bytes(const std::string& path, const std::string& bytes) {
    // Binary mode writes the bytes unchanged; the temporary stream flushes and closes at the end
    // of the statement.
    std::ofstream(path, std::ios::binary) << bytes;
}

// Only an exact match with a recorded status text counts; a text that merely contains it does not.
bool said(const RecordingMessenger& m, const std::string& text) {
    return std::find(m.status_texts.begin(), m.status_texts.end(), text) != m.status_texts.end();
}

}  // namespace

// init gives every test a fresh temporary folder, database, workstation and main frame with six
// panes, and cleanup destroys them again.
class ProgressCommandsTest : public QObject {
    Q_OBJECT

    fs::path folder;
    // Records the status texts and message boxes that the checks read; quiet is set unattended and
    // handed to the frame.
    RecordingMessenger messenger;
    QtMessenger quiet;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<MainFrame> frame;
    std::unique_ptr<SyntheticChannelSource> source;

    Connection& db() { return ws->database.main(); }
    WaveformWindow& waveforms() { return frame->waveforms(); }
    // Returns the first pane showing sta and chan, or nullptr when none matches.
    TracePane* pane(const std::string& sta, const std::string& chan) {
        for (TracePane* p : waveforms().panes())
            if (p->channel().sta == sta && p->channel().chan == chan) return p;
        return nullptr;
    }
    // Toggles only the panes whose active state differs from their membership in panes, so
    // afterwards exactly the listed panes are active and panes already in the right state are left
    // alone.
    void activate(const std::vector<TracePane*>& panes) {
        for (TracePane* p : waveforms().panes())
            if (p->is_active() != (std::find(panes.begin(), panes.end(), p) != panes.end()))
                waveforms().toggle_active(*p);
    }

private Q_SLOTS:
    void init() {
        // The pid keeps test processes apart, and remove_all clears anything left by an earlier
        // run.
        folder = fs::temp_directory_path() / ("kro-progress-commands-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "store");
        // Reset because the member outlives each test, and older texts would otherwise satisfy
        // said().
        messenger = RecordingMessenger{};
        quiet.set_unattended(true);
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        ctx->settings.program_folder = folder.string() + "/";
        ctx->settings.data_folder = (folder / "store").string();
        ws = std::make_unique<Workstation>(*ctx);
        // The schema has to exist before add_station inserts rows into it.
        db().open("Driver=SQLite3;Database=" + (folder / "main.sqlite").string() + ";");
        QVERIFY(create_schema(db(), SchemaKind::Main));
        add_station(db(), "FUR", 1);
        add_station(db(), "BUG", 2);
        // The station list is reloaded after the inserts, and the event's per-station values are
        // sized to its count, 2 here.
        ws->reload_stations(kStart);
        ws->event.size_station_values(ws->stations.count());
        frame = build_main_frame(*ctx, quiet, ws.get());
        source = std::make_unique<SyntheticChannelSource>(kStart - 100.0, 600.0, kEvent);
        waveforms().set_channel_source(source.get());
        frame->resize(1200, 900);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
        // Selects all three slots of both stations with the same window, so the command below
        // opens 2 × 3 = 6 panes.
        for (int station : {0, 1})
            for (int slot : {0, 1, 2}) {
                ws->stations.set_selected(station, slot, true);
                set_window(ws->stations.at(station), kStart, kLength);
            }
        QVERIFY(frame->run_command(Receiver::Waveform, 32771));
        QCOMPARE(waveforms().panes().size(), std::size_t{6});
    }
    void cleanup() {
        // Destroyed in reverse order of creation, because the frame was built from ctx and ws.
        frame.reset();
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
        // busy is static, so it outlives the objects above and has to be reset by hand.
        TracePane::busy = false;
    }

    // A stopped conversion leaves every pane it did not finish as it was;
    // run again it converts them all.
    void a_stopped_conversion_leaves_the_panes_as_they_were() {
        TracePane* z = pane("FUR", "HHZ");
        TracePane* n = pane("BUG", "HHN");
        // Two panes on different stations are active, and the cancel comes at the first step, so
        // neither is converted and the message reports 2 of 2.
        activate({z, n});
        cancel_at_first_step();
        QVERIFY(frame->run_command(Receiver::Waveform, 33137));
        QVERIFY(!z->has_processed());
        QVERIFY(!n->has_processed());
        QVERIFY(said(messenger, "Conversion stopped: 2 of 2 trace(s) left as they were"));
        // The stop shows up only in the status text, with no message box, and busy is cleared.
        QVERIFY(messenger.boxes.empty());
        QVERIFY(!TracePane::busy);

        // No cancel is armed this time, so both panes are converted.
        QVERIFY(frame->run_command(Receiver::Waveform, 33137));
        QVERIFY(z->has_processed());
        QVERIFY(n->has_processed());
    }

    // A stopped detector run leaves the panes their detections and detector
    // state; the sheet's settings are kept.
    void a_stopped_detection_keeps_the_detections() {
        TracePane* z = pane("FUR", "HHZ");
        activate({z});
        CommandDispatcher own;
        DetectorCommands detectors(waveforms(), own, *ctx);
        // This first run is not cancelled, and its detections become the reference for the stopped
        // run.
        detectors.set_params(DetectorKind::Kro, {10.0, 1.0, 3.0, false});
        detectors.run(DetectorKind::Kro);
        const DetectionList before = z->detectors().detections;
        QVERIFY(!before.empty());

        // After the cancelled run with new parameters, the count and times must match the
        // reference, and tlta must still be 10.0 from the first run; kro.params.k, however, shows
        // 1.5, the third value of the new set.
        detectors.set_params(DetectorKind::Kro, {20.0, 0.5, 1.5, false});
        cancel_at_first_step();
        detectors.run(DetectorKind::Kro);
        QCOMPARE(z->detectors().detections.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            QCOMPARE(z->detectors().detections[i].time, before[i].time);
            QCOMPARE(z->detectors().detections[i].tlta, 10.0);
        }
        QCOMPARE(z->detectors().kro.params.k, 1.5);
        QVERIFY(said(messenger, "Detection stopped: 1 channel(s) keep their detections"));
        QVERIFY(messenger.boxes.empty());
        QVERIFY(!TracePane::busy);
    }

    // A stopped CSS 3.0 import stores nothing of the lines after the stop.
    void a_stopped_css_import_stores_no_line_after_it() {
        const fs::path css = folder / "css";
        fs::create_directories(css);
        // The explicit length of 16 keeps the embedded zero bytes, which a C string would stop at.
        write_bytes((css / "abc.w").string(), std::string("\0\0\0\1\0\0\0\2\0\0\0\3\0\0\0\4", 16));
        test::WfdiscFields f;
        f.sta = "FUR";
        f.chan = "HHZ";
        // One wfdisc line for FUR HHZ, ended with a newline.
        write_bytes((css / "a.wfdisc").string(), test::wfdisc_text(f) + "\n");

        cancel_at_first_step();
        frame->family<DataCommands>()->import_css_folder(css.string());
        // Cancelled before the first line, so 0 traces are stored and the file list read back is
        // empty.
        QVERIFY(said(messenger, "Import stopped: 0 trace(s) stored"));
        QVERIFY(read_filelist(db(), {}).empty());
        QVERIFY(messenger.boxes.empty());

        // The same folder imported again without a cancel stores its one line.
        frame->family<DataCommands>()->import_css_folder(css.string());
        QVERIFY(said(messenger, "1 trace(s) stored"));
        QCOMPARE(read_filelist(db(), {}).size(), std::size_t{1});
    }

    // A stopped grid search gives no location: nothing of the event
    // changes and no results are shown, with either locator.
    void a_stopped_grid_search_changes_nothing_of_the_event() {
        // A separate workstation filled from the demo files, so location runs against its
        // stations, tables and picks and not against the frame's workstation.
        Workstation located(*ctx);
        QVERIFY(read_station_file(kDemo + "/event/stations.txt", located.stations).ok());
        located.travel_times.load(kDemo + "/tables");
        std::string arr;
        QVERIFY(read_whole_file(kDemo + "/event/demo.arr", arr).ok());
        ArrReadReport report;
        read_arr_text(arr, located.stations, located.travel_times.names, located.event.picks, report);
        // Sized after the picks are read, as init does for the frame's workstation.
        located.event.size_station_values(located.stations.count());
        CommandDispatcher own;
        LocationCommands commands(located, own, frame.get());
        LocatorStart start;
        start.latitude = 47.4;
        start.longitude = 11.1;
        start.depth = 10.0;
        start.origin_time = 1623467860.0;
        start.grid_search = true;
        bool shown = false;
        // The start chooser always returns the fixed start with grid search on; the results
        // chooser only records that it was reached.
        commands.choosers().start = [&] { return std::optional<LocatorStart>(start); };
        commands.choosers().results = [&](const LocationSolution&, const std::vector<std::string>&) {
            shown = true;
            return std::optional<std::string>("located");
        };
        // Both locators are checked, svd false and true; the status texts are cleared each round
        // so that said() sees only that round.
        for (const bool svd : {false, true}) {
            messenger.status_texts.clear();
            cancel_at_first_step();
            // A stopped locate returns false, leaves the hypocentre undefined and never reaches
            // the results chooser.
            QVERIFY(!commands.locate(svd));
            QVERIFY(!shown);
            QVERIFY(!located.event.hypocentre.defined);
            QVERIFY(said(messenger, "Location stopped: the event is unchanged"));
            QVERIFY(messenger.boxes.empty());
        }
        // Without a cancel the same setup locates, shows the results and defines the hypocentre.
        QVERIFY(commands.locate(true));
        QVERIFY(shown);
        QVERIFY(located.event.hypocentre.defined);
    }
};

}  // namespace kro

QTEST_MAIN(kro::ProgressCommandsTest)
#include "progress_commands_test.moc"
