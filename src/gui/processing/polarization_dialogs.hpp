#pragma once
// The dialogs of the polarization commands: "Parameters" of the azimuth by
// three components, its result "Azimuth", and the parameters of the
// sliding-window diagrams. Controls carry object names for scripted use.

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>
#include <array>
#include <functional>
#include <string>
#include <vector>

#include "dsp/polarization_windows.hpp"

namespace kro {

// What "Calculate" hands to the caller.
struct AzimuthRequest {
    std::array<std::string, 3> names;  // Z, X (NS), Y (EW)
    bool converted = false;
    std::string phase;
};

// Read-only component names "d<k>" or "t<k>" of the three panes (numbers
// `traces`), following "Use converted signal", and the phase to associate.
// "Calculate" first checks each name with `check_name` in the order Z, X,
// Y (a bad one takes the focus), then hands the request to `calculate`,
// which says whether the dialog may close.
class AzimuthParametersDialog final : public QDialog {
public:
    AzimuthParametersDialog(std::array<int, 3> traces, bool converted, const std::vector<std::string>& phases,
                            std::function<bool(const std::string&)> check_name,
                            std::function<bool(const AzimuthRequest&)> calculate, QWidget* parent = nullptr);

    AzimuthRequest request() const;

private:
    void show_names();
    void calculate();

    std::array<int, 3> traces_;
    std::function<bool(const std::string&)> check_name_;
    std::function<bool(const AzimuthRequest&)> calculate_;
    std::array<QLineEdit*, 3> names_{};
    QCheckBox* converted_;
    QComboBox* phase_;
};

// The five values, read only; OK stores them with the phase, Cancel does not.
class AzimuthResultDialog final : public QDialog {
public:
    explicit AzimuthResultDialog(const PolarizationResult& result, QWidget* parent = nullptr);
};

// "Parameters for ... calculation": three component names with "..."
// pickers of the shown panes' names, window length and shift in samples.
// "Apply" hands them to `apply` and stays open; "Exit" closes.
class SlidingWindowDialog final : public QDialog {
public:
    SlidingWindowDialog(const QString& caption, const std::array<std::string, 3>& names, SlidingWindowParams params,
                        std::vector<std::string> pane_names,
                        std::function<void(const std::array<std::string, 3>&, SlidingWindowParams)> apply,
                        QWidget* parent = nullptr);

    std::array<std::string, 3> names() const;
    SlidingWindowParams params() const;

private:
    std::vector<std::string> pane_names_;
    std::array<QLineEdit*, 3> names_{};
    QSpinBox* length_;
    QSpinBox* shift_;
};

}  // namespace kro
