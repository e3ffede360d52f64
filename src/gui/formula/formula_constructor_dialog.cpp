/*
 * Builds the formula constructor: an editable field preloaded with the recent formulas from the
 * ini, a grid of template buttons taken in order from formula_buttons(), the saved-formula tree
 * read from the store file, and a row of command buttons. A template click inserts text at the
 * field's caret, except "W" and "butter", which open the window-name picker or the filter
 * constructor and insert what it returns. Apply sets the field's text on the bound target,
 * recalculates, then updates and writes the recent list. Save and Remove reload the store from its
 * file for each change and touch the tree only after the store call succeeds.
 */
#include "gui/formula/formula_constructor_dialog.hpp"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QVBoxLayout>

#include "dsp/formula/recent_formulas.hpp"
#include "dsp/formula/saved_formulas.hpp"
#include "gui/formula/formula_name_dialog.hpp"
#include "gui/formula/window_name_dialog.hpp"
#include "gui/waveform/filter_constructor_dialog.hpp"

namespace kro {

namespace {
// Columns of the template grid: button i sits at row i / 9, column i % 9, so the tenth button (i =
// 9) starts row 1, and the 44 templates fill four rows and eight cells of a fifth.
constexpr int kButtonsPerRow = 9;
// Passed with an empty source list to window_names to give the names the "W" picker offers until
// set_window_names replaces them.
constexpr int kWorkbenchDataSets = 32;
}  // namespace

// Built once on first call and returned by reference; its order is the grid's order. Texts are
// inserted as written, spaces included; the two entries with empty text, "butter" and "W", are
// routed by label to their dialogs instead.
const std::vector<FormulaButton>& formula_buttons() {
    static const std::vector<FormulaButton> buttons = {
        {"abs", "abs(w)", "abs(W) - Produces the absolute value of any expression"},
        {"atan", "atan(w_0)", "atan(W) - Calculates the arc-tangent of any expression"},
        {"ceil", "ceil(w_0)", "ceil(W) - Finds the smallest integer greater than or equal to the input value"},
        {"cos", "cos(w)", "cos(W) - Applying the cosine function of any expression"},
        {"conv", "conv(w ,w )", "conv(W1,W2) - Convolves two signal W1 and W2"},
        {"deriv", "deriv(w)", "deriv(W) - Derivative of signal W. Calculates by 3 points"},
        {"exp", "exp(w)", "exp(W) - e**W (e=2.71828...)"},
        {"extract", "extract(w , 1 , 2)",
         "extract(W, start, length) - Makes a new signal by extracting a portion of another signal"},
        {"floor", "floor(w)", "floor(W) - Finds the greatest integer less or equal to the input value"},
        {"gline", "gline(points, spacing, a, b)", "gline(points, spacing, a, b) - Generates a line y=a*t+b"},
        {"gsin", "gsin(points, spacing, fr , phase )",
         "gsin(points, spacing[, v [, fi ]]) - Generates a sine curve sin(2*pi*v*t+fi)"},
        {"gcos", "gcos(points, spacing, fr , phase )",
         "gcos(points, spacing[, v [, fi ]]) - Generates a cosine curve cos(2*pi*v*t+fi)"},
        {"hanning", "hanning(w)", "hanning(W) - Multiplies a signal by Hanning Window 0.5*(1.-cos(2*pi*i/(nn-1)))"},
        {"imfft", "imfft(w)",
         "imfft(W) - Imaginary part of the first half of the FFT of the W.\n W padding zeros to signal length will be "
         "power of 2"},
        {"integ", "integ(w)", "integ(W)- - Calculates the integral of the W. "},
        {"interpolate", "interpolate(w, n)", "interpolate(W,n) - Interpolate W. n-interpolation order"},
        {"kaiser", "kaiser(w)",
         "kaiser(W[,b]) - Multiplies a signal by Kaiser window. W padding zeros to signal length will be power of 2"},
        {"linreg", "linreg(w)", "linreg(W) - Determines the best linear fit to a signal. Returns generated line"},
        {"log10", "log10(w)", "log10(W) - Calculates the based 10 logarithm of the W"},
        {"log", "log(w)", "log(W) - Calculates the natural logarithm of the W"},
        {"max", "max(w)", "max(W) - Finds maximum value of the W"},
        {"mean", "mean(w)", "mean(W) - Finds the mean value of the W"},
        {"min", "min(w)", "min(W) - Finds minimum value of the W"},
        {"rand", "rand(points,spacing)",
         "rand(points, spacing) - Generates points pseudorandom numbers between 0.0 and 1.0"},
        {"refft", "refft(w)",
         "refft(W) - Real part of the first half of the FFT of the W. W padding by zeros to signal length will be power "
         "of 2"},
        {"sin", "sin(w)", "sin(W) - Applying the sine function of any expression"},
        {"sizeof", "sizeof(w)", "sizeof(W) - Number of counts in the W"},
        {"spectrum", "spectrum(w)",
         "spectrum(W) - Returns the magnitude of the first half of the FFT of a signal. W padding by zeros to signal "
         "length will be power of 2"},
        {"sqrt", "sqrt(w)", "sqrt(W) - Calculates the square root of the W"},
        {"tan", "tan(w)", "tan(W) - Applying the tangent function of any expression"},
        {"butter", "",
         "Butter(W, lfr, hfr, n) - Applying Butterworth filter to the W. lfr, hfr - low and high cutoff frequences, n - "
         "filter order"},
        {"Rectilin", "rectilin(w_0, w_1, w_2, n)",
         "rectilin(Z, X, Y, N) - Rectilinearity of particle 3d motion described by Z, X, Y dataset; N - sliding window "
         "samples"},
        {"Planarity", "planar(w_0, w_1, w_2, n)",
         "planar(Z, X, Y, N) - Planarity of particle 3d motion described by Z, X, Y dataset; N - sliding window length "
         "in samples"},
        {"PI", "pi", "pi - 3.1415926535897932384626"},
        {"E", "e", "e - 2.7182818284590452353602874"},
        {"DEG", "deg", "deg - 57.29577951308232087680"},
        {"current", "current", "Current window identifier"},
        {"W", "", "Select window name"},
        {"*", "*", "Multiplying"},
        {"/", "/", "Dividing"},
        {"+", "+", "Addition"},
        {"-", "-", "Subtraction"},
        {"(", "(", "left bracket"},
        {")", ")", "right bracket"},
    };
    return buttons;
}

// Window names and filter rates are read only when "W" or "butter" is clicked, so the setters can
// be called at any time before those buttons are used.
FormulaConstructorDialog::FormulaConstructorDialog(AppContext& ctx, FormulaInterface* bound_or_null,
                                                   const QString& preset, QWidget* parent)
    : QDialog(parent),
      ctx_(ctx),
      bound_(bound_or_null),
      window_names_(window_names({}, kWorkbenchDataSets)) {
    setWindowTitle("Formula constructor");
    setObjectName(bound_ ? "CFormulaDlgA" : "CFormulaDlg");
    auto* layout = new QVBoxLayout(this);

    field_ = new QComboBox(this);
    field_->setObjectName("formula");
    field_->setEditable(true);
    // Enter in the field does not add the typed text to the list; entries are added only by apply,
    // and only when the recent list changes.
    field_->setInsertPolicy(QComboBox::NoInsert);
    field_->setMinimumWidth(520);
    recent_ = read_recent_formulas(ctx_.ini);
    for (const std::string& text : recent_) field_->addItem(QString::fromStdString(text));
    // Set after the items are added: filling an editable combo makes the first recent formula
    // current, and this replaces it with the preset text.
    field_->setEditText(preset);
    layout->addWidget(field_);

    auto* grid = new QGridLayout;
    add_template_buttons(grid);
    layout->addLayout(grid);

    auto* group = new QGroupBox("List of saved formulas", this);
    auto* group_layout = new QVBoxLayout(group);
    saved_ = new QTreeWidget(group);
    saved_->setObjectName("saved");
    saved_->setColumnCount(2);
    saved_->setHeaderLabels({"Description", "Formula"});
    saved_->setRootIsDecorated(false);
    saved_->setColumnWidth(0, 160);
    // Replaces the whole field with the pair's formula column rather than inserting at the caret.
    connect(saved_, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) {
        field_->setEditText(item->text(1));
        field_->setFocus();
    });
    group_layout->addWidget(saved_);
    layout->addWidget(group);

