/*
 * Builds the frame's two Settings pages and applies them. Each constructor copies the current
 * AppSettings into widgets; the travel-time list also takes its names from the ini. apply() copies
 * the widgets back into AppSettings and writes the matching ini keys, reporting failed writes
 * through the messenger. OptionsPage also takes an OptionsPageState that decides which controls
 * are enabled. It can be given a loader before apply(), so that a newly chosen travel-time set is
 * loaded and checked before it is taken into use.
 */
#include "gui/frame/settings_pages.hpp"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "location/travel_time_tables.hpp"

namespace kro {

OptionsPage::OptionsPage(AppContext& ctx, const OptionsPageState& state, QWidget* parent)
    : QWidget(parent), ctx_(ctx) {
    setWindowTitle("Options");
    setObjectName("CSetWorkingDirDlg");
    const AppSettings& s = ctx_.settings;
    data_folder_ = new QLineEdit(QString::fromStdString(s.data_folder), this);
    out_folder_ = new QLineEdit(QString::fromStdString(s.out_folder), this);
    css_folder_ = new QLineEdit(QString::fromStdString(s.css_data_path), this);
    css_folder_->setMaxLength(255);
    ims_folder_ = new QLineEdit(QString::fromStdString(s.ims_reb_path), this);
    ims_folder_->setMaxLength(255);

    travel_time_sets_ = new QComboBox(this);
    // One combo entry per travel-time set, named by GODOGRAPH NAME0, NAME1, and so on, so entry i
    // matches set i; apply() relies on this when it reads DIR i.
    const int total = travel_time_set_count(ctx_.ini);
    for (int i = 0; i < total; ++i)
        travel_time_sets_->addItem(
            QString::fromStdString(ctx_.ini.get_text("GODOGRAPH", "NAME" + std::to_string(i), "", 128)));
    initial_set_ = s.travel_time_set;
    // An out-of-range stored index leaves the combo on the entry Qt selected when the first item
    // was added, while initial_set_ keeps the stored value; apply() therefore treats even that
    // shown entry as a new choice.
    if (initial_set_ >= 0 && initial_set_ < total) travel_time_sets_->setCurrentIndex(initial_set_);
    // The set cannot be changed while the phase list holds phases.
    travel_time_sets_->setEnabled(!state.phases_present);

    auto* source = new QGroupBox("Load waveform data ", this);
    from_main_ = new QRadioButton("from main database", source);
    from_wfdisc_ = new QRadioButton("from secondary database in CSS format ( table wfdisc)", source);
    // The wfdisc source is offered, and stays checked, only while the CSS database is connected;
    // otherwise the main database is checked whatever the stored flag says.
    from_wfdisc_->setEnabled(state.css_connected);
    (state.css_connected && s.waveforms_from_wfdisc ? from_wfdisc_ : from_main_)->setChecked(true);
    auto* source_layout = new QVBoxLayout(source);
    source_layout->addWidget(from_main_);
    source_layout->addWidget(from_wfdisc_);

    save_to_css_ = new QCheckBox("Save processing results in secondary database", this);
    save_to_css_->setChecked(s.save_to_css);

    auto* form = new QFormLayout(this);
    form->addRow("Catalogue with data", data_folder_);
    form->addRow("Catalogue for keeping processing results", folder_row(out_folder_, "Select catalogue"));
    form->addRow("Catalogue with hodographs", travel_time_sets_);
    form->addRow("Main catalogue for loading data in format CSS 3.0",
                 folder_row(css_folder_, "Select base catalogue for load data files in format CSS 3.0"));
    form->addRow("Main catalogue for loading data in format IMS REB", folder_row(ims_folder_, "Select catalogue"));
    form->addRow(source);
    form->addRow(save_to_css_);
}

// Pairs an edit with a "..." button whose folder picker starts at the edit's text; cancelling the
// picker returns an empty string and leaves the edit unchanged.
QWidget* OptionsPage::folder_row(QLineEdit* edit, const QString& picker_title) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(edit, 1);
    auto* button = new QPushButton("...", row);
    button->setFixedWidth(28);
    layout->addWidget(button);
    connect(button, &QPushButton::clicked, this, [this, edit, picker_title] {
        const QString folder = QFileDialog::getExistingDirectory(this, picker_title, edit->text());
        if (!folder.isEmpty()) edit->setText(folder);
    });
    return row;
}

