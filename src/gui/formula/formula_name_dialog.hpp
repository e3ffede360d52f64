#pragma once
// "Save as ": asks the name under which a formula is saved (at most 64
// characters). OK removes leading blanks; an empty name is refused with
// "Please enter formula name" and the dialog stays.

#include <QDialog>
#include <QLineEdit>

#include "core/messenger.hpp"

namespace kro {

class FormulaNameDialog final : public QDialog {
public:
    static constexpr int kMaxNameLength = 64;

    FormulaNameDialog(Messenger& messenger, QWidget* parent = nullptr);

    QLineEdit* name_field() const { return name_; }
    // The name after OK, leading blanks removed.
    QString name() const;
    void accept() override;

private:
    Messenger& messenger_;
    QLineEdit* name_;
};

}  // namespace kro
