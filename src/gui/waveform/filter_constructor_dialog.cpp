/*
 * Turns the filter constructor's text fields into a checked FilterRecord and shows its formula
 * while they are edited. filter_constructor_record does all the validation and is used twice. On
 * each edit it runs without rates, to decide whether a formula can be shown. When OK or Save is
 * pressed it runs with the dialog's rates and stores the result in record_. Save then asks for a
 * name and stores record_ in the settings tree, and OK closes the dialog only after a successful
 * check.
 */
#include "gui/waveform/filter_constructor_dialog.hpp"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <tuple>

#include "dsp/butterworth.hpp"
#include "dsp/filter_formula.hpp"
#include "dsp/named_filters.hpp"
#include "dsp/text_numbers.hpp"

namespace kro {

namespace {

bool read_margin(std::string_view text, double& value) {
    // The whole text must be a number; infinities, NaN and negative values are refused.
    return parse_whole_double(text, value) && std::isfinite(value) && value >= 0.0;
}

}  // namespace

Status filter_constructor_record(const FilterConstructorFields& fields, const std::vector<double>& rates,
                                 FilterRecord& record) {
    // Rejects types outside kBandPass..kHighPass, including the -1 a button group reports when no
    // button is checked.
    if (fields.type < kBandPass || fields.type > kHighPass) return Status::failure("Choose the type of the filter.");
    long order = 0;
    if (!parse_whole_long(fields.order_text, order) || order < kMinFilterOrder || order > kMaxFilterOrder)
        return Status::failure("Please enter an integer between 1 and 10 for the filter's order.");
    // Low-pass filters ignore the low margin and high-pass filters the upper one; band-pass and
    // band-reject use both.
    const bool uses_low = fields.type != kLowPass;
    const bool uses_high = fields.type != kHighPass;
    double low = 0.0, high = 0.0;
    const bool low_read = read_margin(fields.low_text, low);
    const bool high_read = read_margin(fields.high_text, high);
    // A margin the type does not use may be empty or invalid.
    if ((uses_low && !low_read) || (uses_high && !high_read))
        return Status::failure("Enter the margins as numbers of 0 Hz or more.");
    // Equal margins pass; only a low margin above the upper one is refused.
    if (uses_low && uses_high && low > high)
        return Status::failure("The low margin must not lie above the upper margin.");
    FilterRecord r;
    r.low_text = fields.low_text;
    r.high_text = fields.high_text;
    // An unused margin that did not parse is stored as 0, while both texts are kept as typed.
    r.low = low_read ? static_cast<float>(low) : 0.0f;
    r.high = high_read ? static_cast<float>(high) : 0.0f;
    r.type = fields.type;
    r.order = static_cast<int>(order);
    r.zero_phase = fields.zero_phase;
    // The first rate the record fails at stops the check, and its message gets the rate as a
    // prefix, as in "At 100 samples per second: ...". With no rates, only the fields are checked.
    for (double sps : rates)
        if (Status s = check_filter_record(r, sps); !s)
            return Status::failure(printf_text("At %g samples per second: ", sps) + s.message());
    // The output is written only when every check has passed.
    record = r;
    return {};
}

std::string filter_constructor_formula(const FilterRecord& record) {
    return filter_constructor_formula(record.low, record.high, record.order, record.type, record.zero_phase);
}

FilterConstructorDialog::FilterConstructorDialog(SettingsTree& tree, Messenger& messenger, std::vector<double> rates,
                                                 QWidget* parent)
    : QDialog(parent), tree_(tree), messenger_(messenger), rates_(std::move(rates)) {
    setWindowTitle("Filter constructor");
    setObjectName("CFilterWizard");
    const FilterConstructorFields initial;
    auto* layout = new QVBoxLayout(this);
    auto* columns = new QHBoxLayout;
    layout->addLayout(columns);

    auto* left = new QVBoxLayout;
    auto* form = new QFormLayout;
    // Each field reports every change of text, so the formula and the enabled margins follow the
    // typing.
    auto field = [this](const char* name, const std::string& text, int length) {
        auto* e = new QLineEdit(QString::fromStdString(text), this);
        e->setObjectName(name);
        e->setMaxLength(length);
        connect(e, &QLineEdit::textChanged, this, [this] { fields_changed(); });
        return e;
    };
    low_ = field("101", initial.low_text, 12);
    high_ = field("102", initial.high_text, 12);
    low_->setToolTip("Lower cut-off frequency, Hz");
    high_->setToolTip("Upper cut-off frequency, Hz");
    form->addRow("Low margin", low_);
    form->addRow("Upper margin", high_);
    left->addLayout(form);
    auto* order_box = new QGroupBox("Filter's order (1-10)", this);
    auto* order_layout = new QHBoxLayout(order_box);
    order_ = field("704", initial.order_text, 2);
    order_layout->addWidget(order_);
    left->addWidget(order_box);
    columns->addLayout(left);

    auto* right = new QVBoxLayout;
    types_ = new QButtonGroup(this);
    for (const auto& [id, type, text] :
         {std::tuple{700, kBandPass, "Bandpass"}, std::tuple{701, kLowPass, "Low frequencies"},
          std::tuple{703, kBandReject, "Band rejection"}, std::tuple{702, kHighPass, "Upper frequencies"}}) {
        auto* b = new QRadioButton(text, this);
        b->setObjectName(QString::number(id));
        // The type constants serve as button ids, so checkedId gives the filter type directly.
        types_->addButton(b, type);
        right->addWidget(b);
    }
    types_->button(initial.type)->setChecked(true);
    connect(types_, &QButtonGroup::idClicked, this, [this] { fields_changed(); });
    zero_phase_ = new QCheckBox("Null phase", this);
    zero_phase_->setObjectName("705");
    zero_phase_->setChecked(initial.zero_phase);
    connect(zero_phase_, &QCheckBox::toggled, this, [this] { fields_changed(); });
    right->addWidget(zero_phase_);
    auto* save_button = new QPushButton("Save", this);
    save_button->setObjectName("1084");
    // Save never becomes the default button, so Enter in a field does not start saving.
    save_button->setAutoDefault(false);
    connect(save_button, &QPushButton::clicked, this, [this] { save(); });
    right->addWidget(save_button);
    columns->addLayout(right);

    formula_line_ = new QLineEdit(this);
    formula_line_->setObjectName("formula");
    formula_line_->setReadOnly(true);
    formula_line_->setMinimumWidth(520);
    layout->addWidget(new QLabel("Formula", this));
    layout->addWidget(formula_line_);

    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, [this] {
        // A failing check leaves the dialog open with the error reported.
        if (take_fields()) accept();
    });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    // Sets the enabled margins and the formula for the initial fields.
    fields_changed();
}

