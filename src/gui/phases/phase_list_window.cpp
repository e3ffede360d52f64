/*
 * Shows the current event's picks as rows of a tree widget and keeps them in step with the pick
 * store held by the workstation. Each row keeps only a packed key of its pick in the first
 * column's user data, and every action finds the live pick again through pick_of, so no row holds
 * a pointer. A change made here goes first to the store, then to its row through fill_row, then to
 * the other windows through tell_picks_changed, whose notifying_ flag stops this window's own
 * picks_changed from rebuilding the list. File and database commands take their inputs from
 * choosers_, which default to Qt dialogs, and report failures through the messenger.
 */
#include "gui/phases/phase_list_window.hpp"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>
#include <set>

#include "core/atomic_file.hpp"
#include "core/profile_file.hpp"
#include "db/next_id.hpp"
#include "display/command_dispatcher.hpp"
#include "display/workstation.hpp"
#include "exchange/outside_locators.hpp"
#include "exchange/phase_list_save.hpp"
#include "exchange/side_formats.hpp"
#include "gui/events/event_picker_dialog.hpp"
#include "gui/phases/css_origin_picker_dialog.hpp"
#include "gui/phases/get_arrivals_dialog.hpp"
#include "gui/phases/ims_event_dialog.hpp"
#include "gui/phases/insert_phase_dialog.hpp"
#include "gui/phases/pick_dialog.hpp"
#include "phases/phase_key.hpp"
#include "phases/phase_list_rows.hpp"
#include "phases/station_names.hpp"

namespace kro {

namespace {

// The icon edge in pixels; eventFilter also uses it to size the clickable image zone at the start
// of column 0.
constexpr int kIconSize = 13;

// Included: a ticked box; not included: an empty box; predicted: a grey
// box with a dot.
QIcon state_icon(RowState state) {
    // Static, so the three pixmaps are drawn once, on the first call; the array is indexed by the
    // integer value of RowState, so row_state must yield 0, 1 or 2.
    static const QIcon icons[3] = {
        [] {
            QPixmap p(kIconSize, kIconSize);
            p.fill(Qt::transparent);
            QPainter g(&p);
            g.setPen(Qt::black);
            g.setBrush(Qt::white);
            // A drawn rectangle spans one pixel more than its width, so 0..12 with width 12 keeps
            // the frame inside the 13-pixel pixmap.
            g.drawRect(0, 0, kIconSize - 1, kIconSize - 1);
            g.setPen(QPen(Qt::black, 2));
            // Two strokes make the tick: down from (3,6) to (5,9), then up to (10,3).
            g.drawLine(3, 6, 5, 9);
            g.drawLine(5, 9, 10, 3);
            return QIcon(p);
        }(),
        [] {
            QPixmap p(kIconSize, kIconSize);
            p.fill(Qt::transparent);
            QPainter g(&p);
            g.setPen(Qt::black);
            g.setBrush(Qt::white);
            g.drawRect(0, 0, kIconSize - 1, kIconSize - 1);
            return QIcon(p);
        }(),
        [] {
            QPixmap p(kIconSize, kIconSize);
            p.fill(Qt::transparent);
            QPainter g(&p);
            g.setPen(Qt::gray);
            g.setBrush(QColor(224, 224, 224));
            g.drawRect(0, 0, kIconSize - 1, kIconSize - 1);
            g.setBrush(Qt::gray);
            g.drawEllipse(4, 4, 4, 4);
            return QIcon(p);
        }(),
    };
    return icons[static_cast<int>(state)];
}

QString qt(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

PhaseListWindow::PhaseListWindow(Workstation& workstation, CommandDispatcher& dispatcher, QWidget* parent)
    : QWidget(parent), ws_(workstation), dispatcher_(dispatcher) {
    setObjectName("CPhasesWnd");
    setWindowTitle("List of phases");
    list_ = new QTreeWidget(this);
    list_->setObjectName("PhaseList");
    list_->setRootIsDecorated(false);
    list_->setUniformRowHeights(true);
    list_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list_->setTextElideMode(Qt::ElideRight);
    list_->setIconSize(QSize(kIconSize, kIconSize));
    QStringList titles;
    // The explicit length is passed because a string_view need not end with a null character.
    for (std::string_view t : phase_list_titles()) titles << QString::fromUtf8(t.data(), static_cast<int>(t.size()));
    list_->setHeaderLabels(titles);
    list_->header()->setSectionsClickable(true);
    list_->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Every column starts at 100 pixels; only the saved widths that parsed override it, so a short
    // or partly unreadable entry keeps the default for the remaining columns.
    for (int c = 0; c < kPhaseListColumns; ++c) list_->setColumnWidth(c, 100);
    const auto widths = parse_column_widths(ws_.context.ini.get_text("Columns Width", "PhaseList", "", 1024));
    for (std::size_t c = 0; c < widths.size() && c < static_cast<std::size_t>(kPhaseListColumns); ++c)
        if (widths[c]) list_->setColumnWidth(static_cast<int>(c), *widths[c]);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(list_);

    // Mouse presses on cells reach the viewport, not the tree itself, so the filter goes there;
    // eventFilter turns them into toggles and in-place edits.
    list_->viewport()->installEventFilter(this);
    connect(list_->header(), &QHeaderView::sectionClicked, this, [this](int column) { sort_by(column); });
    connect(list_, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item, int) { edit_row(list_->indexOfTopLevelItem(item)); });
    // itemChanged fires for any change of item data; cell_edited only acts on the column
    // begin_edit opened, and fill_row blocks signals while it writes.
    connect(list_, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) { cell_edited(item, column); });

