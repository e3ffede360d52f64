/*
 * Two dialogs edit the mapping from catalogue names (wfdisc dir values) to local folders.
 * CataloguesDialog holds a reference to the mapping and changes it at once: put goes through
 * map_folder, and remove erases by row. Each change sets changed_ and rebuilds the list from the
 * mapping, so list row i is always mapping entry i. edit takes an entry from ask_entry or from a
 * CatalogueEntryDialog and passes it to put. Leaving the dialog writes DIRSMAP only when changed_
 * is set, including when it is closed through reject.
 */
#include "gui/data/catalogue_dialogs.hpp"

#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>

#include "core/config.hpp"
#include "core/messenger.hpp"

namespace kro {

CatalogueEntryDialog::CatalogueEntryDialog(const std::vector<std::string>& names,
                                           const std::pair<std::string, std::string>* existing, Messenger& messenger,
                                           QWidget* parent)
    : QDialog(parent), messenger_(messenger) {
    setWindowTitle("Editing representation of catalogues");
    setObjectName("CatalogueEntryDialog");
    name_ = new QComboBox(this);
    name_->setObjectName("Name of virtual catalogue");
    name_->setEditable(true);
    for (const std::string& n : names) name_->addItem(QString::fromStdString(n));
    // When changing an entry, its name is shown and the box is disabled, so the key being edited
    // cannot change. When adding, the offered names are choices, but any text can be typed.
    name_->setCurrentText(existing ? QString::fromStdString(existing->first) : QString());
    name_->setEnabled(existing == nullptr);
    folder_ = new QLineEdit(existing ? QString::fromStdString(existing->second) : QString(), this);
    folder_->setObjectName("Name of local catalogue");
    auto* browse = new QPushButton("...", this);
    browse->setAutoDefault(false);
    browse->setFixedWidth(32);
    auto* ok = new QPushButton("Ok", this);
    ok->setDefault(true);
    auto* exit = new QPushButton("Exit", this);
    exit->setAutoDefault(false);
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Name of virtual catalogue", this), 0, 0, 1, 2);
    layout->addWidget(name_, 1, 0, 1, 2);
    layout->addWidget(new QLabel("Name of local catalogue", this), 2, 0, 1, 2);
    layout->addWidget(folder_, 3, 0);
    layout->addWidget(browse, 3, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(exit);
    layout->addLayout(row, 4, 0, 1, 2);
    resize(460, 170);
    // Browsing starts from the folder already typed. A cancelled browse returns an empty string,
    // which leaves the field as it was.
    connect(browse, &QPushButton::clicked, this, [this] {
        const QString dir =
            QFileDialog::getExistingDirectory(this, "View catalogues", folder_->text(), QFileDialog::ShowDirsOnly);
        if (!dir.isEmpty()) folder_->setText(dir);
    });
    // This connects to the override below, so the name check runs before the dialog closes.
    connect(ok, &QPushButton::clicked, this, &CatalogueEntryDialog::accept);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

std::pair<std::string, std::string> CatalogueEntryDialog::entry() const {
    return {name_->currentText().toStdString(), folder_->text().toStdString()};
}

void CatalogueEntryDialog::accept() {
    // An empty name keeps the dialog open: it beeps and focuses the name. An empty folder is
    // accepted.
    if (name_->currentText().isEmpty()) {
        messenger_.beep();
        name_->setFocus();
        return;
    }
    QDialog::accept();
}

CataloguesDialog::CataloguesDialog(FolderMap& mapping, ProfileFile& ini, Messenger& messenger,
                                   std::function<std::vector<std::string>()> wfdisc_dirs, QWidget* parent)
    : QDialog(parent), mapping_(mapping), ini_(ini), messenger_(messenger), wfdisc_dirs_(std::move(wfdisc_dirs)) {
    setWindowTitle("List of catalogues");
    setObjectName("CataloguesDialog");
    list_ = new QTreeWidget(this);
    list_->setObjectName("catalogues");
    list_->setColumnCount(2);
    list_->setHeaderLabels({"Catalogue name in database", "Local catalogue"});
    list_->setRootIsDecorated(false);
    list_->setAllColumnsShowFocus(true);
    list_->header()->setSectionResizeMode(QHeaderView::Stretch);
    auto* row = new QHBoxLayout;
    for (const char* text : {"Add", "Change", "Remove", "Exit"}) {
        auto* b = new QPushButton(text, this);
        // Each object name equals its button text, which is how findChild finds the buttons below.
        b->setObjectName(text);
        b->setAutoDefault(false);
        row->addWidget(b);
    }
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(row);
    resize(560, 320);
    connect(findChild<QPushButton*>("Add"), &QPushButton::clicked, this, [this] { edit(false); });
    connect(findChild<QPushButton*>("Change"), &QPushButton::clicked, this, [this] { edit(true); });
    connect(findChild<QPushButton*>("Remove"), &QPushButton::clicked, this, &CataloguesDialog::remove_selected);
    connect(findChild<QPushButton*>("Exit"), &QPushButton::clicked, this, &CataloguesDialog::exit);
    fill();
}

void CataloguesDialog::fill() {
    // The list is cleared and refilled in mapping order with top-level items only, which keeps row
    // indices equal to mapping indices.
    list_->clear();
    for (const auto& [name, dir] : mapping_)
        new QTreeWidgetItem(list_, QStringList{QString::fromStdString(name), QString::fromStdString(dir)});
}

void CataloguesDialog::put(const std::pair<std::string, std::string>& entry) {
    map_folder(mapping_, entry.first, entry.second);
    // changed_ is set even when the entry put in equals the one already there.
    changed_ = true;
    fill();
}

void CataloguesDialog::remove_selected() {
    // A row counts only when the current item is also selected. Otherwise the call beeps and
    // changes nothing.
    const int row = list_->currentItem() && list_->currentItem()->isSelected()
                        ? list_->indexOfTopLevelItem(list_->currentItem())
                        : -1;
    if (row < 0) {
        messenger_.beep();
        return;
    }
    mapping_.erase(mapping_.begin() + row);
    changed_ = true;
    fill();
}

void CataloguesDialog::edit(bool change) {
    // Unlike remove, "Change" uses the current item even when it is not selected.
    const int row = list_->currentItem() ? list_->indexOfTopLevelItem(list_->currentItem()) : -1;
    if (change && row < 0) {
        messenger_.beep();
        return;
    }
    // This pointer into mapping_ is only read before put can modify the vector.
    const std::pair<std::string, std::string>* existing = change ? &mapping_[static_cast<std::size_t>(row)] : nullptr;
    std::optional<std::pair<std::string, std::string>> entry;
    if (ask_entry) {
        entry = ask_entry(existing);
    } else {
        // Without a wfdisc_dirs_ function the name box offers no choices.
        CatalogueEntryDialog dialog(wfdisc_dirs_ ? wfdisc_dirs_() : std::vector<std::string>{}, existing, messenger_,
                                    this);
        if (dialog.exec() == QDialog::Accepted) entry = dialog.entry();
    }
    if (entry) put(*entry);
}

void CataloguesDialog::exit() {
    // A failed write is reported, but changed_ is still cleared and the dialog closes. The
    // in-memory mapping keeps the changes.
    if (changed_)
        if (Status s = write_dirs_map(ini_, mapping_); !s) messenger_.error(s.message());
    changed_ = false;
    // This calls the base reject directly, because the override would call exit again.
    QDialog::reject();
}

}  // namespace kro
