/*
 * Builds the distance-tool dialogs from small shared helpers: number fields that read as NaN when
 * unreadable, read-only result fields, buttons that never become auto-default, and right-aligned
 * button rows. Each dialog names its widgets, reads and checks its fields, passes the numbers on
 * and shows the returned text. The two-phase and calculator dialogs stay open after a calculation,
 * while the reference-station and plane-wave dialogs end with accept or reject and leave the
 * decision to their caller. The phase names offered by the two-phase dialog are chosen here too.
 */
#include "gui/location/distance_tools_dialogs.hpp"

#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <cmath>
#include <cstdio>
#include <limits>

#include "dsp/text_numbers.hpp"
#include "phases/phase_sets.hpp"

namespace kro {

namespace {

// The number in a field, NaN when it holds none.
double field_number(const QLineEdit* field) {
    // Trimming first lets " 12.5 " count; a failed parse and infinities both give NaN, so the
    // range checks written as negated comparisons reject them in the same test.
    double value = 0.0;
    if (!parse_whole_double(field->text().trimmed().toStdString(), value) || !std::isfinite(value))
        return std::numeric_limits<double>::quiet_NaN();
    return value;
}

QString two_decimals(double value) {
    char text[64];
    // Fixed two decimals, e.g. 55.756 becomes "55.76"; snprintf truncates instead of writing past
    // the buffer.
    std::snprintf(text, sizeof text, "%.2f", value);
    return text;
}

QLineEdit* read_only_field(QWidget* parent, const char* name) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(name);
    field->setReadOnly(true);
    return field;
}

QPushButton* button(QWidget* parent, const char* text, const char* name) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(name);
    // Auto-default is off so Enter presses only the button made default, not whichever button has
    // the focus.
    b->setAutoDefault(false);
    return b;
}

// The buttons at the right end of a row.
QHBoxLayout* button_row(std::initializer_list<QPushButton*> buttons) {
    auto* row = new QHBoxLayout;
    // The stretch comes first and pushes the buttons to the right edge.
    row->addStretch(1);
    for (QPushButton* b : buttons) row->addWidget(b);
    return row;
}

}  // namespace

std::vector<std::string> active_set_phases(const ProfileFile& ini, const PhaseNameTable& names) {
    // A negative index, or one from kAllPhasesSet up, skips the keyed lists and falls through to
    // every phase name.
    const int set = active_phase_set(ini);
    if (set >= 0 && set < kAllPhasesSet) {
        std::vector<std::string> list = phase_set_list(ini, phase_set_keys()[static_cast<std::size_t>(set)], names);
        if (!list.empty()) return list;
    }
    std::vector<std::string> all;
    // Names come in table order, index 0 to phase_count() - 1.
    for (int i = 0; i < names.phase_count(); ++i) all.push_back(names.phase_name(i));
    return all;
}

// --- Distance from two phases

