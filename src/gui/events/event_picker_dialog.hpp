#pragma once
// "Select the index": the events of the main database's ORIGIN table, all
// of them or the last N ("Load all", "Load last"), newest change first.
// "Ok" yields the chosen event's identifier and comment; "Create" adds an
// event (NewRecordDialog) and makes it the current one; "Remove" deletes
// an event's ORIGIN row after a question. Column widths and the mode are
// kept in KRO.INI (Columns Width InitialIndexList; SelectPhaseGroup
// SELECT ALL, MaxEvents).

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>
#include <string>

namespace kro {

class Database;
class Messenger;
class ProfileFile;
struct CurrentEvent;

class EventPickerDialog final : public QDialog {
public:
    EventPickerDialog(Database& db, CurrentEvent& event, ProfileFile& ini, Messenger& messenger, QWidget* parent);

    QTreeWidget* list() const { return list_; }
    QLineEdit* count() const { return count_; }
    // The choice after "Ok".
    const std::string& chosen_identifier() const { return identifier_; }
    const std::string& chosen_comment() const { return comment_; }
    int chosen_orid() const { return orid_; }

    void fill();
    void ok();
    void exit();
    void create();
    void remove();
    void set_load_all(bool all);

private:
    void store_widths();
    void store_mode();

    Database& db_;
    CurrentEvent& event_;
    ProfileFile& ini_;
    Messenger& messenger_;
    QTreeWidget* list_;
    QRadioButton* all_;
    QRadioButton* last_;
    QLineEdit* count_;
    std::string identifier_;
    std::string comment_;
    int orid_ = -1;
};

}  // namespace kro
