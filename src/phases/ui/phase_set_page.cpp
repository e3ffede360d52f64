/*
 * Shows the active phase set from the profile file as four exclusive radio buttons, and writes the
 * checked one back when apply() runs, reporting a failed write through the messenger.
 */
#include "phases/ui/phase_set_page.hpp"

#include <QRadioButton>
#include <QVBoxLayout>

#include "phases/phase_sets.hpp"

namespace kro {

PhaseSetPage::PhaseSetPage(ProfileFile& ini, Messenger& messenger, QWidget* parent)
    : QWidget(parent), ini_(ini), messenger_(messenger) {
    setObjectName("760");
    setWindowTitle("Active set of phases");
    auto* layout = new QVBoxLayout(this);
    group_ = new QButtonGroup(this);
    const int active = active_phase_set(ini_);
    int set = 0;
    for (const char* text : {"Teleseismic", "Regional", "Local", "Total"}) {
        auto* b = new QRadioButton(text, this);
        b->setObjectName(text);
        b->setChecked(set == active);
        // Ids run 0 to 3 in list order, so checkedId() is the set number; an active value outside
        // that range checks no button, and checked_set() then returns -1.
        group_->addButton(b, set++);
        layout->addWidget(b);
    }
    layout->addStretch();
}

int PhaseSetPage::checked_set() const { return group_->checkedId(); }

void PhaseSetPage::apply() {
    if (Status s = write_active_phase_set(ini_, checked_set()); !s) messenger_.error(s.message());
}

}  // namespace kro
