#pragma once
// The processing area: STA/LTA detectors, polarization and particle
// motion, instrument responses, simulation and measurements on the panes.

namespace kro {

class MainFrame;

// Registers the detectors, and with a workstation the polarization and
// response commands, with the frame.
void register_processing_commands(MainFrame& frame);

}  // namespace kro
