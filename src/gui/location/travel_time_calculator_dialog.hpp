#pragma once
// The travel-time calculator ("Hodograph. Calculation of phase's travel
// time."): a phase of the phase-name table, an epicentral distance in
// degrees and a source depth in km; "Calculate" shows the travel time of
// the current tables and leaves the dialog open, "Exit" closes it.

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/messenger.hpp"
#include "location/travel_time_tables.hpp"

namespace kro {

class TravelTimeCalculatorDialog final : public QDialog {
public:
    TravelTimeCalculatorDialog(const TravelTimeTables& tables, Messenger& messenger, QWidget* parent = nullptr);

    // Computes and shows the travel time of the fields: the result line
    // below the fields, or an error box for a phase without a curve, a
    // name that is not in the table, or a field that is not a number.
    void calculate();

    QComboBox* phase() const { return phase_; }
    QLineEdit* distance() const { return distance_; }
    QLineEdit* depth() const { return depth_; }
    QPushButton* calculate_button() const { return calculate_; }
    // The last travel time shown ("Travel time=hh:mm:ss.ss"); empty before.
    QLabel* result() const { return result_; }

private:
    const TravelTimeTables& tables_;
    Messenger& messenger_;
    QComboBox* phase_;
    QLineEdit* distance_;
    QLineEdit* depth_;
    QPushButton* calculate_;
    QLabel* result_;
};

}  // namespace kro
