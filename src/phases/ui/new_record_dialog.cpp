/*
 * Asks for an identifier, pre-filled with a proposed one, and a comment, and on Ok stores an event
 * record through create_event_record. The dialog closes only when that call neither throws nor
 * reports the identifier as taken, and it then leaves the identifier and its orid for the caller
 * to read.
 */
#include "phases/ui/new_record_dialog.hpp"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

#include "core/messenger.hpp"
#include "db/odbc.hpp"
#include "phases/event_catalogue.hpp"
#include "phases/new_event.hpp"

namespace kro {

NewRecordDialog::NewRecordDialog(Database& db, Messenger& messenger, QWidget* parent)
    : QDialog(parent), db_(db), messenger_(messenger) {
    setWindowTitle(QString::fromUtf8("Создать новую запись"));
    setObjectName("CNewRecord");
    identifier_ = new QLineEdit(QString::fromStdString(proposed_event_identifier()), this);
    identifier_->setObjectName("Identifier");
    identifier_->setMaxLength(32);
    comment_ = new QLineEdit(this);
    comment_->setObjectName("Comment");
    comment_->setMaxLength(128);
    comment_->setMinimumWidth(320);
    auto* ok = new QPushButton("Ok", this);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setAutoDefault(false);
    auto* form = new QFormLayout(this);
    form->addRow("Identifier", identifier_);
    form->addRow("Comment", comment_);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    form->addRow(row);
    connect(ok, &QPushButton::clicked, this, &NewRecordDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void NewRecordDialog::accept() {
    const std::string id = identifier_->text().toStdString();
    try {
        bool exists = false;
        const auto orid = create_event_record(db_, id, comment_->text().toStdString(), &exists);
        // A taken identifier keeps the dialog open with created_ and orid_ unchanged, so the user
        // can edit it and press Ok again.
        if (exists) {
            messenger_.message_box("This identifier already exists", kStandardCaption, MessageIcon::Error,
                                   MessageButtons::Ok);
            return;
        }
        created_ = id.substr(0, 32);
        // A record created without an orid is kept as -1.
        orid_ = orid.value_or(-1);
    } catch (const DbError& e) {
        // The driver's message is shown and the dialog stays open.
        messenger_.error(e.what());
        return;
    }
    QDialog::accept();
}

}  // namespace kro
