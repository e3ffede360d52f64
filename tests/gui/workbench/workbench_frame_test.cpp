// The workbench inside the main frame: its commands, the insert command
// that follows the clipboard, the check marks of its tool bar.

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QToolBar>
#include <QtTest>
#include <filesystem>

#include "app/build_main_frame.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/workbench/workbench_window.hpp"

namespace kro {

namespace {

// Returns the first action of menu whose data equals id, skipping separators and submenu entries,
// or nullptr when none matches.
QAction* find_action(QMenu* menu, int id) {
    for (QAction* a : menu->actions())
        if (!a->isSeparator() && !a->menu() && a->data().toInt() == id) return a;
    return nullptr;
}

}  // namespace

class WorkbenchFrameTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void every_workbench_command_has_a_handler_in_the_frame() {
        QtMessenger messenger;
        messenger.set_unattended(true);
        AppContext frame_ctx(messenger);
        // The settings go to a pid-named file in the temp folder.
        frame_ctx.ini.set_path(
            (std::filesystem::temp_directory_path() / ("kro-workbench-frame-" + std::to_string(::getpid()) + ".ini"))
                .string());
        // The clipboard is set before the frame is built and holds the workbench's own text form,
        // so the insert command starts out enabled.
        QGuiApplication::clipboard()->setText("DSP KRO\r\nSPS=1.000000\r\nQTY=1\r\n1.000000\r\n");
        const auto frame_owner = build_main_frame(frame_ctx, messenger);
        MainFrame& frame = *frame_owner;
        frame.resize(1000, 700);
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        // Every command-table entry for the workbench needs a handler in the frame's dispatcher; a
        // failure prints the id that has none.
        for (const CommandInfo& c : command_table())
            if (c.receiver == Receiver::Workbench)
                QVERIFY2(frame.dispatcher().handles(Receiver::Workbench, c.id), qPrintable(QString::number(c.id)));
        QVERIFY(frame.run_command(Receiver::Frame, 33105));
        QCOMPARE(frame.active_child(), Receiver::Workbench);
        QVERIFY(frame.toolbar("DSP")->isVisible());

        // Insert from the clipboard only while it holds the workbench's text.
        QMenu* dsp = frame.top_menu("DSP");
        // aboutToShow is emitted by hand so the menu refreshes its enabled states without being
        // opened.
        Q_EMIT dsp->aboutToShow();
        QVERIFY(find_action(dsp, 33179)->isEnabled());
        Q_EMIT dsp->aboutToHide();
        QGuiApplication::clipboard()->setText("some other text");
        Q_EMIT dsp->aboutToShow();
        QVERIFY(!find_action(dsp, 33179)->isEnabled());
        Q_EMIT dsp->aboutToHide();

        // The check marks of the tool bar follow the active data set.
        QVERIFY(frame.run_command(Receiver::Workbench, 33099));
        QAction* log = nullptr;
        for (QAction* a : frame.toolbar("DSP")->actions())
            if (a->data().toInt() == 33099) log = a;
        QVERIFY(log && log->isChecked());
        frame.child_window<WorkbenchWindow>(Receiver::Workbench)->activate_data_set(1);
        frame.update_command_states();
        QVERIFY(!log->isChecked());
    }
};

}  // namespace kro

QTEST_MAIN(kro::WorkbenchFrameTest)
#include "workbench_frame_test.moc"
