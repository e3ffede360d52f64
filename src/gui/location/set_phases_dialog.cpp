/*
 * Lists every phase of the workstation's table as a checkable item that carries its table index,
 * and fills the reference combo with the same names in the same order. place gathers the checked
 * indices, the parsed distance and depth, the origin time and the mode into a PredictionRequest
 * for place_predicted_marks, then writes back the origin time or distance that the mode derives.
 * The updating_ flag suppresses side effects while the dialog sets fields itself: origin changes
 * do not re-place marks, and check_set does not rewrite Selection. The constructor restores the
 * last Selection, then calls load_parameters.
 */
#include "gui/location/set_phases_dialog.hpp"

#include <QDateTime>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "dsp/text_numbers.hpp"
#include "gui/location/phase_set_editor_dialog.hpp"
#include "location/geometry.hpp"
#include "phases/phase_sets.hpp"

namespace kro {

namespace {

// Upper bound for the distance in degrees; field_value accepts both 0 and 180.
constexpr double kMaxDistance = 180.0;
// Upper bound for the depth in km.
constexpr double kMaxDepth = 700.0;

// The number in a field within [0, max], or NaN.
double field_value(const QLineEdit* field, double max) {
    double value = 0.0;
    // The negated range test also rejects a parsed NaN, since every comparison with NaN is false.
    // For the distance, "-0.5" and "181" both give NaN.
    if (!parse_whole_double(field->text().trimmed().toStdString(), value) || !(value >= 0.0 && value <= max))
        return std::nan("");
    return value;
}

}  // namespace

SetPhasesDialog::SetPhasesDialog(Workstation& ws, std::optional<ChannelDescription> trace, QWidget* parent)
    : QDialog(parent), ws_(ws), trace_(std::move(trace)) {
    setWindowTitle("Set phases");
    setObjectName("SetPhases");
    const PhaseNameTable& names = ws_.travel_times.names;

    phases_ = new QListWidget(this);
    phases_->setObjectName("phases");
    reference_ = new QComboBox(this);
    reference_->setObjectName("reference");
    for (int i = 0; i < names.phase_count(); ++i) {
        const QString name = QString::fromStdString(names.phase_name(i));
        auto* item = new QListWidgetItem(name, phases_);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
        // place sends table indices, not names, so each item keeps its index here.
        item->setData(Qt::UserRole, i);
        reference_->addItem(name);
    }

    distance_ = new QLineEdit(this);
    distance_->setObjectName("distance");
    depth_ = new QLineEdit(this);
    depth_->setObjectName("depth");
    origin_ = new QDateTimeEdit(this);
    origin_->setObjectName("origin");
    // UTC, so that origin_time converts to epoch seconds with no local offset.
    origin_->setTimeSpec(Qt::UTC);
    origin_->setDisplayFormat("dd.MM.yyyy HH:mm:ss.zzz");
    // Arrow keys start by stepping the seconds.
    origin_->setCurrentSection(QDateTimeEdit::SecondSection);

    // Builds a field followed by its step buttons. `distance` chooses both the stepping method and
    // the object-name prefix, e.g. "distance+0.1".
    const auto spin_row = [this](QLineEdit* field, std::initializer_list<std::pair<const char*, double>> steps,
                                 bool distance) {
        auto* row = new QHBoxLayout;
        row->addWidget(field);
        for (const auto& [text, step] : steps) {
            QPushButton* b = add_button(text, "");
            b->setObjectName(QString(distance ? "distance" : "depth") + text);
            b->setMaximumWidth(44);
            // Structured bindings cannot be captured by a lambda before C++20, so the step is
            // first copied into a plain variable.
            const double s = step;
            connect(b, &QPushButton::clicked, this, [this, s, distance] {
                if (distance) step_distance(s);
                else step_depth(s);
            });
            row->addWidget(b);
        }
        return row;
    };
    auto* values = new QFormLayout;
    values->addRow("Distance (degr.)",
                   spin_row(distance_, {{"-1", -1.0}, {"-0.1", -0.1}, {"+0.1", 0.1}, {"+1", 1.0}}, true));
    values->addRow("Depth(km.)", spin_row(depth_, {{"-50", -50.0}, {"-10", -10.0}, {"+10", 10.0}, {"+50", 50.0}}, false));

    auto* mode_box = new QGroupBox("Mode", this);
    auto* mode_layout = new QGridLayout(mode_box);
    modes_ = new QButtonGroup(this);
    const char* mode_texts[] = {"Relatively to the time in origin", "Relatively to the phase",
                                "Relatively to the phase and time in origin"};
    // Button ids 0 to 2 must follow the PredictionMode order, because mode() and set_mode cast
    // between the id and the enum.
    for (int m = 0; m < 3; ++m) {
        auto* radio = new QRadioButton(mode_texts[m], mode_box);
        radio->setObjectName(QString("mode%1").arg(m));
        modes_->addButton(radio, m);
        mode_layout->addWidget(radio, m, 0);
    }
    // The origin edit sits beside mode 0 and the reference combo beside mode 1; mode 2 uses both.
    mode_layout->addWidget(origin_, 0, 1);
    mode_layout->addWidget(reference_, 1, 1);
    modes_->button(0)->setChecked(true);

    auto* sets_box = new QGroupBox("Phase sets", this);
    auto* sets = new QGridLayout(sets_box);
    // Only the first three keys of phase_set_keys get buttons here.
    for (int set = 0; set < 3; ++set) {
        const QString key = QString::fromStdString(phase_set_keys()[static_cast<std::size_t>(set)]);
        QPushButton* choose = add_button(key, "");
        choose->setObjectName("set" + key);
        QPushButton* edit = add_button("...", "");
        edit->setObjectName("edit" + key);
        edit->setMaximumWidth(32);
        connect(choose, &QPushButton::clicked, this, [this, set] { check_set(set); });
        connect(edit, &QPushButton::clicked, this, [this, set] {
            // The editor writes only the profile. The checks in this dialog change only when the
            // set's button is pressed again.
            PhaseSetEditorDialog editor(ws_.context.ini, phase_set_keys()[static_cast<std::size_t>(set)],
                                        phase_set_caption(set), ws_.travel_times.names, *ws_.context.messenger, this);
            editor.exec();
        });
        sets->addWidget(choose, set, 0);
        sets->addWidget(edit, set, 1);
    }
    QPushButton* pure = add_button("Pure", "pure");
    // -1 unchecks every phase and stores an empty Selection.
    connect(pure, &QPushButton::clicked, this, [this] { check_set(-1); });
    sets->addWidget(pure, 3, 0);

    QPushButton* load = add_button("Load current parameters of epicenter", "load");
    connect(load, &QPushButton::clicked, this, [this] { load_parameters(); });
    QPushButton* set_phases = add_button("Set phases", "set_phases");
    // Every other button comes from add_button with autoDefault off, so Enter triggers "Set
    // phases".
    set_phases->setDefault(true);
    connect(set_phases, &QPushButton::clicked, this, [this] { place(); });
    QPushButton* exit = add_button("Exit", "exit");
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);

