/*
 * Removes stored waveform files of stations and their file-list entries. A station tree sits on
 * the left. Picking a station reads its file list from the main connection, newest first and by
 * descending channel, into files_. The interval checkbox switches between two modes: removing the
 * rows selected in that list, or removing every file of one station, or of each station of a
 * group, within a date interval. Removals report through StatusLine, which shows status texts on
 * the dialog's label and passes message boxes and beeps on to the program's messenger. The list is
 * reread after every removal.
 */
#include "gui/data/disk_loop_dialog.hpp"

#include <QGridLayout>
#include <QHBoxLayout>
#include <cmath>
#include <cstdio>

#include "core/masked_fields.hpp"
#include "core/messenger.hpp"
#include "core/time_format.hpp"
#include "data/disk_loop.hpp"
#include "db/filelist.hpp"
#include "gui/data/file_list_dialog.hpp"
#include "gui/data/station_tree.hpp"

namespace kro {

// Status texts go to the dialog's status line; everything else to the program.
class DiskLoopDialog::StatusLine final : public Messenger {
public:
    // The base messenger and the label are held by reference, not owned.
    StatusLine(Messenger& base, QLabel& line) : base_(base), line_(line) {}
    MessageAnswer message_box(std::string_view text, std::string_view caption, MessageIcon icon,
                              MessageButtons buttons) override {
        return base_.message_box(text, caption, icon, buttons);
    }
    void beep() override { base_.beep(); }
    void status_text(std::string_view text) override {
        line_.setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
        // repaint paints at once, so each status text appears even while a removal loop keeps the
        // event loop from running.
        line_.repaint();
    }

private:
    Messenger& base_;
    QLabel& line_;
};

namespace {

QString interval_field_text(EpochTime t) {
    CalendarTime c;
    time_to_calendar(t, c);
    return QString::fromStdString(format_date_time_edit(c));
}

QStringList file_row(const FileListRow& row) {
    // A missing start, duration or rate leaves its column empty.
    char start[64] = "", duration[64] = "", rate[32] = "";
    if (row.tbegin) {
        CalendarTime c;
        time_to_calendar(*row.tbegin, c);
        // Seconds are floored before printing, so 7.9 s shows as "07".
        std::snprintf(start, sizeof start, "%02d/%02d/%04d %02d:%02d:%02.0f", c.day, c.month, c.year, c.hour, c.minute,
                      std::floor(c.seconds));
    }
    if (row.tqty) {
        const double q = *row.tqty;
        // For example, 3725.25 s gives whole 3725, which prints as 1 h, 2 min and 5 + 0.25 s, that
        // is "01:02:5.250".
        const auto whole = static_cast<long long>(std::floor(q));
        std::snprintf(duration, sizeof duration, "%02d:%02d:%02.3f", static_cast<int>(whole / 3600),
                      static_cast<int>((whole % 3600) / 60), static_cast<double>(whole % 60) + (q - std::floor(q)));
    }
    if (row.sps) std::snprintf(rate, sizeof rate, "%3.3f", *row.sps);
    // The fourth column holds the stored path, which remove reads back with text(3).
    return {start, duration, rate, QString::fromStdString(row.cpath.value_or("")), QString()};
}

}  // namespace

DiskLoopDialog::DiskLoopDialog(Connection& main, const std::string& data_folder, const StationTable& table,
                               ProfileFile& ini, Messenger& messenger, QWidget* parent)
    : QDialog(parent), main_(main), data_folder_(data_folder), table_(table), messenger_(messenger) {
    setWindowTitle("Remove files from disk loop");
    setObjectName("DiskLoopDialog");
    tree_ = new QTreeWidget(this);
    tree_->setObjectName("stations");
    fill_station_tree(*tree_, table_, {});
    tree_->expandAll();
    files_ = new QTreeWidget(this);
    files_->setObjectName("files");
    files_->setRootIsDecorated(false);
    files_->setAllColumnsShowFocus(true);
    files_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    apply_file_list_columns(*files_, ini);
    interval_ = new QCheckBox("Remove files in interval s", this);
    from_ = make_date_time_edit(this);
    to_ = make_date_time_edit(this);
    const EpochTime now = current_time();
    // The interval defaults to the last 604800 s (seven days) up to now.
    from_->set_field_text(interval_field_text(now - 604800.0));
    to_->set_field_text(interval_field_text(now));
    status_ = new QLabel(this);
    status_->setObjectName("status");
    status_->setFrameShape(QFrame::StyledPanel);
    status_->setMinimumHeight(status_->fontMetrics().height() + 6);
    // Created only after status_ exists, since StatusLine keeps a reference to it.
    status_messenger_ = std::make_unique<StatusLine>(messenger_, *status_);

    auto add_button = [this](const QString& text) {
        auto* b = new QPushButton(text, this);
        // Each object name equals its button text, so button() can find it later.
        b->setObjectName(text);
        b->setAutoDefault(false);
        return b;
    };
    QPushButton* select_all = add_button("Select all files");
    QPushButton* cancel_selection = add_button("Cancel selection");
    QPushButton* remove = add_button("Remove");
    QPushButton* exit = add_button("Exit");

    auto* layout = new QGridLayout(this);
    layout->addWidget(tree_, 0, 0, 4, 1);
    layout->addWidget(files_, 0, 1, 1, 4);
    layout->addWidget(select_all, 1, 1);
    layout->addWidget(cancel_selection, 1, 2);
    layout->addWidget(interval_, 2, 1);
    auto* interval_row = new QHBoxLayout;
    interval_row->addWidget(from_);
    interval_row->addWidget(new QLabel("to", this));
    interval_row->addWidget(to_);
    interval_row->addStretch();
    layout->addLayout(interval_row, 2, 2, 1, 3);
    layout->addWidget(status_, 3, 1, 1, 2);
    layout->addWidget(remove, 3, 3);
    layout->addWidget(exit, 3, 4);
    layout->setColumnStretch(0, 1);
    layout->setColumnStretch(1, 1);
    layout->setColumnStretch(2, 1);
    layout->setColumnStretch(3, 0);
    resize(860, 460);

    connect(tree_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* now, QTreeWidgetItem*) { item_changed(now); });
    connect(select_all, &QPushButton::clicked, files_, &QTreeWidget::selectAll);
    connect(cancel_selection, &QPushButton::clicked, files_, &QTreeWidget::clearSelection);
    connect(interval_, &QCheckBox::toggled, this, &DiskLoopDialog::set_interval_mode);
    connect(remove, &QPushButton::clicked, this, &DiskLoopDialog::remove);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // The dialog starts in the mode that removes selected files.
    set_interval_mode(false);
}

