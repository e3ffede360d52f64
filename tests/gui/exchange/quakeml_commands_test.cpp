// "Export QuakeML ..." of the phase-list window on the demo event: the file
// is written with the event's picks and a message says what it holds; a
// cancelled dialog writes nothing; an event without identifier and a
// target that cannot be read are refused with a message.

#include <QtTest>
#include <filesystem>

#include "core/atomic_file.hpp"
#include "core/messenger.hpp"
#include "display/command_dispatcher.hpp"
#include "display/command_map.hpp"
#include "display/workstation.hpp"
#include "gui/exchange/quakeml_commands.hpp"
#include "location/event_recompute.hpp"
#include "location/station_file.hpp"
#include "phases/arr_file.hpp"

namespace kro {

namespace fs = std::filesystem;

namespace {
// Demo data is read from the source tree, whose folder KRO_SOURCE_DIR gives at build time.
const std::string kDemo = std::string(KRO_SOURCE_DIR) + "/demo";
}  // namespace

class QuakeMlCommandsTest : public QObject {
    Q_OBJECT

    fs::path folder;
    RecordingMessenger messenger;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    CommandDispatcher dispatcher;
    // Built and installed on dispatcher in init(), so run() reaches its handler.
    std::unique_ptr<QuakeMlCommands> commands;
    // What the file chooser answers: a path, or empty for a cancelled dialog.
    std::optional<std::string> chosen;
    // The file name the command proposed to the chooser.
    std::string proposed;

    bool run() { return dispatcher.dispatch(Receiver::PhaseList, kExportQuakeMlCommand); }

private Q_SLOTS:
    void init() {
        folder = fs::temp_directory_path() / ("kro-quakeml-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        messenger = RecordingMessenger{};
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        ws = std::make_unique<Workstation>(*ctx);
        // Stations, travel-time tables and the demo arrival picks are loaded, then the event gets
        // an identifier and a hypocentre; per-station values are sized to the loaded station count
        // before distances and residuals are recomputed.
        QVERIFY(read_station_file(kDemo + "/event/stations.txt", ws->stations).ok());
        ws->travel_times.load(kDemo + "/tables");
        std::string arr;
        QVERIFY(read_whole_file(kDemo + "/event/demo.arr", arr).ok());
        ArrReadReport report;
        read_arr_text(arr, ws->stations, ws->travel_times.names, ws->event.picks, report);
        ws->event.event_id = "20210612031742";
        ws->event.hypocentre = {47.5f, 11.0f, 10.0f, 1623467862.0, true};
        ws->event.size_station_values(ws->stations.count());
        recompute_distances(ws->event, ws->stations);
        recompute_residuals(ws->event, ws->travel_times);
        commands = std::make_unique<QuakeMlCommands>(*ws, dispatcher, nullptr);
        commands->install();
        chosen = (folder / "event.xml").string();
        proposed.clear();
        // The chooser is replaced so no dialog opens: it records the proposed name and answers
        // with chosen.
        commands->file_chooser() = [this](const std::string& name) {
            proposed = name;
            return chosen;
        };
    }
    void cleanup() {
        commands.reset();
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    void the_command_sits_in_the_phase_list_menu() {
        const CommandInfo* info = find_command(kExportQuakeMlCommand);
        QVERIFY(info);
        QCOMPARE(info->receiver, Receiver::PhaseList);
        bool in_menu = false;
        // in_menu becomes true if any entry of any menu owned by the phase list is this command.
        for (const MenuDef& menu : main_menu())
            for (const MenuEntry& e : menu.entries)
                in_menu |= menu.owner == Receiver::PhaseList && e.kind == MenuEntry::Command && e.id == kExportQuakeMlCommand;
        QVERIFY(in_menu);
    }

    void exports_the_current_event() {
        // The 3.0 here comes out as 3000 in maxHorizontalUncertainty, and 0.2 as standardError.
        ws->event.location_quality = {ws->event.hypocentre, 0.2, 3.0, 1.5, 120.0};  // as a confirmed location leaves it
        QVERIFY(run());
        // The proposed name is the event identifier followed by .xml.
        QCOMPARE(proposed, std::string("20210612031742.xml"));
        std::string text;
        QVERIFY(read_whole_file(*chosen, text).ok());
        QVERIFY(text.find("<event publicID=\"smi:local/20210612031742\">") != std::string::npos);
        QVERIFY(text.find("stationCode=\"FUR\"") != std::string::npos);
        QVERIFY(text.find("<maxHorizontalUncertainty>3000</maxHorizontalUncertainty>") != std::string::npos);
        QVERIFY(text.find("<standardError>0.2</standardError>") != std::string::npos);
        QCOMPARE(messenger.boxes.size(), std::size_t(1));
        const auto& box = messenger.boxes[0];
        QCOMPARE(box.icon, MessageIcon::Information);
        // The test expects both counts to equal the number of picks.
        const std::string expected = "was written to " + *chosen + ": " + std::to_string(ws->event.picks.count()) +
                                     " pick(s), the origin with " + std::to_string(ws->event.picks.count()) +
                                     " arrival(s)";
        QVERIFY2(box.text.find(expected) != std::string::npos, box.text.c_str());
    }

    void a_cancelled_dialog_writes_nothing() {
        // An empty chosen stands for a cancelled dialog: no file and no box.
        chosen.reset();
        QVERIFY(run());
        QVERIFY(!fs::exists(folder / "event.xml"));
        QVERIFY(messenger.boxes.empty());
    }

    void refusals_say_why_and_write_nothing_data() {
        QTest::addColumn<int>("refusal");
        QTest::addColumn<QString>("message");
        QTest::newRow("no event") << 0 << "No event is chosen";
        QTest::newRow("a folder in the way") << 1 << "is not written over";
    }
    void refusals_say_why_and_write_nothing() {
        QFETCH(int, refusal);
        QFETCH(QString, message);
        // Refusal 0 clears the identifier; refusal 1 puts a folder, not empty, at the chosen path,
        // so the file cannot take its place.
        if (refusal == 0) ws->event.event_id.clear();
        else fs::create_directories(*chosen + "/inside");
        QVERIFY(run());
        QCOMPARE(messenger.boxes.size(), std::size_t(1));
        QCOMPARE(messenger.boxes[0].icon, MessageIcon::Error);
        QVERIFY2(messenger.boxes[0].text.find(message.toStdString()) != std::string::npos,
                 messenger.boxes[0].text.c_str());
        // Either way there is one error box and no regular file at the chosen path; for refusal 1
        // the path stays a folder.
        QVERIFY(!fs::is_regular_file(*chosen));
    }
};

}  // namespace kro

QTEST_MAIN(kro::QuakeMlCommandsTest)
#include "quakeml_commands_test.moc"
