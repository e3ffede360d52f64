/*
 * Builds the three Qt dialogs of the polarization commands and wires their buttons to callbacks
 * the caller supplies. The azimuth parameters dialog derives its read-only component names from
 * the pane numbers and the converted check box, and derives them again on each toggle. On
 * Calculate it gathers a request, checks each name with one callback and hands the request to
 * another, closing only when that callback returns true. The result dialog shows five values as
 * read-only text. The sliding-window dialog keeps editable names with pop-up pickers over the pane
 * names and two spin boxes, and passes their values to its apply callback without closing.
 */
#include "gui/processing/polarization_dialogs.hpp"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace kro {

namespace {

// Object names of the three component fields, in the order Z, X, Y, shared by both parameter
// dialogs so scripts find them under the same names; the sliding-window pickers append "_picker"
// to them.
const std::array<const char*, 3> kComponentObjects = {"z_name", "x_name", "y_name"};

QString qt(const std::string& s) { return QString::fromStdString(s); }

// Makes a read-only line edit with the given text and object name; the form takes it over as a
// child when the row is added.
QLineEdit* read_only(const QString& text, const char* object) {
    auto* edit = new QLineEdit(text);
    edit->setReadOnly(true);
    edit->setObjectName(object);
    return edit;
}

}  // namespace

