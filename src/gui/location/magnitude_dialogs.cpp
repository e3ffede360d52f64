/*
 * Implements the coda, energy-class and event-magnitude dialogs. The coda and energy-class dialogs
 * receive a Store callback from the caller and call it only on confirmation. On failure they show
 * its message through the messenger and stay open; on success they accept. VegikDialog recomputes
 * the class from its four editable fields at construction and on every Calculate or Save, and
 * writes the resulting text into its Class field. EventMagnitudesDialog is a read-only,
 * fixed-width view whose lines the caller replaces.
 */
#include "gui/location/magnitude_dialogs.hpp"

#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

namespace kro {
namespace {

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The pattern must take exactly one double; output longer than 64 bytes is cut short.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

QComboBox* phase_box(const std::vector<std::string>& phases, QWidget* parent) {
    auto* box = new QComboBox(parent);
    for (const std::string& name : phases) box->addItem(qt(name));
    // An empty list leaves no current item, so currentText() is empty and that empty name reaches
    // the store callback.
    box->setCurrentIndex(phases.empty() ? -1 : 0);
    return box;
}

std::optional<double> number(const QLineEdit* edit) {
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value)) return std::nullopt;
    return value;
}

// OK-style and Cancel buttons under `content`.
void lay_out(QDialog* dialog, QLayout* content, const std::vector<QPushButton*>& buttons) {
    // The leading stretch pushes the buttons to the right; the QVBoxLayout created with the dialog
    // becomes its layout.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(content);
    layout->addLayout(row);
}

}  // namespace

CodaDialog::CodaDialog(double length_s, const std::vector<std::string>& phases, Messenger& messenger, Store store,
                       QWidget* parent)
    : QDialog(parent), messenger_(messenger), store_(std::move(store)) {
    setWindowTitle("code");
    setObjectName("CodaDialog");
    // Read-only because the length comes from the marked interval.
    length_ = new QLineEdit(qt(format("%.3f", length_s)), this);
    length_->setReadOnly(true);
    phase_ = phase_box(phases, this);
    auto* form = new QFormLayout;
    form->addRow("Coda duration, s.", length_);
    form->addRow("Phase", phase_);
    auto* ok = new QPushButton("OK", this);
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    // OK is not connected to accept directly, so the dialog closes only after the store succeeds.
    connect(ok, &QPushButton::clicked, this, &CodaDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    lay_out(this, form, {ok, cancel});
}

void CodaDialog::confirm() {
    if (const Status s = store_(phase_->currentText().toStdString()); !s) {
        messenger_.error(s.message());
        return;
    }
    accept();
}

VegikDialog::VegikDialog(const VegikInputs& inputs, const std::vector<std::string>& phases, Messenger& messenger,
                         Store store, QWidget* parent)
    : QDialog(parent), messenger_(messenger), store_(std::move(store)) {
    setWindowTitle("Energy class");
    setObjectName("VegikDialog");
    distance_ = new QLineEdit(qt(format("%.0f", inputs.distance_km)), this);
    depth_ = new QLineEdit(qt(format("%.0f", inputs.depth_km)), this);
    ap_ = new QLineEdit(qt(format("%.3f", inputs.ap)), this);
    as_ = new QLineEdit(qt(format("%.3f", inputs.as)), this);
    phase_ = phase_box(phases, this);
    result_ = new QLineEdit(this);
    result_->setReadOnly(true);
    auto* form = new QFormLayout;
    form->addRow("Distance (km)", distance_);
    form->addRow("Depth (km)", depth_);
    form->addRow("Ap(mkm)", ap_);
    form->addRow("As(mkm)", as_);
    form->addRow("Associate with phase", phase_);
    form->addRow("Class", result_);
    auto* calculate_button = new QPushButton("Calculate", this);
    auto* save_button = new QPushButton("Save", this);
    // Save is the default button, so Enter saves, and saving recalculates first.
    save_button->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    connect(calculate_button, &QPushButton::clicked, this, [this] { calculate(); });
    connect(save_button, &QPushButton::clicked, this, &VegikDialog::save);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    lay_out(this, form, {calculate_button, save_button, cancel});
    // Fills the Class field right away from the inputs as given.
    calculate();
}

std::optional<double> VegikDialog::calculate() {
    const auto d = number(distance_), h = number(depth_), ap = number(ap_), as = number(as_);
    // All four fields must parse before vegik_class runs; otherwise k is empty and
    // vegik_class_text still replaces the previous class text.
    const std::optional<double> k = d && h && ap && as ? vegik_class(*d, *h, *ap, *as) : std::nullopt;
    result_->setText(qt(vegik_class_text(k)));
    return k;
}

void VegikDialog::save() {
    // Recalculates from the current fields, so edits made without pressing Calculate are still
    // used.
    const std::optional<double> k = calculate();
    if (!k) {
        messenger_.message_box("Parameters for class calculation are out of acceptable range", "Class",
                               MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    if (const Status s = store_(phase_->currentText().toStdString(), *k); !s) {
        messenger_.message_box(s.message(), "Attention", MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    accept();
}

EventMagnitudesDialog::EventMagnitudesDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Event magnitudes");
    setObjectName("EventMagnitudesDialog");
    text_ = new QPlainTextEdit(this);
    text_->setReadOnly(true);
    // A fixed-width font keeps characters aligned from line to line.
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    text_->setMinimumSize(420, 160);
    auto* close = new QPushButton("Close", this);
    // close only hides the dialog, so the same instance can be shown again later.
    connect(close, &QPushButton::clicked, this, &QDialog::close);
    auto* content = new QVBoxLayout;
    content->addWidget(text_);
    lay_out(this, content, {close});
}

void EventMagnitudesDialog::set_lines(const std::vector<std::string>& lines) {
    std::string all;
    // Every line, including the last, ends with a newline.
    for (const std::string& line : lines) all += line + "\n";
    text_->setPlainText(qt(all));
}

std::string EventMagnitudesDialog::text() const { return text_->toPlainText().toStdString(); }

}  // namespace kro