FilterConstructorFields FilterConstructorDialog::fields() const {
    FilterConstructorFields f;
    f.low_text = low_->text().trimmed().toStdString();
    f.high_text = high_->text().trimmed().toStdString();
    f.order_text = order_->text().trimmed().toStdString();
    f.type = types_->checkedId();
    f.zero_phase = zero_phase_->isChecked();
    return f;
}

void FilterConstructorDialog::fields_changed() {
    const int type = types_->checkedId();
    // The margin a type ignores is disabled.
    low_->setEnabled(type != kLowPass);
    high_->setEnabled(type != kHighPass);
    // The formula of fields that make a filter at all; the rates are
    // checked when the dialog is confirmed.
    FilterRecord r;
    const bool usable = static_cast<bool>(filter_constructor_record(fields(), {}, r));
    formula_line_->setText(usable ? QString::fromStdString(filter_constructor_formula(r)) : QString());
}

bool FilterConstructorDialog::take_fields() {
    // Checks against the dialog's rates; record_ changes only on success.
    if (Status s = filter_constructor_record(fields(), rates_, record_); !s) {
        messenger_.beep();
        messenger_.error(s.message());
        return false;
    }
    return true;
}

void FilterConstructorDialog::save() {
    if (!take_fields()) return;
    bool ok = false;
    const QString name = QInputDialog::getText(this, "Filter name", "Name", QLineEdit::Normal, {}, &ok);
    // A cancelled prompt or a blank name saves nothing; the name is saved trimmed.
    if (!ok || name.trimmed().isEmpty()) return;
    if (Status s = save_named_filter(tree_, name.trimmed().toStdString(), record_); !s) messenger_.error(s.message());
}

}  // namespace kro
