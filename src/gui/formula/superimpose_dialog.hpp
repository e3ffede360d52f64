#pragma once
// "Superimpose diagram from window": one formula (a workbench data set, a
// trace, or any expression over them) whose result is drawn over the
// current trace of the waveform window.

#include <QDialog>
#include <QLineEdit>

namespace kro {

class SuperimposeDialog final : public QDialog {
public:
    explicit SuperimposeDialog(QWidget* parent = nullptr);

    QLineEdit* formula_field() const { return formula_; }
    QString formula() const { return formula_->text(); }

private:
    QLineEdit* formula_;
};

}  // namespace kro