    // Each user edit of the origin time moves the marks at once.
    connect(origin_, &QDateTimeEdit::dateTimeChanged, this, [this] {
        if (!updating_) place();
    });

    auto* right = new QVBoxLayout;
    right->addLayout(values);
    right->addWidget(mode_box);
    right->addWidget(sets_box);
    right->addWidget(load);
    right->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(phases_);
    top->addLayout(right, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(set_phases);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons);

    // Selection holds the key of the last chosen set; 1024 is passed to get_text as a length
    // limit.
    const std::string selection = ws_.context.ini.get_text(kPhaseSetSection, "Selection", "", 1024);
    const auto& keys = phase_set_keys();
    const auto named = std::find(keys.begin(), keys.end(), selection);
    // Restoring the selection must not write it back. If Selection matches no key, every phase
    // stays unchecked.
    updating_ = true;
    if (named != keys.end()) check_set(static_cast<int>(named - keys.begin()));
    updating_ = false;
    // set_origin_time inside load_parameters raises updating_ itself, so the constructor places no
    // marks.
    load_parameters();
}

QPushButton* SetPhasesDialog::add_button(const QString& text, const char* name) {
    auto* b = new QPushButton(text, this);
    // An empty name leaves the object name for the caller to set.
    if (*name) b->setObjectName(name);
    b->setAutoDefault(false);
    return b;
}

void SetPhasesDialog::set_mode(PredictionMode mode) { modes_->button(static_cast<int>(mode))->setChecked(true); }

// With no mode checked, checkedId is -1; it is clamped to 0, the first mode.
PredictionMode SetPhasesDialog::mode() const { return static_cast<PredictionMode>(std::max(modes_->checkedId(), 0)); }

double SetPhasesDialog::origin_time() const {
    return static_cast<double>(origin_->dateTime().toMSecsSinceEpoch()) / 1000.0;
}

