#include "gui/formula/formula_area.hpp"

#include <memory>

#include "gui/formula/formula_commands.hpp"
#include "gui/frame/main_frame.hpp"

namespace kro {

void register_formula_commands(MainFrame& frame) {
    auto formulas = std::make_unique<FormulaCommands>(frame.waveforms(), frame.dispatcher(), frame.context());
    formulas->install();
    frame.adopt(std::move(formulas));
}

}  // namespace kro
