#pragma once
// The filter constructor ("Filter constructor"): low and upper margins,
// type, order and null phase of a Butterworth filter. It gives the filter
// as a record for the panes and as the text of the formula language
// ("butter(...)") that does the same to the current trace. "Save" keeps
// the filter among the stored filters of "KRO\Butter Filter".

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QLineEdit>
#include <string>
#include <vector>

#include "core/messenger.hpp"
#include "core/settings_tree.hpp"
#include "core/status.hpp"
#include "dsp/pane_filter.hpp"

namespace kro {

// The constructor's fields as typed.
struct FilterConstructorFields {
    std::string low_text = "0.";
    std::string high_text = "1.";
    std::string order_text = "2";
    int type = kBandPass;  // kBandPass, kLowPass, kBandReject or kHighPass
    bool zero_phase = false;
};

// The record of the fields, or why there is none: the margins the type uses
// (the upper one of a low-pass, the lower one of a high-pass, both
// otherwise) must be numbers of 0 Hz or more, the low margin not above the
// upper one, the order a whole number from 1 to 10, and the filter must be
// designable at each of `rates` (samples per second; the cut-offs below the
// Nyquist frequency, see check_filter_record). Nothing is moved into range.
// A margin the type does not use keeps its text and reads as 0 when it is
// no number.
Status filter_constructor_record(const FilterConstructorFields& fields, const std::vector<double>& rates,
                                 FilterRecord& record);

// The formula text of a record built by filter_constructor_record.
std::string filter_constructor_formula(const FilterRecord& record);

class FilterConstructorDialog final : public QDialog {
public:
    // `rates`: the sampling rates of the traces the filter is meant for.
    FilterConstructorDialog(SettingsTree& tree, Messenger& messenger, std::vector<double> rates,
                            QWidget* parent = nullptr);

    FilterConstructorFields fields() const;
    // After OK: the filter built from the fields, and its formula text.
    const FilterRecord& record() const { return record_; }
    std::string formula() const { return filter_constructor_formula(record_); }

    QLineEdit* low() const { return low_; }
    QLineEdit* high() const { return high_; }
    QLineEdit* order() const { return order_; }
    QButtonGroup* types() const { return types_; }
    QCheckBox* zero_phase() const { return zero_phase_; }
    // The formula of the fields as they stand (read only).
    QLineEdit* formula_line() const { return formula_line_; }
    // Checks the fields; a refusal beeps and shows its message, the dialog stays.
    bool take_fields();
    // Asks a name and stores the filter under it.
    void save();

private:
    void fields_changed();

    SettingsTree& tree_;
    Messenger& messenger_;
    std::vector<double> rates_;
    FilterRecord record_;
    QLineEdit* low_;
    QLineEdit* high_;
    QLineEdit* order_;
    QButtonGroup* types_;
    QCheckBox* zero_phase_;
    QLineEdit* formula_line_;
};

}  // namespace kro