    auto* row = new QHBoxLayout;
    // Each command button takes its label as object name, which is how button() finds it;
    // auto-default is off so Enter does not press whichever button has focus, and an empty
    // tool-tip string leaves the tool tip unset.
    auto command = [this, row](const char* label, const char* tool_tip, auto action) {
        auto* b = new QPushButton(label, this);
        b->setObjectName(label);
        b->setAutoDefault(false);
        if (*tool_tip) b->setToolTip(tool_tip);
        connect(b, &QPushButton::clicked, this, action);
        row->addWidget(b);
        return b;
    };
    command("Save ...", "Save formula", [this] { save_formula(); });
    command("Remove", "", [this] { remove_formula(); });
    row->addStretch(1);
    // Unbound, Apply stays disabled; apply() also returns at once when there is no target.
    command("Apply", "", [this] { apply(); })->setEnabled(bound_ != nullptr);
    // The dialog's only default button; every other button has auto-default off.
    command("Ok", "", [this] { ok(); })->setDefault(true);
    command("Exit", "", [this] { reject(); });
    layout->addLayout(row);

    // A store that cannot be read leaves the list empty with a warning; the dialog still opens,
    // and composing and applying still work.
    fill_saved_list();
    field_->setFocus();
}

void FormulaConstructorDialog::add_template_buttons(QGridLayout* grid) {
    int i = 0;
    for (const FormulaButton& fb : formula_buttons()) {
        auto* b = new QPushButton(fb.label, this);
        b->setObjectName(fb.label);
        b->setToolTip(fb.tool_tip);
        b->setAutoDefault(false);
        const QString label = fb.label;
        const QString text = fb.text;
        connect(b, &QPushButton::clicked, this, [this, label, text] {
            // Dispatch by label: "W" and "butter" have empty template text, so only these two open
            // dialogs; every other label inserts its text.
            if (label == "W") choose_window_name();
            else if (label == "butter") construct_filter();
            else insert_text(text);
        });
        grid->addWidget(b, i / kButtonsPerRow, i % kButtonsPerRow);
        ++i;
    }
}

