#pragma once
// "Select earthquake's index from secondary database": the origins of the
// CSS 3.0 database, all or the last N, newest change first. "Ok" (or a
// double click) yields the chosen orid. Column widths and the mode are
// kept in KRO.INI (Columns Width InitialIndexList1; SelectOridGroup
// SELECT ALL, MaxEvents).

#include <QDialog>
#include <QLineEdit>
#include <QRadioButton>
#include <QTreeWidget>

namespace kro {

class Database;
class Messenger;
class ProfileFile;

class CssOriginPickerDialog final : public QDialog {
public:
    CssOriginPickerDialog(Database& db, ProfileFile& ini, Messenger& messenger, QWidget* parent);

    QTreeWidget* list() const { return list_; }
    // The orid chosen with "Ok"; -1 before.
    int chosen_orid() const { return orid_; }

    void fill();
    void ok();
    void set_load_all(bool all);

private:
    void store_mode();

    Database& db_;
    ProfileFile& ini_;
    Messenger& messenger_;
    QTreeWidget* list_;
    QRadioButton* all_;
    QRadioButton* last_;
    QLineEdit* count_;
    int orid_ = -1;
};

}  // namespace kro
