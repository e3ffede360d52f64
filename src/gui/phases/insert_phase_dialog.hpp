#pragma once
// "Insert phase": a pick typed in by hand. A tree of the stations ("Seismic
// stations", then one root per station group) chooses the station, the
// channel list follows it; phase, first motion, weight, onset, "Time
// h:m:s.ds" and "Date dd-mm-yy" give the rest. "Add" inserts the pick and
// tells the windows; the dialog stays open for the next one; "Exit" closes.

#include <QButtonGroup>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QTreeWidget>

#include "core/messenger.hpp"
#include "core/observers.hpp"
#include "data/station_table.hpp"
#include "phases/current_event.hpp"
#include "phases/phase_names.hpp"

namespace kro {

class InsertPhaseDialog final : public QDialog {
public:
    InsertPhaseDialog(KROPhases& picks, const StationTable& stations, const PhaseNameTable& names,
                      EventNotifier& notifier, Messenger& messenger, QWidget* parent = nullptr);

    QTreeWidget* stations() const { return tree_; }
    void add();

private:
    void station_chosen(QTreeWidgetItem* item);

    KROPhases& picks_;
    const StationTable& table_;
    const PhaseNameTable& names_;
    EventNotifier& notifier_;
    Messenger& messenger_;
    int station_ = -1;
    QTreeWidget* tree_;
    QComboBox* channel_;
    QComboBox* phase_;
    QButtonGroup* first_motion_;
    QButtonGroup* weight_;
    QButtonGroup* onset_;
    QLineEdit* time_;
    QLineEdit* date_;
};

}  // namespace kro
