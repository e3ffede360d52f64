#pragma once
// What a window whose data a formula can define offers to the formula
// constructor and the context menus: a trace pane, or the waveform window
// forwarding to its active panes.

#include <string>

namespace kro {

class FormulaInterface {
public:
    virtual ~FormulaInterface() = default;
    // Evaluates the stored formula with "current" bound to the window's own
    // raw data and replaces its processed samples by the result; on an
    // error the previous samples stay and the message is shown.
    virtual void Recalculate() = 0;
    virtual void SetFormula(const std::string& formula) = 0;
    // The stored formula, empty when none.
    virtual std::string GetFormula() const = 0;
};

}  // namespace kro
