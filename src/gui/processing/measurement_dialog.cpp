/*
 * Shows an amplitude and period measurement and lets the user compute magnitudes from it. The
 * constructor fills read-only and editable fields from MeasurementDialogInput. It builds one row
 * per magnitude name, each with a compute button, a read-only result field and a clear button,
 * kept by name in buttons_ and fields_. The selected phase decides which compute buttons are
 * enabled, and each compute reads the current field texts. Ok gathers the result fields into a
 * MeasurementDialogResult for the store callback and closes only when the store succeeds.
 */
#include "gui/processing/measurement_dialog.hpp"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>

namespace kro {
namespace {

// The magnitude row names; they key buttons_ and fields_ and choose the formula in magnitude().
const char* const kMagnitudeNames[] = {"Ms", "Mb", "MPLP", "MPSP", "MKT", "MWA"};

QString qt(const std::string& text) { return QString::fromStdString(text); }

// Formats into a 64-byte buffer; snprintf truncates any longer output.
std::string format(const char* pattern, double value) {
    char text[64];
    std::snprintf(text, sizeof text, pattern, value);
    return text;
}

QLineEdit* read_only(const std::string& text, QWidget* parent) {
    auto* edit = new QLineEdit(qt(text), parent);
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

// Values above 1 get one decimal and the rest get three: 12.345 gives "12.3", 0.5 gives "0.500"
// and 1.0 gives "1.000".
std::string measurement_number_text(double value) { return format(value > 1.0 ? "%.1f" : "%.3f", value); }

std::string measurement_time_text(EpochTime t) {
    const CalendarTime c = calendar_of(t);
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02.3f %02d/%02d/%04d", c.hour, c.minute, c.seconds, c.day, c.month,
                  c.year);
    return text;
}

MeasurementDialog::MeasurementDialog(const MeasurementDialogInput& input, Messenger& messenger, Store store,
                                     QWidget* parent)
    : QDialog(parent), input_(input), messenger_(messenger), store_(std::move(store)) {
    setWindowTitle("Calculation  results for period and amplitude");
    setObjectName("MeasurementDialog");

    amplitude_ = read_only(measurement_number_text(input.amplitude), this);
    period_ = new QLineEdit(qt(measurement_number_text(input.period)), this);
    // Log(A/T) is shown only when both amplitude and period are positive, for example A = 10 and T
    // = 1 give "1.000"; otherwise the field shows "-".
    log_a_t_ = read_only(input.period > 0.0 && input.amplitude > 0.0
                             ? format("%.3f", std::log10(input.amplitude / input.period))
                             : std::string("-"),
                         this);
    response_ = read_only(input.response > 0.0 ? format("%f", input.response) : std::string("-"), this);
    phase_ = new QComboBox(this);
    for (const std::string& name : input.phases) phase_->addItem(qt(name));
    // Index -1 leaves the combo with no selection when there are no phases.
    phase_->setCurrentIndex(input.phases.empty() ? -1 : 0);
    distance_ = new QLineEdit(qt(format("%.3f", input.distance_deg)), this);
    depth_ = new QLineEdit(qt(format("%.1f", input.depth_km)), this);
    filter_ = read_only(input.filter_text, this);
    time_ = read_only(measurement_time_text(input.time), this);
    time_->setMinimumWidth(time_->fontMetrics().horizontalAdvance(time_->text()) + 16);

    auto* fields = new QFormLayout;
    fields->addRow("Station, channel", read_only(input.sta + " " + input.chan, this));
    fields->addRow("Amplitude, MKM.", amplitude_);
    fields->addRow("Period, s.", period_);
    fields->addRow("Log(A/T)", log_a_t_);
    fields->addRow("Amp-Fr-Resp(*)", response_);
    fields->addRow("Associate with phase", phase_);
    fields->addRow("Distance to epicenter", distance_);
    fields->addRow("Depth", depth_);
    fields->addRow("Filter type/simulation", filter_);
    fields->addRow("Measurement time", time_);

    auto* group = new QGroupBox("Magnitude calculation", this);
    auto* grid = new QGridLayout(group);
    int row = 0;
    for (const char* name : kMagnitudeNames) {
        auto* button = new QPushButton(name, group);
        auto* field = new QLineEdit(group);
        field->setReadOnly(true);
        field->setStyleSheet("QLineEdit { color: white; background: grey; }");
        auto* clear = new QPushButton("X", group);
        clear->setFixedWidth(24);
        grid->addWidget(button, row, 0);
        grid->addWidget(field, row, 1);
        grid->addWidget(clear, row, 2);
        ++row;
        const std::string key = name;
        buttons_[key] = button;
        fields_[key] = field;
        connect(button, &QPushButton::clicked, this, [this, key] { compute(key); });
        // X only empties the result field, and an empty field is left out of the result on Ok.
        connect(clear, &QPushButton::clicked, field, &QLineEdit::clear);
    }

    ok_ = new QPushButton("Ok", this);
    ok_->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    connect(ok_, &QPushButton::clicked, this, &MeasurementDialog::confirm);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok_);
    buttons->addWidget(cancel);

