#pragma once
// "List of phases": the editor of one phase set. Every name of the
// phase-name table with a check box, the names of the set checked; "Save"
// writes the checked names in table order to the set's key and closes,
// "Cancel" closes without writing.

#include <QDialog>
#include <QTreeWidget>
#include <string>

#include "core/messenger.hpp"
#include "core/profile_file.hpp"
#include "phases/phase_names.hpp"

namespace kro {

class PhaseSetEditorDialog final : public QDialog {
public:
    PhaseSetEditorDialog(ProfileFile& ini, std::string key, const QString& caption, const PhaseNameTable& names,
                         Messenger& messenger, QWidget* parent = nullptr);

    QTreeWidget* list() const { return list_; }
    void save();

private:
    ProfileFile& ini_;
    std::string key_;
    Messenger& messenger_;
    QTreeWidget* list_;
};

// The caption of the editor of a set: "Teleseismic list of phases",
// "Regional list of phases", "Local list of phases".
QString phase_set_caption(int set);

}  // namespace kro
