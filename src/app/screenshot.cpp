/*
 * Reads the screenshot options out of the program's arguments, and later replays the requested
 * commands in the main window, grabs the window and saves it as a PNG before ending the event
 * loop. take_screenshot_options must run before the rest of the program reads the arguments,
 * because it removes the options it knows and leaves the others in args. schedule_screenshot
 * shares one Run between nested single-shot timers, so the dialog picture taken by
 * close_dialogs_later and the missing-handler flag reach the final save. The exit code is 0, 1
 * when the file cannot be written, or 3 when a command had no handler.
 */
#include "app/screenshot.hpp"

#include <QApplication>
#include <QDialog>
#include <QPainter>
#include <QTimer>
#include <iostream>
#include <memory>

#include "gui/frame/main_frame.hpp"

namespace kro {

// Returns false with error set on a malformed option. requested is cleared first, so it stays
// false unless --screenshot appears. A later --screenshot or --after-ms replaces an earlier one,
// while each --command is appended in order.
bool take_screenshot_options(std::vector<std::string>& args, ScreenshotRequest& request, bool& requested,
                             std::string& error) {
    std::vector<std::string> rest;
    requested = false;
    // Accepts the text only when stoi consumes all of it, so "12ms" fails. stoi throws both on a
    // non-number and on a value outside int, and both cases become false.
    auto number = [&](const std::string& text, int& out) {
        try {
            std::size_t used = 0;
            out = std::stoi(text, &used);
            return used == text.size();
        } catch (const std::exception&) {
            return false;
        }
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool has_value = i + 1 < args.size();
        if (a == "--screenshot") {
            // The comma expression stores the message and then returns false.
            if (!has_value) return error = "--screenshot needs a file name", false;
            request.file = args[++i];
            requested = true;
        } else if (a == "--after-ms") {
            // A negative delay such as "-5" parses but is refused.
            if (!has_value || !number(args[i + 1], request.after_ms) || request.after_ms < 0)
                return error = "--after-ms needs a number of milliseconds", false;
            ++i;
        } else if (a == "--command") {
            int id = 0;
            if (!has_value || !number(args[i + 1], id)) return error = "--command needs a command number", false;
            request.commands.push_back(id);
            ++i;
        } else {
            rest.push_back(a);
        }
    }
    // The check runs after the loop, so --command may come before or after --screenshot.
    if (!requested && (!request.commands.empty()))
        return error = "--command is only taken with --screenshot", false;
    // Only the unrecognised arguments remain, in their original order.
    args = rest;
    return true;
}

namespace {

// The timer callbacks share this state through a shared_ptr, which keeps it alive until the last
// callback has run. frame is not owned.
struct Run {
    MainFrame* frame;
    ScreenshotRequest request;
    QImage dialog_picture;
    // Set when any command goes unhandled; it turns exit code 0 into 3.
    bool missing_handler = false;
};

// Draws and closes the modal dialog that a command opened.
void close_dialogs_later(const std::shared_ptr<Run>& run) {
    QTimer::singleShot(300, qApp, [run] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // Only the last dialog grabbed is kept.
            run->dialog_picture = modal->grab().toImage();
            // reject ends a QDialog's exec; any other modal widget is only closed.
            if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
            else modal->close();
        }
    });
}

}  // namespace

void schedule_screenshot(MainFrame& frame, const ScreenshotRequest& request) {
    auto run = std::make_shared<Run>(Run{&frame, request, {}, false});
    // Even with after_ms 0, the work waits until the event loop runs.
    QTimer::singleShot(request.after_ms, qApp, [run] {
        for (const int id : run->request.commands) {
            // The timer is armed before the command runs, so it can still fire inside a nested
            // event loop if the command blocks in a modal dialog.
            close_dialogs_later(run);
            if (!run->frame->run_command(run->frame->active_child(), id)) {
                std::cerr << "kro: command " << id << " is not handled by any window\n";
                run->missing_handler = true;
            }
            // Delivers pending events before the next command runs.
            QApplication::processEvents();
        }
        // Let the panes settle before the picture is taken.
        QTimer::singleShot(200, qApp, [run] {
            QImage picture = run->frame->grab().toImage();
            if (!run->dialog_picture.isNull()) {
                QPainter p(&picture);
                // Centres the dialog picture: a 400x300 dialog on a 1000x800 window is drawn at
                // (300,250).
                const QPoint at((picture.width() - run->dialog_picture.width()) / 2,
                                (picture.height() - run->dialog_picture.height()) / 2);
                p.drawImage(at, run->dialog_picture);
            }
            if (!picture.save(QString::fromStdString(run->request.file), "PNG")) {
                std::cerr << "kro: cannot write " << run->request.file << "\n";
                QApplication::exit(1);
                return;
            }
            QApplication::exit(run->missing_handler ? 3 : 0);
        });
    });
}

}  // namespace kro
