#pragma once
// The travel-time calculator ("Hodograph. Calculation of phase's travel
// time."): a phase of the phase-name table, an epicentral distance in
// degrees and a source depth in km; "Calculate" shows the travel time of
// the current tables and leaves the dialog open, "Exit" closes it. "Travel
// times from" offers, besides the tables in use, the Earth models of the
// models folder: with a model chosen the first arrival of the phase is
// computed from it (tau-p).

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <map>
#include <memory>
#include <string>

#include "core/messenger.hpp"
#include "location/tau_p.hpp"
#include "location/travel_time_tables.hpp"

namespace kro {

class TravelTimeCalculatorDialog final : public QDialog {
public:
    // `models_folder`: where the Earth models are (none offered when empty).
    TravelTimeCalculatorDialog(const TravelTimeTables& tables, Messenger& messenger, std::string models_folder = {},
                               QWidget* parent = nullptr);

    // Computes and shows the travel time of the fields: the result line
    // below the fields, or an error box for a phase without a curve, a
    // name that is not in the table, a field that is not a number, and
    // with a model, a model that cannot be read, a phase it cannot build or
    // that does not arrive there.
    void calculate();

    QComboBox* source() const { return source_; }
    QComboBox* phase() const { return phase_; }
    QLineEdit* distance() const { return distance_; }
    QLineEdit* depth() const { return depth_; }
    QPushButton* calculate_button() const { return calculate_; }
    // The last travel time shown ("Travel time=hh:mm:ss.ss"); empty before.
    QLabel* result() const { return result_; }

private:
    // The first arrival of the phase in the chosen model, or why there is none.
    bool model_time(const std::string& model, const std::string& phase, double distance, double depth,
                    double& seconds);

    const TravelTimeTables& tables_;
    Messenger& messenger_;
    std::string models_folder_;
    std::map<std::string, std::unique_ptr<TauPModel>> models_;  // read when first chosen
    QComboBox* source_;
    QComboBox* phase_;
    QLineEdit* distance_;
    QLineEdit* depth_;
    QPushButton* calculate_;
    QLabel* result_;
};

}  // namespace kro
