/*
 * The first source item carries no data, so an empty currentData means the loaded tables; each
 * model item carries its model name. calculate parses both fields, then either asks model_time or
 * calls travel_time_calculator on the tables. model_time reads a model on its first use and caches
 * its TauPModel in models_. Every error goes to the messenger and leaves the previous result line
 * unchanged.
 */
#include "gui/location/travel_time_calculator_dialog.hpp"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>

#include "dsp/text_numbers.hpp"

namespace kro {

namespace {

// Besides unparsable text, this also rejects parsed infinities and NaN.
bool read_number(const QLineEdit* field, double& value) {
    return parse_whole_double(field->text().trimmed().toStdString(), value) && std::isfinite(value);
}

}  // namespace

TravelTimeCalculatorDialog::TravelTimeCalculatorDialog(const TravelTimeTables& tables, Messenger& messenger,
                                                       std::string models_folder, QWidget* parent)
    : QDialog(parent), tables_(tables), messenger_(messenger), models_folder_(std::move(models_folder)) {
    setWindowTitle("Hodograph. Calculation of phase's travel time.");
    setObjectName("TravelTimeCalculator");
    source_ = new QComboBox(this);
    source_->setObjectName("source");
    // No data here marks the tables in use.
    source_->addItem("Tables in use");
    // With an empty folder, only the tables are offered.
    if (!models_folder_.empty())
        for (const std::string& name : earth_model_names(models_folder_))
            source_->addItem(QString::fromStdString("Model " + name), QString::fromStdString(name));
    phase_ = new QComboBox(this);
    phase_->setObjectName("phase");
    for (int i = 0; i < tables_.names.phase_count(); ++i)
        phase_->addItem(QString::fromStdString(tables_.names.phase_name(i)));
    // With an empty name table there is no phase, and the phase text is empty.
    if (phase_->count() > 0) phase_->setCurrentIndex(0);
    distance_ = new QLineEdit("0", this);
    depth_ = new QLineEdit("0", this);
    depth_->setToolTip("Source depth, km");
    distance_->setToolTip("Epicentral distance, degrees");
    result_ = new QLabel(this);
    result_->setObjectName("result");
    result_->setTextInteractionFlags(Qt::TextSelectableByMouse);

    auto* form = new QFormLayout;
    form->addRow("Travel times from", source_);
    form->addRow("Phase", phase_);
    form->addRow("Distance (degr.)", distance_);
    form->addRow("Depth", depth_);
    calculate_ = new QPushButton("Calculate", this);
    // Exit has autoDefault off, so Enter always calculates.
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
    // The distance is checked first; a bad depth is reported only once the distance reads.
    if (!read_number(distance_, distance)) {
        messenger_.error("Enter the distance in degrees as a number.");
        return;
    }
    if (!read_number(depth_, depth)) {
        messenger_.error("Enter the depth in km as a number.");
        return;
    }
    const std::string phase = phase_->currentText().toStdString();
    // Empty for "Tables in use".
    const std::string model = source_->currentData().toString().toStdString();
    if (!model.empty()) {
        double seconds = 0.0;
        // model_time has already reported any failure, so a false result just returns.
        if (model_time(model, phase, distance, depth, seconds))
            result_->setText(QString::fromStdString(format_calculator_time(seconds)));
        return;
    }
    // No range check is made here; the tables' calculator decides what a distance or depth out of
    // range gives.
    const CalculatorText shown = travel_time_calculator(tables_, phase, distance, depth);
    if (shown.error) {
        messenger_.error(shown.text);
        return;
    }
    result_->setText(QString::fromStdString(shown.text));
}

bool TravelTimeCalculatorDialog::model_time(const std::string& model, const std::string& phase, double distance,
                                            double depth, double& seconds) {
    // Models are cached by name. A model that fails to load is not stored, so it is read again on
    // the next try.
    auto found = models_.find(model);
    if (found == models_.end()) {
        EarthModel earth;
        if (Status s = load_earth_model(models_folder_, model, earth); !s) {
            messenger_.error(s.message());
            return false;
        }
        // The model is held by unique_ptr and kept for the life of the dialog.
        found = models_.emplace(model, std::make_unique<TauPModel>(std::move(earth))).first;
    }
    std::vector<Arrival> arrivals;
    // Only the one chosen phase is asked for.
    if (Status s = found->second->arrivals(depth, distance, {phase}, arrivals); !s) {
        messenger_.error(s.message());
        return false;
    }
    if (arrivals.empty()) {
        messenger_.error("The phase " + phase + " of the model " + model + " does not arrive at " +
                         QString::number(distance).toStdString() + " degrees from " +
                         QString::number(depth).toStdString() + " km depth");
        return false;
    }
    // The front arrival is the one shown.
    seconds = arrivals.front().time;
    return true;
}

}  // namespace kro