AzimuthParametersDialog::AzimuthParametersDialog(std::array<int, 3> traces, bool converted,
                                                 const std::vector<std::string>& phases,
                                                 std::function<bool(const std::string&)> check_name,
                                                 std::function<bool(const AzimuthRequest&)> calculate,
                                                 QWidget* parent)
    : QDialog(parent), traces_(traces), check_name_(std::move(check_name)), calculate_(std::move(calculate)) {
    setWindowTitle("Parameters");
    auto* form = new QFormLayout;
    const std::array<const char*, 3> labels = {"Z", "X(NS)", "Y(EW)"};
    for (std::size_t i = 0; i < 3; ++i) {
        // The names start empty; the show_names() call at the end of the constructor fills them.
        names_[i] = read_only({}, kComponentObjects[i]);
        form->addRow(labels[i], names_[i]);
    }
    converted_ = new QCheckBox("Use converted signal");
    converted_->setObjectName("converted");
    converted_->setChecked(converted);
    form->addRow(converted_);
    phase_ = new QComboBox;
    phase_->setObjectName("phase");
    for (const auto& p : phases) phase_->addItem(qt(p));
    form->addRow("Associate with phase", phase_);

    auto* calculate_button = new QPushButton("Calculate");
    calculate_button->setObjectName("calculate");
    calculate_button->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(calculate_button);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    // Toggling the check box derives all three names again, since component_name takes the
    // converted state as an argument.
    connect(converted_, &QCheckBox::toggled, this, [this] { show_names(); });
    connect(calculate_button, &QPushButton::clicked, this, [this] { this->calculate(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Needed because setChecked above ran before this connection existed, so no toggled signal
    // filled the names then.
    show_names();
}

void AzimuthParametersDialog::show_names() {
    // Each field shows component_name of its pane number and the current converted state, so the
    // text always matches the check box.
    for (std::size_t i = 0; i < 3; ++i) names_[i]->setText(qt(component_name(traces_[i], converted_->isChecked())));
}

AzimuthRequest AzimuthParametersDialog::request() const {
    AzimuthRequest r;
    // Names are trimmed, so spaces around the text never reach check_name or calculate_.
    for (std::size_t i = 0; i < 3; ++i) r.names[i] = names_[i]->text().trimmed().toStdString();
    r.converted = converted_->isChecked();
    // Empty when no phases were given, since the combo box then has no current item.
    r.phase = phase_->currentText().toStdString();
    return r;
}

void AzimuthParametersDialog::calculate() {
    // The request is built once before the checks, so calculate_ receives exactly the names that
    // were checked.
    const AzimuthRequest r = request();
    for (std::size_t i = 0; i < 3; ++i)
        if (!check_name_(r.names[i])) {
            names_[i]->setFocus();
            return;
        }
    // When calculate_ returns false the dialog stays open with its fields unchanged, so the user
    // can try again.
    if (calculate_(r)) accept();
}

AzimuthResultDialog::AzimuthResultDialog(const PolarizationResult& result, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Azimuth");
    auto* form = new QFormLayout;
    // Adds one labelled read-only row in fixed notation; for example 12.345 with one decimal shows
    // "12.3".
    auto row = [&](const char* label, const char* object, double value, int decimals) {
        form->addRow(label, read_only(QString::number(value, 'f', decimals), object));
    };
    row("Exit angle", "exit_angle", result.exit_angle, 1);
    row("Azymuth by NE ", "horizontal_azimuth", result.horizontal_azimuth, 1);
    row(" Azymuth by ZNE", "azimuth", result.azimuth, 1);
    // Planarity and rectilinearity get three decimals, while the angles get one.
    row("Planarity", "planarity", result.planarity, 3);
    row("Rectilinearity", "rectilinearity", result.rectilinearity, 3);
    auto* ok = new QPushButton("OK");
    ok->setObjectName("ok");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel");
    cancel->setObjectName("cancel");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The caller reads only accepted or rejected; the dialog itself stores nothing.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

SlidingWindowDialog::SlidingWindowDialog(
    const QString& caption, const std::array<std::string, 3>& names, SlidingWindowParams params,
    std::vector<std::string> pane_names,
    std::function<void(const std::array<std::string, 3>&, SlidingWindowParams)> apply, QWidget* parent)
    : QDialog(parent), pane_names_(std::move(pane_names)) {
    setWindowTitle(caption);
    auto* form = new QFormLayout;
    const std::array<const char*, 3> labels = {"Z", "X-(NE)", "Y-(EW)"};
    for (std::size_t i = 0; i < 3; ++i) {
        // Unlike in the azimuth dialog, these names are editable and start from the names the
        // caller passes.
        names_[i] = new QLineEdit(qt(names[i]));
        names_[i]->setObjectName(kComponentObjects[i]);
        auto* pick = new QToolButton;
        pick->setText("...");
        pick->setObjectName(QString(kComponentObjects[i]) + "_picker");
        // The row index is captured by value, so each picker writes into its own field.
        connect(pick, &QToolButton::clicked, this, [this, i, pick] {
            // The menu is built anew on each click from pane_names_, the list copied in the
            // constructor, so it shows the panes as they were when the dialog was made.
            QMenu menu(this);
            for (const auto& n : pane_names_) menu.addAction(qt(n));
            // Only the text before the first space is kept, so an entry "ABC xyz" puts "ABC" into
            // the field; dismissing the menu leaves the field unchanged.
            if (QAction* chosen = menu.exec(pick->mapToGlobal(QPoint(0, pick->height()))))
                names_[i]->setText(chosen->text().section(' ', 0, 0));
        });
        auto* row = new QHBoxLayout;
        row->addWidget(names_[i]);
        row->addWidget(pick);
        form->addRow(labels[i], row);
    }
    length_ = new QSpinBox;
    length_->setObjectName("length");
    // The window length is at least 2 counts and the shift at least 1; QSpinBox clamps a params
    // value outside its range to the nearest bound.
    length_->setRange(2, 32768);
    length_->setValue(params.length);
    form->addRow("Window length (counts)", length_);
    shift_ = new QSpinBox;
    shift_->setObjectName("shift");
    shift_->setRange(1, 32768);
    shift_->setValue(params.shift);
    form->addRow("Shift (counts)", shift_);

    auto* apply_button = new QPushButton("Apply");
    apply_button->setObjectName("apply");
    apply_button->setDefault(true);
    auto* exit = new QPushButton("Exit");
    exit->setObjectName("exit");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(apply_button);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The apply callback moves into the lambda, which the connection keeps; each click reads the
    // current fields and the dialog stays open for further runs.
    connect(apply_button, &QPushButton::clicked, this,
            [this, apply = std::move(apply)] { apply(this->names(), this->params()); });
    // Exit accepts the dialog but passes nothing further to apply.
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);
}

std::array<std::string, 3> SlidingWindowDialog::names() const {
    std::array<std::string, 3> out;
    for (std::size_t i = 0; i < 3; ++i) out[i] = names_[i]->text().trimmed().toStdString();
    return out;
}

// Both values are read live from the spin boxes, so they always lie within the ranges set above.
SlidingWindowParams SlidingWindowDialog::params() const { return {length_->value(), shift_->value()}; }

}  // namespace kro
