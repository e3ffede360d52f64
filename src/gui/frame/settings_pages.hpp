#pragma once
// The frame's own pages of the "Settings" sheet: the "Options" page
// (folders, travel-time set, waveform source, save-to-CSS flag) and the
// amplitude page. Each page applies its own changes when the sheet is
// confirmed.

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <functional>
#include <string>

#include "core/app_context.hpp"
#include "core/status.hpp"

namespace kro {

// What the options page needs to know beyond the settings.
struct OptionsPageState {
    bool css_connected = false;   // the CSS 3.0 database is connected
    bool phases_present = false;  // the phase list holds phases
};

class OptionsPage final : public QWidget {
public:
    OptionsPage(AppContext& ctx, const OptionsPageState& state, QWidget* parent = nullptr);
    // Loads the tables of a newly chosen travel-time set from its folder
    // and tells the windows; a failure keeps the tables in use.
    using TravelTimeLoader = std::function<Status(const std::string& folder)>;
    void set_travel_time_loader(TravelTimeLoader loader) { load_travel_times_ = std::move(loader); }

    // Takes the data and output folders and the waveform source into memory,
    // writes OUT DIR, CSSDATAPATH, IMSREBPATH and SAVETOCSSDB. When another
    // travel-time set was chosen its tables are loaded at once (through the
    // loader); only when that succeeds does the set become the one in use
    // and N# is written, else the failure is reported and the previous set
    // stays. A write that fails is reported and the remaining keys are
    // still written.
    void apply();

    QLineEdit* data_folder() const { return data_folder_; }
    QLineEdit* out_folder() const { return out_folder_; }
    QLineEdit* css_folder() const { return css_folder_; }
    QLineEdit* ims_folder() const { return ims_folder_; }
    QComboBox* travel_time_sets() const { return travel_time_sets_; }
    QRadioButton* from_main() const { return from_main_; }
    QRadioButton* from_wfdisc() const { return from_wfdisc_; }
    QCheckBox* save_to_css() const { return save_to_css_; }

private:
    QWidget* folder_row(QLineEdit* edit, const QString& picker_title);

    AppContext& ctx_;
    TravelTimeLoader load_travel_times_;
    int initial_set_ = 0;
    QLineEdit* data_folder_;
    QLineEdit* out_folder_;
    QLineEdit* css_folder_;
    QLineEdit* ims_folder_;
    QComboBox* travel_time_sets_;
    QRadioButton* from_main_;
    QRadioButton* from_wfdisc_;
    QCheckBox* save_to_css_;
};

// "Calculation of amplitude by default": which measurement the amplitude
// tool button runs, "by AFR" (0) or "by Calib and Calper" (1).
class AmplitudeSettingsPage final : public QWidget {
public:
    explicit AmplitudeSettingsPage(AppContext& ctx, QWidget* parent = nullptr);
    // Writes AMPLITUDE DEFAULT and takes the choice into memory at once;
    // a write that fails is reported and the setting stays as it was.
    void apply();

    QRadioButton* by_afr() const { return by_afr_; }
    QRadioButton* by_calib() const { return by_calib_; }

private:
    AppContext& ctx_;
    QRadioButton* by_afr_;
    QRadioButton* by_calib_;
};

}  // namespace kro