    auto* columns = new QHBoxLayout;
    columns->addLayout(fields);
    columns->addWidget(group);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons);

    connect(phase_, &QComboBox::currentIndexChanged, this, [this] { phase_changed(); });
    // Called once here so the buttons and the period match the phase selected at the start.
    phase_changed();
}

void MeasurementDialog::phase_changed() {
    // Selecting the phase "Tk" means a coda measurement. When the input carries a coda duration,
    // the period field switches between it and the measured period, overwriting any edit. Ms, Mb,
    // MPLP and MPSP are enabled only when Tk is not selected, MKT only when it is, and MWA is
    // never changed.
    const bool coda = phase_->currentText() == "Tk";
    if (input_.tk_coda_s)
        period_->setText(qt(measurement_number_text(coda ? *input_.tk_coda_s : input_.period)));
    for (const char* name : {"Ms", "Mb", "MPLP", "MPSP"}) buttons_.at(name)->setEnabled(!coda);
    buttons_.at("MKT")->setEnabled(coda);
}

double MeasurementDialog::number(const QLineEdit* edit) const {
    bool ok = false;
    const double value = edit->text().trimmed().toDouble(&ok);
    // Text that does not parse gives NaN, which is passed on to the magnitude functions as it is.
    return ok ? value : std::nan("");
}

MagnitudeResult MeasurementDialog::magnitude(const std::string& name) const {
    const double a = number(amplitude_);
    const double t = number(period_);
    const double distance = number(distance_);
    const double depth = number(depth_);
    const std::string& folder = input_.program_folder;
    if (name == "Ms") return magnitude_ms(a, t, distance);
    if (name == "Mb") {
        // Mb first loads its calibration from the program folder. Only when that fails and the
        // input's calibration table name is not empty does it fall back to that table, loaded with
        // an empty folder.
        auto q = load_calibration(folder, kMbCalibrationFile);
        if (!q && !input_.calibration_table.empty()) q = load_calibration("", input_.calibration_table.c_str());
        return magnitude_mb(a, t, distance, depth, q);
    }
    if (name == "MPLP") return magnitude_mplp(a, t, distance, depth, load_calibration(folder, kMplpCalibrationFile));
    if (name == "MPSP") return magnitude_mpsp(a, t, distance, depth, load_calibration(folder, kMpspCalibrationFile));
    if (name == "MKT") return magnitude_coda(a, t);
    // Any name not matched above computes MWA, which uses no period.
    return magnitude_mwa(a, distance, depth);
}

void MeasurementDialog::compute(const std::string& name) {
    const MagnitudeResult m = magnitude(name);
    if (!m.ok) {
        messenger_.message_box(m.message, m.caption, MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    // A successful result is shown for confirmation and written into its field only when the user
    // answers Ok.
    if (messenger_.message_box(m.text(), m.title, MessageIcon::Information, MessageButtons::OkCancel) ==
        MessageAnswer::Ok)
        fields_.at(name)->setText(qt(m.text()));
}

void MeasurementDialog::confirm() {
    MeasurementDialogResult result;
    result.phase = phase_->currentText().toStdString();
    const auto take = [this](const char* name) -> std::optional<double> {
        const QLineEdit* field = fields_.at(name);
        if (field->text().trimmed().isEmpty()) return std::nullopt;
        const double value = number(field);
        // An empty field, or text that does not parse as a finite number, gives no magnitude.
        return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
    };
    result.magnitudes.ms = take("Ms");
    result.magnitudes.mb = take("Mb");
    result.magnitudes.mplp = take("MPLP");
    result.magnitudes.mpsp = take("MPSP");
    result.magnitudes.mkt = take("MKT");
    result.magnitudes.mwa = take("MWA");
    // When the store refuses, its message is shown as a warning and the dialog stays open whatever
    // the answer.
    if (const Status s = store_(result); !s) {
        messenger_.message_box(s.message(), "Warning", MessageIcon::Warning, MessageButtons::OkCancel);
        return;
    }
    accept();
}

}  // namespace kro
