/*
 * Builds and runs the event picker. The constructor lays out the list, the load-mode radio buttons
 * and four buttons, reads column widths and the mode from the profile, and fills the list. fill()
 * reloads rows from the database whenever the mode changes and after create(), and reselects the
 * current event's row. exit() saves the mode before closing. ok() always saves column widths, and
 * with a row selected also records it, saves the mode and accepts. remove() deletes a record in
 * the database first and then its list item.
 */
#include "gui/events/event_picker_dialog.hpp"

#include <QHBoxLayout>
#include <algorithm>
#include <QHeaderView>
#include <QIntValidator>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messenger.hpp"
#include "core/profile_file.hpp"
#include "db/database.hpp"
#include "gui/events/new_record_dialog.hpp"
#include "phases/current_event.hpp"
#include "phases/event_catalogue.hpp"
#include "phases/phase_list_rows.hpp"
#include "phases/phase_storage.hpp"

namespace kro {

namespace {

constexpr const char* kSection = "SelectPhaseGroup";

// Truncates to at most n bytes and leaves shorter strings unchanged, e.g. a 130-byte identifier
// keeps its first 128.
std::string cut(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

}  // namespace

EventPickerDialog::EventPickerDialog(Database& db, CurrentEvent& event, ProfileFile& ini, Messenger& messenger,
                                     QWidget* parent)
    : QDialog(parent), db_(db), event_(event), ini_(ini), messenger_(messenger) {
    setWindowTitle("Select the index");
    setObjectName("CSelectPhaseGroup");
    list_ = new QTreeWidget(this);
    list_->setObjectName("list");
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titles;
    for (const char* t : event_picker_titles()) titles << t;
    list_->setHeaderLabels(titles);
    // Every column starts at 70 pixels. Stored widths then override only the columns whose parsed
    // entry holds a value, so a missing or unparsable entry keeps 70.
    for (int c = 0; c < kEventPickerColumns; ++c) list_->setColumnWidth(c, 70);
    const auto widths = parse_column_widths(ini_.get_text("Columns Width", "InitialIndexList", "", 128));
    for (std::size_t c = 0; c < widths.size() && c < kEventPickerColumns; ++c)
        if (widths[c]) list_->setColumnWidth(static_cast<int>(c), *widths[c]);
    list_->setMinimumSize(640, 300);

    all_ = new QRadioButton("Load all", this);
    last_ = new QRadioButton("Load last", this);
    count_ = new QLineEdit(this);
    count_->setObjectName("count");
    // The validator bounds typing to 0..1000. fill() still clamps, and an empty field reads as 0.
    count_->setValidator(new QIntValidator(0, 1000, count_));
    count_->setText(QString::number(ini_.get_int(kSection, "MaxEvents", 20)));
    // Without a profile entry the mode defaults to "Load all". The count field is editable only in
    // "Load last" mode.
    const bool all = ini_.get_int(kSection, "SELECT ALL", 1) != 0;
    (all ? all_ : last_)->setChecked(true);
    count_->setEnabled(!all);

    auto* ok = new QPushButton("Ok", this);
    ok->setDefault(true);
    auto* exit_button = new QPushButton("Exit", this);
    auto* create_button = new QPushButton("Create", this);
    auto* remove_button = new QPushButton("Remove", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all_);
    buttons->addWidget(last_);
    buttons->addWidget(count_);
    buttons->addStretch();
    for (QPushButton* b : {ok, exit_button, create_button, remove_button}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    connect(ok, &QPushButton::clicked, this, [this] { this->ok(); });
    connect(exit_button, &QPushButton::clicked, this, [this] { exit(); });
    connect(create_button, &QPushButton::clicked, this, [this] { create(); });
    connect(remove_button, &QPushButton::clicked, this, [this] { remove(); });
    connect(all_, &QRadioButton::clicked, this, [this] { set_load_all(true); });
    connect(last_, &QRadioButton::clicked, this, [this] { set_load_all(false); });
    fill();
}

void EventPickerDialog::set_load_all(bool all) {
    (all ? all_ : last_)->setChecked(true);
    count_->setEnabled(!all);
    fill();
}

void EventPickerDialog::fill() {
    std::optional<int> limit;
    // With "Load all" the limit stays empty and every row is fetched. Otherwise the typed count,
    // clamped to 0..1000, is used, e.g. "25" fetches 25 rows and an empty field gives 0.
    if (last_->isChecked()) limit = std::clamp(count_->text().toInt(), 0, 1000);
    std::vector<EventPickerRow> rows;
    try {
        rows = event_picker_rows(db_, limit);
    } catch (const DbError& e) {
        messenger_.error(e.what());
        return;
    }
    list_->clear();
    // Each row's first column is compared with the current event's key, ignoring case. The last
    // matching row becomes current and is scrolled into view, and an empty key selects nothing.
    const std::string current = event_key(event_.event_id);
    QTreeWidgetItem* current_item = nullptr;
    for (const EventPickerRow& row : rows) {
        QStringList texts;
        for (const std::string& t : row) texts << QString::fromStdString(t);
        auto* item = new QTreeWidgetItem(list_, texts);
        if (!current.empty() && iequals(row[0], current)) current_item = item;
    }
    if (current_item) {
        list_->setCurrentItem(current_item);
        list_->scrollToItem(current_item);
    }
}

void EventPickerDialog::store_widths() {
    std::vector<int> widths;
    for (int c = 0; c < kEventPickerColumns; ++c) widths.push_back(list_->columnWidth(c));
    // The widths are written as one text entry under the key the constructor reads. A failed write
    // is reported but does not stop the caller.
    if (Status s = ini_.write("Columns Width", "InitialIndexList", column_widths_text(widths)); !s)
        messenger_.error(s.message());
}

void EventPickerDialog::store_mode() {
    // Both entries are attempted even if the first write fails, and each failure is reported on
    // its own.
    if (Status s = ini_.write(kSection, "SELECT ALL", all_->isChecked() ? "1" : "0"); !s) messenger_.error(s.message());
    if (Status s = ini_.write(kSection, "MaxEvents", count_->text().toStdString()); !s) messenger_.error(s.message());
}

void EventPickerDialog::ok() {
    // Widths are saved even with no selection. The mode is saved and the dialog accepted only when
    // a row is selected, so "Ok" on an empty selection leaves the dialog open.
    store_widths();
    const auto selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    identifier_ = cut(selected.front()->text(0).toStdString(), 128);
    comment_ = cut(selected.front()->text(2).toStdString(), 128);
    bool numeric = false;
    // A second column that is not an integer gives orid -1.
    const int orid = selected.front()->text(1).toInt(&numeric);
    orid_ = numeric ? orid : -1;
    store_mode();
    accept();
}

void EventPickerDialog::exit() {
    store_mode();
    reject();
}

void EventPickerDialog::create() {
    NewRecordDialog dialog(db_, messenger_, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::string& id = dialog.created_identifier();
    // The new identifier is right-padded with spaces to 20 characters before it becomes the
    // current event, e.g. "ABC" gets 17 spaces; longer identifiers stay as they are. fill() then
    // reloads so the new row can be found and selected.
    event_.event_id = id.size() < 20 ? id + std::string(20 - id.size(), ' ') : id;
    event_.orid = dialog.created_orid();
    fill();
}

void EventPickerDialog::remove() {
    const auto selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    const std::string id = selected.front()->text(0).toStdString();
    const MessageAnswer answer = messenger_.message_box(
        "Identifier '" + id +
            "' will be removed without possibility to restore it along with it's phase list.\nClick 'Yes' to confirm "
            "or 'No' to canceal removal",
        "Warning", MessageIcon::Warning, MessageButtons::YesNo);
    if (answer != MessageAnswer::Yes) return;
    try {
        // The list item is deleted only when the database reports a removal. An error or a false
        // result leaves the list unchanged.
        if (remove_event_record(db_, id)) delete selected.front();
    } catch (const DbError& e) {
        messenger_.error(e.what());
    }
}

}  // namespace kro