// The previous flag is restored rather than cleared, so a call made while the dialog is already
// updating keeps it suppressed.
void SetPhasesDialog::set_origin_time(double t) {
    const bool was = updating_;
    updating_ = true;
    // Rounded to the nearest millisecond: 12.3456 s becomes 12346 ms.
    origin_->setDateTime(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(t * 1000.0)), Qt::UTC));
    updating_ = was;
}

void SetPhasesDialog::load_parameters() {
    const Hypocentre& h = ws_.event.hypocentre;
    depth_->setText(QString::number(static_cast<double>(h.depth), 'f', 1));
    // 5 degrees is used without a trace, without a defined hypocentre, or when distance_azimuth
    // fails.
    double distance = 5.0;
    DistanceAzimuth da;
    if (trace_ && h.defined && distance_azimuth(h.latitude, h.longitude, trace_->latitude, trace_->longitude, da))
        distance = da.distance;
    distance_->setText(QString::number(distance, 'f', 2));
    // An origin time of 0 counts as unset and leaves the field unchanged.
    if (h.origin_time != 0.0) set_origin_time(h.origin_time);
}

void SetPhasesDialog::check_set(int set) {
    const PhaseNameTable& names = ws_.travel_times.names;
    std::vector<std::string> list;
    // For -1 the list stays empty, so the loop unchecks every item.
    if (set >= 0) list = phase_set_list(ws_.context.ini, phase_set_keys()[static_cast<std::size_t>(set)], names);
    for (int i = 0; i < phases_->count(); ++i) {
        QListWidgetItem* item = phases_->item(i);
        const bool in = std::find(list.begin(), list.end(), item->text().toStdString()) != list.end();
        item->setCheckState(in ? Qt::Checked : Qt::Unchecked);
    }
    if (!updating_)
        ws_.context.ini.write(kPhaseSetSection, "Selection",
                              set >= 0 ? phase_set_keys()[static_cast<std::size_t>(set)] : std::string());
}

void SetPhasesDialog::step_distance(double step) {
    const double d = field_value(distance_, kMaxDistance);
    if (std::isnan(d)) {
        ws_.context.messenger->beep();
        return;
    }
    // Rounding to 0.01 removes floating drift, so 10.3 + 0.1 shows 10.40. The clamp keeps the
    // ends: 179.5 + 1 shows 180.00, and 0.05 - 0.1 shows 0.00.
    distance_->setText(QString::number(std::clamp(std::round((d + step) * 100.0) / 100.0, 0.0, kMaxDistance), 'f', 2));
    // In this mode place computes the distance, so a stepped distance would be overwritten and is
    // not re-run.
    if (mode() != PredictionMode::FromPhaseAndOriginTime) place();
}

void SetPhasesDialog::step_depth(double step) {
    const double z = field_value(depth_, kMaxDepth);
    if (std::isnan(z)) {
        ws_.context.messenger->beep();
        return;
    }
    // E.g. 680 + 50 clamps to 700.0.
    depth_->setText(QString::number(std::clamp(z + step, 0.0, kMaxDepth), 'f', 1));
    place();
}

void SetPhasesDialog::place() {
    Messenger& messenger = *ws_.context.messenger;
    const double distance = field_value(distance_, kMaxDistance);
    const double depth = field_value(depth_, kMaxDepth);
    // Without a trace, or with a field out of range or unreadable, it only beeps and places
    // nothing.
    if (!trace_ || std::isnan(distance) || std::isnan(depth)) {
        messenger.beep();
        return;
    }
    PredictionRequest rq;
    rq.station = trace_->station_index;
    rq.channel = trace_->channel_index;
    for (int i = 0; i < phases_->count(); ++i)
        if (phases_->item(i)->checkState() == Qt::Checked) rq.phases.push_back(phases_->item(i)->data(Qt::UserRole).toInt());
    rq.distance_deg = distance;
    rq.depth_km = depth;
    rq.origin_time = origin_time();
    rq.mode = mode();
    rq.reference_phase = reference_->currentText().toStdString();
    const PredictionResult result =
        place_predicted_marks(ws_.event, ws_.travel_times, ws_.stations, rq, messenger, ws_.context.notifier);
    // On failure the fields keep their values.
    if (!result.ok) return;
    // set_origin_time raises updating_, so this write does not re-enter place through
    // dateTimeChanged.
    if (rq.mode == PredictionMode::FromPhase) set_origin_time(result.origin_time);
    // No signal is connected to the distance field, so this write does not trigger place again.
    if (rq.mode == PredictionMode::FromPhaseAndOriginTime) distance_->setText(QString::number(result.distance_deg, 'f', 2));
}

}  // namespace kro
