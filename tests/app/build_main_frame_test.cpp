// The whole workstation as the program puts it together: every command of
// the table reaches a handler in the window that receives it, the areas'
// windows sit in the frame's places, and the settings sheet holds every
// area's pages in order.

#include <QApplication>
#include <QDialog>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <set>
#include <string>

#include "app/build_main_frame.hpp"
#include "core/messenger.hpp"
#include "display/command_map.hpp"
#include "display/workstation.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/map/map_window.hpp"
#include "gui/phases/phase_list_window.hpp"
#include "gui/widgets/qt_messenger.hpp"
#include "gui/workbench/workbench_window.hpp"

namespace fs = std::filesystem;

namespace kro {

class BuildMainFrameTest : public QObject {
    Q_OBJECT

    fs::path folder;
    RecordingMessenger messenger;
    QtMessenger quiet;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;

    // The commands of the table whose window does not handle them, but for
    // those that have a handler only in some states or none yet.
    static QString unhandled(MainFrame& frame) {
        static const std::set<int> kNotAlwaysHandled = {
            33136,                // "Version of KRO": no handler yet, shown disabled
            33156, 33158, 33159,  // the picks of a marked interval: the pane runs them while one is marked
            33179,                // the workbench's paste: while the clipboard holds data
            33180,                // the map's station-group list: a combo box on the tool bar
        };
        QString missing;
        for (const CommandInfo& info : command_table())
            if (info.receiver != Receiver::None && !kNotAlwaysHandled.contains(info.id) &&
                !frame.dispatcher().enabled(info.receiver, info.id))
                missing += QString(" %1 (%2)").arg(info.id).arg(to_string(info.receiver));
        return missing;
    }

    // The titles of the settings sheet's pages, read while it is open.
    static QStringList settings_pages(MainFrame& frame) {
        QStringList titles;
        QTimer::singleShot(0, &frame, [&titles] {
            auto* sheet = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!sheet) return;
            if (auto* tabs = sheet->findChild<QTabWidget*>())
                for (int i = 0; i < tabs->count(); ++i) titles << tabs->tabText(i);
            sheet->reject();
        });
        frame.run_command(Receiver::Frame, cmd::WorkParameters);
        return titles;
    }

private Q_SLOTS:
    void init() {
        folder = fs::temp_directory_path() / ("kro-build-main-frame-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        quiet.set_unattended(true);
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        ctx->settings.program_folder = folder.string() + "/";
        ws = std::make_unique<Workstation>(*ctx);
    }
    void cleanup() {
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    void every_command_reaches_a_handler_of_its_window() {
        const auto frame = build_main_frame(*ctx, quiet, ws.get());
        QVERIFY2(unhandled(*frame).isEmpty(), qPrintable("not handled:" + unhandled(*frame)));
    }

    void the_areas_windows_fill_the_frames_places() {
        const auto frame = build_main_frame(*ctx, quiet, ws.get());
        QVERIFY(frame->child_window<PhaseListWindow>(Receiver::PhaseList));
        QVERIFY(frame->child_window<WorkbenchWindow>(Receiver::Workbench));
        QVERIFY(frame->child_window<MapWindow>(Receiver::Map));
        QCOMPARE(frame->active_child(), Receiver::Waveform);
    }

    void without_a_workstation_only_the_areas_without_databases_register() {
        const auto frame = build_main_frame(*ctx, quiet);
        QVERIFY(frame->child_window<WorkbenchWindow>(Receiver::Workbench));
        QVERIFY(!frame->child_window<PhaseListWindow>(Receiver::PhaseList));
        QVERIFY(frame->dispatcher().handles(Receiver::Waveform, 33145));  // formula of the panes
        QVERIFY(frame->dispatcher().handles(Receiver::Waveform, 33132));  // detector settings
        QVERIFY(!frame->dispatcher().enabled(Receiver::Map, 116));
    }

    void the_settings_sheet_holds_every_areas_pages_in_order() {
        const QStringList expected = {"Options", "Calculation of amplitude by default", "Windows options \"Waveforms\"",
                                      "Active set of phases", "Parameters of saving in data format CSS 3.0"};
        const auto frame = build_main_frame(*ctx, quiet, ws.get());
        QCOMPARE(settings_pages(*frame), expected);
        const auto bare = build_main_frame(*ctx, quiet);
        QCOMPARE(settings_pages(*bare), expected);
    }
};

}  // namespace kro

QTEST_MAIN(kro::BuildMainFrameTest)
#include "build_main_frame_test.moc"
