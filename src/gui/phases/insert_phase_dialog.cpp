/*
 * Lets the user insert a pick by hand. A tree lists every station under "Seismic stations",
 * followed by each station group's members. Choosing a station leaf looks its name up in the
 * station table and fills the channel box with that station's named slots. add() checks the date,
 * the station and the time, in that order, and maps the chosen channel name back to its slot and
 * the phase name to its index. It then builds the pick from the three radio groups, inserts it and
 * notifies observers of that channel.
 */
#include "gui/phases/insert_phase_dialog.hpp"

#include <QDate>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "phases/pick_forms.hpp"

namespace kro {

namespace {

// Marks leaf items that name a station. Group and root headings do not have it, so choosing one of
// them is ignored.
constexpr int kStationRole = Qt::UserRole + 1;

// Builds a column of radio buttons inside the box. Each tuple gives the object name, the label and
// the button-group id; checkedId() later returns that id as the form value. The button whose id
// equals checked starts selected.
QButtonGroup* radios(QGroupBox* box, std::initializer_list<std::tuple<int, const char*, int>> buttons, int checked) {
    auto* layout = new QVBoxLayout(box);
    auto* group = new QButtonGroup(box);
    for (const auto& [id, text, code] : buttons) {
        auto* b = new QRadioButton(text, box);
        b->setObjectName(QString::number(id));
        b->setChecked(code == checked);
        group->addButton(b, code);
        layout->addWidget(b);
    }
    return group;
}

}  // namespace

InsertPhaseDialog::InsertPhaseDialog(KROPhases& picks, const StationTable& stations, const PhaseNameTable& names,
                                     EventNotifier& notifier, Messenger& messenger, QWidget* parent)
    : QDialog(parent), picks_(picks), table_(stations), names_(names), notifier_(notifier), messenger_(messenger) {
    setObjectName("209");
    setWindowTitle("Insert phase");

    tree_ = new QTreeWidget(this);
    tree_->setHeaderHidden(true);
    auto* all = new QTreeWidgetItem(tree_, {"Seismic stations"});
    for (int s = 0; s < table_.count(); ++s) {
        auto* item = new QTreeWidgetItem(all, {QString::fromStdString(table_.at(s).name)});
        // A station can appear both in the full list and in groups; either leaf resolves to the
        // same table entry by name.
        item->setData(0, kStationRole, true);
    }
    for (const StationGroup& g : table_.groups()) {
        auto* root = new QTreeWidgetItem(tree_, {QString::fromStdString(g.name)});
        for (const auto& member : g.members) {
            auto* item = new QTreeWidgetItem(root, {QString::fromStdString(member)});
            item->setData(0, kStationRole, true);
        }
    }
    connect(tree_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) { station_chosen(item); });

    channel_ = new QComboBox(this);
    channel_->setObjectName("1031");
    channel_->setEnabled(false);
    phase_ = new QComboBox(this);
    phase_->setObjectName("1030");
    for (int i = 0; i < names_.phase_count(); ++i) phase_->addItem(QString::fromStdString(names_.phase_name(i)));

    auto* fm_box = new QGroupBox("First motion", this);
    // The ids 0..4 become PickForm::first_motion. A button starts checked only if
    // kFirstMotionUnknown equals one of these ids.
    first_motion_ = radios(fm_box, {{106, "Up", 0}, {107, "Dn", 1}, {108, "+ ", 2}, {109, "- ", 3}, {110, "? ", 4}},
                           kFirstMotionUnknown);
    auto* weight_box = new QGroupBox("Weight", this);
    // Weight class 4 starts selected.
    weight_ = radios(weight_box, {{111, "0 ", 0}, {112, "1 ", 1}, {113, "2 ", 2}, {114, "3 ", 3}, {115, "4 ", 4}}, 4);
    auto* onset_box = new QGroupBox("Onset", this);
    onset_ = radios(onset_box, {{116, "Emerg.", 0}, {117, "Impuls", 1}, {1178, "Weak", 2}, {1179, "None", 3}},
                    kOnsetEmergent);

