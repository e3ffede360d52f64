/*
 * Builds the pick-form dialog used both for marking a new phase and for editing one. The three
 * radio groups come from constant tables whose button-group ids are the codes the form stores, and
 * each control's object name is set from a number. The constructor presets every control from the
 * initial form, and form() reads them back. Ok passes that form to the caller's callback, which
 * decides whether the dialog closes.
 */
#include "gui/phases/pick_dialog.hpp"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace kro {

namespace {

// One radio button: the number used as its object name, its label, and the code the form uses for
// it.
struct Radio {
    int id;
    const char* text;
    int code;
};

constexpr Radio kFirstMotion[] = {{106, "Up", 0},  {107, "Dn", 1},  {108, "+ ", 2},  {109, "- ", 3}, {110, "? ", 4},
                                  {1077, "c", 5}, {1078, "d", 6}, {1079, "u", 7}, {1080, "r", 8}};
constexpr Radio kWeight[] = {{111, "0 ", 0}, {112, "1 ", 1}, {113, "2 ", 2}, {114, "3 ", 3}, {115, "4 ", 4}};
constexpr Radio kOnset[] = {{116, "Emergent", 0}, {117, "Impuls", 1}, {1178, "Weak", 2}, {1179, "None", 3}};

template <std::size_t N>
QGroupBox* radio_group(const char* title, const Radio (&radios)[N], QButtonGroup*& group, int checked, QWidget* parent) {
    auto* box = new QGroupBox(title, parent);
    auto* layout = new QGridLayout(box);
    group = new QButtonGroup(box);
    for (std::size_t i = 0; i < N; ++i) {
        auto* b = new QRadioButton(radios[i].text, box);
        b->setObjectName(QString::number(radios[i].id));
        // The button-group id is the code, so checkedId() in form() returns the code directly, or
        // -1 when no button is checked.
        group->addButton(b, radios[i].code);
        layout->addWidget(b, static_cast<int>(i % 5), static_cast<int>(i / 5));
        b->setChecked(radios[i].code == checked);
    }
    return box;
}

QString qt(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

PickDialog::PickDialog(Mode mode, const std::vector<std::string>& phases, const PickForm& initial,
                       std::function<bool(const PickForm&)> on_ok, QWidget* parent)
    : QDialog(parent), on_ok_(std::move(on_ok)) {
    setObjectName("156");
    setWindowTitle(mode == Mode::Mark ? "Mark phase" : "Phase editor");

    auto* radios = new QHBoxLayout;
    radios->addWidget(radio_group("First motion", kFirstMotion, first_motion_, initial.first_motion, this));
    radios->addWidget(radio_group("Weight", kWeight, weight_, initial.weight_class, this));
    radios->addWidget(radio_group("Onset", kOnset, onset_, initial.onset, this));

    auto* phase_box = new QGroupBox("Phase", this);
    auto* phase_layout = new QVBoxLayout(phase_box);
    phase_ = new QComboBox(phase_box);
    phase_->setObjectName("1030");
    for (const auto& p : phases) phase_->addItem(qt(p));
    // findText() gives -1 for a phase that is not in the list, and max() turns that into the first
    // entry.
    phase_->setCurrentIndex(std::max(0, phase_->findText(qt(initial.phase))));
    phase_layout->addWidget(phase_);

    channel_type_ = new QComboBox(this);
    channel_type_->setObjectName("1174");
    for (const auto& t : pick_channel_types()) channel_type_->addItem(qt(t));
    channel_type_->setCurrentIndex(std::max(0, channel_type_->findText(qt(initial.channel_type))));
    copy_ = new QCheckBox("Copy phase to other channels", this);
    copy_->setObjectName("1159");
    copy_->setChecked(initial.copy_to_other_channels);
    copy_->setVisible(mode == Mode::Mark);
    comment_ = new QLineEdit(qt(initial.comment), this);
    comment_->setObjectName("1176");
    comment_->setMaxLength(kRemarkLength);
    filter_ = new QLineEdit(qt(initial.filter), this);
    filter_->setObjectName("1184");
    filter_->setEnabled(mode == Mode::Mark);

    auto* fields = new QGridLayout;
    fields->addWidget(phase_box, 0, 0, 1, 2);
    fields->addWidget(new QLabel("Type of channel", this), 1, 0);
    fields->addWidget(channel_type_, 1, 1);
    fields->addWidget(copy_, 2, 0, 1, 2);
    fields->addWidget(new QLabel("Comment", this), 3, 0);
    fields->addWidget(comment_, 3, 1);
    fields->addWidget(new QLabel("Type of filter/simulation", this), 4, 0);
    fields->addWidget(filter_, 4, 1);

    auto* ok = new QPushButton("Ok", this);
    ok->setObjectName("IDOK");
    ok->setDefault(true);
    auto* cancel = new QPushButton("Cancel", this);
    cancel->setObjectName("IDCANCEL");
    // Ok goes through ok() rather than accept(), so the callback can refuse the form; Cancel
    // rejects directly.
    connect(ok, &QPushButton::clicked, this, [this] { this->ok(); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(radios);
    layout->addLayout(fields);
    layout->addLayout(buttons);
}

PickForm PickDialog::form() const {
    PickForm f;
    f.phase = phase_->currentText().toStdString();
    f.first_motion = first_motion_->checkedId();
    f.weight_class = weight_->checkedId();
    f.onset = onset_->checkedId();
    f.channel_type = channel_type_->currentText().toStdString();
    f.comment = comment_->text().toStdString();
    f.filter = filter_->text().toStdString();
    f.copy_to_other_channels = copy_->isChecked();
    return f;
}

void PickDialog::ok() {
    // Without a callback, Ok always closes the dialog; with one, the dialog closes only when the
    // callback returns true.
    if (!on_ok_ || on_ok_(form())) accept();
}

}  // namespace kro