    // The default choosers open dialogs; callers may replace any of them through choosers().
    choosers_.arr_file = [this](bool for_saving) { return default_arr_file(for_saving); };
    choosers_.event = [this] { return default_event(); };
    choosers_.css_orid = [this] { return default_css_orid(); };
    choosers_.export_file = [this](const ExportRequest& request) { return default_export_file(request); };
    choosers_.ims_file = [this] { return default_ims_file(); };
    choosers_.ims_event = [this](const ImsBulletin& bulletin) { return default_ims_event(bulletin); };
    // Subscribing before the first fill means any later change of picks, hypocentre or travel
    // times reaches this window.
    ws_.context.notifier.subscribe(this);
    refill();
}

PhaseListWindow::~PhaseListWindow() {
    // An open cell editor commits while the children go: nothing may reach back.
    disconnect(list_, nullptr, this, nullptr);
    disconnect(list_->header(), nullptr, this, nullptr);
    ws_.context.notifier.unsubscribe(this);
    // Widths are read and saved after unsubscribing; a failed write is reported but does not stop
    // destruction.
    std::vector<int> widths;
    for (int c = 0; c < kPhaseListColumns; ++c) widths.push_back(list_->columnWidth(c));
    if (Status s = ws_.context.ini.write("Columns Width", "PhaseList", column_widths_text(widths)); !s)
        ws_.context.messenger->error(s.message());
}

void PhaseListWindow::register_commands() {
    // Binds a command id to a handler for the PhaseList receiver.
    auto on = [this](int id, std::function<void()> f) { dispatcher_.register_handler(Receiver::PhaseList, id, std::move(f)); };
    on(33036, [this] { delete_selected(); });
    on(32783, [this] { clear_list(); });
    on(32715, [this] { save_file(); });
    // Both loads use the same chooser; only the add flag handed on to read_phase_file differs.
    on(32719, [this] { load_file(false); });
    on(32729, [this] { load_file(true); });
    on(32731, [this] { save_to_database(); });
    on(32732, [this] { load_from_database(); });
    on(33200, [this] { load_from_css_database(); });
    on(33194, [this] { load_ims_bulletin(); });
    // The dialog writes to the store and tells the notifier itself; notifying_ is false then, so
    // this window rebuilds its rows through picks_changed.
    on(33106, [this] {
        InsertPhaseDialog dialog(ws_.event.picks, ws_.stations, ws_.travel_times.names, ws_.context.notifier,
                                 *ws_.context.messenger, this);
        dialog.exec();
    });
    on(33055, [this] { export_hypo71(); });
    on(33125, [this] { export_side_format(SideFormat::ShortList); });
    on(33161, [this] { export_side_format(SideFormat::SummaryProcessing); });
    on(33150, [this] {
        GetArrivalsDialog dialog(ws_, this);
        dialog.exec();
    });
}

// Gathers the workstation parts the exchange routines need into one value, made anew on each call.
PhaseListScope PhaseListWindow::scope() {
    return PhaseListScope{ws_.event, ws_.stations, ws_.travel_times.names, ws_.context.notifier, *ws_.context.messenger};
}

void PhaseListWindow::fill_row(QTreeWidgetItem* item, const SEISMIC_PHASE& pick, bool refresh) {
    // Blocks itemChanged while texts, icon, key and flags are written, so cell_edited does not
    // take them for user edits.
    const QSignalBlocker block(list_);
    const PhaseRowTexts texts =
        phase_row_texts(pick, ws_.stations, ws_.travel_times.names, refresh ? RowPass::Refresh : RowPass::Fill);
    for (int c = 0; c < kPhaseListColumns; ++c) item->setText(c, qt(texts[static_cast<std::size_t>(c)]));
    item->setIcon(0, state_icon(row_state(pick)));
    // pick_of reverses this with toUInt and unpack_phase_key, so the packed key must fit in 32
    // bits; sort_by keeps the same values in a set of uint32.
    item->setData(0, Qt::UserRole, static_cast<uint>(pack_phase_key(key_of(pick))));
    // Needed for editItem in begin_edit; NoEditTriggers set in the constructor keeps Qt from
    // opening editors itself, so only begin_edit does.
    item->setFlags(item->flags() | Qt::ItemIsEditable);
}

void PhaseListWindow::refill() {
    const QSignalBlocker block(list_);
    list_->clear();
    // Clearing the rows drops any open editor, so the pending column is forgotten; a later change
    // in that column on a new row would otherwise pass as an edit.
    editing_column_ = -1;
    for (const SEISMIC_PHASE& p : ws_.event.picks) fill_row(new QTreeWidgetItem(list_), p, false);
}

void PhaseListWindow::refresh() {
    // Row order is kept; a row whose pick is no longer in the store keeps its old texts.
    for (int row = 0; row < list_->topLevelItemCount(); ++row)
        if (const SEISMIC_PHASE* p = pick_of(row)) fill_row(list_->topLevelItem(row), *p, true);
}

SEISMIC_PHASE* PhaseListWindow::pick_of(int row) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    if (!item) return nullptr;
    // The key is looked up anew each time, so a removed pick gives null rather than a stale
    // pointer.
    return ws_.event.picks.find_phase(unpack_phase_key(item->data(0, Qt::UserRole).toUInt()));
}

