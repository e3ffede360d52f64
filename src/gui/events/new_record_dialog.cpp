/*
 * Overrides accept() so that Ok first tries to create the database record. The dialog closes only
 * when that succeeds and otherwise stays open after a message. The created identifier and orid are
 * kept for the caller to read after exec().
 */
#include "gui/events/new_record_dialog.hpp"

#include "core/messenger.hpp"
#include "db/odbc.hpp"
#include "gui/events/identifier_comment_form.hpp"
#include "phases/event_catalogue.hpp"

namespace kro {

NewRecordDialog::NewRecordDialog(Database& db, Messenger& messenger, QWidget* parent)
    : QDialog(parent), db_(db), messenger_(messenger) {
    setWindowTitle(QString::fromUtf8("Создать новую запись"));
    setObjectName("CNewRecord");
    const IdentifierCommentFields fields = build_identifier_comment_form(*this);
    identifier_ = fields.identifier;
    comment_ = fields.comment;
}

void NewRecordDialog::accept() {
    const std::string id = identifier_->text().toStdString();
    try {
        bool exists = false;
        // A taken identifier is reported through exists. In that case nothing is stored and the
        // dialog stays open.
        const auto orid = create_event_record(db_, id, comment_->text().toStdString(), &exists);
        if (exists) {
            messenger_.message_box("This identifier already exists", kStandardCaption, MessageIcon::Error,
                                   MessageButtons::Ok);
            return;
        }
        // The kept identifier is cut to 32 bytes. A result without an orid is stored as -1.
        created_ = id.substr(0, 32);
        orid_ = orid.value_or(-1);
    } catch (const DbError& e) {
        messenger_.error(e.what());
        // A database error also keeps the dialog open and leaves the earlier results unchanged.
        return;
    }
    QDialog::accept();
}

}  // namespace kro
