/*
 * Provides a two-panel editor over a StationTable: a group/station tree, and a box with the
 * current station's channels as checkable rows plus its start and duration fields. One current
 * station index is tracked. Before the tree moves on, the fields are written back into the old
 * station, then the new station's channels and window are shown. Check marks live in the table's
 * selection matrix, not in the rows, so each toggle or bulk change redraws the icons from the
 * table. Ok stores the fields, remembers group and station in SELECT STATION, and closes only with
 * a valid start time.
 */
#include "gui/data/select_traces_dialog.hpp"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <cstdio>

#include "core/masked_fields.hpp"
#include "core/messenger.hpp"
#include "core/time_format.hpp"
#include "gui/data/station_tree.hpp"
#include "gui/widgets/tree_images.hpp"

namespace kro {

namespace {

// Each channel row carries its slot index, because rows skip empty slots, so a row number can
// differ from its slot.
constexpr int kSlotRole = Qt::UserRole;

// Formats take at most four ints; the unused fourth argument defaults to 0 and is ignored by
// three-field formats.
QString printf_text(const char* format, int a, int b, int c, int d = 0) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, a, b, c, d);
    return QString::fromLatin1(buf);
}

}  // namespace

ChannelMaskDialog::ChannelMaskDialog(const QString& mask, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Channels selection");
    setObjectName("ChannelMaskDialog");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel("Type the mask (*,?, [a-z])", this));
    field_ = new QLineEdit(mask, this);
    // The preset is selected so that typing replaces it outright.
    field_->selectAll();
    layout->addWidget(field_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setText("OK");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

SelectTracesDialog::SelectTracesDialog(StationTable& table, SettingsTree& settings, ProfileFile& ini,
                                       Messenger& messenger, int current_station, FileChooser files, QWidget* parent)
    : QDialog(parent), table_(table), settings_(settings), ini_(ini), messenger_(messenger), files_(std::move(files)) {
    setWindowTitle("Selection of traces ");
    setObjectName("SelectTracesDialog");

    box_ = new QGroupBox(this);
    channels_ = new QTreeWidget(box_);
    channels_->setObjectName("channels");
    channels_->setColumnCount(2);
    channels_->setHeaderLabels({"Channels", "Samp./sec."});
    channels_->setRootIsDecorated(false);
    channels_->setAllColumnsShowFocus(true);
    use_tree_images(*channels_);
    channels_->header()->setSectionResizeMode(QHeaderView::Stretch);
    // The viewport is watched for clicks on a row's check icon, and the tree itself for the space
    // key; both are handled in eventFilter.
    channels_->viewport()->installEventFilter(this);
    channels_->installEventFilter(this);

    date_ = make_date_edit(box_);
    time_ = make_time_ms_edit(box_);
    length_ = make_time_edit(box_);
    auto add_button = [this](const QString& text, QWidget* parent_widget) {
        auto* b = new QPushButton(text, parent_widget);
        b->setObjectName(text);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* all_times = add_button("Set this time for all stations", box_);
    QPushButton* clear_station = add_button("Remove channel marks for current station", box_);
    QPushButton* clear_all = add_button("Remove all marks", box_);
    QPushButton* by_mask = add_button("Select chennels by the sample", box_);
    QPushButton* segment = add_button("Select segment from database", box_);

    auto* grid = new QGridLayout(box_);
    grid->addWidget(channels_, 0, 0, 1, 3);
    grid->addWidget(new QLabel("Start of recording", box_), 1, 0);
    grid->addWidget(date_, 1, 1);
    grid->addWidget(time_, 1, 2);
    grid->addWidget(new QLabel("Duration", box_), 2, 0);
    grid->addWidget(length_, 2, 2);
    grid->addWidget(all_times, 3, 0, 1, 3);
    grid->addWidget(clear_station, 4, 0, 1, 3);
    grid->addWidget(clear_all, 5, 0, 1, 3);
    grid->addWidget(by_mask, 6, 0, 1, 3);
    grid->addWidget(segment, 7, 0, 1, 3);

    tree_ = new QTreeWidget(this);
    tree_->setObjectName("stations");
    // Default options add no channel children: this tree picks stations only, and their channels
    // are listed in the box.
    fill_station_tree(*tree_, table_, {});
    tree_->expandAll();

    auto* ok = add_button("Ok", this);
    ok->setDefault(true);
    ok->setToolTip("End of channels selection");
    auto* cancel = add_button("Cancel", this);

    auto* layout = new QGridLayout(this);
    layout->addWidget(box_, 0, 0, 2, 1);
    layout->addWidget(tree_, 0, 1);
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    layout->addLayout(row, 1, 1);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    resize(640, 460);

    connect(all_times, &QPushButton::clicked, this, [this] {
        // The fields go into the current station first. If they fail to parse, nothing is copied
        // to the other stations.
        if (current_ < 0 || !store_fields(current_)) return;
        table_.set_window_for_all(current_);
    });
    connect(clear_station, &QPushButton::clicked, this, [this] {
        if (current_ < 0) return;
        table_.clear_station_selection(current_);
        // The rows are rebuilt because their icons mirror the table's selection, which was just
        // changed.
        fill_rows();
    });
    connect(clear_all, &QPushButton::clicked, this, [this] {
        table_.clear_selection();
        fill_rows();
    });
    connect(by_mask, &QPushButton::clicked, this, [this] { select_by_mask(); });
    connect(segment, &QPushButton::clicked, this, [this] {
        // Only the three fields change here. They reach the station when store_fields next runs:
        // on a tree move, on "Set this time for all stations", or on Ok.
        if (current_ < 0 || !files_) return;
        if (const auto file = files_(current_)) {
            time_->set_field_text(QString::fromStdString(format_start_time_field(file->start)));
            date_->set_field_text(QString::fromStdString(format_date_field(file->start)));
            length_->set_field_text(QString::fromStdString(format_duration_field(file->duration)));
        }
    });
    connect(ok, &QPushButton::clicked, this, &SelectTracesDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tree_, &QTreeWidget::currentItemChanged, this, &SelectTracesDialog::item_changed);

    // A caller-given station takes precedence. Only -1 falls back to the remembered station name,
    // matched exactly. current_ stays -1 when the name is empty or unknown.
    current_ = current_station;
    if (current_ < 0) {
        const std::string name = ini_.get_text("SELECT STATION", "STATION NAME", "", 10);
        for (int s = 0; s < table_.count() && !name.empty(); ++s)
            if (table_.at(s).name == name) {
                current_ = s;
                break;
            }
    }
    select_initial_item();
}

QPushButton* SelectTracesDialog::button(const QString& text) const { return findChild<QPushButton*>(text); }

void SelectTracesDialog::select_initial_item() {
    // Here the remembered group is matched case-sensitively, and the station within it is matched
    // by name.
    const QString group = QString::fromStdString(ini_.get_text("SELECT STATION", "GROUP NAME", "", 128));
    QTreeWidgetItem* root = group.isEmpty() ? nullptr : find_root(*tree_, group, Qt::CaseSensitive);
    QTreeWidgetItem* item = nullptr;
    if (root && current_ >= 0)
        item = find_child(*root, QString::fromStdString(table_.at(current_).name), Qt::CaseSensitive);
    // With no remembered root, the station is searched in the first root. When a root is found but
    // the station is not among its members, no item becomes current, yet the box still shows the
    // station.
    if (!root && current_ >= 0 && tree_->topLevelItemCount() > 0)
        item = find_station_item(*tree_->topLevelItem(0), current_);
    const int station = current_;
    if (item) {
        // item_changed is already connected. Blocking it keeps the not-yet-shown fields from being
        // stored into the station.
        QSignalBlocker block(tree_);
        tree_->setCurrentItem(item);
    }
    if (station >= 0)
        show_station(station);
    else
        show_nothing();
}

void SelectTracesDialog::item_changed(QTreeWidgetItem* now, QTreeWidgetItem*) {
    // The outgoing station's fields are saved first, because show_station overwrites them. The
    // result is ignored, so a parse failure does not stop the move.
    if (current_ >= 0) store_fields(current_);
    if (now && tree_level(*now) == StationTreeLevel::Station) {
        show_station(tree_station(*now));
        // show_station resets current_ to -1 for an index outside the table, such as a group
        // member missing from it. The box then takes the tree text as its title.
        if (current_ < 0) box_->setTitle(now->text(0));
    } else {
        show_nothing();
    }
}

void SelectTracesDialog::show_nothing() {
    current_ = -1;
    box_->setTitle("");
    channels_->clear();
}

void SelectTracesDialog::show_station(int station) {
    current_ = station;
    channels_->clear();
    if (station < 0 || station >= table_.count()) {
        current_ = -1;
        return;
    }
    // restore_window runs on the table entry itself, before show_window copies that entry's window
    // into the fields.
    CScreenFields& s = table_.at(station);
    box_->setTitle(QString::fromStdString(s.name));
    fill_rows();
    restore_window(s, settings_);
    show_window(s);
}

void SelectTracesDialog::fill_rows() {
    channels_->clear();
    if (current_ < 0) return;
    const CScreenFields& s = table_.at(current_);
    // Slots with empty names are skipped. The rate is shown with three decimals, for example 100
    // as "100.000".
    for (int slot = 0; slot < kChannelSlots; ++slot) {
        const ChannelSlot& c = s.slots[static_cast<std::size_t>(slot)];
        if (c.name.empty()) continue;
        char rate[32];
        std::snprintf(rate, sizeof rate, "%0.3f", c.sps);
        auto* row = new QTreeWidgetItem(channels_, QStringList{QString::fromStdString(c.name), rate});
        row->setData(0, kSlotRole, slot);
        row->setIcon(0, check_image(table_.selected(current_, slot)));
    }
}

void SelectTracesDialog::show_window(const CScreenFields& station) {
    const StationWindow& w = station.window;
    time_->set_field_text(printf_text("%02d:%02d:%02d.%03d", w.hour, w.minute, w.second, w.millisecond));
    length_->set_field_text(printf_text("%02d:%02d:%02d", w.hours, w.minutes, w.seconds));
    date_->set_field_text(printf_text("%02d/%02d/%04d", w.day, w.month, w.year));
}

bool SelectTracesDialog::store_fields(int station) {
    if (station < 0 || station >= table_.count()) return false;
    return store_window_fields(table_.at(station), time_->text().toStdString(), length_->text().toStdString(),
                               date_->text().toStdString(), messenger_);
}

void SelectTracesDialog::toggle_row(int row) {
    QTreeWidgetItem* item = channels_->topLevelItem(row);
    if (!item || current_ < 0) return;
    // The new state inverts this row's slot but is applied through the table by channel name.
    // Every row's icon is then reread from the table, not just this one.
    const int slot = item->data(0, kSlotRole).toInt();
    const bool on = !table_.selected(current_, slot);
    table_.set_selected_by_name(current_, item->text(0).toStdString(), on);
    for (int i = 0; i < channels_->topLevelItemCount(); ++i) {
        QTreeWidgetItem* r = channels_->topLevelItem(i);
        r->setIcon(0, check_image(table_.selected(current_, r->data(0, kSlotRole).toInt())));
    }
}

void SelectTracesDialog::select_by_mask() {
    if (current_ < 0) return;
    std::optional<QString> mask;
    // When set, ask_mask is called with the last mask instead of showing the dialog. A nullopt
    // from it, or a cancelled dialog, leaves the selection untouched.
    if (ask_mask) {
        mask = ask_mask(last_mask_);
    } else {
        ChannelMaskDialog dialog(last_mask_, this);
        if (dialog.exec() == QDialog::Accepted) mask = dialog.mask();
    }
    if (!mask) return;
    last_mask_ = *mask;
    // Matching uses the lower-cased mask, while last_mask_ keeps the mask as typed for the next
    // preset.
    table_.select_by_mask(current_, mask->toLower().toStdString());
    fill_rows();
}

void SelectTracesDialog::accept() {
    store_fields(current_);
    QTreeWidgetItem* item = tree_->currentItem();
    const bool station = item && tree_level(*item) == StationTreeLevel::Station;
    // The group is the parent's name only for a station row and is empty otherwise. The station
    // entry takes the current item's text at whatever level, or empty without one.
    Status s = ini_.write("SELECT STATION", "GROUP NAME", station ? item->parent()->text(0).toStdString() : "");
    if (s) s = ini_.write("SELECT STATION", "STATION NAME", item ? item->text(0).toStdString() : "");
    if (!s) messenger_.error(s.message());
    // The profile is written even when the start time is invalid; in that case the dialog stays
    // open.
    if (!time_ms_field_is_valid(time_->text().toStdString())) return;
    QDialog::accept();
}

bool SelectTracesDialog::eventFilter(QObject* watched, QEvent* event) {
    // A press toggles only on column 0, within the icon size plus 4 px of the cell's left edge.
    // Returning true keeps the tree from also handling that press.
    if (watched == channels_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
        const QModelIndex index = channels_->indexAt(pos);
        if (index.isValid() && index.column() == 0 &&
            pos.x() < channels_->visualRect(index).left() + kTreeImageSize + 4) {
            toggle_row(index.row());
            return true;
        }
    }
    // Space toggles the current row and is consumed, so the tree does not act on it too.
    if (watched == channels_ && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space && channels_->currentIndex().isValid()) {
        toggle_row(channels_->currentIndex().row());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace kro
