/*
 * Formula commands of the waveform window: the constructor (33145), one command per saved-formula
 * slot, superimposing on the main pane (33114), and the pane's formula context menu. The saved
 * formulas are reloaded from their file on every use, so slot k always means the k-th pair in the
 * file at that moment. While TracePane::busy is set, the registered commands do nothing.
 */
#include "gui/formula/formula_commands.hpp"

#include "dsp/formula/formula_parser.hpp"
#include "gui/formula/formula_constructor_dialog.hpp"
#include "gui/formula/superimpose_dialog.hpp"
#include "gui/waveform/waveform_window.hpp"

namespace kro {

FormulaCommands::FormulaCommands(WaveformWindow& window, CommandDispatcher& dispatcher, AppContext& ctx)
    : window_(window), dispatcher_(dispatcher), ctx_(ctx) {}

void FormulaCommands::install() {
    // Registers a handler under the Waveform receiver.
    auto on = [this](int id, std::function<void()> f) { dispatcher_.register_handler(Receiver::Waveform, id, std::move(f)); };
    on(33145, [this] {
        // Opens without active panes too (to compose and save formulas);
        // "Apply" then says in the status bar that no pane is active.
        if (!TracePane::busy) open_constructor(window_, window_.active_panes());
    });
    for (int k = 0; k < kSavedFormulaCommands; ++k)
        on(kFirstSavedFormulaCommand + k, [this, k] {
            if (!TracePane::busy && !window_.command_targets().empty()) apply_saved(k, window_);
        });
    on(33114, [this] {
        if (TracePane::busy) return;
        // Without a main pane there is nothing to superimpose on, so the command only beeps.
        if (!window_.main_pane()) return ctx_.messenger->beep();
        SuperimposeDialog dialog(&window_);
        if (dialog.exec() == QDialog::Accepted) superimpose(dialog.formula().toStdString());
    });
    window_.pane_hooks().formula_menu = [this](QMenu& menu, TracePane* pane) { fill_menu(menu, pane); };
}

void FormulaCommands::open_constructor(FormulaInterface& target, const std::vector<TracePane*>& panes) {
    FormulaConstructorDialog dialog(ctx_, &target, QString::fromStdString(target.GetFormula()), &window_);
    std::vector<PaneNames> names;
    // Only visible panes are named. The flag says whether a pane's interval is present and lies
    // inside its view span.
    for (const TracePane* p : window_.panes()) {
        if (!p->isVisible()) continue;
        const TraceView& v = p->view();
        names.push_back({p->number(), p->channel().sta, p->channel().chan, p->filtered(), p->formula_trace(),
                         p->GetFormula(),
                         p->interval().present &&
                             selection_inside_span(p->interval().t1, p->interval().t2, v.span_start, v.span_length),
                         p->has_processed()});
    }
    dialog.set_window_names(window_names(names, 0));
    std::vector<double> rates;
    // One sample rate per target pane, in order; the list is empty when no pane is active.
    for (const TracePane* p : panes) rates.push_back(p->channel().sps);
    dialog.set_filter_rates(std::move(rates));
    dialog.exec();
}

std::vector<SavedFormula> FormulaCommands::saved_formulas() const {
    SavedFormulas store;
    // A load failure is shown as a warning and gives an empty list, so apply_saved returns false
    // and the menu holds only the wizard.
    if (Status s = store.load(saved_formulas_path(ctx_.settings.program_folder)); !s) {
        ctx_.messenger->warning(s.message());
        return {};
    }
    return store.pairs();
}

bool FormulaCommands::apply_saved(int k, FormulaInterface& target) {
    const auto pairs = saved_formulas();
    // With 2 saved formulas, k = 3 (or any negative k) returns false and leaves the target
    // untouched.
    if (k < 0 || static_cast<std::size_t>(k) >= pairs.size()) return false;
    // The formula is set before Recalculate, so the recalculation uses the new text.
    target.SetFormula(pairs[static_cast<std::size_t>(k)].formula);
    target.Recalculate();
    return true;
}

void FormulaCommands::fill_menu(QMenu& menu, TracePane* pane) {
    QAction* wizard = menu.addAction("Formula wizard");
    wizard->setData(33145);
    QObject::connect(wizard, &QAction::triggered, &window_, [this, pane] {
        // With a pane, the constructor targets that pane alone and its rate. Without one, the
        // command goes through the dispatcher like the window command.
        if (pane) open_constructor(*pane, {pane});
        else dispatcher_.dispatch(Receiver::Waveform, 33145);
    });
    const auto pairs = saved_formulas();
    // At most kSavedFormulaCommands entries are listed, each storing its command number as the
    // action's data.
    for (std::size_t k = 0; k < pairs.size() && k < static_cast<std::size_t>(kSavedFormulaCommands); ++k) {
        const int id = kFirstSavedFormulaCommand + static_cast<int>(k);
        QAction* a = menu.addAction(QString::fromStdString(pairs[k].name));
        a->setData(id);
        QObject::connect(a, &QAction::triggered, &window_, [this, pane, id] {
            if (pane) apply_saved(id - kFirstSavedFormulaCommand, *pane);
            else dispatcher_.dispatch(Receiver::Waveform, id);
        });
    }
}

void FormulaCommands::superimpose(const std::string& text) {
    TracePane* pane = window_.main_pane();
    if (!pane) return;
    FormulaValue value;
    // EvaluateFormula returns error text, and an empty string means the value was built from the
    // window's formula sources.
    const std::string error = EvaluateFormula(text, value, window_.formula_sources());
    if (!error.empty()) {
        ctx_.messenger->message_box(error, "Parser Error", MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    // A failure to take the value is shown under the same "Parser Error" caption.
    if (Status s = pane->take_superimposed(value); !s)
        ctx_.messenger->message_box(s.message(), "Parser Error", MessageIcon::Error, MessageButtons::Ok);
}

}  // namespace kro
