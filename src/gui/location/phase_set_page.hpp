#pragma once
// The "Active set of phases" page of the "Settings" sheet: four radio
// buttons "Teleseismic", "Regional", "Local", "Total"; applying writes the
// checked number to ACTIVE of "PRESELECTED PHASES". With a phase-name
// table, a "..." button beside each of the three sets opens its list
// editor.

#include <QButtonGroup>
#include <QWidget>

#include "core/messenger.hpp"
#include "core/profile_file.hpp"
#include "phases/phase_names.hpp"

namespace kro {

class PhaseSetPage final : public QWidget {
public:
    PhaseSetPage(ProfileFile& ini, Messenger& messenger, const PhaseNameTable* names = nullptr,
                 QWidget* parent = nullptr);
    int checked_set() const;
    void apply();

private:
    ProfileFile& ini_;
    Messenger& messenger_;
    QButtonGroup* group_;
};

}  // namespace kro
