// The event list window and the report dialog in the workstation, on a
// private SQLite database: showing and hiding the window (and KRO.INI
// saying so), the fills for the last day and week, loading an event from
// a row, and the report's preview and page.

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QTextEdit>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/build_main_frame.hpp"
#include "core/messenger.hpp"
#include "db/events.hpp"
#include "db/schema.hpp"
#include "db/stations.hpp"
#include "display/workstation.hpp"
#include "gui/exchange/event_list_window.hpp"
#include "gui/exchange/event_report_commands.hpp"
#include "gui/exchange/event_report_dialog.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/phases/phase_list_window.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

// kNow - kDay = 11862 s = 3 h 17 min 42 s, the time of day given in the comment.
constexpr long long kNow = 1623467862;  // 2021-06-12 03:17:42 UTC, a Saturday
constexpr double kDay = 1623456000.0;   // its midnight

std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

class EventReportWindowTest : public QObject {
    Q_OBJECT

    fs::path folder;
    RecordingMessenger messenger;
    QtMessenger quiet;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<MainFrame> frame;
    // Paths passed to open_page, in order; nothing is opened.
    std::vector<std::string> opened;

    Connection& db() { return ws->database.main(); }
    EventReportCommands& commands() { return *frame->family<EventReportCommands>(); }
    EventListWindow& window() { return commands().event_list(); }
    QTreeWidget* rows() { return window().list(); }