QString FormulaConstructorDialog::formula() const { return field_->currentText(); }

// Searches all child push buttons, template and command alike, by object name and returns the
// first match, or null when no button has that label.
QPushButton* FormulaConstructorDialog::button(const QString& label) const {
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->objectName() == label) return b;
    return nullptr;
}

void FormulaConstructorDialog::insert_text(const QString& text) {
    field_->lineEdit()->insert(text);
    field_->setFocus();
}

std::string FormulaConstructorDialog::store_path() const { return saved_formulas_path(ctx_.settings.program_folder); }

// Clears first so a second call does not duplicate rows; the rows follow the store's pair order.
void FormulaConstructorDialog::fill_saved_list() {
    saved_->clear();
    SavedFormulas store;
    if (Status s = store.load(store_path()); !s) {
        ctx_.messenger->warning(s.message());
        return;
    }
    for (const SavedFormula& p : store.pairs())
        new QTreeWidgetItem(saved_, {QString::fromStdString(p.name), QString::fromStdString(p.formula)});
}

// Sets and recalculates even when the text is empty or unchanged. remember_formula reports whether
// recent_ changed; only then is the text added to the field's list, unless an entry with exactly
// the same case already exists, and the list written back. A failed write is shown as an error,
// but the formula has already been applied.
void FormulaConstructorDialog::apply() {
    if (!bound_) return;
    const std::string text = formula().toStdString();
    bound_->SetFormula(text);
    bound_->Recalculate();
    if (remember_formula(recent_, text)) {
        if (field_->findText(formula(), Qt::MatchExactly | Qt::MatchCaseSensitive) < 0) field_->addItem(formula());
        if (Status s = write_recent_formulas(ctx_.ini, recent_); !s) ctx_.messenger->error(s.message());
    }
    field_->setFocus();
}

// Unbound, this only closes with Accepted; the caller then reads formula().
void FormulaConstructorDialog::ok() {
    if (bound_) apply();
    accept();
}

// Cancelling the name dialog saves nothing. The store is reloaded from its file and the pair
// added; a new row goes to the top of the tree only when add succeeds. A load failure is shown as
// an error, a refused add as a warning.
void FormulaConstructorDialog::save_formula() {
    FormulaNameDialog ask(*ctx_.messenger, this);
    if (ask.exec() != QDialog::Accepted) return;
    SavedFormulas store;
    if (Status s = store.load(store_path()); !s) return ctx_.messenger->error(s.message());
    const SavedFormula pair{ask.name().toStdString(), formula().toStdString()};
    if (Status s = store.add(pair); !s) return ctx_.messenger->warning(s.message());
    saved_->insertTopLevelItem(0, new QTreeWidgetItem({QString::fromStdString(pair.name), formula()}));
}

// Needs a current item that is also selected, since the current item may be unselected. The pair
// is matched by both its name and formula columns; when the store holds no such pair, removed
// stays false and the row is kept.
void FormulaConstructorDialog::remove_formula() {
    QTreeWidgetItem* item = saved_->currentItem();
    if (!item || !item->isSelected()) return;
    SavedFormulas store;
    if (Status s = store.load(store_path()); !s) return ctx_.messenger->error(s.message());
    bool removed = false;
    if (Status s = store.remove({item->text(0).toStdString(), item->text(1).toStdString()}, removed); !s)
        return ctx_.messenger->error(s.message());
    if (removed) delete item;
}

// A cancelled picker, or an accepted one with an empty choice, inserts nothing.
void FormulaConstructorDialog::choose_window_name() {
    WindowNameDialog picker(window_names_, this);
    if (picker.exec() == QDialog::Accepted && !picker.chosen().isEmpty()) insert_text(picker.chosen());
}

// The filter dialog gets the rates set through set_filter_rates; only an accepted dialog inserts
// its formula text.
void FormulaConstructorDialog::construct_filter() {
    FilterConstructorDialog filter(ctx_.user_settings, *ctx_.messenger, filter_rates_, this);
    if (filter.exec() == QDialog::Accepted) insert_text(QString::fromStdString(filter.formula()));
}

}  // namespace kro