    time_ = new QLineEdit("00:00:00.00", this);
    time_->setObjectName("104");
    // The date field starts at today's local date as dd/MM/yyyy, and the time field starts at
    // midnight.
    date_ = new QLineEdit(QDate::currentDate().toString("dd/MM/yyyy"), this);
    date_->setObjectName("51");
    date_->setMaxLength(15);

    auto* add = new QPushButton("Add", this);
    add->setObjectName("Add");
    auto* exit = new QPushButton("Exit", this);
    exit->setObjectName("Exit");
    connect(add, &QPushButton::clicked, this, [this] { this->add(); });
    // Exit accepts rather than rejects. Picks added earlier are already inserted either way.
    connect(exit, &QPushButton::clicked, this, &QDialog::accept);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Channel", this), 0, 0);
    fields->addWidget(channel_, 0, 1);
    fields->addWidget(new QLabel("Phase", this), 1, 0);
    fields->addWidget(phase_, 1, 1);
    fields->addWidget(new QLabel("Time h:m:s.ds", this), 2, 0);
    fields->addWidget(time_, 2, 1);
    fields->addWidget(new QLabel("Date dd-mm-yy", this), 3, 0);
    fields->addWidget(date_, 3, 1);
    auto* groups = new QHBoxLayout;
    groups->addWidget(fm_box);
    groups->addWidget(weight_box);
    groups->addWidget(onset_box);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add);
    buttons->addWidget(exit);
    auto* right = new QVBoxLayout;
    right->addLayout(fields);
    right->addLayout(groups);
    right->addLayout(buttons);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(tree_);
    layout->addLayout(right);
}

void InsertPhaseDialog::station_chosen(QTreeWidgetItem* item) {
    if (!item || !item->data(0, kStationRole).toBool()) return;
    const std::string name = item->text(0).toStdString();
    station_ = -1;
    // A linear search takes the first station with that name. If no station matches, station_
    // stays -1 and the channel box keeps its old entries.
    for (int s = 0; s < table_.count(); ++s)
        if (table_.at(s).name == name) {
            station_ = s;
            break;
        }
    if (station_ < 0) return;
    channel_->clear();
    // Slots with empty names are skipped, so a combo position need not equal a slot index; add()
    // therefore maps the channel back by name.
    for (const ChannelSlot& slot : table_.at(station_).slots)
        if (!slot.name.empty()) channel_->addItem(QString::fromStdString(slot.name));
    channel_->setEnabled(channel_->count() > 0);
}

void InsertPhaseDialog::add() {
    const std::string date = date_->text().toStdString();
    // The date is checked before the station, so when both are wrong the date message comes first.
    if (!valid_insert_date(date)) {
        messenger_.message_box("Enter correct date", "", MessageIcon::Warning, MessageButtons::Ok);
        date_->setFocus();
        return;
    }
    if (station_ < 0) {
        messenger_.message_box("Select seismic station", "", MessageIcon::Warning, MessageButtons::Ok);
        return;
    }
    const auto time = insert_time(date, time_->text().toStdString());
    if (!time) {
        messenger_.message_box("Enter correct time", "", MessageIcon::Warning, MessageButtons::Ok);
        time_->setFocus();
        return;
    }
    int slot = -1;
    const std::string channel = channel_->currentText().toStdString();
    // An empty channel text, as with a station that has no named slots, leaves slot at -1.
    for (int c = 0; c < kChannelSlots && !channel.empty(); ++c)
        if (table_.at(station_).slots[static_cast<std::size_t>(c)].name == channel) {
            slot = c;
            break;
        }
    const int phase = names_.phase_index(phase_->currentText().toStdString());
    // A missing channel or an unknown phase returns silently, with no message.
    if (slot < 0 || phase < 0) return;
    PickForm form;
    form.first_motion = first_motion_->checkedId();
    form.weight_class = weight_->checkedId();
    form.onset = onset_->checkedId();
    picks_.insert_phase(inserted_pick({station_, slot, phase}, *time, form, names_));
    // Observers get the station's name and the channel name as the one changed channel.
    notifier_.notify_picks_changed({{table_.at(station_).name, channel}});
}

}  // namespace kro
