#pragma once
// The pick form (first motion, weight and onset radio groups, phase,
// "Type of channel", "Copy phase to other channels", "Comment", "Type of
// filter/simulation"), as the mark dialog ("Mark phase") and the phase
// editor ("Phase editor") show it. Each control carries its number as its
// object name. "Ok" hands the form to the caller, which says whether the
// dialog may close.

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <functional>
#include <string>
#include <vector>

#include "phases/pick_forms.hpp"

namespace kro {

class PickDialog final : public QDialog {
public:
    enum class Mode { Mark, Editor };
    // `phases`: the names of the phase combo; the form's phase is selected
    // (the first entry when it is not among them).
    PickDialog(Mode mode, const std::vector<std::string>& phases, const PickForm& initial,
               std::function<bool(const PickForm&)> on_ok, QWidget* parent = nullptr);

    PickForm form() const;
    QComboBox* phase_combo() const { return phase_; }

private:
    void ok();

    std::function<bool(const PickForm&)> on_ok_;
    QButtonGroup* first_motion_;
    QButtonGroup* weight_;
    QButtonGroup* onset_;
    QComboBox* phase_;
    QComboBox* channel_type_;
    QCheckBox* copy_;
    QLineEdit* comment_;
    QLineEdit* filter_;
};

}  // namespace kro
