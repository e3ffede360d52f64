#include "gui/location/travel_time_calculator_dialog.hpp"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "dsp/text_numbers.hpp"

namespace kro {

namespace {

bool read_number(const QLineEdit* field, double& value) {
    return parse_whole_double(field->text().trimmed().toStdString(), value) && std::isfinite(value);
}

}  // namespace

TravelTimeCalculatorDialog::TravelTimeCalculatorDialog(const TravelTimeTables& tables, Messenger& messenger,
                                                       QWidget* parent)
    : QDialog(parent), tables_(tables), messenger_(messenger) {
    setWindowTitle("Hodograph. Calculation of phase's travel time.");
    setObjectName("TravelTimeCalculator");
    phase_ = new QComboBox(this);
    for (int i = 0; i < tables_.names.phase_count(); ++i)
        phase_->addItem(QString::fromStdString(tables_.names.phase_name(i)));
    if (phase_->count() > 0) phase_->setCurrentIndex(0);
    distance_ = new QLineEdit("0", this);
    depth_ = new QLineEdit("0", this);
    depth_->setToolTip("Source depth, km");
    distance_->setToolTip("Epicentral distance, degrees");
    result_ = new QLabel(this);
    result_->setObjectName("result");
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    form->addRow("Phase", phase_);
    form->addRow("Distance (degr.)", distance_);
    form->addRow("Depth", depth_);
    calculate_ = new QPushButton("Calculate", this);
    calculate_->setDefault(true);
    auto* exit = new QPushButton("Exit", this);
    exit->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(calculate_);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(result_);
    layout->addLayout(buttons);
    connect(calculate_, &QPushButton::clicked, this, [this] { calculate(); });
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TravelTimeCalculatorDialog::calculate() {
    double distance = 0.0, depth = 0.0;
    if (!read_number(distance_, distance)) {
        messenger_.error("Enter the distance in degrees as a number.");
        return;
    }
    if (!read_number(depth_, depth)) {
        messenger_.error("Enter the depth in km as a number.");
        return;
    }
    const CalculatorText shown =
        travel_time_calculator(tables_, phase_->currentText().toStdString(), distance, depth);
    if (shown.error) {
        messenger_.error(shown.text);
        return;
    }
    result_->setText(QString::fromStdString(shown.text));
}

}  // namespace kro
