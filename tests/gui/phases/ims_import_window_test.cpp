// "Load list of phases in format IMS" through the phase-list window, with
// its file and event choosers replaced, and the event chooser dialog.

#include <QTreeWidget>
#include <QtTest>
#include <filesystem>

#include "../../exchange/ims_bulletin_fixtures.hpp"
#include "core/atomic_file.hpp"
#include "core/time.hpp"
#include "display/command_dispatcher.hpp"
#include "display/workstation.hpp"
#include "gui/phases/ims_event_dialog.hpp"
#include "gui/phases/phase_list_window.hpp"

namespace kro {

using namespace ims_fixtures;

// The two choosers installed in init read the members file and event_choice when they are called,
// so each test sets them before dispatching command 33194.
class ImsImportWindowTest : public QObject {
    Q_OBJECT

    RecordingMessenger messenger;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    CommandDispatcher dispatcher;
    std::unique_ptr<PhaseListWindow> window;
    std::filesystem::path folder;
    // What the file chooser returns; an empty optional stands for a cancelled choice.
    std::optional<std::string> file;
    // The index the event chooser returns; empty means the user cancelled.
    std::optional<int> event_choice;
    int event_questions = 0;
    // The event identifiers the chooser was shown, in bulletin order.
    std::vector<std::string> offered;

    std::string write(const std::string& name, const std::string& text) {
        const std::string path = (folder / name).string();
        // On a failed write the path is empty, so the file chooser then returns an empty name.
        if (!write_file_atomically(path, text)) return {};
        return path;
    }
    // The typical bulletin's event followed by a second, 10000001, with one origin at 39 N, 30 E
    // and a single KIV phase.
    std::string two_events() {
        return typical_bulletin() + event_line("10000001", "TURKEY") + kOriginHeader + "\n" +
               origin_line("2021/06/13", "11:00:00.00", "39.0000", "30.0000", "5.0") + "\n" + kPhaseHeader + "\n" +
               phase_line({.station = "KIV", .time = "11:01:00.000"});
    }

private Q_SLOTS:
    void init() {
        folder = std::filesystem::temp_directory_path() / ("kro-ims-window-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        ws = std::make_unique<Workstation>(*ctx);
        add_station(ws->stations, "FUR", {"HHZ", "HHN", "HHE"});
        add_station(ws->stations, "KIV", {"BHZ"});
        // Only P gets a travel-time curve.
        ws->travel_times.names.set_curve_available(ws->travel_times.names.phase_index("P"), true);
        window = std::make_unique<PhaseListWindow>(*ws, dispatcher);
        window->register_commands();
        file.reset();
        event_choice.reset();
        event_questions = 0;
        offered.clear();
        window->choosers().ims_file = [this] { return file; };
        window->choosers().ims_event = [this](const ImsBulletin& b) {
            ++event_questions;
            for (const ImsEvent& e : b.events) offered.push_back(e.identifier);
            return event_choice;
        };
        // One pick and the identifier KEEP stand for an earlier list; each test checks whether
        // they are replaced or kept.
        SEISMIC_PHASE old;
        old.set_time(1000.0);
        ws->event.picks.insert_phase(old);
        ws->event.event_id = "KEEP";
        // Cleared after setup, so each test starts with no boxes.
        messenger.boxes.clear();
    }
    void cleanup() {
        window.reset();
        ws.reset();
        ctx.reset();
        std::filesystem::remove_all(folder);
    }

    // One event: no question is asked, its 7 phases replace the old pick, the origin time is set,
    // the event identifier stays KEEP and a status text names the count and the event.
    void single_event_loads_without_asking() {
        file = write("reb.txt", typical_bulletin());
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 33194));
        QCOMPARE(event_questions, 0);
        QCOMPARE(ws->event.picks.count(), 7);
        QCOMPARE(window->list()->topLevelItemCount(), 7);
        QVERIFY(ws->event.hypocentre.defined);
        QCOMPARE(ws->event.hypocentre.origin_time, calendar_to_time(2021, 6, 12, 3, 17, 42.5));
        QCOMPARE(ws->event.event_id, std::string("KEEP"));
        QVERIFY(messenger.boxes.empty());
        QVERIFY(!messenger.status_texts.empty());
        QVERIFY(messenger.status_texts.back().find("7 phase(s) loaded from event 20345678") != std::string::npos);
    }

    void several_events_ask_which() {
        file = write("reb.txt", two_events());
        // Index 1 is the second event in file order, 10000001, whose origin latitude is 39.
        event_choice = 1;
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 33194));
        QCOMPARE(event_questions, 1);
        QCOMPARE(offered, (std::vector<std::string>{"20345678", "10000001"}));
        QCOMPARE(ws->event.picks.count(), 1);
        QCOMPARE(ws->event.hypocentre.latitude, 39.0f);
    }

    // event_choice is empty, so the chooser cancels: the old pick stays and no hypocentre is set;
    // a cancelled file choice then asks nothing and shows no box.
    void cancel_changes_nothing() {
        file = write("reb.txt", two_events());
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 33194));
        QCOMPARE(event_questions, 1);
        QCOMPARE(ws->event.picks.count(), 1);
        QVERIFY(!ws->event.hypocentre.defined);
        file.reset();
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 33194));
        QCOMPARE(event_questions, 1);
        QVERIFY(messenger.boxes.empty());
    }

    void unloadable_event_says_why_and_keeps_the_list() {
        // An event with phases but no origin header: one box says why, and the old pick stays.
        file = write("reb.txt", event_line("00000007", "CRETE") + kPhaseHeader + "\n" + phase_line({}));
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 33194));
        QCOMPARE(ws->event.picks.count(), 1);
        QVERIFY(!ws->event.hypocentre.defined);
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
        QVERIFY(messenger.boxes[0].text.find("no origin header") != std::string::npos);
    }

    void unreadable_file_says_so() {
        // A file that does not exist: one box names it, and the list keeps its pick.
        file = (folder / "missing.txt").string();
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 33194));
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
        QVERIFY(messenger.boxes[0].text.find("missing.txt") != std::string::npos);
        QCOMPARE(ws->event.picks.count(), 1);
    }

    void chooser_dialog_sorts_and_needs_a_row() {
        const ImsBulletin bulletin = parse_ims_bulletin(two_events());
        ImsEventDialog dialog(bulletin, messenger);
        QTreeWidget* list = dialog.list();
        QCOMPARE(list->topLevelItemCount(), 2);
        // The dialog sorts rows, so 10000001 comes first though second in the bulletin; columns
        // are identifier, region and latitude with three decimals.
        QCOMPARE(list->topLevelItem(0)->text(0), QString("10000001"));
        QCOMPARE(list->topLevelItem(0)->text(1), QString("TURKEY"));
        QCOMPARE(list->topLevelItem(0)->text(2), QString("39.000"));
        list->clearSelection();
        list->setCurrentItem(nullptr);
        const int beeps = messenger.beeps;
        // Accepting with no row beeps once and leaves chosen_event at -1.
        dialog.accept();
        QCOMPARE(messenger.beeps, beeps + 1);
        QCOMPARE(dialog.chosen_event(), -1);
        list->setCurrentItem(list->topLevelItem(0));
        list->topLevelItem(0)->setSelected(true);
        dialog.accept();
        // The chosen row gives the event's index in the bulletin, 1, not the row number 0.
        QCOMPARE(dialog.chosen_event(), 1);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }
};

}  // namespace kro

QTEST_MAIN(kro::ImsImportWindowTest)
#include "ims_import_window_test.moc"
