/*
 * Builds the two CSS 3.0 dialogs: CssEventFilesDialog asks for an integer identifier and a folder,
 * and CssExportRangeDialog asks for a folder and a "from"/"to" date-time range. Both share the
 * Ok/Cancel box from ok_cancel and the folder row from make_folder_row. The range dialog overrides
 * accept(). It turns both masked fields into epoch seconds through field_time before it closes, so
 * callers should read from() and to() only after exec() returns Accepted. The identifier and
 * folder are read straight from the widgets.
 */
#include "gui/exchange/css_export_dialogs.hpp"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include <climits>
#include <cmath>

#include "core/masked_fields.hpp"
#include "core/time_format.hpp"

namespace kro {

namespace {

// Ok is connected to the virtual QDialog::accept, so a subclass override such as
// CssExportRangeDialog::accept runs and decides whether the dialog closes.
QDialogButtonBox* ok_cancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QString field_text(EpochTime t) { return QString::fromStdString(format_date_time_edit(calendar_of(t))); }

// check_date_time_field gets the messenger. When it rejects the text, nothing is returned and the
// caller only moves focus. std::trunc drops the fraction toward zero, so 1000.7 becomes 1000.0 and
// -5.3 becomes -5.0.
std::optional<EpochTime> field_time(const MaskedEdit& edit, Messenger& messenger) {
    const auto c = check_date_time_field(edit.text().toStdString(), messenger);
    if (!c) return std::nullopt;
    return std::trunc(calendar_to_time(c->year, c->month, c->day, c->hour, c->minute, c->seconds));
}

}  // namespace

QWidget* make_folder_row(QLineEdit* edit, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    // The edit is reparented into the row, so the row owns it and the layout can stretch it
    // (factor 1) beside the fixed 28-pixel button.
    edit->setParent(row);
    layout->addWidget(edit, 1);
    auto* button = new QPushButton("...", row);
    button->setFixedWidth(28);
    layout->addWidget(button);
    // The row is the connection context, so the lambda is disconnected when the row is destroyed.
    // The picker starts at the edit's current text, and a cancelled picker returns an empty
    // string, which leaves the edit unchanged.
    QObject::connect(button, &QPushButton::clicked, row, [row, edit] {
        const QString folder = QFileDialog::getExistingDirectory(row, "Select catalogue", edit->text());
        if (!folder.isEmpty()) edit->setText(folder);
    });
    return row;
}

CssEventFilesDialog::CssEventFilesDialog(int identifier, const QString& folder, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Parameters");
    setObjectName("CSelectOridAndDirDlg");
    identifier_ = new QSpinBox(this);
    // Uses the full int range so any passed identifier fits. Only the starting value is adjusted:
    // any negative identifier is shown as 1.
    identifier_->setRange(INT_MIN, INT_MAX);
    identifier_->setValue(identifier < 0 ? 1 : identifier);
    folder_ = new QLineEdit(folder, this);
    folder_->setMaxLength(256);
    auto* form = new QFormLayout(this);
    form->addRow("Earthquake's identifier", identifier_);
    form->addRow("Catalogue for keeping processing results", make_folder_row(folder_, this));
    form->addRow(ok_cancel(this));
}

CssExportRangeDialog::CssExportRangeDialog(const QString& folder, EpochTime from, EpochTime to, Messenger& messenger,
                                           QWidget* parent)
    : QDialog(parent), messenger_(messenger) {
    setWindowTitle("Output report in format CSS 3.0");
    setObjectName("CSaveReportInCSSFormat");
    folder_ = new QLineEdit(folder, this);
    from_ = make_date_time_edit(this);
    to_ = make_date_time_edit(this);
    from_->set_field_text(field_text(from));
    to_->set_field_text(field_text(to));
    auto* form = new QFormLayout(this);
    form->addRow("In catalogue", make_folder_row(folder_, this));
    form->addRow("from", from_);
    form->addRow("to", to_);
    form->addRow(ok_cancel(this));
}

// Checks "from" before "to", and the first bad field gets focus while the dialog stays open. The
// stored times change only when both pass, so after a rejected attempt from() and to() keep their
// earlier values (0.0 at first). The order of the two times is not checked here.
void CssExportRangeDialog::accept() {
    const auto from = field_time(*from_, messenger_);
    if (!from) {
        from_->setFocus();
        return;
    }
    const auto to = field_time(*to_, messenger_);
    if (!to) {
        to_->setFocus();
        return;
    }
    from_time_ = *from;
    to_time_ = *to;
    QDialog::accept();
}

}  // namespace kro
