/*
 * Modeless window that lists processed events. Its menu is built from a context menu definition,
 * and each entry is enabled and triggered through the CommandDispatcher under that definition's
 * owner. fill() replaces the rows with the database's events for an interval and selects the row
 * of the current event. A double click or Enter leads to load_row, which asks for confirmation
 * before calling the load callback. Closing only hides the window. remember_shown keeps
 * context_.settings.show_origins and the SHOWORIGINS entry in step with visibility.
 */
#include "gui/exchange/event_list_window.hpp"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMenuBar>
#include <QVBoxLayout>

#include "core/app_context.hpp"
#include "core/messenger.hpp"
#include "core/profile_file.hpp"
#include "db/database.hpp"
#include "display/command_dispatcher.hpp"
#include "gui/widgets/menu_builder.hpp"
#include "phases/phase_storage.hpp"

namespace kro {

namespace {

// Number of the context menu definition looked up for the window's own "Menu". If none is found,
// that menu stays empty.
constexpr int kEventListMenu = 758;

}  // namespace

EventListWindow::EventListWindow(Database& db, AppContext& context, CommandDispatcher& dispatcher,
                                 std::function<std::string()> current_event, LoadEvent load, QWidget* parent)
    : QWidget(parent, Qt::Window),
      db_(db),
      context_(context),
      messenger_(*context.messenger),
      current_event_(std::move(current_event)),
      load_(std::move(load)) {
    setWindowTitle("List of processed events");
    setObjectName("CShowOrigins");
    resize(640, 280);

    auto* bar = new QMenuBar(this);
    QMenu* menu = bar->addMenu("Menu");
    if (const ContextMenuDef* def = find_context_menu(kEventListMenu)) {
        MenuCallbacks callbacks;
        // The owner is copied out of the definition into each callback, while the dispatcher is
        // held by reference and must outlive the menu.
        callbacks.enabled = [&dispatcher, owner = def->owner](int id) { return dispatcher.enabled(owner, id); };
        callbacks.trigger = [&dispatcher, owner = def->owner](int id) { dispatcher.dispatch(owner, id); };
        fill_menu(*menu, def->entries, callbacks);
    }

    list_ = new QTreeWidget(this);
    list_->setObjectName("list");
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titles;
    for (const char* t : event_picker_titles()) titles << t;
    list_->setHeaderLabels(titles);
    for (int c = 0; c < kEventPickerColumns; ++c) list_->setColumnWidth(c, 70);
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { load_row(list_->indexOfTopLevelItem(item)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(bar);
    layout->addWidget(list_);
}

void EventListWindow::fill(const TimeInterval& interval) {
    // The list is cleared before the read, so a DbError leaves it empty after the error is shown.
    list_->clear();
    std::vector<EventPickerRow> rows;
    try {
        rows = processed_event_rows(db_, interval);
    } catch (const DbError& e) {
        messenger_.error(std::string("The list of processed events could not be read: ") + e.what());
        return;
    }
    // With no current_event_ callback, an empty string goes through event_key. The first column is
    // compared case-insensitively, and an empty key selects no row. With several matches, the last
    // one becomes current and is scrolled to.
    const std::string current = event_key(current_event_ ? current_event_() : std::string());
    QTreeWidgetItem* current_item = nullptr;
    for (const EventPickerRow& row : rows) {
        QStringList texts;
        for (const std::string& t : row) texts << QString::fromStdString(t);
        auto* item = new QTreeWidgetItem(list_, texts);
        if (!current.empty() && iequals(row[0], current)) {
            item->setSelected(true);
            list_->setCurrentItem(item);
            current_item = item;
        }
    }
    if (current_item) list_->scrollToItem(current_item);
}

void EventListWindow::load_row(int row) {
    const QTreeWidgetItem* item = list_->topLevelItem(row);
    if (!item) return;
    // The identifier comes from column 0 and the comment from column 2, each cut to at most 128
    // bytes before being shown and passed on.
    const std::string identifier = item->text(0).toStdString().substr(0, 128);
    const std::string comment = item->text(2).toStdString().substr(0, 128);
    if (messenger_.message_box("Load list of phases '" + identifier + "' ?", "", MessageIcon::Question,
                               MessageButtons::YesNo) != MessageAnswer::Yes)
        return;
    // Only a Yes answer gets here. An empty load_ callback makes the confirmed load do nothing.
    if (load_) load_(identifier, comment);
}

void EventListWindow::show_and_remember() {
    show();
    raise();
    remember_shown(true);
}

void EventListWindow::remember_shown(bool shown) {
    context_.settings.show_origins = shown;
    // The in-memory setting is updated even when the KRO.INI write fails. Only the failure message
    // is shown.
    if (Status s = context_.ini.write("SHOWORIGINS", "SHOWWINDOW", shown ? "1" : "0"); !s) messenger_.error(s.message());
}

void EventListWindow::closeEvent(QCloseEvent* event) {
    // Ignoring the event keeps the window alive, so the same instance can be shown again with its
    // rows intact.
    event->ignore();
    hide();
    remember_shown(false);
}

void EventListWindow::keyPressEvent(QKeyEvent* event) {
    // Keys other than Return and Enter go to the base handler. Enter loads only a current row that
    // is also selected, and otherwise beeps.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter) {
        QWidget::keyPressEvent(event);
        return;
    }
    QTreeWidgetItem* item = list_->currentItem();
    if (!item || !item->isSelected()) {
        messenger_.beep();
        return;
    }
    load_row(list_->indexOfTopLevelItem(item));
}

}  // namespace kro
