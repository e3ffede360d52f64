/*
 * Edits station groups: a list of every station from the table on the left and a tree of groups
 * with their members on the right. Every change goes first to editor_, which starts from the
 * table's groups, and the tree is then updated to match, so tree rows and editor entries share the
 * same indices. The filling_ flag keeps the itemChanged signal raised by programmatic changes from
 * reaching label_edited. Save copies the editor's groups into the table, writes them to the
 * database as network lists and closes the dialog; Cancel closes it without touching the table.
 */
#include "gui/data/networks_dialog.hpp"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "core/messenger.hpp"
#include "db/odbc.hpp"
#include "db/stations.hpp"
#include "gui/widgets/tree_images.hpp"

namespace kro {

NetworksDialog::NetworksDialog(StationTable& table, Connection& main, Messenger& messenger, QWidget* parent)
    : QDialog(parent), table_(table), main_(main), messenger_(messenger), editor_(table.groups()) {
    setWindowTitle("List of networks");
    setObjectName("NetworksDialog");
    stations_ = new QListWidget(this);
    stations_->setObjectName("Stations");
    // One row per table station, each one pixel taller than the tree image on either side.
    for (const CScreenFields& s : table_.stations()) {
        auto* item = new QListWidgetItem(tree_image(TreeImage::Station), QString::fromStdString(s.name), stations_);
        item->setSizeHint(QSize(0, kTreeImageSize + 2));
    }
    groups_ = new QTreeWidget(this);
    groups_->setObjectName("List of stations");
    groups_->setHeaderHidden(true);
    // Users cannot start edits themselves; only create_group and rename_group open an editor, via
    // editItem.
    groups_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    use_tree_images(*groups_);

    auto* buttons = new QVBoxLayout;
    for (const char* text : {">>", "<<", "Create new group", "Rename group", "Remove group"}) {
        auto* b = new QPushButton(text, this);
        // The object name is the label, so button() can find each button by its text.
        b->setObjectName(text);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    buttons->addStretch();
    for (const char* text : {"Save", "Cancel"}) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(text);
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    auto* layout = new QGridLayout(this);
    layout->addWidget(new QLabel("Stations", this), 0, 0);
    layout->addWidget(new QLabel("List of stations", this), 0, 2);
    layout->addWidget(stations_, 1, 0);
    layout->addLayout(buttons, 1, 1);
    layout->addWidget(groups_, 1, 2);
    resize(600, 420);

    connect(button(">>"), &QPushButton::clicked, this, &NetworksDialog::add_station);
    connect(button("<<"), &QPushButton::clicked, this, &NetworksDialog::remove_member);
    connect(button("Create new group"), &QPushButton::clicked, this, &NetworksDialog::create_group);
    connect(button("Rename group"), &QPushButton::clicked, this, &NetworksDialog::rename_group);
    connect(button("Remove group"), &QPushButton::clicked, this, &NetworksDialog::remove_group);
    connect(button("Save"), &QPushButton::clicked, this, &NetworksDialog::save);
    connect(button("Cancel"), &QPushButton::clicked, this, &QDialog::reject);
    // itemChanged also fires for setText and setIcon, which is why filling_ exists.
    connect(groups_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { label_edited(item); });
    fill_tree();
}

// Returns null when no button has that object name.
QPushButton* NetworksDialog::button(const QString& text) const { return findChild<QPushButton*>(text); }

void NetworksDialog::fill_tree() {
    // filling_ stays set through the whole rebuild, so the items created here never reach
    // label_edited.
    filling_ = true;
    groups_->clear();
    for (const StationGroup& g : editor_.groups()) {
        auto* root = new QTreeWidgetItem(groups_, QStringList{QString::fromStdString(g.name)});
        root->setIcon(0, tree_image(TreeImage::Group));
        root->setFlags(root->flags() | Qt::ItemIsEditable);
        for (const std::string& m : g.members) new QTreeWidgetItem(root, QStringList{QString::fromStdString(m)});
        for (int i = 0; i < root->childCount(); ++i) root->child(i)->setIcon(0, tree_image(TreeImage::Station));
        root->setExpanded(true);
    }
    filling_ = false;
}

// Gives -1 for no item; a member row maps to its parent's group index.
int NetworksDialog::group_of(const QTreeWidgetItem* item) const {
    if (!item) return -1;
    const QTreeWidgetItem* root = item->parent() ? item->parent() : item;
    return groups_->indexOfTopLevelItem(const_cast<QTreeWidgetItem*>(root));
}

void NetworksDialog::add_station() {
    QListWidgetItem* station = stations_->currentItem();
    const int group = group_of(groups_->currentItem());
    // Beeps when no station is picked or no group row (or member row) is current.
    if (!station || group < 0) {
        messenger_.beep();
        return;
    }
    // When the editor refuses the member, the tree is left as it is.
    if (!editor_.add_member(static_cast<std::size_t>(group), station->text().toStdString())) return;
    filling_ = true;
    auto* child = new QTreeWidgetItem(groups_->topLevelItem(group), QStringList{station->text()});
    child->setIcon(0, tree_image(TreeImage::Station));
    groups_->topLevelItem(group)->setExpanded(true);
    filling_ = false;
}

void NetworksDialog::remove_member() {
    QTreeWidgetItem* item = groups_->currentItem();
    // Only member rows can be removed; a group row, or no row at all, gives a beep.
    if (!item || !item->parent()) {
        messenger_.beep();
        return;
    }
    const int group = group_of(item);
    // The member's editor index is its row under the parent, since the tree mirrors the editor's
    // member order.
    editor_.remove_member(static_cast<std::size_t>(group),
                          static_cast<std::size_t>(item->parent()->indexOfChild(item)));
    delete item;
}

void NetworksDialog::create_group() {
    const std::size_t index = editor_.create_group();
    filling_ = true;
    auto* root = new QTreeWidgetItem(groups_, QStringList{QString::fromStdString(editor_.groups()[index].name)});
    root->setIcon(0, tree_image(TreeImage::Group));
    root->setFlags(root->flags() | Qt::ItemIsEditable);
    filling_ = false;
    // The new group is made current and opened for editing, so the typed name goes through
    // label_edited and rename_group.
    groups_->setCurrentItem(root);
    groups_->editItem(root);
}

void NetworksDialog::rename_group() {
    QTreeWidgetItem* item = groups_->currentItem();
    if (!item || item->parent()) {
        messenger_.beep();
        return;
    }
    groups_->editItem(item);
}

void NetworksDialog::label_edited(QTreeWidgetItem* item) {
    if (filling_ || !item) return;
    const int group = group_of(item);
    if (group < 0) return;
    // The old name is read before any rename so that it can be put back.
    const std::string old_name = editor_.groups()[static_cast<std::size_t>(group)].name;
    // Members keep their names; a group takes a new name only when it is
    // not empty and no other group has it.
    const bool member = item->parent() != nullptr;
    // Edits to member rows are always undone from the editor's list; a refused group rename
    // restores old_name. Both setText calls run under filling_ so they do not come back here.
    if (member || !editor_.rename_group(static_cast<std::size_t>(group), item->text(0).toStdString())) {
        filling_ = true;
        if (member) {
            const auto& members = editor_.groups()[static_cast<std::size_t>(group)].members;
            item->setText(
                0, QString::fromStdString(members[static_cast<std::size_t>(item->parent()->indexOfChild(item))]));
        } else {
            item->setText(0, QString::fromStdString(old_name));
        }
        filling_ = false;
    }
}

void NetworksDialog::remove_group() {
    QTreeWidgetItem* item = groups_->currentItem();
    if (!item || item->parent()) {
        messenger_.beep();
        return;
    }
    // The top-level row is the group's editor index; the editor entry is removed before the tree
    // item is deleted.
    editor_.remove_group(static_cast<std::size_t>(groups_->indexOfTopLevelItem(item)));
    delete item;
}

void NetworksDialog::save() {
    // The table takes the new groups before the database write, so a failed write leaves the table
    // changed while the dialog still closes.
    table_.groups() = editor_.groups();
    std::vector<NetworkList> lists;
    // Each group is stored as its name and its members joined by join_member_list.
    for (const StationGroup& g : editor_.groups()) lists.push_back({g.name, join_member_list(g.members)});
    try {
        write_network_lists(main_, lists);
    } catch (const DbError& e) {
        messenger_.message_box(e.what(), kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
    }
    accept();
}

}  // namespace kro
