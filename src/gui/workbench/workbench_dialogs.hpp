#pragma once
// The dialogs of the workbench: the properties of a data set ("Properties
// of dataset": the editable time step, the number of samples and the
// extremes of the last fill) and the eight overlay formulas with their
// colour swatches ("Overlay diagrams").

#include <QDialog>
#include <array>
#include <optional>
#include <string>

#include "dsp/workbench/data_set.hpp"

class QLineEdit;

namespace kro {

class DataSetPropertiesDialog final : public QDialog {
public:
    explicit DataSetPropertiesDialog(const workbench::DataSet& set, QWidget* parent = nullptr);
    // The new time step when it was edited (0 to 1e29 s), else nothing.
    std::optional<double> edited_time_step() const { return edited_; }
    QLineEdit* time_step_field() const { return time_step_; }

    void accept() override;

private:
    QLineEdit* time_step_ = nullptr;
    QString original_;
    std::optional<double> edited_;
};

class OverlayDialog final : public QDialog {
public:
    explicit OverlayDialog(const workbench::DataSet& set, QWidget* parent = nullptr);
    std::array<std::string, workbench::kOverlaySlots> formulas() const;
    QLineEdit* field(int slot) const { return fields_[static_cast<std::size_t>(slot)]; }

private:
    std::array<QLineEdit*, workbench::kOverlaySlots> fields_{};
};

}  // namespace kro
