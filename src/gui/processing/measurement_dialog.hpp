#pragma once
// "Calculation  results for period and amplitude": the dialog that follows
// an amplitude measurement on a trace pane. It shows the amplitude, period
// and response used, lets the analyst associate the measurement with a
// phase, compute the station magnitudes (Ms, Mb, MPLP, MPSP, the coda
// magnitude MKT and the local magnitude MWA) and, on "Ok", store them.

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/messenger.hpp"
#include "core/status.hpp"
#include "core/time.hpp"
#include "location/magnitudes.hpp"

namespace kro {

struct MeasurementDialogInput {
    std::string sta, chan;
    double amplitude = 0.0;        // micrometres
    double period = 0.0;           // s
    double response = -1.0;        // instrument response divided out, or -1
    EpochTime time = 0.0;          // measurement time
    std::vector<std::string> phases;  // every phase name, the first selected
    double distance_deg = 5.0;
    double depth_km = 0.0;
    std::string filter_text;       // filter or simulation of the trace
    std::string program_folder;    // where mb.txt, mplp.txt, mpsp.txt are read
    // The calibration table file (CALIBF FILE): the Q of Mb when the
    // program folder holds no mb.txt.
    std::string calibration_table;
    // The coda duration up to the channel's "Tk" mark (tk_coda_duration):
    // "Period, s." offers it while "Tk" is the associated phase.
    std::optional<double> tk_coda_s;
};

// The confirmed dialog: the chosen phase and the magnitudes in the fields.
struct MeasurementDialogResult {
    std::string phase;
    MeasuredMagnitudes magnitudes;
};

class MeasurementDialog final : public QDialog {
public:
    // `store` runs on "Ok" with the phase and magnitudes; a failure is shown
    // as a warning and the dialog stays open.
    using Store = std::function<Status(const MeasurementDialogResult&)>;
    MeasurementDialog(const MeasurementDialogInput& input, Messenger& messenger, Store store,
                      QWidget* parent = nullptr);

    // The buttons and fields, by their captions ("Ms", "Mb", "MPLP",
    // "MPSP", "MKT", "MWA").
    QPushButton* magnitude_button(const std::string& name) const { return buttons_.at(name); }
    QLineEdit* magnitude_field(const std::string& name) const { return fields_.at(name); }
    QComboBox* phase() const { return phase_; }
    QLineEdit* amplitude() const { return amplitude_; }
    QLineEdit* period() const { return period_; }
    QLineEdit* log_a_t() const { return log_a_t_; }
    QLineEdit* response() const { return response_; }
    QLineEdit* distance() const { return distance_; }
    QLineEdit* depth() const { return depth_; }
    QLineEdit* measurement_time() const { return time_; }
    QPushButton* ok_button() const { return ok_; }

    // "Ok": stores and closes, or warns and stays open.
    void confirm();
    // A magnitude button: computes, asks, and fills the result field.
    void compute(const std::string& name);

private:
    void phase_changed();
    MagnitudeResult magnitude(const std::string& name) const;
    double number(const QLineEdit* edit) const;

    MeasurementDialogInput input_;
    Messenger& messenger_;
    Store store_;
    QComboBox* phase_;
    QLineEdit* amplitude_;
    QLineEdit* period_;
    QLineEdit* log_a_t_;
    QLineEdit* response_;
    QLineEdit* distance_;
    QLineEdit* depth_;
    QLineEdit* filter_;
    QLineEdit* time_;
    QPushButton* ok_;
    std::map<std::string, QPushButton*> buttons_;
    std::map<std::string, QLineEdit*> fields_;
};

// "%.1f" above 1, else "%.3f".
std::string measurement_number_text(double value);
// "%02d:%02d:%02.3f %02d/%02d/%04d": time of day, then day/month/year.
std::string measurement_time_text(EpochTime t);

}  // namespace kro
