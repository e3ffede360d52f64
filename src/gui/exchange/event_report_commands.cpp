/*
 * Wires the event catalogue commands into the main frame. It owns the EventListWindow, whose load
 * callback reloads the workstation's event from the database, and install() registers the report,
 * show and fill handlers with the dispatcher. open_page and clock are public members, so they can
 * be replaced before the commands run. The fills use clock() to get the last-day or last-week
 * interval.
 */
#include "gui/exchange/event_report_commands.hpp"

#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <ctime>

#include "core/time.hpp"
#include "display/workstation.hpp"
#include "gui/exchange/event_list_window.hpp"
#include "gui/exchange/event_report_dialog.hpp"
#include "gui/frame/main_frame.hpp"

namespace kro {

EventReportCommands::EventReportCommands(MainFrame& frame, Workstation& workstation, QtMessenger& messenger)
    : frame_(frame), ws_(workstation), messenger_(messenger) {
    open_page = [this](const std::string& path) {
        // Does nothing while the messenger runs unattended. Otherwise the written page is opened
        // as a local file URL.
        if (!messenger_.unattended()) QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
    };
    clock = [] { return static_cast<long long>(std::time(nullptr)); };
    list_ = new EventListWindow(
        ws_.database, ws_.context, frame_.dispatcher(),
        [this] { return ws_.event.event_id; },
        [this](const std::string& identifier, const std::string& comment) {
            ws_.load_event_from_database(identifier, comment);
        },
        &frame_);
}

// The window is parented to the frame but owned here, and deleted explicitly.
EventReportCommands::~EventReportCommands() { delete list_; }

void EventReportCommands::install() {
    CommandDispatcher& d = frame_.dispatcher();
    d.register_handler(Receiver::Waveform, 33111, [this] { open_report(); });
    d.register_handler(Receiver::Frame, 33191, [this] { list_->show_and_remember(); });
    d.register_handler(Receiver::Frame, 33192, [this] { list_->fill(last_day_interval(clock())); });
    d.register_handler(Receiver::Frame, 33193, [this] { list_->fill(last_week_interval(clock())); });
    // Shows the window without remember_shown, because the setting already says it is shown.
    if (ws_.context.settings.show_origins) list_->show();
}

void EventReportCommands::open_report() {
    const std::string& out = ws_.context.settings.out_folder;
    EventReportDialog dialog(ws_.database, *ws_.context.messenger,
                             out.empty() ? QDir::tempPath().toStdString() : out, current_time(), open_page, &frame_);
    dialog.exec();
}

}  // namespace kro