    // Inserts an origin and one arrival per pick time, all on FUR HHZ; the first pick is Pg and
    // any later ones Sg.
    void add_event(const std::string& id, const std::string& comment, double origin, const std::vector<double>& picks) {
        OriginRow o;
        o.eventid = id;
        o.comment = comment;
        o.origintime = origin;
        o.lat = 47.5;
        o.lon = 11.0;
        o.depth = 10.0;
        insert_origin(db(), ws->database.comment_column(), o);
        for (std::size_t i = 0; i < picks.size(); ++i) {
            ArrivalRow r;
            r.eventid = id;
            r.sta = "FUR";
            r.chan = "HHZ";
            r.iphase = i == 0 ? "Pg" : "Sg";
            r.itime = picks[i];
            insert_arrival(db(), r);
        }
    }
    void make_frame() {
        frame = build_main_frame(*ctx, quiet, ws.get());
        // clock and open_page are replaced right after the frame is built, so day and week ranges
        // count back from kNow and pages are only recorded in opened.
        commands().clock = [] { return kNow; };
        commands().open_page = [this](const std::string& path) { opened.push_back(path); };
    }

private Q_SLOTS:
    void init() {
        folder = fs::temp_directory_path() / ("kro-event-report-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "out");
        messenger = RecordingMessenger{};
        opened.clear();
        quiet.set_unattended(true);
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        ctx->settings.out_folder = (folder / "out").string();
        ws = std::make_unique<Workstation>(*ctx);
        db().open("Driver=SQLite3;Database=" + (folder / "main.sqlite").string() + ";");
        QVERIFY(create_schema(db(), SchemaKind::Main));
        SiteRow site;
        site.sta = "FUR";
        site.ngroups = 8;
        site.nindex = 1;
        insert_site(db(), site);
        SiteChanRow chan;
        chan.sta = "FUR";
        chan.chan = "HHZ";
        chan.sps = 100.0;
        chan.ngroup = 1;
        insert_sitechan(db(), chan);
        ws->reload_stations(kDay);
        ws->event.size_station_values(ws->stations.count());
        // Three events: today at 01:00 with two picks and a comment full of HTML special
        // characters, thursday exactly two days before midnight with one pick, and no-picks at
        // 00:10 with none.
        add_event("today", "<b>O'Brien & co</b>", kDay + 3600.0, {kDay + 3620.0, kDay + 3630.0});
        add_event("thursday", "two days ago", kDay - 2 * 86400.0, {kDay - 2 * 86400.0 + 30.0});
        add_event("no-picks", "", kDay + 600.0, {});
        make_frame();
    }
    void cleanup() {
        frame.reset();
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    void window_is_shown_and_hidden_as_kro_ini_says() {
        QVERIFY(!window().isVisible());
        // Showing the window writes SHOWWINDOW 1 in the SHOWORIGINS section; closing it writes 0
        // and clears settings.show_origins.
        QVERIFY(frame->run_command(Receiver::Frame, 33191));
        QVERIFY(window().isVisible());
        QCOMPARE(ctx->ini.get_int("SHOWORIGINS", "SHOWWINDOW", -1), 1);
        window().close();
        QVERIFY(!window().isVisible());
        QCOMPARE(ctx->ini.get_int("SHOWORIGINS", "SHOWWINDOW", -1), 0);
        QVERIFY(!ctx->settings.show_origins);

        // Shown at start when the flag is set.
        frame.reset();
        ctx->settings.show_origins = true;
        make_frame();
        QVERIFY(window().isVisible());
    }

    void fills_for_the_last_day_and_week() {
        // The window selects the row of the current event; the padded upper-case identifier still
        // selects today, so the match ignores trailing spaces and case.
        ws->event.event_id = "TODAY               ";  // padded, other case
        QVERIFY(frame->run_command(Receiver::Frame, 33192));
        // Only today is listed for the last day: no-picks at 00:10 is in range but has no picks,
        // and thursday is two days back.
        QCOMPARE(rows()->topLevelItemCount(), 1);
        QCOMPARE(rows()->topLevelItem(0)->text(0), QString("today"));
        QCOMPARE(rows()->topLevelItem(0)->text(2), QString("<b>O'Brien & co</b>"));
        // Column 5 shows the origin time kDay + 3600 as dd/mm/yyyy hh:mm:ss; column 2 holds the
        // comment unescaped.
        QCOMPARE(rows()->topLevelItem(0)->text(5), QString("12/06/2021 01:00:00"));
        QVERIFY(rows()->topLevelItem(0)->isSelected());

        // The week began on Thursday 10 June, 00:00 UTC; no event without picks.
        QVERIFY(frame->run_command(Receiver::Frame, 33193));
        // thursday's origin lies exactly on the week's start and is still listed, after today, the
        // later event.
        QCOMPARE(rows()->topLevelItemCount(), 2);
        QCOMPARE(rows()->topLevelItem(0)->text(0), QString("today"));
        QCOMPARE(rows()->topLevelItem(1)->text(0), QString("thursday"));
        QVERIFY(!rows()->topLevelItem(1)->isSelected());
    }

    void loads_the_event_of_a_row_after_asking() {
        QVERIFY(frame->run_command(Receiver::Frame, 33193));
        // The answer is scripted before load_row, whose question box takes it; No leaves the picks
        // and event identifier empty.
        messenger.script_answers({MessageAnswer::No});
        window().load_row(0);
        QCOMPARE(messenger.boxes.back().text, std::string("Load list of phases 'today' ?"));
        QCOMPARE(ws->event.picks.count(), 0);
        QVERIFY(ws->event.event_id.empty());

        messenger.script_answers({MessageAnswer::Yes});
        window().load_row(0);
        QCOMPARE(ws->event.event_id, std::string("today"));
        QCOMPARE(ws->event.comment, std::string("<b>O'Brien & co</b>"));
        QCOMPARE(ws->event.picks.count(), 2);
        // Loading also fills the phase list window with the two picks.
        QCOMPARE(frame->child_window<PhaseListWindow>(Receiver::PhaseList)->list()->topLevelItemCount(), 2);

        // Enter without a selected row only beeps.
        rows()->clearSelection();
        rows()->setCurrentItem(nullptr);
        const std::size_t boxes = messenger.boxes.size();
        // Return sent to the window with no current row gives one beep; the unchanged box count
        // shows no question was asked.
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(&window(), &enter);
        QCOMPARE(messenger.beeps, 1);
        QCOMPARE(messenger.boxes.size(), boxes);
    }

    void report_preview_and_page() {
        EventReportDialog dialog(ws->database, messenger, (folder / "out").string(), kNow,
                                 [this](const std::string& path) { opened.push_back(path); }, frame.get());
        // The fields start at 00:00 on the first of kNow's month and at kNow itself.
        QCOMPARE(dialog.from_field()->text(), QString("00:00:00 01/06/2021"));
        QCOMPARE(dialog.to_field()->text(), QString("03:17:42 12/06/2021"));
        dialog.from_field()->set_field_text("00:00:00 12/06/2021");
        dialog.to_field()->set_field_text("23:59:59 12/06/2021");
        dialog.picks_box()->setChecked(true);
        dialog.display();
        QVERIFY(messenger.boxes.empty());
        const QStringList lines = dialog.preview()->toPlainText().split('\n', Qt::SkipEmptyParts);
        // today at 01:00 comes before no-picks at 00:10, so events are listed latest first; unlike
        // the list window, an event without picks is shown; thursday is outside the day.
        QCOMPARE(lines.size(), 5);  // header, two events, two picks
        QVERIFY(lines[1].startsWith("today "));
        QVERIFY(lines[2].startsWith("  FUR   HHZ   Pg"));
        QVERIFY(lines[4].startsWith("no-picks "));
        QCOMPARE(opened.size(), std::size_t{1});
        QCOMPARE(opened[0], dialog.page_path());
        QCOMPARE(fs::path(opened[0]).parent_path(), folder / "out");
        const std::string page = read_file(opened[0]);
        // The page escapes the comment: <, >, ' and & become &lt;, &gt;, &#39; and &amp;.
        QVERIFY(page.find("&lt;b&gt;O&#39;Brien &amp; co&lt;/b&gt;") != std::string::npos);
        QVERIFY(page.find("Events from 00:00:00 12/06/2021 to 23:59:59 12/06/2021") != std::string::npos);

        // A bad field is refused before anything is read or written.
        dialog.to_field()->set_field_text("25:00:00 12/06/2021");
        dialog.display();
        // Hour 25 stops display() at the field check: one box, no new page opened.
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
        QCOMPARE(messenger.boxes[0].text, std::string("Erroneous time entered"));
        QCOMPARE(opened.size(), std::size_t{1});

        // A folder that is gone: the preview is made, the page is not.
        fs::remove_all(folder / "out");
        dialog.to_field()->set_field_text("23:59:59 12/06/2021");
        dialog.display();
        // The second box says the page was not written; page_path() is emptied and nothing more is
        // opened.
        QCOMPARE(messenger.boxes.size(), std::size_t{2});
        QVERIFY(messenger.boxes[1].text.find("The report page was not written") != std::string::npos);
        QVERIFY(dialog.page_path().empty());
        QCOMPARE(opened.size(), std::size_t{1});
    }

    void report_command_opens_the_dialog() {
        bool seen = false;
        // The timer is set before run_command because the dialog's modal loop blocks until it
        // closes; the callback runs inside that loop, checks the dialog's object name and preview
        // child, and rejects it so run_command can return.
        QTimer::singleShot(0, qApp, [&seen] {
            QWidget* w = QApplication::activeModalWidget();
            seen = w && w->objectName() == "CEventReport" && w->findChild<QTextEdit*>("preview");
            if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
        });
        QVERIFY(frame->run_command(Receiver::Waveform, 33111));
        QVERIFY(seen);
    }
};

}  // namespace kro

QTEST_MAIN(kro::EventReportWindowTest)
#include "event_report_window_test.moc"
