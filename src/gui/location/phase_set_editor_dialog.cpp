/*
 * Builds a checklist of every phase name in the table, with the names that phase_set_list returns
 * for the set's key checked at the start. On Save, the checked rows are collected in list order
 * and passed to write_phase_set. A failed write is reported through the messenger and leaves the
 * dialog open; only a successful write accepts it. Cancel rejects without writing.
 * phase_set_caption maps a set number to the editor's title.
 */
#include "gui/location/phase_set_editor_dialog.hpp"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "phases/phase_sets.hpp"

namespace kro {

PhaseSetEditorDialog::PhaseSetEditorDialog(ProfileFile& ini, std::string key, const QString& caption,
                                           const PhaseNameTable& names, Messenger& messenger, QWidget* parent)
    : QDialog(parent), ini_(ini), key_(std::move(key)), messenger_(messenger) {
    setObjectName("739");
    setWindowTitle(caption);
    list_ = new QTreeWidget(this);
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({"Phase"});
    list_->setColumnWidth(0, 70);
    // The set is read once. A name in the set that is not in the table gets no row, so Save cannot
    // write it back.
    const auto current = phase_set_list(ini_, key_, names);
    for (int i = 0; i < names.phase_count(); ++i) {
        const std::string& name = names.phase_name(i);
        auto* item = new QTreeWidgetItem(list_, {QString::fromStdString(name)});
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // Membership is an exact string match against the stored set.
        const bool checked = std::find(current.begin(), current.end(), name) != current.end();
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
    }
    auto* save_button = new QPushButton("Save", this);
    save_button->setObjectName("IDOK");
    auto* cancel_button = new QPushButton("Cancel", this);
    cancel_button->setObjectName("IDCANCEL");
    connect(save_button, &QPushButton::clicked, this, [this] { save(); });
    connect(cancel_button, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save_button);
    buttons->addWidget(cancel_button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    resize(200, 420);
}

void PhaseSetEditorDialog::save() {
    std::vector<std::string> checked;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list_->topLevelItem(row);
        if (item->checkState(0) == Qt::Checked) checked.push_back(item->text(0).toStdString());
    }
    // On failure the dialog stays open, so the user can retry or cancel.
    if (Status s = write_phase_set(ini_, key_, checked); !s) {
        messenger_.error(s.message());
        return;
    }
    accept();
}

QString phase_set_caption(int set) {
    switch (set) {
        case 0: return "Teleseismic list of phases";
        case 1: return "Regional list of phases";
        // Any number other than 0 and 1, negatives included, gives the local caption.
        default: return "Local list of phases";
    }
}

}  // namespace kro
