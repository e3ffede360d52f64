/*
 * Holds up to kMaxDataSets data sets in fixed slots, of which the first count_ are live, with
 * active_ naming the one the command line edits; it answers the formula language's variable reads
 * through data_set. Formulas run through evaluator_ with a FormulaHostSources built from this
 * workbench and the trace sources, and evaluate stores the result, or the scalar 0 with the error
 * text, via fill. evaluate_active stores the command text, then recomputes the active set and,
 * depth first, every set whose formula names it. add, remove, toggle_single_view and load_formulas
 * reshape the slot list and keep active_ among the live sets.
 */
#include "dsp/workbench/workbench.hpp"

#include <cctype>

#include "dsp/formula/formula_parser.hpp"
#include "dsp/workbench/panel_layout.hpp"

namespace kro::workbench {

namespace {

// substr clamps the length, so shorter text is kept whole.
std::string cut(std::string_view text, std::size_t length) { return std::string(text.substr(0, length)); }

}  // namespace

Workbench::Workbench() {
    // The default evaluator; set_evaluator can replace it, for example in tests.
    evaluator_ = [](std::string_view text, FormulaValue& value, const FormulaSources& sources) {
        return EvaluateFormula(text, value, sources);
    };
}

FormulaValue Workbench::data_set(int k) const {
    if (k < 0 || k >= count_ || set(k).samples.empty()) return FormulaValue::scalar(0);
    return FormulaValue{set(k).samples, set(k).dx};
}

// The text is stored in the set being left, before active_ changes; an out-of-range k stores
// nothing and returns the current formula.
const std::string& Workbench::activate(int k, std::string_view command_text) {
    if (k >= 0 && k < count_) {
        active().formula = cut(command_text, kMaxCommandLength);
        active_ = k;
    }
    return active().formula;
}

int Workbench::next_shown() const {
    // Steps run 1..count_, so the active set itself is checked last. Example: four sets, active 2:
    // checks 3, 0, 1, then 2; when none is shown it returns active_.
    for (int step = 1; step <= count_; ++step) {
        const int k = (active_ + step) % count_;
        if (set(k).shown) return k;
    }
    return active_;
}

bool Workbench::reads_data_set(std::string_view formula, int k) {
    // Example: k = 1 and "W1+w12" lower-cases to "w1+w12"; the hit at 0 is followed by '+', so
    // true. With "w12" alone the only hit is followed by '2', so false.
    const std::string name = "w" + std::to_string(k);
    std::string lower(formula);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Searching again from at + 1 finds every occurrence, including overlapping ones.
    for (std::size_t at = lower.find(name); at != std::string::npos; at = lower.find(name, at + 1)) {
        const std::size_t after = at + name.size();
        if (after == lower.size() || !std::isalnum(static_cast<unsigned char>(lower[after]))) return true;
    }
    return false;
}

std::vector<int> Workbench::evaluate_active(std::string_view command_text) {
    std::vector<int> order;
    // A fixed active set keeps its formula and returns an empty order.
    if (active().fixed) return order;
    active().formula = cut(command_text, kMaxCommandLength);
    std::vector<bool> marked(static_cast<std::size_t>(count_), false);
    recompute(active_, marked, order);
    return order;
}

void Workbench::recompute(int k, std::vector<bool>& marked, std::vector<int>& order) {
    // A fixed set stops the walk here, so sets reading it are not reached through it.
    if (set(k).fixed) return;
    // The mark also ends cycles: if W0 reads w1 and W1 reads w0, editing W0 evaluates 0 then 1,
    // and the loop in 1 skips the marked 0.
    if (!marked[static_cast<std::size_t>(k)]) {
        evaluate(k);
        marked[static_cast<std::size_t>(k)] = true;
        order.push_back(k);
    }
    for (int j = 0; j < count_; ++j)
        if (!marked[static_cast<std::size_t>(j)] && reads_data_set(set(j).formula, k)) recompute(j, marked, order);
}

std::string Workbench::run(std::string_view text, FormulaValue& value) const {
    // Built anew on each run, pointing at this workbench and the current traces_.
    const FormulaHostSources sources(this, traces_);
    return evaluator_(text, value, sources);
}

void Workbench::evaluate(int k) {
    DataSet& s = set(k);
    FormulaValue value;
    s.error = run(s.formula, value);
    // A failed evaluation leaves the language's initial value: one sample 0.
    if (!s.error.empty()) value = FormulaValue::scalar(0);
    fill(s, std::move(value.samples), value.dx);
}

bool Workbench::add() {
    if (single_view_ || count_ >= kMaxDataSets) return false;
    // The slot is reset first because a removed set may have left its contents there.
    slots_[static_cast<std::size_t>(count_)] = DataSet{};
    active_ = count_++;
    return true;
}

bool Workbench::remove() {
    if (single_view_ || count_ <= 1) return false;
    // Example: three sets, active 1: W2 moves to slot 1, the count becomes 2, slot 2 is reset, and
    // W0 becomes active; removing W0 keeps index 0, now the former W1.
    for (int k = active_; k + 1 < count_; ++k) set(k) = std::move(set(k + 1));
    --count_;
    slots_[static_cast<std::size_t>(count_)] = DataSet{};
    if (active_ > 0) --active_;
    return true;
}

void Workbench::toggle_single_view(int k) {
    if (!single_view_) {
        if (k < 0 || k >= count_) return;
        for (int j = 0; j < count_; ++j) {
            // The previous flags are saved so leaving single view can restore exactly them.
            saved_shown_[static_cast<std::size_t>(j)] = set(j).shown;
            set(j).shown = j == k;
        }
        active_ = k;
        single_view_ = true;
        return;
    }
    for (int j = 0; j < count_; ++j) set(j).shown = saved_shown_[static_cast<std::size_t>(j)];
    single_view_ = false;
}

void Workbench::lay_out(int width, int height) {
    int shown = 0;
    for (int k = 0; k < count_; ++k) shown += set(k).shown ? 1 : 0;
    // Rectangles go to shown sets in index order; hidden sets, and shown ones beyond the
    // rectangles returned, get empty ones.
    const std::vector<PixelRect> rects = panel_rects(shown, single_view_, width, height);
    std::size_t next = 0;
    for (int k = 0; k < count_; ++k) {
        DataSet& s = set(k);
        if (s.shown && next < rects.size()) {
            s.panel = rects[next++];
            s.plot = plot_rect(s.panel);
        } else {
            s.panel = s.plot = PixelRect{};
        }
    }
}

int Workbench::panel_at(int x, int y) const {
    // Sets are tried in index order, so the lowest index wins where panels overlap.
    for (int k = 0; k < count_; ++k)
        if (set(k).shown && set(k).panel.contains(x, y)) return k;
    return -1;
}

void Workbench::set_overlays(int k, const std::array<std::string, kOverlaySlots>& formulas) {
    if (k < 0 || k >= count_) return;
    for (std::size_t i = 0; i < formulas.size(); ++i) {
        Overlay& o = set(k).overlays[i];
        o.formula = cut(formulas[i], kMaxFormulaLength);
        FormulaValue value;
        // Short-circuit order means an empty formula is never run; a failed slot gets no samples
        // and dx 1.
        const bool ok = !o.formula.empty() && run(o.formula, value).empty() && value.count() > 1;
        o.samples = ok ? std::move(value.samples) : std::vector<double>{};
        o.dx = ok ? value.dx : 1.0;
    }
}

void Workbench::replace_samples(int k, std::vector<double> samples, double dx, Overlays overlays) {
    if (k < 0 || k >= count_) return;
    DataSet& s = set(k);
    fill(s, std::move(samples), dx);
    // Marking it fixed keeps evaluate_active and the dependency walk from overwriting these
    // samples.
    s.fixed = true;
    s.error.clear();
    if (overlays == Overlays::Clear)
        for (Overlay& o : s.overlays) o.samples.clear();
}

void Workbench::load_formulas(const std::vector<std::string>& formulas) {
    if (formulas.empty() || formulas.size() > kMaxDataSets) return;
    // Every slot is reset, including those beyond the new count, keeping only its fixed and
    // logarithmic flags and overlay formulas.
    for (DataSet& s : slots_) {
        DataSet fresh;
        fresh.fixed = s.fixed;
        fresh.logarithmic = s.logarithmic;
        for (std::size_t i = 0; i < s.overlays.size(); ++i) fresh.overlays[i].formula = s.overlays[i].formula;
        s = std::move(fresh);
    }
    count_ = static_cast<int>(formulas.size());
    for (int k = 0; k < count_; ++k) set(k).formula = cut(formulas[static_cast<std::size_t>(k)], kMaxFormulaLength);
    // Single view ends without restoring saved_shown_.
    single_view_ = false;
    active_ = 0;
}

std::vector<std::string> Workbench::formulas() const {
    std::vector<std::string> list;
    for (int k = 0; k < count_; ++k) list.push_back(set(k).formula);
    return list;
}

std::optional<FormulaValue> Workbench::superimpose(std::string_view expression) const {
    if (expression.empty()) return std::nullopt;
    FormulaValue value;
    // Both an error text and an empty result count as failure.
    if (!run(expression, value).empty() || value.samples.empty()) return std::nullopt;
    return value;
}

}  // namespace kro::workbench
