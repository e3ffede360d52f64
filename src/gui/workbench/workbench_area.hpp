#pragma once
// The workbench area: the "Digital signals processor" child window with
// its data sets, panels, command line and dialogs.

namespace kro {

class MainFrame;

// Puts the workbench window into its place in the frame and registers its
// commands. Formulas of the workbench and of the waveform window read
// each other's data: the workbench's data sets ("w<k>") and the panes'
// ("d<k>", "t<k>", ...).
void register_workbench_commands(MainFrame& frame);

}  // namespace kro
