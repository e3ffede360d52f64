/*
 * Implements the two saved-list dialogs around one shared tree widget, ProfileList, which reads
 * profile names and their summaries from the settings tree. The load dialog turns the selected row
 * into a profile key on Select or double-click. The save dialog keeps a free-text name: typing
 * selects the row with that exact name, and double-clicking a row copies its name into the field.
 * Both dialogs send Remove to ProfileList::remove_selected, which deletes from the settings first
 * and drops the row only after that succeeds.
 */
#include "gui/data/profile_dialogs.hpp"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QVBoxLayout>

#include "core/messenger.hpp"
#include "data/file_list.hpp"

namespace kro {

ProfileList::ProfileList(const SettingsTree& settings, QWidget* parent) : QTreeWidget(parent), settings_(settings) {
    setObjectName("profiles");
    setColumnCount(2);
    setHeaderLabels({"List name", "List"});
    setRootIsDecorated(false);
    setAllColumnsShowFocus(true);
    fill();
}

// Rebuilds every row from scratch. For each profile name, its entries are read through
// profile_key(name) and summarised in the second column.
void ProfileList::fill() {
    clear();
    for (const std::string& name : profile_names(settings_))
        new QTreeWidgetItem(
            this, QStringList{QString::fromStdString(name),
                              QString::fromStdString(profile_summary(read_profile(settings_, profile_key(name))))});
}

void ProfileList::remove_selected(SettingsTree& settings, Messenger& messenger) {
    QTreeWidgetItem* row = currentItem();
    // A current item alone is not enough. After clearSelection, which the save dialog's typing
    // calls, a current row can remain while unselected, and this check makes Remove beep instead
    // of deleting it.
    if (!row || !row->isSelected()) {
        messenger.beep();
        return;
    }
    if (Status s = remove_profile(settings, row->text(0).toStdString()); !s) {
        messenger.error(s.message());
        return;
    }
    // The row goes only after the settings removal succeeded, so a failure leaves the list
    // matching the stored profiles.
    delete row;
}

void ProfileList::resizeEvent(QResizeEvent* event) {
    QTreeWidget::resizeEvent(event);
    const int width = viewport()->width();
    // Splits the viewport 70/30 in integer arithmetic and gives column 1 the remainder, so the two
    // widths sum to the viewport width. For example, 455 px gives 318 and 137.
    setColumnWidth(0, width * 7 / 10);
    setColumnWidth(1, width - width * 7 / 10);
}

namespace {

// Each button is named after its caption so it can be found with findChild. Auto-default is off so
// Enter triggers only the button explicitly made default.
QPushButton* add_button(QHBoxLayout* row, const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(text);
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

}  // namespace

LoadProfilesDialog::LoadProfilesDialog(SettingsTree& settings, Messenger& messenger, QWidget* parent)
    : QDialog(parent), messenger_(messenger) {
    setWindowTitle("Load list of stations");
    setObjectName("CLoadStationsListDlg");
    list_ = new ProfileList(settings, this);
    auto* row = new QHBoxLayout;
    QPushButton* select = add_button(row, "Select", this);
    select->setDefault(true);
    QPushButton* exit = add_button(row, "Exit", this);
    QPushButton* remove = add_button(row, "Remove", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(row);
    resize(480, 320);
    connect(select, &QPushButton::clicked, this, &LoadProfilesDialog::accept);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // The lambda holds settings by reference, so the SettingsTree given to the constructor must
    // outlive the dialog.
    connect(remove, &QPushButton::clicked, this, [this, &settings] { list_->remove_selected(settings, messenger_); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, &LoadProfilesDialog::accept);
}

void LoadProfilesDialog::accept() {
    QTreeWidgetItem* row = list_->currentItem();
    if (!row || !row->isSelected()) {
        messenger_.beep();
        return;
    }
    // Only the key built from the row's name is kept; key() stays empty when the dialog is
    // rejected.
    key_ = profile_key(row->text(0).toStdString());
    QDialog::accept();
}

SaveProfilesDialog::SaveProfilesDialog(SettingsTree& settings, Messenger& messenger, QWidget* parent)
    : QDialog(parent), messenger_(messenger) {
    setWindowTitle("Save list of selected channels and stations");
    setObjectName("CSaveProfilesDlg");
    name_ = new QLineEdit(this);
    name_->setObjectName("name");
    list_ = new ProfileList(settings, this);
    auto* row = new QHBoxLayout;
    QPushButton* ok = add_button(row, "OK", this);
    ok->setDefault(true);
    QPushButton* cancel = add_button(row, "Cancel", this);
    QPushButton* remove = add_button(row, "Remove", this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(name_);
    layout->addWidget(list_);
    layout->addLayout(row);
    resize(480, 340);
    connect(ok, &QPushButton::clicked, this, &SaveProfilesDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(remove, &QPushButton::clicked, this, [this, &settings] { list_->remove_selected(settings, messenger_); });
    // Typing selects the row of exactly that name; a double-click takes a row's name.
    connect(name_, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Clearing first means a name with no matching row leaves nothing selected, so Remove then
        // beeps instead of deleting the previously selected profile.
        list_->clearSelection();
        for (int i = 0; i < list_->topLevelItemCount(); ++i)
            if (list_->topLevelItem(i)->text(0) == text) {
                list_->setCurrentItem(list_->topLevelItem(i));
                break;
            }
    });
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { name_->setText(item->text(0)); });
}

void SaveProfilesDialog::accept() {
    // An empty name keeps the dialog open and refocuses the field. Any non-empty name is accepted,
    // including one that already has a row.
    if (name_->text().isEmpty()) {
        messenger_.beep();
        name_->setFocus();
        return;
    }
    QDialog::accept();
}

}  // namespace kro
