#pragma once
// "List of processed events": a modeless window beside the main frame that
// lists the events with picks in the last day or week (its own menu,
// commands 33192 and 33193) and loads one of them into the workstation on
// a double click or Enter, after asking. Closing it only hides it and
// records that it is hidden (SHOWORIGINS SHOWWINDOW=0 in KRO.INI).

#include <QTreeWidget>
#include <QWidget>
#include <functional>
#include <string>

#include "phases/processed_events.hpp"

namespace kro {

struct AppContext;
class CommandDispatcher;
class Database;
class Messenger;

class EventListWindow final : public QWidget {
public:
    // Loads the event of a row (its "Index" and "Comment" texts).
    using LoadEvent = std::function<void(const std::string& identifier, const std::string& comment)>;

    // `current_event` gives the current event identifier, whose row is
    // selected after a fill. The context's settings and KRO.INI record
    // whether the window is shown.
    EventListWindow(Database& db, AppContext& context, CommandDispatcher& dispatcher,
                    std::function<std::string()> current_event, LoadEvent load, QWidget* parent);

    QTreeWidget* list() const { return list_; }
    // Fills the list anew with the events that have a pick in `interval`;
    // a database error is shown and leaves the list empty.
    void fill(const TimeInterval& interval);
    // Asks "Load list of phases '<id>' ?" and, on Yes, loads the event of
    // `row`; nothing for a row that is not there.
    void load_row(int row);
    // Shows the window and records it as shown (SHOWWINDOW=1).
    void show_and_remember();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void remember_shown(bool shown);

    Database& db_;
    AppContext& context_;
    Messenger& messenger_;
    std::function<std::string()> current_event_;
    LoadEvent load_;
    QTreeWidget* list_;
};

}  // namespace kro
