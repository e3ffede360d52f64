#pragma once
// "Создать новую запись", opened by the event picker's "Create": the
// identifier (proposed from the clock) and comment of a new ORIGIN row.
// "Ok" adds the row with a new orid; an identifier that exists is refused
// with "This identifier already exists" and the dialog stays open.

#include <QDialog>
#include <QLineEdit>

namespace kro {

class Database;
class Messenger;

class NewRecordDialog final : public QDialog {
public:
    NewRecordDialog(Database& db, Messenger& messenger, QWidget* parent);
    QLineEdit* identifier() const { return identifier_; }
    QLineEdit* comment() const { return comment_; }
    // After "Ok": the new identifier and its orid.
    const std::string& created_identifier() const { return created_; }
    int created_orid() const { return orid_; }
    void accept() override;

private:
    Database& db_;
    Messenger& messenger_;
    QLineEdit* identifier_;
    QLineEdit* comment_;
    std::string created_;
    int orid_ = -1;
};

}  // namespace kro
