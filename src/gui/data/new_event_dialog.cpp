/*
 * Collects an identifier and a comment through the shared identifier/comment form, then passes
 * both to begin_new_event with the database, current event and notifier; the dialog closes only
 * when that call reports the event as created.
 */
#include "gui/data/new_event_dialog.hpp"

#include "gui/events/identifier_comment_form.hpp"
#include "phases/new_event.hpp"

namespace kro {

NewEventDialog::NewEventDialog(Database& db, CurrentEvent& event, EventNotifier& notifier, Messenger& messenger,
                               QWidget* parent)
    : QDialog(parent), db_(db), event_(event), notifier_(notifier), messenger_(messenger) {
    setWindowTitle("Beging new earthquake's processing");
    setObjectName("NewEventDialog");
    const IdentifierCommentFields fields = build_identifier_comment_form(*this);
    identifier_ = fields.identifier;
    comment_ = fields.comment;
}

void NewEventDialog::accept() {
    const auto outcome = begin_new_event(db_, event_, notifier_, identifier_->text().toStdString(),
                                         comment_->text().toStdString(), messenger_);
    // Any other outcome leaves the dialog open with the typed text kept, so the identifier can be
    // changed and Ok pressed again.
    if (outcome == NewEventOutcome::Created) QDialog::accept();
}

}  // namespace kro
