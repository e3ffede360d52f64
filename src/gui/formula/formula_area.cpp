/*
 * Installs the formula command family with the frame's waveform window, dispatcher and context.
 */
#include "gui/formula/formula_area.hpp"

#include "gui/formula/formula_commands.hpp"
#include "gui/frame/main_frame.hpp"

namespace kro {

void register_formula_commands(MainFrame& frame) {
    frame.install_family<FormulaCommands>(frame.waveforms(), frame.dispatcher(), frame.context());
}

}  // namespace kro
