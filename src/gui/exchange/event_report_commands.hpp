#pragma once
// The event catalogue commands of the main frame: the report dialog
// (33111), the event list window, which lives as long as the frame and is
// shown at start when KRO.INI says so (33191 shows it), and its fills for
// the last day and week (33192, 33193). Loading an event from the list
// runs the phase list's load from the main database.

#include <functional>
#include <string>

#include "gui/frame/command_family.hpp"

namespace kro {

class EventListWindow;
class MainFrame;
class QtMessenger;
class Workstation;

class EventReportCommands : public CommandFamily {
public:
    EventReportCommands(MainFrame& frame, Workstation& workstation, QtMessenger& messenger);
    ~EventReportCommands();
    EventReportCommands(const EventReportCommands&) = delete;
    EventReportCommands& operator=(const EventReportCommands&) = delete;

    void install();

    EventListWindow& event_list() { return *list_; }
    // Where a written report page goes: the user's browser, except when
    // the workstation runs unattended (screenshots). Tests replace it.
    std::function<void(const std::string& path)> open_page;
    // The clock of the fills, whole epoch seconds (UTC).
    std::function<long long()> clock;

private:
    void open_report();

    MainFrame& frame_;
    Workstation& ws_;
    QtMessenger& messenger_;
    EventListWindow* list_ = nullptr;
};

}  // namespace kro
