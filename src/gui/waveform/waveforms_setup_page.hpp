/*
 * Declares the waveform window's settings page; its check boxes are exposed so that the owning
 * sheet can read them or connect to them.
 */
#pragma once
// The waveform window's page of the "Settings" sheet.

#include <QCheckBox>
#include <QWidget>

#include "gui/waveform/waveform_flags.hpp"

namespace kro {

class WaveformsSetupPage final : public QWidget {
public:
    explicit WaveformsSetupPage(const WaveformFlags& flags, QWidget* parent = nullptr);
    WaveformFlags flags() const;

    QCheckBox* time_grid() const { return time_grid_; }
    QCheckBox* draw_waveforms() const { return draw_waveforms_; }
    QCheckBox* automatic_scaling() const { return automatic_scaling_; }

private:
    // The starting point for flags(), so flags without a check box survive editing.
    WaveformFlags initial_;
    QCheckBox* time_grid_;
    QCheckBox* draw_waveforms_;
    QCheckBox* automatic_scaling_;
};

}  // namespace kro
