/*
 * Builds the identifier-and-comment form inside a given dialog and returns its two line edits,
 * with the dialog as every widget's parent. Ok and Cancel call the dialog's accept() and reject()
 * directly, so a dialog that overrides accept() runs its own checks on Ok.
 */
#include "gui/events/identifier_comment_form.hpp"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "phases/new_event.hpp"

namespace kro {

IdentifierCommentFields build_identifier_comment_form(QDialog& dialog) {
    auto* identifier = new QLineEdit(QString::fromStdString(proposed_event_identifier()), &dialog);
    identifier->setObjectName("Identifier");
    identifier->setMaxLength(32);
    auto* comment = new QLineEdit(&dialog);
    comment->setObjectName("Comment");
    comment->setMaxLength(128);
    comment->setMinimumWidth(320);
    auto* ok = new QPushButton("Ok", &dialog);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", &dialog);
    // Cancel is not an auto-default button, so Enter in either field triggers the default Ok.
    cancel->setAutoDefault(false);
    auto* form = new QFormLayout(&dialog);
    form->addRow("Identifier", identifier);
    form->addRow("Comment", comment);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    form->addRow(row);
    QObject::connect(ok, &QPushButton::clicked, &dialog, &QDialog::accept);
    QObject::connect(cancel, &QPushButton::clicked, &dialog, &QDialog::reject);
    return {identifier, comment};
}

}  // namespace kro
