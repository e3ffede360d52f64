/*
 * Asks for a formula's name in a line edit capped at 64 characters; OK and Cancel use the dialog's
 * accept and reject, and the overridden accept refuses a name that is empty after trimming.
 */
#include "gui/formula/formula_name_dialog.hpp"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace kro {

FormulaNameDialog::FormulaNameDialog(Messenger& messenger, QWidget* parent) : QDialog(parent), messenger_(messenger) {
    setWindowTitle("Save as ");
    setObjectName("CAskForFormulaName");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Enter formula name", this));
    name_ = new QLineEdit(this);
    name_->setObjectName("name");
    name_->setMaxLength(kMaxNameLength);
    layout->addWidget(name_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Drops only leading spaces and tabs; trailing blanks stay, so "  \tsine " gives "sine ".
QString FormulaNameDialog::name() const {
    const QString text = name_->text();
    qsizetype first = 0;
    while (first < text.size() && (text[first] == u' ' || text[first] == u'\t')) ++first;
    return text.mid(first);
}

// An all-blank name trims to empty: the warning shows and the dialog stays open with focus on the
// field.
void FormulaNameDialog::accept() {
    if (name().isEmpty()) {
        messenger_.warning("Please enter formula name");
        name_->setFocus();
        return;
    }
    QDialog::accept();
}

}  // namespace kro