QPushButton* DiskLoopDialog::button(const QString& text) const { return findChild<QPushButton*>(text); }

void DiskLoopDialog::set_interval_mode(bool on) {
    // Interval mode disables the file list and its buttons and clears the list's selection.
    files_->setEnabled(!on);
    button("Select all files")->setEnabled(!on);
    button("Cancel selection")->setEnabled(!on);
    from_->setEnabled(on);
    to_->setEnabled(on);
    files_->clearSelection();
}

void DiskLoopDialog::item_changed(QTreeWidgetItem* item) {
    files_->clear();
    // A group node, or no item at all, leaves no current station and an empty file list.
    if (!item || tree_level(*item) == StationTreeLevel::Root) {
        current_ = -1;
        return;
    }
    // Exact, case-sensitive name.
    const std::string name = item->text(0).toStdString();
    // The first station in the table with this exact name becomes current, and its files are
    // listed.
    for (int s = 0; s < table_.count(); ++s)
        if (table_.at(s).name == name) {
            current_ = s;
            fill_files();
            return;
        }
}

void DiskLoopDialog::fill_files() {
    files_->clear();
    if (current_ < 0) return;
    try {
        for (const FileListRow& row :
             read_filelist(main_, filelist_of_station(table_.at(current_).name), FileListOrder::TimeDescChannelDesc))
            new QTreeWidgetItem(files_, file_row(row));
    } catch (const DbError& e) {
        messenger_.message_box(e.what(), kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
    }
}

// Progress goes to the dialog's status line rather than to the program.
void DiskLoopDialog::remove_interval_files(const std::string& station, EpochTime t1, EpochTime t2) {
    remove_station_files(main_, data_folder_, station, t1, t2, *status_messenger_);
}

void DiskLoopDialog::remove() {
    if (!interval_->isChecked()) {
        // Each selected row's file is removed by the path in its fourth column. The list itself is
        // only rebuilt by fill_files afterwards.
        for (int i = files_->topLevelItemCount() - 1; i >= 0; --i) {
            QTreeWidgetItem* row = files_->topLevelItem(i);
            if (row->isSelected())
                remove_stored_file(main_, data_folder_, row->text(3).toStdString(), *status_messenger_);
        }
        fill_files();
        return;
    }
    QTreeWidgetItem* item = tree_->currentItem();
    if (!item) {
        messenger_.beep();
        return;
    }
    // An invalid date in either field stops the removal before anything is removed.
    const auto from = check_date_time_field(from_->text().toStdString(), messenger_);
    if (!from) return;
    const auto to = check_date_time_field(to_->text().toStdString(), messenger_);
    if (!to) return;
    // Both ends are truncated to whole seconds.
    const EpochTime t1 =
        std::trunc(calendar_to_time(from->year, from->month, from->day, from->hour, from->minute, from->seconds));
    const EpochTime t2 = std::trunc(calendar_to_time(to->year, to->month, to->day, to->hour, to->minute, to->seconds));
    // The question quotes both fields exactly as typed.
    const std::string a = from_->text().toStdString(), b = to_->text().toStdString();
    char question[512];
    // A group node removes, after one confirmation, the interval's files of each child station in
    // turn, using each child's name.
    if (tree_level(*item) == StationTreeLevel::Root) {
        std::snprintf(question, sizeof question, "Remove files with data from group of stations %s in interval %s - %s",
                      item->text(0).toStdString().c_str(), a.c_str(), b.c_str());
        if (messenger_.message_box(question, "???", MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes)
            for (int i = 0; i < item->childCount(); ++i)
                remove_interval_files(item->child(i)->text(0).toStdString(), t1, t2);
    } else {
        std::snprintf(question, sizeof question, "Remove file with data from station %s in interval %s - %s",
                      item->text(0).toStdString().c_str(), a.c_str(), b.c_str());
        if (messenger_.message_box(question, "???", MessageIcon::Question, MessageButtons::YesNo) == MessageAnswer::Yes)
            remove_interval_files(item->text(0).toStdString(), t1, t2);
    }
    // The list is reread in every case, even when the answer was No.
    fill_files();
}

}  // namespace kro