void PhaseListWindow::toggle_included(int row) {
    SEISMIC_PHASE* p = pick_of(row);
    if (!p) return;
    // An included pick always becomes excluded; an excluded one becomes included only when
    // may_include accepts its phase, else it stays 0 and the click just redraws the row. own is
    // set to 1 either way.
    p->included = p->included == 0 && ws_.travel_times.names.may_include(p->phase_index) ? 1 : 0;
    p->own = 1;
    fill_row(list_->topLevelItem(row), *p, true);
    tell_picks_changed(
        {{station_name(ws_.stations, p->station_index), channel_name(ws_.stations, p->station_index, p->channel_index)}});
}

void PhaseListWindow::tell_picks_changed(const std::vector<ChannelName>& channels) {
    // If the notifier calls back during notify_picks_changed, picks_changed sees the flag and
    // skips the rebuild, keeping the row order and selection.
    notifying_ = true;
    ws_.context.notifier.notify_picks_changed(channels);
    notifying_ = false;
}

void PhaseListWindow::edit_row(int row) {
    const SEISMIC_PHASE* pick = pick_of(row);
    if (!pick) return;
    // The key is kept so that after the dialog the pick is looked up again instead of trusting the
    // pointer across edit_phase.
    PhaseKey key = key_of(*pick);
    const PhaseNameTable& names = ws_.travel_times.names;
    std::vector<std::string> all;
    for (int i = 0; i < names.phase_count(); ++i) all.push_back(names.phase_name(i));
    Messenger& messenger = *ws_.context.messenger;
    // Each try of the dialog runs edit_phase: an existing phase answers false after a message box,
    // an unknown one false after a beep, no pick or a change answers true.
    PickDialog dialog(PickDialog::Mode::Editor, all, form_of(*pick, names), [&](const PickForm& form) {
        switch (edit_phase(ws_.event.picks, key, form, names)) {
            case PhaseEdit::AlreadyExists:
                messenger.message_box("Selected phase already exists", "Error", MessageIcon::Error, MessageButtons::Ok);
                return false;
            case PhaseEdit::UnknownPhase: messenger.beep(); return false;
            case PhaseEdit::NoPick:
            case PhaseEdit::Changed: return true;
        }
        // Reached only for a PhaseEdit value outside the listed cases.
        return true;
    }, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const SEISMIC_PHASE* edited = ws_.event.picks.find_phase(key);
    QTreeWidgetItem* item = list_->topLevelItem(row);
    // If the pick is no longer found under the old key, or the row is gone, nothing is redrawn or
    // told.
    if (!edited || !item) return;
    fill_row(item, *edited, true);
    tell_picks_changed({{station_name(ws_.stations, key.station), channel_name(ws_.stations, key.station, key.channel)}});
}

bool PhaseListWindow::begin_edit(int row, int column) {
    QTreeWidgetItem* item = list_->topLevelItem(row);
    // A missing row, a column outside 0..kPhaseListColumns-1 or a column that column_editable
    // rejects all beep and open nothing.
    if (!item || column < 0 || column >= kPhaseListColumns || !column_editable(static_cast<PhaseColumn>(column))) {
        ws_.context.messenger->beep();
        return false;
    }
    // Remembers the column so cell_edited only takes the change of this cell.
    editing_column_ = column;
    list_->editItem(item, column);
    return true;
}

void PhaseListWindow::cell_edited(QTreeWidgetItem* item, int column) {
    // Reset before the work, so a second itemChanged for the same cell is not applied twice.
    if (column != editing_column_) return;
    editing_column_ = -1;
    const int row = list_->indexOfTopLevelItem(item);
    SEISMIC_PHASE* p = pick_of(row);
    if (!p) return;
    // A rejected text beeps; the row is redrawn either way, so a rejected cell shows the pick's
    // value again.
    const auto shown = apply_cell_edit(*p, static_cast<PhaseColumn>(column), item->text(column).toStdString());
    if (!shown) ws_.context.messenger->beep();
    fill_row(item, *p, true);
    // Only an accepted azimuth edit is told, as a hypocentre change; accepted edits of other
    // columns are told to nobody.
    if (shown && column == static_cast<int>(PhaseColumn::Azimuth)) ws_.context.notifier.notify_hypocentre_changed();
}

void PhaseListWindow::sort_by(int column) {
    // A click on a column that does not sort does nothing.
    if (column < 0 || column >= kPhaseListColumns || !column_sorts(static_cast<PhaseColumn>(column))) return;
    std::vector<const SEISMIC_PHASE*> rows;
    // The selection is kept by packed key, since all rows are rebuilt.
    std::set<std::uint32_t> selected;
    for (int row = 0; row < list_->topLevelItemCount(); ++row)
        if (const SEISMIC_PHASE* p = pick_of(row)) {
            rows.push_back(p);
            if (list_->topLevelItem(row)->isSelected()) selected.insert(pack_phase_key(key_of(*p)));
        }
    // Only the view order changes; the store keeps its order, so the next refill shows store order
    // again.
    sort_phase_rows(rows, static_cast<PhaseColumn>(column), ws_.stations, ws_.travel_times.names);
    const QSignalBlocker block(list_);
    list_->clear();
    for (const SEISMIC_PHASE* p : rows) {
        auto* item = new QTreeWidgetItem(list_);
        fill_row(item, *p, false);
        item->setSelected(selected.count(pack_phase_key(key_of(*p))) > 0);
    }
}

void PhaseListWindow::delete_selected() {
    std::vector<int> rows;
    // Row indexes of the selection; sorted next so removal can run from the back.
    for (QTreeWidgetItem* item : list_->selectedItems()) rows.push_back(list_->indexOfTopLevelItem(item));
    if (rows.empty()) return;
    std::sort(rows.begin(), rows.end());
    std::vector<ChannelName> channels;
    std::vector<PhaseKey> keys;
    for (int row : rows)
        if (const SEISMIC_PHASE* p = pick_of(row)) {
            keys.push_back(key_of(*p));
            channels.push_back({station_name(ws_.stations, p->station_index),
                                channel_name(ws_.stations, p->station_index, p->channel_index)});
        }
    // All store removals use keys gathered beforehand; no pointer from pick_of is used after a
    // removal.
    for (const PhaseKey& k : keys) ws_.event.picks.remove_phase(k.station, k.channel, k.phase);
    // Taking rows from the highest index down keeps the lower indexes valid; takeTopLevelItem
    // hands the item over, so it is deleted here.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) delete list_->takeTopLevelItem(*it);
    // The row above the first deleted one becomes current, or row 0: deleting rows 3 and 4 of 6
    // makes the old row 2 current. An emptied list gives null and no current row.
    if (QTreeWidgetItem* next = list_->topLevelItem(std::max(rows.front() - 1, 0))) {
        list_->clearSelection();
        list_->setCurrentItem(next);
    }
    // Told after the rows are gone; this window's own rebuild is skipped through notifying_.
    tell_picks_changed(channels);
}

void PhaseListWindow::clear_list() {
    // notifying_ is not set here, so this window's picks_changed rebuilds the list and empties it.
    ws_.event.picks.clear();
    ws_.context.notifier.notify_picks_changed();
}

void PhaseListWindow::save_file() {
    const auto path = choosers_.arr_file(true);
    if (!path) return;
    if (Status s = write_arr_file(*path, ws_.event.picks, ws_.stations, ws_.travel_times.names); !s)
        ws_.context.messenger->message_box(s.message(), "", MessageIcon::Error, MessageButtons::Ok);
}

void PhaseListWindow::load_file(bool add) {
    const auto path = choosers_.arr_file(false);
    if (!path) return;
    ArrReadReport report;
    if (Status s = read_phase_file(*path, scope(), add, &report); !s) {
        ws_.context.messenger->error(s.message());
        return;
    }
    // Said only when something was skipped, counting unmatched lines and problems together: 40
    // picks, 2 unmatched and 1 problem read as "40 phase(s) read; 3 line(s) skipped".
    if (report.unmatched > 0 || !report.problems.empty())
        ws_.context.messenger->status_text(std::to_string(report.picks) + " phase(s) read; " +
                                           std::to_string(report.unmatched + static_cast<int>(report.problems.size())) +
                                           " line(s) skipped");
}

void PhaseListWindow::save_to_database() {
    if (!ws_.database.main_connected()) {
        ws_.context.messenger->error("The main database is not connected: the list of phases was not saved");
        return;
    }
    const auto choice = choosers_.event();
    if (!choice) return;
    // Events are compared by event_key, not by raw identifier, so two identifiers with the same
    // key keep the current orid and comment.
    if (event_key(choice->identifier) != event_key(ws_.event.event_id)) {
        // Another event: its own orid and comment go with it.
        ws_.event.orid = choice->orid;
        ws_.event.comment = choice->comment;
    }
    // The identifier is taken from the choice even for the same event; the status line appears
    // only when save_phase_list reports success.
    ws_.event.event_id = choice->identifier;
    if (save_phase_list(ws_.database, scope(), ws_.context.settings.save_to_css))
        ws_.context.messenger->status_text("List of phases saved in the database");
}

void PhaseListWindow::load_from_database() {
    if (!ws_.database.main_connected()) {
        ws_.context.messenger->error("The main database is not connected");
        return;
    }
    const auto choice = choosers_.event();
    if (choice) load_event_from_database(*choice);
}

void PhaseListWindow::load_event_from_database(const EventChoice& choice) {
    ws_.load_event_from_database(choice.identifier, choice.comment);
}

void PhaseListWindow::load_from_css_database() {
    if (!ws_.database.css_connected()) {
        ws_.context.messenger->error("The CSS 3.0 database is not connected");
        return;
    }
    const auto orid = choosers_.css_orid();
    if (!orid) return;
    // orid and comment change only after a successful load.
    if (load_phases_from_css(ws_.database, scope(), *orid)) {
        ws_.event.orid = *orid;
        ws_.event.comment.clear();
    }
}

void PhaseListWindow::load_ims_bulletin() {
    const auto path = choosers_.ims_file();
    if (!path) return;
    ImsBulletin bulletin;
    if (Status s = read_ims_bulletin(*path, bulletin); !s) {
        ws_.context.messenger->error(s.message());
        return;
    }
    if (bulletin.events.empty()) {
        ws_.context.messenger->error("No EVENT line in '" + *path + "': it is no IMS 1.0 bulletin");
        return;
    }
    // A bulletin with one event uses it without asking.
    int chosen = 0;
    if (bulletin.events.size() > 1) {
        const auto choice = choosers_.ims_event(bulletin);
        if (!choice) return;
        // An index outside the bulletin's events is treated like a cancel.
        if (*choice < 0 || *choice >= static_cast<int>(bulletin.events.size())) return;
        chosen = *choice;
    }
    const ImsEvent& source = bulletin.events[static_cast<std::size_t>(chosen)];
    Database& db = ws_.database;
    // A new orid is drawn only while the main database is connected; -1 otherwise.
    const std::function<int()> orid = [&db] { return db.main_connected() ? next_orid(db) : -1; };
    ImsLoadReport report;
    if (Status s = load_ims_event(source, ws_.stations, ws_.travel_times.names, orid, ws_.event, report); !s) {
        ws_.context.messenger->error(s.message());
        return;
    }
    // Both are told because the load replaces picks and hypocentre; notifying_ is not set, so this
    // window rebuilds too.
    ws_.context.notifier.notify_picks_changed();
    ws_.context.notifier.notify_hypocentre_changed();
    // Counts the bulletin's read problems and the load's problems together, e.g. "12 phase(s)
    // loaded from event X; 2 unreadable line(s) skipped".
    const std::size_t skipped = bulletin.problems.size() + report.problems.size();
    std::string news = std::to_string(report.picks) + " phase(s) loaded from event " + trim(source.identifier);
    if (report.unmatched > 0) news += "; " + std::to_string(report.unmatched) + " line(s) of unknown stations or phases";
    if (skipped > 0) news += "; " + std::to_string(skipped) + " unreadable line(s) skipped";
    ws_.context.messenger->status_text(news);
}

void PhaseListWindow::picks_changed(const std::vector<ChannelName>&) {
    // Changes from elsewhere rebuild all rows, dropping any sort and selection.
    if (!notifying_) refill();
}
// The set of picks is unchanged, so the rows are refreshed in place.
void PhaseListWindow::hypocentre_changed() { refresh(); }
void PhaseListWindow::travel_times_changed() { refresh(); }

bool PhaseListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == list_->viewport() && event->type() == QEvent::MouseButtonPress) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint pos = mouse->position().toPoint();
        QTreeWidgetItem* item = list_->itemAt(pos);
        if (item) {
            const int row = list_->indexOfTopLevelItem(item);
            const int column = list_->columnAt(pos.x());
            if (mouse->button() == Qt::RightButton) {
                // A right press is always consumed, even when begin_edit refuses, so it never
                // changes the selection.
                begin_edit(row, column);
                return true;
            }
            // A left press in column 0 within the icon width plus 6 pixels of the row's left edge
            // toggles the pick and is consumed; other presses go on to normal handling.
            if (mouse->button() == Qt::LeftButton && column == 0 &&
                pos.x() - list_->visualItemRect(item).left() < kIconSize + 6) {
                toggle_included(row);
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PhaseListWindow::export_side_format(SideFormat format) {
    const bool short_list = format == SideFormat::ShortList;
    // Fields in order: title, filters, proposed name "kroout", default suffix "dat".
    const auto path = choosers_.export_file(
        {short_list ? "Save list of phases in short format" : "Save list of phases for summary processing",
         std::string(short_list ? "Short phase list (*.dat)" : "Summary-processing phase list (*.dat)") +
             ";;All files (*.*)",
         "kroout", "dat"});
    if (!path) return;
    write_export(*path, short_list ? short_phase_list_text(ws_.event, ws_.stations)
                                   : summary_phase_list_text(ws_.event, ws_.stations, ws_.travel_times.names));
}

void PhaseListWindow::export_hypo71() {
    // The folder is joined without a separator, so program_folder must end with one.
    const Hypo71StationCodes codes = load_hypo71_station_codes(ws_.context.settings.program_folder + "stations.71");
    const std::string event = event_key(ws_.event.event_id);
    const auto path = choosers_.export_file(
        {"Save list of phases for HYPO71", "Out Files (*.out);;All files (*.*)", event.empty() ? "phase.out" : event, ""});
    if (!path) return;
    write_export(*path, hypo71_phase_text(ws_.event, ws_.stations, ws_.travel_times.names, codes));
}

void PhaseListWindow::write_export(const std::string& path, const std::string& text) {
    if (Status s = write_file_atomically(path, text); !s)
        ws_.context.messenger->message_box("The list of phases was not written: " + s.message(), "", MessageIcon::Error,
                                           MessageButtons::Ok);
}

std::optional<std::string> PhaseListWindow::default_export_file(const ExportRequest& request) {
    QFileDialog dialog(this, qt(request.title), qt(ws_.context.settings.out_folder), qt(request.filters));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // An empty suffix leaves the name as typed.
    if (!request.suffix.empty()) dialog.setDefaultSuffix(qt(request.suffix));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.selectFile(qt(request.proposed_name));
    // Cancel or no selection yields nothing; otherwise the first selected file.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<std::string> PhaseListWindow::default_arr_file(bool for_saving) {
    QFileDialog dialog(this, for_saving ? "Save list of all phases" : "Load list of phases from file",
                       qt(ws_.context.settings.out_folder), "List of seismic phases (*.arr);;All files (*.*)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix("arr");
    if (for_saving) {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        // The event key is proposed as the name, with "arr" added when it has no suffix.
        dialog.selectFile(qt(event_key(ws_.event.event_id)));
    } else {
        // Loading accepts only an existing file.
        dialog.setFileMode(QFileDialog::ExistingFile);
    }
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<PhaseListWindow::EventChoice> PhaseListWindow::default_event() {
    EventPickerDialog dialog(ws_.database, ws_.event, ws_.context.ini, *ws_.context.messenger, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The chosen orid is what save_to_database takes for another event.
    return EventChoice{dialog.chosen_identifier(), dialog.chosen_comment(), dialog.chosen_orid()};
}

std::optional<std::string> PhaseListWindow::default_ims_file() {
    QFileDialog dialog(this, "Load list of phases in format IMS", qt(ws_.context.settings.ims_reb_path),
                       "Lists of seism. phases (REB) (*.txt);;All phases (*.*)");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setDefaultSuffix("txt");
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    return dialog.selectedFiles().front().toStdString();
}

std::optional<int> PhaseListWindow::default_ims_event(const ImsBulletin& bulletin) {
    ImsEventDialog dialog(bulletin, *ws_.context.messenger, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The caller range-checks this index against the bulletin's events.
    return dialog.chosen_event();
}

std::optional<int> PhaseListWindow::default_css_orid() {
    CssOriginPickerDialog dialog(ws_.database, ws_.context.ini, *ws_.context.messenger, this);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.chosen_orid();
}

}  // namespace kro
