// "Start LSE" with a stand-in LSE.EXE made by the test: the files it
// needs are written into its folder, it runs there with the earthquake
// number, and what it prints is shown.

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "core/atomic_file.hpp"
#include "core/config.hpp"
#include "core/messenger.hpp"
#include "display/workstation.hpp"
#include "gui/location/lse_dialog.hpp"

namespace kro {

namespace fs = std::filesystem;

// Each test runs LseDialog against a shell script written as LSE.EXE in a folder named after the
// process id. init and cleanup rebuild the context, the workstation and the folder for every test,
// so no test sees another's files, boxes or picks.
class LseDialogTest : public QObject {
    Q_OBJECT

    fs::path folder;
    // Records every box instead of showing it, so tests can check the text and the count; init
    // replaces it with a fresh one before each test.
    RecordingMessenger messenger;
    std::unique_ptr<AppContext> ctx;
    // The workstation is built on *ctx, so it has to be destroyed first; cleanup resets ws before
    // ctx for that reason.
    std::unique_ptr<Workstation> ws;

    // Writes a script with a shebang as folder/lse/LSE.EXE, so the shell runs it when the dialog
    // starts the program.
    void write_program(const std::string& script) {
        const fs::path program = folder / "lse" / "LSE.EXE";
        std::ofstream(program) << "#!/bin/sh\n" << script;
        // Setting owner_all replaces the whole permission set with owner read, write and execute;
        // without the execute bit the start would fail.
        fs::permissions(program, fs::perms::owner_all);
    }

private Q_SLOTS:
    void init() {
        // The process id in the name keeps test runs in parallel processes out of each other's
        // folders, and remove_all clears what an earlier run left.
        folder = fs::temp_directory_path() / ("kro-lse-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "lse");
        messenger = RecordingMessenger{};
        ctx = std::make_unique<AppContext>(messenger);
        // The ini file lives in the temporary folder, so the LSE/DIR value the dialog stores only
        // lands there.
        ctx->ini.set_path((folder / "KRO.INI").string());
        ws = std::make_unique<Workstation>(*ctx);
        // One station FUR (index 0) with slot 0 named HHZ and one Pg pick at 1623467864.3; the
        // first test expects the .sds file to begin with this name and this time written with five
        // decimals.
        CScreenFields& fur = ws->stations.add_station(0);
        fur.name = "FUR";
        fur.slots[0].name = "HHZ";
        SEISMIC_PHASE p;
        p.phase_index = ws->travel_times.names.phase_index("Pg");
        p.set_time(1623467864.3);
        ws->event.picks.insert_phase(p);
        // The dialog proposes this origin id as the earthquake number, so the written files are
        // named with it zero-padded to eight digits: 00000042.
        ws->event.orid = 42;
    }
    void cleanup() {
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    void runs_the_program_in_its_folder_and_shows_what_it_printed() {
        // The script echoes its arguments, lists its working folder and writes a line to standard
        // error, so the output shows how it was called, where it ran and that both streams are
        // captured.
        write_program("echo \"args: $*\"; ls; echo oops >&2\n");
        LseDialog dialog(*ws);
        QCOMPARE(dialog.number_field()->text(), QString("42"));
        // With or without a trailing separator: the same folder.
        dialog.folder_field()->setText(QString::fromStdString((folder / "lse").string() + "/"));
        // true only when the program was found, started and finished.
        QVERIFY(dialog.start());
        const QString shown = dialog.output()->toPlainText();
        QVERIFY2(shown.contains("args: -O 42 -r kro.lse.conf"), qPrintable(shown));
        // The ls output naming all three files proves they were written before the program ran and
        // that it ran inside the lse folder.
        for (const char* name : {"00000042.sds", "00000042.sdn", "kro.lse.conf"}) QVERIFY2(shown.contains(name), name);
        QVERIFY(shown.contains("oops"));  // standard error too
        std::string sds;
        QVERIFY(read_whole_file((folder / "lse" / "00000042.sds").string(), sds).ok());
        QVERIFY(sds.starts_with("FUR     1623467864.30000        1"));
        // The folder was typed with a trailing "/" but is stored without it.
        QCOMPARE(ini_text(ctx->ini, "LSE", "DIR"), (folder / "lse").string());
        // A successful start shows no box at all.
        QVERIFY(messenger.boxes.empty());
    }

    // No script is written here, so LSE.EXE is absent.
    void without_the_program_the_files_are_written_and_it_says_so() {
        LseDialog dialog(*ws);
        dialog.folder_field()->setText(QString::fromStdString((folder / "lse").string()));
        // start fails, yet the input file is still written first, and exactly one box names the
        // missing installation.
        QVERIFY(!dialog.start());
        QVERIFY(fs::exists(folder / "lse" / "00000042.sdn"));
        QCOMPARE(messenger.boxes.size(), std::size_t(1));
        QVERIFY(messenger.boxes[0].text.find("LSE is not installed") != std::string::npos);
    }

    void refusals_say_why() {
        LseDialog dialog(*ws);
        dialog.folder_field()->setText(QString::fromStdString((folder / "lse").string()));
        // Empty text, trailing letters, a negative sign and an exponent are each refused with one
        // box that mentions a whole number.
        for (const char* bad : {"", "4x", "-3", "1e3"}) {
            messenger.boxes.clear();
            dialog.number_field()->setText(bad);
            QVERIFY(!dialog.start());
            QCOMPARE(messenger.boxes.size(), std::size_t(1));
            QVERIFY2(messenger.boxes[0].text.find("whole number") != std::string::npos, bad);
        }
        // A folder that does not exist: each file is reported, nothing runs.
        messenger.boxes.clear();
        // A valid number, so only the folder is at fault and the files are named 00000007.*.
        dialog.number_field()->setText("7");
        dialog.folder_field()->setText(QString::fromStdString((folder / "missing").string()));
        QVERIFY(!dialog.start());
        // Four boxes and nothing run; the first must name the .sds path inside the missing folder,
        // which fixes that file as the first one written.
        QCOMPARE(messenger.boxes.size(), std::size_t(4));
        // The prefix has to match the message exactly as the code prints it, spelling included.
        QVERIFY(messenger.boxes[0].text.starts_with("Error openning file:" + (folder / "missing" / "00000007.sds").string()));
    }

    void a_program_that_does_not_finish_is_stopped() {
        // The script prints a line and then sleeps 30 seconds.
        write_program("echo started; sleep 30\n");
        LseDialog dialog(*ws);
        dialog.folder_field()->setText(QString::fromStdString((folder / "lse").string()));
        // The limit has to run out before the sleep ends; the dialog then stops the program and
        // start returns false.
        dialog.set_time_limit(300);
        QVERIFY(!dialog.start());
        // What the program printed before it was stopped is still shown, followed by the "did not
        // finish" note.
        QVERIFY(dialog.output()->toPlainText().contains("started"));
        QVERIFY(dialog.output()->toPlainText().contains("did not finish"));
    }
};

}  // namespace kro

// QTEST_MAIN creates the QApplication and runs the private slots; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(kro::LseDialogTest)
#include "lse_dialog_test.moc"
