// Filters and formulas of the waveform window's panes.

#include "gui/waveform/waveform_window.hpp"

#include <algorithm>
#include <map>

#include "core/messenger.hpp"
#include "core/parallel_for.hpp"
#include "dsp/formula/formula_parser.hpp"
#include "dsp/named_filters.hpp"
#include "gui/waveform/filter_constructor_dialog.hpp"
#include "gui/waveform/filter_page.hpp"

namespace kro {

void WaveformWindow::apply_filter(const FilterRecord& record) {
    const std::vector<TracePane*> targets = command_targets();
    // With no targets nothing is checked or filtered.
    if (targets.empty()) return;
    // Every target is checked against its own rate before any filtering. The first failure beeps,
    // reports and stops, and no pane is changed.
    for (const TracePane* p : targets)
        if (Status s = check_filter_record(record, p->channel().sps); !s) {
            ctx_.messenger->beep();
            ctx_.messenger->error(p->channel().sta + ":" + p->channel().chan + ": " + s.message());
            return;
        }
    TracePane::busy = true;
    if (env_.readout) env_.readout("Filtering...");
    // Each pane's series is filtered on a core of its own; the panes take
    // their results afterwards, here on the window's thread.
    std::vector<std::vector<float>> filtered(targets.size());
    std::vector<Status> results(targets.size());
    // Each task writes only its own slots i, so no locking is needed between the cores.
    parallel_for(targets.size(), [&](std::size_t i) { results[i] = targets[i]->filtered_series(record, filtered[i]); });
    std::string problems;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // Panes that filtered take their results, and failures are only collected, so one pane's
        // error does not stop the others.
        if (results[i]) targets[i]->take_filtered(record, std::move(filtered[i]));
        else problems += results[i].message() + "\n";
    }
    if (env_.readout) env_.readout(" ");
    TracePane::busy = false;
    // Repaints come after busy is cleared.
    for (TracePane* p : targets) p->update();
    // All failures are reported together in one message.
    if (!problems.empty()) ctx_.messenger->error(problems);
}

void WaveformWindow::edit_filter() {
    TracePane* main = main_pane();
    // The main pane's record is the starting point; without a main pane, or while busy, nothing
    // opens.
    if (!main || TracePane::busy) return;
    FilterRecord record = main->filter_record();
    const bool applied = hooks_.edit_filter ? hooks_.edit_filter(record)
                                            : edit_filter_page(this, ctx_.user_settings, *ctx_.messenger, record);
    // The edited filter goes to all command targets, not only to the main pane.
    if (applied) apply_filter(record);
}

void WaveformWindow::construct_filter() {
    if (TracePane::busy) return;
    const std::vector<TracePane*> targets = command_targets();
    if (targets.empty()) return;
    std::vector<double> rates;
    // Each target's rate, in target order, is handed to the dialog.
    for (const TracePane* p : targets) rates.push_back(p->channel().sps);
    FilterConstructorDialog dialog(ctx_.user_settings, *ctx_.messenger, rates, this);
    if (dialog.exec() != QDialog::Accepted) return;
    // The panes become formula traces of the constructed filter, so the
    // filter follows their spans.
    const std::string formula = dialog.formula();
    for (TracePane* p : targets) p->SetFormula(formula);
    // recalculate considers only formula traces, which all targets now are.
    recalculate(targets);
}

FormulaValue WaveformWindow::LiveSources::trace(int k, TraceDataView view) const {
    for (const TracePane* p : window_.panes_)
        if (p->number() == k) return trace_view_value(p->formula_input(), view);
    return FormulaValue::scalar(0);
}

const TracePane* WaveformWindow::LiveSources::find(std::string_view station, std::string_view channel) const {
    for (const TracePane* p : window_.panes_)
        if (iequals(p->channel().sta, station) && iequals(p->channel().chan, channel)) return p;
    return nullptr;
}

bool WaveformWindow::LiveSources::has_channel(std::string_view station, std::string_view channel) const {
    return find(station, channel) != nullptr;
}

FormulaValue WaveformWindow::LiveSources::channel(std::string_view station, std::string_view channel,
                                                  TraceDataView view) const {
    const TracePane* p = find(station, channel);
    // A channel not shown in any pane gives the scalar 0.
    return p ? trace_view_value(p->formula_input(), view) : FormulaValue::scalar(0);
}

FormulaTraceSources WaveformWindow::formula_sources() const {
    std::vector<FormulaTraceInput> inputs;
    inputs.reserve(panes_.size());
    // Inputs follow pane order, one for each pane.
    for (const TracePane* p : panes_) inputs.push_back(p->formula_input());
    return FormulaTraceSources(std::move(inputs), workbench_);
}

void WaveformWindow::SetFormula(const std::string& formula) {
    for (TracePane* p : command_targets()) p->SetFormula(formula);
}

std::string WaveformWindow::GetFormula() const {
    const auto active = active_panes();
    // The formula of the first active pane is returned; with no active pane the result is empty.
    return active.empty() ? std::string() : active.front()->GetFormula();
}

void WaveformWindow::Recalculate() { recalculate(command_targets()); }

void WaveformWindow::recalculate(const std::vector<TracePane*>& panes) {
    std::vector<TracePane*> targets;
    for (TracePane* p : panes)
        if (p->formula_trace()) targets.push_back(p);
    if (targets.empty()) return;
    TracePane::busy = true;
    if (env_.readout) env_.readout("Calculating...");
    // If any single formula depends on order, every target is evaluated in sequence.
    const bool one_by_one = std::any_of(targets.begin(), targets.end(),
                                        [](const TracePane* p) { return formula_depends_on_order(p->GetFormula()); });
    std::vector<Status> outcomes(targets.size());
    if (one_by_one) {
        // Each formula sees the results of the panes before it.
        for (std::size_t i = 0; i < targets.size(); ++i)
            outcomes[i] = targets[i]->take_formula_result(targets[i]->evaluate_formula(formula_sources()));
    } else {
        // One copy of the window's data for all; each formula on a core of
        // its own; the panes take their results afterwards on this thread.
        const FormulaTraceSources sources = formula_sources();
        std::vector<TraceFormulaResult> results(targets.size());
        // evaluate_formula is const and reads one shared sources object; the panes take their
        // results afterwards.
        parallel_for(targets.size(), [&](std::size_t i) { results[i] = targets[i]->evaluate_formula(sources); });
        for (std::size_t i = 0; i < targets.size(); ++i) outcomes[i] = targets[i]->take_formula_result(results[i]);
    }
    if (env_.readout) env_.readout(" ");
    TracePane::busy = false;
    std::string problems;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (outcomes[i]) continue;
        if (!problems.empty()) problems += "\n";
        // The name and channel prefix is added only when more than one pane was calculated.
        if (targets.size() > 1)
            problems += targets[i]->name().toStdString() + " " + targets[i]->channel().sta + ":" +
                        targets[i]->channel().chan + ": ";
        problems += outcomes[i].message();
    }
    // All parser errors appear in one box.
    if (!problems.empty()) ctx_.messenger->message_box(problems, "Parser Error", MessageIcon::Error, MessageButtons::Ok);
}

void WaveformWindow::apply_named_filter(const std::string& name) {
    // The named filter is read from the user settings and applied like an edited one, checks
    // included.
    apply_filter(read_named_filter(ctx_.user_settings, name));
}

}  // namespace kro
