#pragma once
// The formula area: formula traces in the waveform window, the formula
// constructor and the saved formulas.

namespace kro {

class MainFrame;

// Registers the formula commands of the waveform window with the frame.
void register_formula_commands(MainFrame& frame);

}  // namespace kro