TwoPhaseDistanceDialog::TwoPhaseDistanceDialog(Workstation& ws, int station, int channel, double& depth_km,
                                               QWidget* parent)
    : QDialog(parent), ws_(ws), station_(station), channel_(channel), depth_km_(depth_km) {
    setWindowTitle("Estimation of distance to the epicenter...");
    setObjectName("TwoPhaseDistance");
    first_ = new QComboBox(this);
    first_->setObjectName("first");
    second_ = new QComboBox(this);
    second_->setObjectName("second");
    for (const std::string& name : active_set_phases(ws_.context.ini, ws_.travel_times.names)) {
        first_->addItem(QString::fromStdString(name));
        second_->addItem(QString::fromStdString(name));
    }
    // The first two entries are preselected so a list of two or more opens with a distinct pair;
    // with one entry both boxes show it.
    if (first_->count() > 0) first_->setCurrentIndex(0);
    if (second_->count() > 1) second_->setCurrentIndex(1);
    // QString::number prints up to six significant digits, e.g. 5.0 shows as "5".
    depth_ = new QLineEdit(QString::number(depth_km_), this);
    depth_->setObjectName("depth");
    depth_->setMaximumWidth(80);

    // An out-of-range station index leaves the name label empty instead of reading outside the
    // table.
    auto* station_name = new QLabel(QString::fromStdString(
                                        station >= 0 && station < ws_.stations.count() ? ws_.stations.at(station).name
                                                                                        : std::string()),
                                    this);
    station_name->setObjectName("station");
    QFont bold = station_name->font();
    bold.setBold(true);
    station_name->setFont(bold);
    auto* row1 = new QHBoxLayout;
    row1->addWidget(new QLabel("Estimate distance from the station ", this));
    row1->addWidget(station_name);
    row1->addWidget(new QLabel(" to epicenter from arrival time ", this));
    row1->addStretch(1);
    auto* row2 = new QHBoxLayout;
    row2->addWidget(new QLabel(" phases ", this));
    row2->addWidget(first_);
    row2->addWidget(new QLabel("and", this));
    row2->addWidget(second_);
    row2->addWidget(new QLabel("at the depth", this));
    row2->addWidget(depth_);
    row2->addWidget(new QLabel("km.", this));
    row2->addStretch(1);

    calculate_ = button(this, "Calculate", "calculate");
    calculate_->setDefault(true);
    auto* exit = button(this, "Exit", "exit");
    auto* buttons = button_row({calculate_, exit});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addLayout(buttons);
    connect(calculate_, &QPushButton::clicked, this, [this] { calculate(); });
    // Exit rejects; the kept depth changes only through Calculate.
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

void TwoPhaseDistanceDialog::calculate() {
    Messenger& messenger = *ws_.context.messenger;
    const double depth = field_number(depth_);
    // Written as a negated range so a NaN from an unreadable field fails too; e.g. "abc" and "-3"
    // both reach this message.
    if (!(depth >= 0.0 && depth <= 700.0)) {
        messenger.error("Enter the depth in km as a number from 0 to 700.");
        depth_->setFocus();
        return;
    }
    // The depth is stored back before the computation, so it persists for the next run even when
    // the phases then fail.
    depth_km_ = depth;
    const std::string first = first_->currentText().toStdString();
    const std::string second = second_->currentText().toStdString();
    const TwoPhaseDistance result =
        distance_from_two_phases(ws_.event, ws_.travel_times, station_, channel_, first, second, depth);
    // A failed computation shows its own caption and text and changes nothing.
    if (!result.ok) {
        messenger.message_box(result.text, result.caption, MessageIcon::Error, MessageButtons::Ok);
        return;
    }
    // Only OK in the result box writes the result; Cancel leaves the event as it was and the
    // dialog open for another try.
    if (messenger.message_box(result.text, kStandardCaption, MessageIcon::Information, MessageButtons::OkCancel) ==
        MessageAnswer::Ok)
        accept_two_phase_distance(ws_.event, ws_.travel_times, station_, channel_, first, second, result,
                                  ws_.context.notifier);
}

// --- Distance and azimuth calculator

DistanceAzimuthDialog::DistanceAzimuthDialog(const Hypocentre& hypocentre, Messenger& messenger, QWidget* parent)
    : QDialog(parent), messenger_(messenger) {
    setWindowTitle("Distance and azimuth");
    setObjectName("DistanceAzimuth");
    const char* names[] = {"initial_latitude", "initial_longitude", "end_latitude", "end_longitude"};
    for (std::size_t i = 0; i < coordinates_.size(); ++i) {
        // The initial fields are overwritten from the hypocentre just below when it is defined;
        // the end point keeps these presets.
        coordinates_[i] = new QLineEdit(i < 2 ? "0" : "0.", this);
        coordinates_[i]->setObjectName(names[i]);
    }
    // Only the initial point is preset, rounded to two decimals.
    if (hypocentre.defined) {
        coordinates_[0]->setText(two_decimals(hypocentre.latitude));
        coordinates_[1]->setText(two_decimals(hypocentre.longitude));
    }
    distance_ = read_only_field(this, "distance");
    azimuth_ = read_only_field(this, "azimuth");
    back_azimuth_ = read_only_field(this, "back_azimuth");

    // The form layout is owned by its group box, so the lambda returns a widget ready to place.
    const auto point = [this](const char* title, QLineEdit* lat, QLineEdit* lon) {
        auto* box = new QGroupBox(title, this);
        auto* form = new QFormLayout(box);
        form->addRow("Latitude", lat);
        form->addRow("Longitude", lon);
        return box;
    };
    auto* points = new QHBoxLayout;
    points->addWidget(point("Initial point", coordinates_[0], coordinates_[1]));
    points->addWidget(point("End point", coordinates_[2], coordinates_[3]));
    auto* results = new QFormLayout;
    results->addRow("Distance", distance_);
    results->addRow("Azimuth", azimuth_);
    results->addRow("Back azimuth", back_azimuth_);
    ok_ = button(this, "OK", "ok");
    ok_->setDefault(true);
    auto* cancel = button(this, "Cancel", "cancel");
    auto* buttons = button_row({ok_, cancel});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(points);
    layout->addLayout(results);
    layout->addLayout(buttons);
    // OK computes instead of closing, so several pairs can be tried in one session; only Cancel or
    // closing the window ends it.
    connect(ok_, &QPushButton::clicked, this, [this] { calculate(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void DistanceAzimuthDialog::calculate() {
    double v[4];
    // Unreadable fields enter the check as NaN.
    for (std::size_t i = 0; i < coordinates_.size(); ++i) v[i] = field_number(coordinates_[i]);
    // bad is the index of the first failing field, in the order of coordinates_, and negative when
    // all four pass.
    const int bad = first_invalid_coordinate(v[0], v[1], v[2], v[3]);
    if (bad >= 0) {
        messenger_.beep();
        coordinates_[static_cast<std::size_t>(bad)]->setFocus();
        // Selecting the text lets the analyst retype the value at once.
        coordinates_[static_cast<std::size_t>(bad)]->selectAll();
        return;
    }
    const CalculatorFields shown = distance_azimuth_fields(v[0], v[1], v[2], v[3]);
    distance_->setText(QString::fromStdString(shown.distance));
    azimuth_->setText(QString::fromStdString(shown.azimuth));
    back_azimuth_->setText(QString::fromStdString(shown.back_azimuth));
    // A beep also marks success, so both outcomes of OK are audible.
    messenger_.beep();
}

// --- Azimuth by P-wave arrivals

ReferenceStationDialog::ReferenceStationDialog(const StationTable& stations, int preselected, Messenger& messenger,
                                               QWidget* parent)
    : QDialog(parent), messenger_(messenger) {
    setWindowTitle("Reference station");
    setObjectName("ReferenceStation");
    list_ = new QListWidget(this);
    list_->setObjectName("stations");
    // Each row keeps its table index under Qt::UserRole, which accept() reads back from the item
    // instead of using the row.
    for (int i = 0; i < stations.count(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(stations.at(i).name), list_);
        item->setData(Qt::UserRole, i);
        // Only a matching index is made current; -1 or an index past the table leaves none.
        if (i == preselected) list_->setCurrentItem(item);
    }
    auto* ok = button(this, "Ok", "ok");
    ok->setDefault(true);
    auto* cancel = button(this, "Cancel", "cancel");
    auto* buttons = button_row({ok, cancel});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Choose the reference station:", this));
    layout->addWidget(list_);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // A double click goes through the same checked accept as Ok.
    connect(list_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
}

void ReferenceStationDialog::accept() {
    const QListWidgetItem* item = list_->currentItem();
    // A current item can exist with no selection, so both are checked; an empty list or no choice
    // only beeps and keeps the dialog open.
    if (!item || !item->isSelected()) {
        messenger_.beep();
        return;
    }
    // station_ stays -1 until this point, which the caller treats as no choice.
    station_ = item->data(Qt::UserRole).toInt();
    QDialog::accept();
}

PlaneWaveResultDialog::PlaneWaveResultDialog(const PlaneWaveFit& fit, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Calculation result");
    setObjectName("PlaneWaveResult");
    char text[64];
    // The azimuth shows one decimal, e.g. 123.456 as "123.5"; the other values take the text of
    // plane_wave_value_text.
    std::snprintf(text, sizeof text, "%.1f", fit.azimuth);
    const auto field = [this](const char* name, const QString& value) {
        QLineEdit* f = read_only_field(this, name);
        f->setText(value);
        return f;
    };
    auto* form = new QFormLayout;
    form->addRow("Azimuth", field("azimuth", text));
    form->addRow("Velocity of wave\u2019s propagation",
                 field("velocity", QString::fromStdString(plane_wave_value_text(fit.velocity))));
    form->addRow("Slowleness", field("slowness", QString::fromStdString(plane_wave_value_text(fit.slowness))));
    form->addRow("RMS", field("rms", QString::fromStdString(plane_wave_value_text(fit.rms))));
    auto* ok = button(this, "Ok", "ok");
    ok->setDefault(true);
    auto* cancel = button(this, "Cancel", "cancel");
    auto* buttons = button_row({ok, cancel});
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);
    // The dialog only reports the answer; the caller applies the fit on Accepted.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

}  // namespace kro
