#pragma once
// The formula commands of the waveform window: "Formula" (33145) opens the
// formula constructor bound to the active panes; the tool button's list
// and each pane's context menu offer "Formula wizard" and the saved
// formulas (commands 1500-1519: saved formula k = id - 1500 set on the
// active panes, or on the pane whose menu it is, and recalculated);
// "Superimpose diagram" (33114) draws the result of a formula over the
// current pane.

#include <QMenu>

#include "core/app_context.hpp"
#include "display/command_dispatcher.hpp"
#include "dsp/formula/formula_interface.hpp"
#include "dsp/formula/saved_formulas.hpp"
#include "gui/frame/command_family.hpp"

namespace kro {

class TracePane;
class WaveformWindow;

inline constexpr int kFirstSavedFormulaCommand = 1500;
inline constexpr int kSavedFormulaCommands = 20;

class FormulaCommands : public CommandFamily {
public:
    FormulaCommands(WaveformWindow& window, CommandDispatcher& dispatcher, AppContext& ctx);

    // Registers 33145, 1500-1519 and 33114 and the formula menus.
    void install();

    // The formula constructor bound to `target`, preset with its formula;
    // its window names are the shown panes' and its filters must suit the
    // rates of the panes it acts on.
    void open_constructor(FormulaInterface& target, const std::vector<TracePane*>& panes);
    // Saved formula k set on `target` and recalculated; false when the
    // store has no pair k.
    bool apply_saved(int k, FormulaInterface& target);
    // The pairs of the store (empty when it cannot be read; the reason is shown).
    std::vector<SavedFormula> saved_formulas() const;
    // "Formula wizard" and the saved formulas' names, for `pane` or (null)
    // the active panes.
    void fill_menu(QMenu& menu, TracePane* pane);
    // Evaluates `text` without "current" over the window's traces and the
    // workbench; the result replaces the main pane's processed samples.
    void superimpose(const std::string& text);

private:
    WaveformWindow& window_;
    CommandDispatcher& dispatcher_;
    AppContext& ctx_;
};

}  // namespace kro
