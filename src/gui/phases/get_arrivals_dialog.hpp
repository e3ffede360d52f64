#pragma once
// "Get Arrivals": the detections of ARR_ALERT in the CSS 3.0 database over
// a time range, each with its residual against the current hypocentre and
// a check box; "Add phases" turns the checked rows into picks. The dialog
// stays open until "Exit".

#include <QDateTimeEdit>
#include <QDialog>
#include <QTreeWidget>
#include <vector>

#include "phases/arrival_alerts.hpp"

namespace kro {

class Workstation;

class GetArrivalsDialog final : public QDialog {
public:
    // Loads the last hour at once.
    GetArrivalsDialog(Workstation& workstation, QWidget* parent = nullptr);

    QTreeWidget* list() const { return list_; }
    QDateTimeEdit* from() const { return from_; }
    QDateTimeEdit* to() const { return to_; }

    // "Load the list of phases": the rows of the range, sorted by time.
    void load();
    // "Add phases": the picks of the checked rows.
    void add_phases();

private:
    void fill();
    void toggle(QTreeWidgetItem* item);

    Workstation& ws_;
    std::vector<AlertRecord> records_;
    QTreeWidget* list_;
    QDateTimeEdit* from_;
    QDateTimeEdit* to_;
};

}  // namespace kro
