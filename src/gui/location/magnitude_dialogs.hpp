#pragma once
// The dialogs of the magnitude commands: the coda duration of a selected
// interval ("code"), the energy class by VEGIK ("Energy class") and the
// event's magnitudes with their spread. Each check that fails shows its
// message and leaves the dialog open; nothing is stored until confirmed.

#include <QDialog>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/messenger.hpp"
#include "core/status.hpp"
#include "location/energy_class.hpp"

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace kro {

// The interval length (s, "%.3f") and the phase whose pick receives it.
class CodaDialog final : public QDialog {
public:
    // `store` runs on "OK" with the chosen phase; a failure is shown and
    // the dialog stays open.
    using Store = std::function<Status(const std::string& phase)>;
    CodaDialog(double length_s, const std::vector<std::string>& phases, Messenger& messenger, Store store,
               QWidget* parent = nullptr);

    QLineEdit* length() const { return length_; }
    QComboBox* phase() const { return phase_; }
    void confirm();

private:
    Messenger& messenger_;
    Store store_;
    QLineEdit* length_;
    QComboBox* phase_;
};

// "Energy class": distance, depth and the P- and S-group amplitudes (all
// editable), the phase picked on the channel that receives the class, and
// the class ("%.1f", or "???" outside the ranges). "Calculate" computes,
// "Save" stores.
class VegikDialog final : public QDialog {
public:
    using Store = std::function<Status(const std::string& phase, double k)>;
    VegikDialog(const VegikInputs& inputs, const std::vector<std::string>& phases, Messenger& messenger, Store store,
                QWidget* parent = nullptr);

    QLineEdit* distance() const { return distance_; }
    QLineEdit* depth() const { return depth_; }
    QLineEdit* ap() const { return ap_; }
    QLineEdit* as() const { return as_; }
    QComboBox* phase() const { return phase_; }
    QLineEdit* result() const { return result_; }
    // The class of the fields; nothing when a field is no number or the
    // inputs are out of range.
    std::optional<double> calculate();
    void save();

private:
    Messenger& messenger_;
    Store store_;
    QLineEdit* distance_;
    QLineEdit* depth_;
    QLineEdit* ap_;
    QLineEdit* as_;
    QComboBox* phase_;
    QLineEdit* result_;
};

// The event's magnitudes, one line per kind (event_magnitude_lines); it
// stays open beside the windows and is refilled when the picks change.
class EventMagnitudesDialog final : public QDialog {
public:
    explicit EventMagnitudesDialog(QWidget* parent = nullptr);
    void set_lines(const std::vector<std::string>& lines);
    std::string text() const;

private:
    QPlainTextEdit* text_;
};

}  // namespace kro
