#pragma once
// "Formula constructor": composes a formula from templates of the
// language's functions, constants, operators, window names and the filter
// constructor's Butterworth text, with the recently applied formulas in
// the formula field's list and the named formulas of the "SavedFormulas"
// file beside it.
//
// Bound to a FormulaInterface (the waveform window's active panes, or one
// pane), "Apply" sets the formula on it and recalculates, and "Ok" applies
// and closes; unbound (the workbench's command line), "Apply" is disabled
// and "Ok" only closes, the caller taking formula().

#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QTreeWidget>
#include <string>
#include <vector>

#include "core/app_context.hpp"
#include "display/formula_trace_sources.hpp"
#include "dsp/formula/formula_interface.hpp"

class QGridLayout;

namespace kro {

// One template button: its label, the text it inserts at the caret and
// its tool tip. "W" (window-name picker) and "butter" (filter
// constructor) insert what their dialogs give.
struct FormulaButton {
    const char* label;
    const char* text;
    const char* tool_tip;
};
const std::vector<FormulaButton>& formula_buttons();

class FormulaConstructorDialog final : public QDialog {
public:
    FormulaConstructorDialog(AppContext& ctx, FormulaInterface* bound_or_null, const QString& preset,
                             QWidget* parent = nullptr);

    QString formula() const;

    // The names the "W" button offers (default: the 32 workbench data sets).
    void set_window_names(std::vector<WindowName> names) { window_names_ = std::move(names); }
    // The sampling rates the "butter" filter must suit (default: none).
    void set_filter_rates(std::vector<double> rates) { filter_rates_ = std::move(rates); }

    QComboBox* formula_field() const { return field_; }
    QTreeWidget* saved_list() const { return saved_; }
    // A template button by its label, or "Apply", "Ok", "Exit", "Save ...", "Remove".
    QPushButton* button(const QString& label) const;

    // Inserts at the caret, replacing a selection; the caret follows.
    void insert_text(const QString& text);
    void apply();
    void ok();
    void save_formula();
    void remove_formula();
    void choose_window_name();
    void construct_filter();

private:
    void add_template_buttons(QGridLayout* grid);
    void fill_saved_list();
    std::string store_path() const;

    AppContext& ctx_;
    FormulaInterface* bound_;
    std::vector<std::string> recent_;
    std::vector<WindowName> window_names_;
    std::vector<double> filter_rates_;
    QComboBox* field_;
    QTreeWidget* saved_;
};

}  // namespace kro
