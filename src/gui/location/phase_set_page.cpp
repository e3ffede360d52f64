/*
 * Puts one radio button per set into a QButtonGroup whose ids are the set numbers 0 to 3, and
 * checks the one equal to active_phase_set. When a name table is given, each set below
 * kAllPhasesSet also gets a "..." button that opens its editor. apply writes the checked id back
 * and reports a failed write through the messenger.
 */
#include "gui/location/phase_set_page.hpp"

#include <QGridLayout>
#include <QPushButton>
#include <QRadioButton>

#include "gui/location/phase_set_editor_dialog.hpp"
#include "phases/phase_sets.hpp"

namespace kro {

PhaseSetPage::PhaseSetPage(ProfileFile& ini, Messenger& messenger, const PhaseNameTable* names, QWidget* parent)
    : QWidget(parent), ini_(ini), messenger_(messenger) {
    setObjectName("760");
    setWindowTitle("Active set of phases");
    auto* layout = new QGridLayout(this);
    group_ = new QButtonGroup(this);
    const int active = active_phase_set(ini_);
    int set = 0;
    for (const char* text : {"Teleseismic", "Regional", "Local", "Total"}) {
        auto* b = new QRadioButton(text, this);
        b->setObjectName(text);
        // If the stored active set matches no button, none starts checked, and
        // QButtonGroup::checkedId then gives -1.
        b->setChecked(set == active);
        group_->addButton(b, set);
        layout->addWidget(b, set, 0);
        // Sets at or above kAllPhasesSet get no editor button.
        if (names && set < kAllPhasesSet) {
            auto* edit = new QPushButton("...", this);
            edit->setObjectName(QString("edit ") + text);
            edit->setFixedWidth(30);
            // The table is captured by pointer, so it must outlive the page.
            connect(edit, &QPushButton::clicked, this, [this, names, set] {
                PhaseSetEditorDialog dialog(ini_, phase_set_keys()[static_cast<std::size_t>(set)], phase_set_caption(set),
                                            *names, messenger_, this);
                dialog.exec();
            });
            layout->addWidget(edit, set, 1);
        }
        ++set;
    }
    // The stretch row below the last button keeps the buttons packed at the top.
    layout->setRowStretch(set, 1);
}

int PhaseSetPage::checked_set() const { return group_->checkedId(); }

void PhaseSetPage::apply() {
    if (Status s = write_active_phase_set(ini_, checked_set()); !s) messenger_.error(s.message());
}

}  // namespace kro
