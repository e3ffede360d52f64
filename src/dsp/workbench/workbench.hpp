#pragma once
// The workbench: a worksheet of up to 32 data sets W0, W1, ..., each
// defined by a formula or filled from a file or the clipboard, one of them
// active. It answers the formula language's variables "w%d" and evaluates
// formulas through an evaluator that tests may replace.
//
// Holds no widgets: the window draws the data sets and calls these
// operations for its commands.

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/formula/formula_sources.hpp"
#include "dsp/formula/formula_value.hpp"
#include "dsp/workbench/data_set.hpp"

namespace kro::workbench {

// Evaluates a formula with the given variable sources; returns the error
// text, empty on success (the signature of EvaluateFormula).
using Evaluator = std::function<std::string(std::string_view text, FormulaValue& value, const FormulaSources& sources)>;

class Workbench final : public FormulaSources {
public:
    // Two empty data sets, W0 active; evaluates with EvaluateFormula.
    Workbench();

    void set_evaluator(Evaluator evaluator) { evaluator_ = std::move(evaluator); }
    // The traces and channels formulas may read besides the data sets
    // (the waveform window); null for none. Not owned.
    void set_trace_sources(const FormulaSources* traces) { traces_ = traces; }

    // Data set k as the formula language reads it: an empty one, or k
    // beyond the data sets, is the scalar 0.
    FormulaValue data_set(int k) const override;

    int count() const { return count_; }
    const DataSet& set(int k) const { return slots_.at(static_cast<std::size_t>(k)); }
    DataSet& set(int k) { return slots_.at(static_cast<std::size_t>(k)); }
    int active_index() const { return active_; }
    DataSet& active() { return set(active_); }
    const DataSet& active() const { return set(active_); }

    // Makes data set k active; `command_text` (the command line) becomes
    // the formula of the one left, cut to 255 characters. Returns the new
    // formula for the command line.
    const std::string& activate(int k, std::string_view command_text);
    // The next shown data set after the active one, wrapping after the last.
    int next_shown() const;

    // Enter in the command line: unless the active data set is fixed, the
    // text (cut to 255 characters) becomes its formula and it is evaluated,
    // then every data set whose formula reads it, depth first in index
    // order; a fixed data set is neither evaluated nor followed through.
    // Each data set is evaluated at most once. Returns the indices
    // evaluated, in order.
    std::vector<int> evaluate_active(std::string_view command_text);
    // Whether `formula` reads data set k: "w" and k, then neither a letter
    // nor a digit (compared without regard to case).
    static bool reads_data_set(std::string_view formula, int k);

    // Appends an empty, shown, unfixed, linear data set and makes it active;
    // nothing in single view or when 32 exist. True when one was added.
    bool add();
    // Deletes the active data set (the later ones move down) and makes the
    // previous one active; nothing in single view or with one data set.
    bool remove();

    bool single_view() const { return single_view_; }
    // Enters the single view of data set k, or leaves the single view.
    void toggle_single_view(int k);

    // Sets every shown panel's rectangles for a client area of the size.
    void lay_out(int width, int height);
    // The shown data set whose panel holds the pixel, or -1.
    int panel_at(int x, int y) const;

    // Evaluates the overlay formulas of data set k; a slot keeps samples
    // only when its formula yields more than one sample.
    void set_overlays(int k, const std::array<std::string, kOverlaySlots>& formulas);

    // Replaces data set k's samples as read from a file or the clipboard:
    // shown whole, fixed. A data file also clears the overlay curves.
    enum class Overlays { Clear, Keep };
    void replace_samples(int k, std::vector<double> samples, double dx, Overlays overlays);

    // Clears samples and overlay curves of every slot (the fixed and
    // logarithmic flags stay) and makes `formulas` the data sets, not yet
    // evaluated; leaves the single view and makes W0 active. Nothing with
    // no formula or more than 32.
    void load_formulas(const std::vector<std::string>& formulas);
    std::vector<std::string> formulas() const;

    // An expression evaluated in the workbench's context, for the waveform
    // window: nothing when it is empty or fails.
    std::optional<FormulaValue> superimpose(std::string_view expression) const;

private:
    void recompute(int k, std::vector<bool>& marked, std::vector<int>& order);
    void evaluate(int k);
    std::string run(std::string_view text, FormulaValue& value) const;

    std::array<DataSet, kMaxDataSets> slots_;
    int count_ = 2;
    int active_ = 0;
    bool single_view_ = false;
    std::array<bool, kMaxDataSets> saved_shown_{};
    Evaluator evaluator_;
    const FormulaSources* traces_ = nullptr;
};

}  // namespace kro::workbench
