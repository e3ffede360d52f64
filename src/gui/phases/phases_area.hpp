#pragma once
// The phases area: the phase-list window and its dialogs, the pick
// dialog and pick commands of the waveform window, and the marks of the
// picks stored in the database.

namespace kro {

class MainFrame;

// Puts the phase-list window into its place in the frame and registers
// the pick commands (nothing without a workstation).
void register_phases_commands(MainFrame& frame);

}  // namespace kro
