/*
 * Builds a form with one labelled line edit and OK and Cancel; the dialog neither checks nor
 * evaluates the text, which formula() returns as typed.
 */
#include "gui/formula/superimpose_dialog.hpp"

#include <QDialogButtonBox>
#include <QFormLayout>

namespace kro {

SuperimposeDialog::SuperimposeDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Superimpose diagram from window");
    setObjectName("COverplotWave");
    auto* layout = new QFormLayout(this);
    formula_ = new QLineEdit(this);
    formula_->setObjectName("formula");
    layout->addRow("Window ( w0, d0, ...)", formula_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addRow(buttons);
}

}  // namespace kro
