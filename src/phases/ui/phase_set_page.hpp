#pragma once
// The "Active set of phases" page of the "Settings" sheet: four radio
// buttons "Teleseismic", "Regional", "Local", "Total"; applying writes the
// checked number to ACTIVE of "PRESELECTED PHASES".

#include <QButtonGroup>
#include <QWidget>

#include "core/messenger.hpp"
#include "core/profile_file.hpp"

namespace kro {

class PhaseSetPage final : public QWidget {
public:
    PhaseSetPage(ProfileFile& ini, Messenger& messenger, QWidget* parent = nullptr);
    int checked_set() const;
    void apply();

private:
    ProfileFile& ini_;
    Messenger& messenger_;
    QButtonGroup* group_;
};

}  // namespace kro
