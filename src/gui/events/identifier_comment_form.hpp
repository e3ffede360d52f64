#pragma once
// The form of the dialogs that start an event record: "Identifier"
// (proposed from the clock, at most 32 characters), "Comment" (at most 128)
// and the "Ok" and "Cancel" buttons, which call the dialog's accept() and
// reject().

#include <QDialog>
#include <QLineEdit>

namespace kro {

struct IdentifierCommentFields {
    QLineEdit* identifier;
    QLineEdit* comment;
};

IdentifierCommentFields build_identifier_comment_form(QDialog& dialog);

}  // namespace kro