void OptionsPage::apply() {
    AppSettings& s = ctx_.settings;
    s.data_folder = data_folder_->text().toStdString();
    s.out_folder = out_folder_->text().toStdString();
    s.css_data_path = css_folder_->text().toStdString();
    s.ims_reb_path = ims_folder_->text().toStdString();
    s.waveforms_from_wfdisc = from_wfdisc_->isChecked();
    s.save_to_css = save_to_css_->isChecked();

    std::vector<std::string> failures;
    // Keeps each failed write's message and carries on, so the later keys are still written.
    auto write = [&](const char* section, const std::string& key, const std::string& value) {
        if (Status st = ctx_.ini.write(section, key, value); !st) failures.push_back(st.message());
    };
    write("OUT", "DIR", s.out_folder);
    const int chosen = travel_time_sets_->currentIndex();
    // Only a set other than the one in use is loaded; -1 means the combo is empty.
    if (chosen >= 0 && chosen != initial_set_) {
        const std::string stored = ctx_.ini.get_text("GODOGRAPH", "DIR" + std::to_string(chosen), "\\", 120);
        // The folder is derived from a copy, so s keeps the old set until the load has succeeded.
        AppSettings with_set = s;
        with_set.travel_time_folder = stored;
        // With no loader nothing is loaded and the outcome rests on a default-constructed Status;
        // if that counts as success, the notifier announces the change in place of the loader.
        Status loaded;
        if (load_travel_times_) loaded = load_travel_times_(travel_time_folder(with_set));
        if (loaded) {
            s.travel_time_set = chosen;
            s.travel_time_folder = stored;
            // Updating initial_set_ makes a second apply() with the same choice skip the reload.
            initial_set_ = chosen;
            write("GODOGRAPH", "N#", std::to_string(chosen));
            if (!load_travel_times_) ctx_.notifier.notify_travel_times_changed();
        } else {
            failures.push_back("The travel-time set \"" + travel_time_sets_->currentText().toStdString() +
                               "\" was not taken: " + loaded.message());
        }
    }
    write("DIR", "CSSDATAPATH", s.css_data_path);
    write("DIR", "IMSREBPATH", s.ims_reb_path);
    write("DATABASE", "SAVETOCSSDB", s.save_to_css ? "1" : "0");
    // All failures are shown in one message, one per line; two failed writes give their two
    // messages joined by a newline.
    if (failures.empty()) return;
    std::string text;
    for (const std::string& f : failures) text += (text.empty() ? "" : "\n") + f;
    ctx_.messenger->error(text);
}

AmplitudeSettingsPage::AmplitudeSettingsPage(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setWindowTitle("Calculation of amplitude by default");
    setObjectName("SetupCalpAmpOptions");
    by_afr_ = new QRadioButton("by AFR", this);
    by_calib_ = new QRadioButton("by Calib and Calper", this);
    (ctx_.settings.amplitude_default != 0 ? by_calib_ : by_afr_)->setChecked(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(by_afr_);
    layout->addWidget(by_calib_);
    layout->addStretch(1);
}

void AmplitudeSettingsPage::apply() {
    const int chosen = by_calib_->isChecked() ? 1 : 0;
    // The write comes first, so memory never holds a choice the ini did not take.
    if (Status s = ctx_.ini.write("AMPLITUDE", "DEFAULT", std::to_string(chosen)); !s) {
        ctx_.messenger->error(s.message());
        return;
    }
    ctx_.settings.amplitude_default = chosen;
}

}  // namespace kro
