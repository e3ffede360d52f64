/*
 * Builds a settings page of three check boxes, initialised from a WaveformFlags value. flags()
 * returns that same value with only the three checked states replaced.
 */
#include "gui/waveform/waveforms_setup_page.hpp"

#include <QVBoxLayout>

namespace kro {

WaveformsSetupPage::WaveformsSetupPage(const WaveformFlags& flags, QWidget* parent)
    : QWidget(parent), initial_(flags) {
    setWindowTitle("Windows options \"Waveforms\"");
    setObjectName("CWaveformsSetupPage");
    time_grid_ = new QCheckBox("Show grid for time scale", this);
    draw_waveforms_ = new QCheckBox("Draw diagrams of waveforms", this);
    automatic_scaling_ = new QCheckBox("Automatic scling of diagrams", this);
    time_grid_->setChecked(flags.time_grid);
    draw_waveforms_->setChecked(flags.draw_waveforms);
    automatic_scaling_->setChecked(flags.automatic_scaling);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(time_grid_);
    layout->addWidget(draw_waveforms_);
    layout->addWidget(automatic_scaling_);
    layout->addStretch(1);
}

// Fields that have no check box keep the values they had when the page was constructed.
WaveformFlags WaveformsSetupPage::flags() const {
    WaveformFlags f = initial_;
    f.time_grid = time_grid_->isChecked();
    f.draw_waveforms = draw_waveforms_->isChecked();
    f.automatic_scaling = automatic_scaling_->isChecked();
    return f;
}

}  // namespace kro
