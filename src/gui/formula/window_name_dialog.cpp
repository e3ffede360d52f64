/*
 * Lists each given name with its comment in a two-column tree; Select and a double click both go
 * through select(), while Cancel rejects.
 */
#include "gui/formula/window_name_dialog.hpp"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

namespace kro {

WindowNameDialog::WindowNameDialog(const std::vector<WindowName>& names, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Window select");
    setObjectName("CSelectWindowName");
    resize(420, 320);
    auto* layout = new QVBoxLayout(this);
    list_ = new QTreeWidget(this);
    list_->setObjectName("names");
    list_->setColumnCount(2);
    list_->setHeaderLabels({"Window", "Comment"});
    list_->setRootIsDecorated(false);
    list_->setColumnWidth(0, 420 / 3);
    for (const WindowName& n : names)
        new QTreeWidgetItem(list_, {QString::fromStdString(n.name), QString::fromStdString(n.comment)});
    layout->addWidget(list_);
    auto* buttons = new QDialogButtonBox(this);
    // Only the Select button's click is connected, not the box's accepted signal, so accepting
    // goes through select().
    QPushButton* select_button = buttons->addButton("Select", QDialogButtonBox::AcceptRole);
    select_button->setObjectName("select");
    buttons->addButton(QDialogButtonBox::Cancel);
    connect(select_button, &QPushButton::clicked, this, [this] { select(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { select(); });
    layout->addWidget(buttons);
}

// Without a selected current item the dialog rejects and chosen_ stays empty. A name is cut to its
// first 15 characters, so a 20-character name keeps 15.
void WindowNameDialog::select() {
    const QTreeWidgetItem* item = list_->currentItem();
    if (!item || !item->isSelected()) return reject();
    chosen_ = item->text(0).left(kMaxNameLength);
    accept();
}

}  // namespace kro
