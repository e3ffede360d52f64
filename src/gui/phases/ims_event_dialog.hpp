#pragma once
// "Selection of EVENT": one row per event of an IMS bulletin, sorted by
// the event identifier, with its region and the origin the load would use.
// OK with no row chosen beeps and stays; a double click acts as OK.

#include <QDialog>

#include "exchange/ims_bulletin.hpp"

class QTreeWidget;

namespace kro {

class Messenger;

class ImsEventDialog final : public QDialog {
public:
    ImsEventDialog(const ImsBulletin& bulletin, Messenger& messenger, QWidget* parent = nullptr);

    // The chosen event's position in the bulletin; -1 before OK.
    int chosen_event() const { return chosen_; }
    QTreeWidget* list() const { return list_; }
    void accept() override;

private:
    Messenger& messenger_;
    QTreeWidget* list_;
    int chosen_ = -1;
};

}  // namespace kro
