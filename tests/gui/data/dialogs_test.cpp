// The dialogs of stations, files, channel lists, networks, the new event,
// the disk loop and the CSS 3.0 import, driven with keys and clicks on a
// private SQLite database.

#include <QApplication>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/build_main_frame.hpp"
#include "core/atomic_file.hpp"
#include "core/messenger.hpp"
#include "data/mseed_file.hpp"
#include "data/wfdisc_line.hpp"
#include "db/filelist.hpp"
#include "db/schema.hpp"
#include "db/stations.hpp"
#include "display/workstation.hpp"
#include "gui/data/data_commands.hpp"
#include "gui/data/disk_loop_dialog.hpp"
#include "gui/data/file_list_dialog.hpp"
#include "gui/data/foreign_format_commands.hpp"
#include "gui/data/networks_dialog.hpp"
#include "gui/data/new_event_dialog.hpp"
#include "gui/data/select_station_channel_dialog.hpp"
#include "gui/data/select_traces_dialog.hpp"
#include "gui/data/station_tree.hpp"
#include "gui/frame/main_frame.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

// Adds a station with its channels to SITE and SITECHAN: slots 0, 1, 2, ...
// (slot = 3 NGROUP + CHANINDEX - 3).
void add_station(Connection& c, const std::string& sta, int nindex, const std::vector<std::string>& chans,
                 double sps = 100.0) {
    SiteRow site;
    site.sta = sta;
    site.ngroups = 8;
    site.lat = 55.0;
    site.lon = 37.0;
    site.elev = 0.1;
    site.nindex = nindex;
    insert_site(c, site);
    for (std::size_t i = 0; i < chans.size(); ++i) {
        SiteChanRow row;
        row.sta = sta;
        row.chan = chans[i];
        row.sps = sps;
        // Channel i goes to NGROUP 1 + i/3 and CHANINDEX i%3, so slots follow the order of chans:
        // in the six-channel station BH (i=3) gets NGROUP 2, CHANINDEX 0, slot 3·2 + 0 − 3 = 3.
        row.ngroup = 1 + static_cast<int>(i) / 3;
        row.chanindex = static_cast<int>(i) % 3;
        insert_sitechan(c, row);
    }
}

void add_file(Connection& c, const std::string& sta, const std::string& ch, double tbegin, double tqty, double sps,
              const std::string& cpath) {
    // Every row is marked with creator TEST, data type 3 and offset 512; the file list dialog
    // shows the creator in its last column.
    FileListRow row;
    row.sta = sta;
    row.ch = ch;
    row.tbegin = tbegin;
    row.tqty = tqty;
    row.sps = sps;
    row.cpath = cpath;
    row.creater = "TEST";
    row.datatype = 3;
    row.foff = 512;
    insert_filelist(c, row);
}

// Collects the text of every column of each top-level row, top to bottom, so a whole list can be
// compared in one QCOMPARE; child rows are left out.
std::vector<QStringList> rows_of(const QTreeWidget& list) {
    std::vector<QStringList> rows;
    for (int i = 0; i < list.topLevelItemCount(); ++i) {
        QStringList cells;
        for (int c = 0; c < list.columnCount(); ++c) cells << list.topLevelItem(i)->text(c);
        rows.push_back(cells);
    }
    return rows;
}

QTreeWidgetItem* station_item(QTreeWidget& tree, const QString& root, const QString& station) {
    // Both lookups match case exactly; a missing root or a missing station gives null, which
    // callers check with QVERIFY.
    QTreeWidgetItem* r = find_root(tree, root, Qt::CaseSensitive);
    return r ? find_child(*r, station, Qt::CaseSensitive) : nullptr;
}

// Runs `action` on the modal dialog that the next exec() opens.
void on_next_modal(std::function<void(QWidget*)> action) {
    // A zero-delay single shot runs only once the event loop turns, which happens inside the
    // exec() the caller starts next, so the dialog is then the active modal widget; with no modal
    // widget up, the action is skipped.
    QTimer::singleShot(0, qApp, [action] {
        if (QWidget* w = QApplication::activeModalWidget()) action(w);
    });
}

// The label editor a tree opened with editItem().
QLineEdit* label_editor(QTreeWidget* tree) {
    // The item editor is created as a child of the viewport, so the first QLineEdit found there is
    // the open label editor; without one the run stops at once.
    QLineEdit* editor = tree->viewport()->findChild<QLineEdit*>();
    if (!editor) qFatal("no label editor is open");
    return editor;
}

void close_label_editor(QTreeWidget* tree) {
    // Escape cancels the edit, so the label keeps the name it was created with; processing events
    // lets the editor close before the next click.
    QTest::keyClick(label_editor(tree), Qt::Key_Escape);
    QCoreApplication::processEvents();
}

void type_field(QLineEdit* field, const QString& text) {
    field->setFocus();
    // Typing from position 0 writes over the field's template: "120000500" reads back as
    // 12:00:00.500 in the time field.
    field->setCursorPosition(0);
    QTest::keyClicks(field, text);
}

}  // namespace

class DialogsTest : public QObject {
    Q_OBJECT

    fs::path folder;
    // Records boxes, beeps and scripted answers instead of showing anything; reassigned in init so
    // each test starts with none.
    RecordingMessenger messenger;
    std::unique_ptr<AppContext> ctx;
    // Built on *ctx, which is why cleanup resets it before the context.
    std::unique_ptr<Workstation> ws;

    // The main connection, opened in init on a fresh SQLite file in the test folder.
    Connection& db() { return ws->database.main(); }

private Q_SLOTS:
    void init() {
        // One folder per process id under the temp directory, wiped first so each test starts with
        // an empty database, data folder and INI file.
        folder = fs::temp_directory_path() / ("kro-dialogs-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder / "data");
        messenger = RecordingMessenger{};
        ctx = std::make_unique<AppContext>(messenger);
        // The INI lives in the test folder, so keys the dialogs write (SELECT STATION, FILESLIST)
        // are read back from it and removed with it.
        ctx->ini.set_path((folder / "KRO.INI").string());
        ctx->settings.data_folder = (folder / "data").string();
        ws = std::make_unique<Workstation>(*ctx);
        db().open("Driver=SQLite3;Database=" + (folder / "main.sqlite").string() + ";");
        // The main tables are created on the empty file; if that fails, the test stops here.
        QVERIFY(create_schema(db(), SchemaKind::Main));
    }
    void cleanup() {
        // Order matters: the workstation goes before the context it was built on, and the folder
        // is removed last.
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    void mask_ticks_matching_channels() {
        struct Case {
            QString mask;
            std::vector<std::string> ticked;
        };
        // ? stands for exactly one character and * for any run, regardless of case: "bh?" ticks
        // the three three-letter BH channels but neither BH nor BHZ1.
        const std::vector<Case> cases = {
            {"bh?", {"BHZ", "BHN", "BHE"}},  // not BH, not BHZ1
            {"*z", {"BHZ", "SHZ"}},
            {"BH*", {"BHZ", "BHN", "BHE", "BH", "BHZ1"}},
        };
        // The six channels fill slots 0 to 5 in this order, so the ticked names come out in that
        // order.
        add_station(db(), "ABC", 1, {"BHZ", "BHN", "BHE", "BH", "BHZ1", "SHZ"});
        for (const Case& c : cases) {
            // Each expected list holds only that case's matches, so no tick from an earlier case
            // may remain after the reload.
            ws->reload_stations(1.0e9);
            SelectTracesDialog dialog(ws->stations, ctx->user_settings, ctx->ini, messenger, 0, {}, nullptr);
            // Every new dialog starts from "bh?", even after an earlier case ended on "*z" or
            // "BH*".
            QCOMPARE(dialog.last_mask(), QString("bh?"));
            // The mask dialog opens on the last mask; the test types its own.
            on_next_modal([&c](QWidget* w) {
                // Inside the lambda a failed QVERIFY returns only from the lambda, not from the
                // test slot.
                auto* mask_dialog = dynamic_cast<ChannelMaskDialog*>(w);
                QVERIFY(mask_dialog);
                // Selecting all first makes the typed mask replace the old one rather than extend
                // it.
                mask_dialog->field()->selectAll();
                QTest::keyClicks(mask_dialog->field(), c.mask);
                QTest::keyClick(mask_dialog->field(), Qt::Key_Return);
            });
            // The click opens the mask dialog with exec(); the queued action fills it and accepts
            // it with Return before the click returns.
            QTest::mouseClick(dialog.button("Select chennels by the sample"), Qt::LeftButton);
            std::vector<std::string> ticked;
            // The selection matrix of station 0 is read slot by slot, giving the slot names in
            // slot order.
            for (int slot = 0; slot < kChannelSlots; ++slot)
                if (ws->stations.selected(0, slot)) ticked.push_back(ws->stations.at(0).slots[slot].name);
            QCOMPARE(ticked, c.ticked);
            QCOMPARE(dialog.last_mask(), c.mask);
        }
    }

    void check_box_click_toggles_the_matrix() {
        add_station(db(), "ABC", 1, {"BHZ", "BHN", "BHE"});
        ws->reload_stations(1.0e9);
        SelectTracesDialog dialog(ws->stations, ctx->user_settings, ctx->ini, messenger, 0, {}, nullptr);
        dialog.show();
        QTreeWidget* list = dialog.channels();
        QCOMPARE(list->topLevelItemCount(), 3);
        // Column 1 shows the rate with three decimals: 100.0 sps reads 100.000.
        QCOMPARE(list->topLevelItem(0)->text(1), QString("100.000"));
        const QRect row = list->visualItemRect(list->topLevelItem(1));
        // A click 8 pixels inside the left edge of the second row hits its check box, which ticks
        // slot 1 of station 0 in the shared matrix and leaves slot 0 alone.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(row.left() + 8, row.center().y()));
        QVERIFY(ws->stations.selected(0, 1));
        QVERIFY(!ws->stations.selected(0, 0));
        // Clearing every mark also reaches the matrix: slot 1 is unticked again.
        QTest::mouseClick(dialog.button("Remove all marks"), Qt::LeftButton);
        QVERIFY(!ws->stations.selected(0, 1));
    }

    void set_this_time_for_all_stations() {
        add_station(db(), "ABC", 1, {"BHZ"});
        add_station(db(), "DEF", 2, {"BHZ"});
        add_station(db(), "GHI", 3, {"BHZ"});
        ws->reload_stations(1.0e9);
        // Station index 1 opens the dialog on DEF, the second station added.
        SelectTracesDialog dialog(ws->stations, ctx->user_settings, ctx->ini, messenger, 1, {}, nullptr);
        dialog.show();
        QCOMPARE(dialog.station_box()->title(), QString("DEF"));
        type_field(dialog.date_field(), "01032004");
        type_field(dialog.time_field(), "120000500");
        // The length is hours, minutes, seconds: "001000" is 00:10:00, the 600 seconds checked
        // below.
        type_field(dialog.length_field(), "001000");
        QCOMPARE(dialog.time_field()->text(), QString("12:00:00.500"));
        QTest::mouseClick(dialog.button("Set this time for all stations"), Qt::LeftButton);
        // 1 March 2004 at noon from "01032004" and "120000500", plus the half second of .500.
        const EpochTime expected = calendar_to_time(2004, 3, 1, 12, 0, 0) + 0.5;
        // All three stations, not just DEF, get the window.
        for (const CScreenFields& s : ws->stations.stations()) {
            QCOMPARE(window_start(s), expected);
            QCOMPARE(window_length(s), 600.0);
        }
        QVERIFY(messenger.boxes.empty());
    }

    void erroneous_start_time_keeps_the_dialog_open() {
        add_station(db(), "ABC", 1, {"BHZ"});
        ws->reload_stations(1.0e9);
        SelectTracesDialog dialog(ws->stations, ctx->user_settings, ctx->ini, messenger, 0, {}, nullptr);
        dialog.show();
        const EpochTime before = window_start(ws->stations.at(0));
        // Hour 35 is not a time of day, so the check behind Ok must reject it.
        dialog.time_field()->set_field_text("35:00:00.000");
        // The Ok button is found by its object name.
        QTest::mouseClick(dialog.findChild<QPushButton*>("Ok"), Qt::LeftButton);
        QVERIFY(dialog.isVisible());
        // The rejected time leaves the station's window start as it was.
        QCOMPARE(window_start(ws->stations.at(0)), before);
        QVERIFY(!messenger.boxes.empty());
        QCOMPARE(QString::fromStdString(messenger.boxes.front().text), QString("Erroneous time entered"));
    }

    void station_and_channel_needs_a_channel_item() {
        add_station(db(), "ABC", 1, {"BHZ", "BHN", "BHE"});
        ws->reload_stations(1.0e9);
        SelectStationChannelDialog dialog(ws->stations, ctx->ini, messenger, 0, -1, 1.0e9, 60.0, {}, nullptr);
        dialog.show();
        QTreeWidgetItem* station = station_item(*dialog.tree(), kAllStationsRoot, "ABC");
        QVERIFY(station);
        QCOMPARE(station->childCount(), 3);
        dialog.tree()->setCurrentItem(station);
        // A station item alone is not a choice: Ok beeps once, the dialog stays open and choice
        // stays empty.
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
        QCOMPARE(messenger.beeps, 1);
        QVERIFY(dialog.isVisible());
        QVERIFY(!dialog.choice());

        // child(2) is BHE, which add_station put in slot 2.
        dialog.tree()->setCurrentItem(station->child(2));
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
        QVERIFY(dialog.choice());
        QCOMPARE(dialog.choice()->station, 0);
        QCOMPARE(dialog.choice()->slot, 2);
        // Accepting stores the root label and the station name under SELECT STATION in the INI.
        QCOMPARE(ctx->ini.find("SELECT STATION", "GROUP NAME").value_or(""), std::string(kAllStationsRoot));
        QCOMPARE(ctx->ini.find("SELECT STATION", "STATION NAME").value_or(""), std::string("ABC"));
    }

    void file_list_rows_and_filters() {
        add_station(db(), "ABC", 1, {"BHZ", "BHN"});
        // 15 May 2004, 11:24:56.25; the quarter second shows as .250 in the list.
        const double t0 = calendar_to_time(2004, 5, 15, 11, 24, 56) + 0.25;
        add_file(db(), "ABC", "BHZ", t0, 59.999995, 100.0, "ABC/a.BHZ");
        add_file(db(), "ABC", "BHN", t0 + 100.0, 59.9, 0.5, "ABC/b.BHN");
        // A file of XYZ, which is not station 0 of this dialog, so it never appears.
        add_file(db(), "XYZ", "BHZ", t0, 10.0, 100.0, "XYZ/c.BHZ");
        ws->reload_stations(1.0e9);
        // A static flag shared by all dialogs; it is set here and again at the end so this test
        // neither depends on nor leaves behind a setting.
        FileListDialog::selected_channels_only = false;
        FileListDialog dialog(ws->database, ctx->settings, ctx->ini, ws->stations, 0, messenger, nullptr);
        dialog.show();
        const auto rows = rows_of(*dialog.list());
        QCOMPARE(rows.size(), std::size_t{2});
        // Rows come latest first. BHN starts 100 s later at 11:26:36.250, 59.9 s shows as
        // 00:00:59.9000 and 0.5 sps as 0.500; below, 59.999995 s rounds to 00:01:0.0000 and 100
        // sps shows as 100.
        QCOMPARE(rows[0], (QStringList{"15/05/2004 11:26:36.250", "00:00:59.9000", "0.500", "ABC/b.BHN", "TEST"}));
        QCOMPARE(rows[1], (QStringList{"15/05/2004 11:24:56.250", "00:01:0.0000", "100", "ABC/a.BHZ", "TEST"}));

        // Ticked with no channel of the station selected: nothing; with BHZ
        // selected: its file.
        QTest::mouseClick(dialog.selected_only(), Qt::LeftButton);
        QCOMPARE(dialog.list()->topLevelItemCount(), 0);
        QVERIFY(FileListDialog::selected_channels_only);
        // Slot 0 of ABC is BHZ; requery rebuilds the list from the matrix, so only a.BHZ is left.
        ws->stations.set_selected(0, 0, true);
        dialog.requery();
        QCOMPARE(dialog.list()->topLevelItemCount(), 1);
        QCOMPARE(dialog.list()->topLevelItem(0)->text(3), QString("ABC/a.BHZ"));
        QTest::mouseClick(dialog.selected_only(), Qt::LeftButton);

        // Files that start between the two fields.
        dialog.from_field()->setDateTime(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t0) + 50, Qt::UTC));
        // Bounds are t0+50 and t0+500 in whole seconds, UTC: BHN's start at t0+100 lies inside,
        // BHZ's at t0 does not.
        dialog.to_field()->setDateTime(QDateTime::fromSecsSinceEpoch(static_cast<qint64>(t0) + 500, Qt::UTC));
        QTest::mouseClick(dialog.show_between(), Qt::LeftButton);
        QCOMPARE(dialog.list()->topLevelItemCount(), 1);
        QCOMPARE(dialog.list()->topLevelItem(0)->text(3), QString("ABC/b.BHN"));

        // "Ok" without a selected row does nothing; with one it gives the window.
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
        // With no current row, Ok leaves the dialog open.
        QVERIFY(dialog.isVisible());
        dialog.list()->setCurrentItem(dialog.list()->topLevelItem(0));
        QTest::mouseClick(dialog.ok_button(), Qt::LeftButton);
        QVERIFY(dialog.result());
        QCOMPARE(dialog.result()->start, t0 + 100.0);
        // The file holds 59.9 s, yet the window given back lasts 59.0 s; its start is the file's
        // start.
        QCOMPARE(dialog.result()->duration, 59.0);
        // Accepting writes HDRSIZE under FILESLIST into the INI.
        QVERIFY(ctx->ini.find("FILESLIST", "HDRSIZE"));
        FileListDialog::selected_channels_only = false;
    }

    void create_new_group_numbering_and_no_duplicate_members() {
        add_station(db(), "ABC", 1, {"BHZ"});
        add_station(db(), "DEF", 2, {"BHZ"});
        ws->reload_stations(1.0e9);
        // Two groups are set by hand; the second already has DEF as a member.
        ws->stations.groups() = {{"Group of stations 1", {}}, {"North", {"DEF"}}};
        NetworksDialog dialog(ws->stations, db(), messenger, nullptr);
        dialog.show();
        // Each creation opens a label editor on the new group, which must be closed before the
        // next click.
        QTest::mouseClick(dialog.button("Create new group"), Qt::LeftButton);
        close_label_editor(dialog.groups());  // leave the label as it is
        QTest::mouseClick(dialog.button("Create new group"), Qt::LeftButton);
        close_label_editor(dialog.groups());
        QStringList names;
        for (int i = 0; i < dialog.groups()->topLevelItemCount(); ++i)
            names << dialog.groups()->topLevelItem(i)->text(0);
        // New groups follow the existing ones: the first is numbered 2, after the existing Group
        // of stations 1, and the next 3.
        QCOMPARE(names, (QStringList{"Group of stations 1", "North", "Group of stations 2", "Group of stations 3"}));

        // ">>" twice with ABC onto North (selected through its member): one new
        // member.
        dialog.stations()->setCurrentRow(0);
        // The current item is DEF, a member row, so >> works on its parent group North.
        dialog.groups()->setCurrentItem(dialog.groups()->topLevelItem(1)->child(0));
        QTest::mouseClick(dialog.button(">>"), Qt::LeftButton);
        // The second >> adds nothing, as ABC is already a member: the list stays DEF, ABC and the
        // tree shows two children.
        QTest::mouseClick(dialog.button(">>"), Qt::LeftButton);
        QCOMPARE(dialog.editor().groups()[1].members, (std::vector<std::string>{"DEF", "ABC"}));
        QCOMPARE(dialog.groups()->topLevelItem(1)->childCount(), 2);

        // "<<" on a group root beeps.
        dialog.groups()->setCurrentItem(dialog.groups()->topLevelItem(0));
        // The beep count so far, so that exactly one more beep can be checked.
        const int beeps = messenger.beeps;
        QTest::mouseClick(dialog.button("<<"), Qt::LeftButton);
        QCOMPARE(messenger.beeps, beeps + 1);
    }

    void networks_save_rewrites_the_table_in_one_transaction() {
        add_station(db(), "ABC", 1, {"BHZ"});
        NetworkRow old;
        old.netname = "Old";
        // A list of members, each followed by ";"; the reload turns this row into the one group
        // checked next.
        old.netlist = "ABC;";
        insert_network(db(), old);
        ws->reload_stations(1.0e9);
        QCOMPARE(ws->stations.groups().size(), std::size_t{1});
        // Each table row as name=list, in the order read_network_lists gives them.
        auto names_in_table = [this] {
            std::vector<std::string> names;
            for (const NetworkRow& r : read_network_lists(db()))
                names.push_back(r.netname.value_or("") + "=" + r.netlist.value_or(""));
            return names;
        };
        {
            // The dialog lives only in this block; the table is read after it is gone.
            NetworksDialog dialog(ws->stations, db(), messenger, nullptr);
            QTest::mouseClick(dialog.button("Create new group"), Qt::LeftButton);
            close_label_editor(dialog.groups());
            dialog.stations()->setCurrentRow(0);
            QTest::mouseClick(dialog.button(">>"), Qt::LeftButton);
            QTest::mouseClick(dialog.button("Save"), Qt::LeftButton);
            // Save accepts the dialog.
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        }
        // The old row stays, and the new group is stored with ABC in the same ";"-ended form.
        QCOMPARE(names_in_table(), (std::vector<std::string>{"Old=ABC;", "Group of stations 1=ABC;"}));

        // A refused insert rolls the whole rewrite back: the table keeps its rows.
        db().execute(
            "CREATE TRIGGER refuse BEFORE INSERT ON NETWORKS WHEN "
            "NEW.NETNAME='Bad' "
            "BEGIN SELECT RAISE(ABORT, 'refused'); END");
        {
            // The trigger aborts inserting a group named Bad, so Save fails while writing the
            // rows.
            NetworksDialog dialog(ws->stations, db(), messenger, nullptr);
            QTest::mouseClick(dialog.button("Create new group"), Qt::LeftButton);
            QLineEdit* editor = label_editor(dialog.groups());
            // Selecting all first makes "Bad" replace the proposed group name.
            editor->selectAll();
            QTest::keyClicks(editor, "Bad");
            QTest::keyClick(editor, Qt::Key_Return);
            QCoreApplication::processEvents();  // the delegate commits the label
                                                // queued
            QCOMPARE(dialog.editor().groups().back().name, std::string("Bad"));
            // Earlier boxes are dropped so only the box from Save is counted.
            messenger.boxes.clear();
            QTest::mouseClick(dialog.button("Save"), Qt::LeftButton);
            QCOMPARE(messenger.boxes.size(), std::size_t{1});
            // One error box reports the refused save; the dialog does not accept.
            QCOMPARE(messenger.boxes[0].icon, MessageIcon::Error);
        }
        // After the refused save the table still holds exactly the two rows of the first save.
        QCOMPARE(names_in_table(), (std::vector<std::string>{"Old=ABC;", "Group of stations 1=ABC;"}));
    }

    void new_event_with_an_existing_identifier_is_refused() {
        // An ORIGIN row holding only an EVENTID, for the dialog to collide with.
        db().execute("insert into ORIGIN (EVENTID) values ('20040515112456')");
        NewEventDialog dialog(ws->database, ws->event, ctx->notifier, messenger, nullptr);
        dialog.show();
        // The dialog proposes an identifier of 14 characters.
        QCOMPARE(dialog.identifier()->text().size(), 14);
        dialog.identifier()->clear();
        QTest::keyClicks(dialog.identifier(), "20040515112456");
        // Return in the identifier field submits the dialog.
        QTest::keyClick(dialog.identifier(), Qt::Key_Return);
        QVERIFY(dialog.isVisible());
        QCOMPARE(QString::fromStdString(messenger.boxes.back().text), QString("This identifier already exists"));
        // The refused identifier is not given to the current event.
        QVERIFY(ws->event.event_id.empty());

        dialog.identifier()->clear();
        QTest::keyClicks(dialog.identifier(), "20040515112457");
        QTest::keyClicks(dialog.comment(), "aftershock");
        // Return after typing the comment accepts with both values.
        QTest::keyClick(dialog.identifier(), Qt::Key_Return);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        // The identifier is stored padded with six spaces: 14 digits plus 6 gives 20 characters.
        QCOMPARE(ws->event.event_id, std::string("20040515112457      "));
        QCOMPARE(ws->event.comment, std::string("aftershock"));
    }

    void disk_loop_removes_files_and_rows() {
        add_station(db(), "ABC", 1, {"BHZ"});
        ws->reload_stations(1.0e9);
        const fs::path data = folder / "data";
        // A non-empty folder with a file's name, whose deletion fails.
        fs::create_directories(data / "ABC" / "locked.BHZ");  // a non-empty folder: cannot be deleted
        std::ofstream(data / "ABC" / "locked.BHZ" / "inside") << "x";
        std::ofstream(data / "ABC" / "plain.BHZ") << "x";
        // Rows at 3000, 2000 and 1000 s; gone.BHZ has no file on disk at all.
        add_file(db(), "ABC", "BHZ", 3000.0, 60.0, 100.0, "ABC/plain.BHZ");
        add_file(db(), "ABC", "BHZ", 2000.0, 60.0, 100.0, "ABC/locked.BHZ");
        add_file(db(), "ABC", "BHZ", 1000.0, 60.0, 100.0, "ABC/gone.BHZ");

        DiskLoopDialog dialog(db(), data.string(), ws->stations, ctx->ini, messenger, nullptr);
        dialog.show();
        // The interval box starts unchecked, so the file list is in use.
        QVERIFY(!dialog.interval_box()->isChecked());
        dialog.tree()->setCurrentItem(station_item(*dialog.tree(), kAllStationsRoot, "ABC"));
        QCOMPARE(dialog.files()->topLevelItemCount(), 3);
        // Latest first: 3000 s after the epoch shows as 01/01/1970 00:50:00.
        QCOMPARE(dialog.files()->topLevelItem(0)->text(0), QString("01/01/1970 00:50:00"));
        // Here 60 s shows with three decimals, 00:01:0.000, and the rate as 100.000.
        QCOMPARE(dialog.files()->topLevelItem(0)->text(1), QString("00:01:0.000"));
        QCOMPARE(dialog.files()->topLevelItem(0)->text(2), QString("100.000"));
        QTest::mouseClick(dialog.button("Select all files"), Qt::LeftButton);
        QTest::mouseClick(dialog.button("Remove"), Qt::LeftButton);

        // plain.BHZ is gone from disk.
        QVERIFY(!fs::exists(data / "ABC" / "plain.BHZ"));
        // gone.BHZ, already missing, loses its row like plain.BHZ; only locked.BHZ, whose deletion
        // failed, keeps its list entry and its FILELIST row.
        QCOMPARE(rows_of(*dialog.files()).size(), std::size_t{1});
        QCOMPARE(dialog.files()->topLevelItem(0)->text(3), QString("ABC/locked.BHZ"));
        QCOMPARE(read_filelist(db(), filelist_of_station("ABC")).size(), std::size_t{1});
        // One warning box for the one failed deletion.
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
        QCOMPARE(messenger.boxes[0].icon, MessageIcon::Warning);
        QVERIFY(messenger.boxes[0].text.starts_with("Error deleting file  "));
        QCOMPARE(dialog.status_line()->text(), QString());

        // The interval check box disables the list and its buttons.
        QTest::mouseClick(dialog.interval_box(), Qt::LeftButton);
        // Checked, the interval box disables the file list and its buttons and enables the
        // interval fields.
        QVERIFY(!dialog.files()->isEnabled());
        QVERIFY(!dialog.button("Select all files")->isEnabled());
        QVERIFY(dialog.from_field()->isEnabled());
    }

    void css_import_builds_one_pane_per_channel() {
        const fs::path css = fs::path(KRO_SHARED_DATA_DIR) / "css";
        // The test is skipped when the shared data folder lacks the CSS sample.
        if (!fs::exists(css / "test_css.wfdisc")) QSKIP("no shared CSS 3.0 data");
        // Both stations use the three HH channels at 80 sps, matching the sample's stations.
        add_station(db(), "TESTbe", 1, {"HHZ", "HHE", "HHN"}, 80.0);
        add_station(db(), "TESTle", 2, {"HHZ", "HHE", "HHN"}, 80.0);
        ws->reload_stations(1.0e9);
        // The inventory as the wfdisc lines give it.
        std::vector<std::tuple<std::string, std::string, double, double>> expected;
        std::ifstream in(css / "test_css.wfdisc");
        for (std::string line; std::getline(in, line);)
            if (const auto w = parse_wfdisc_line(line)) expected.emplace_back(w->sta, w->chan, w->time, w->endtime);

        QtMessenger quiet;
        // The frame gets its own unattended messenger; the recording messenger of the context is
        // what the checks read.
        quiet.set_unattended(true);
        const auto frame_owner = build_main_frame(*ctx, quiet, ws.get());
        MainFrame& frame = *frame_owner;
        frame.resize(1200, 900);
        frame.show();
        frame.waveforms().show();
        QVERIFY(frame.family<DataCommands>());
        frame.family<DataCommands>()->import_css_folder(css.string());
        QVERIFY(messenger.boxes.empty());
        const auto& panes = frame.waveforms().panes();
        // One pane per wfdisc line, in the same order.
        QCOMPARE(panes.size(), expected.size());
        // The stack area is shared equally: its height divided by the pane count, in integer
        // division.
        const int h = frame.waveforms().stack_area()->height() / static_cast<int>(expected.size());
        for (std::size_t i = 0; i < panes.size(); ++i) {
            const auto& [sta, chan, t1, t2] = expected[i];
            // Panes are named D0, D1, ... by position.
            QCOMPARE(panes[i]->name(), QString("D%1").arg(i));
            QCOMPARE(panes[i]->channel().sta, sta);
            QCOMPARE(panes[i]->channel().chan, chan);
            QCOMPARE(panes[i]->view().span_start, t1);
            // Each pane's view spans from the line's time to its endtime.
            QCOMPARE(panes[i]->view().span_length, t2 - t1);
            QCOMPARE(panes[i]->height(), h);
            QVERIFY(!panes[i]->data().blocks().empty());  // read back from the file store
        }
        // The import writes one FILELIST row per wfdisc line.
        QCOMPARE(read_filelist(db(), {}).size(), expected.size());
        // A second import replaces the rows of the mixed-case stations (stored upper-cased).
        frame.family<DataCommands>()->import_css_folder(css.string());
        // The second import leaves the row and pane counts unchanged, so no duplicates are added.
        QCOMPARE(read_filelist(db(), {}).size(), expected.size());
        QCOMPARE(frame.waveforms().panes().size(), expected.size());
    }

    void mseed_import_then_save_the_panes_as_mseed() {
        const fs::path mseed = fs::path(KRO_SHARED_DATA_DIR) / "mseed";
        if (!fs::exists(mseed / "gaps.mseed")) QSKIP("no shared MiniSEED data");
        add_station(db(), "HGN", 1, {"BHZ"}, 40.0);
        // The two stations of the MiniSEED samples, each with its one channel and rate.
        add_station(db(), "BGLD", 2, {"EHE"}, 200.0);
        ws->reload_stations(1.0e9);
        QtMessenger quiet;
        quiet.set_unattended(true);
        const auto frame_owner = build_main_frame(*ctx, quiet, ws.get());
        MainFrame& frame = *frame_owner;
        frame.resize(1200, 900);
        frame.show();
        frame.waveforms().show();
        ForeignFormatCommands* commands = frame.family<ForeignFormatCommands>();
        QVERIFY(commands);
        // Both files are imported in one call.
        commands->import_paths({(mseed / "gaps.mseed").string(), (mseed / "test.mseed").string()});
        QVERIFY(messenger.boxes.empty());
        const auto& panes = frame.waveforms().panes();
        QCOMPARE(panes.size(), std::size_t{2});
        // The BGLD pane may be either of the two, so it is picked by station name.
        const TracePane* gaps = panes[0]->channel().sta == "BGLD" ? panes[0] : panes[1];
        QCOMPARE(gaps->data().count(), std::size_t{4});  // the four gap-free runs

        // The active panes written as MiniSEED read back block for block.
        QVERIFY(frame.dispatcher().dispatch(Receiver::Waveform, 33207));
        const fs::path out = folder / "saved";
        fs::create_directories(out);
        std::vector<std::string> written;
        // Fills written with the path of each file saved; a failed status stops the test with its
        // message.
        const Status saved = commands->save_active_panes(out.string(), written);
        QVERIFY2(saved.ok(), saved.message().c_str());
        QCOMPARE(written.size(), std::size_t{2});
        for (const std::string& path : written) {
            std::string bytes;
            QVERIFY(read_whole_file(path, bytes));
            MseedContent back;
            QVERIFY(read_mseed(bytes, back));
            const std::string name = fs::path(path).filename().string();
            // A file whose name starts with BGLD.EHE. belongs to the BGLD pane, any other to the
            // remaining one.
            const TracePane* pane = name.starts_with("BGLD.EHE.") ? gaps : (gaps == panes[0] ? panes[1] : panes[0]);
            QCOMPARE(back.runs.size(), pane->data().count());
            for (std::size_t i = 0; i < back.runs.size(); ++i) {
                QCOMPARE(back.runs[i].samples, pane->data().block(i).samples);
                // Samples must match exactly; start times only to within a microsecond.
                QVERIFY(std::fabs(back.runs[i].start - pane->data().block(i).start) < 1e-6);
            }
        }
        // The BGLD pane's file is written first.
        QCOMPARE(fs::path(written[0]).filename().string().substr(0, 9), std::string("BGLD.EHE."));
    }

    void channels_missing_from_the_station_table_are_added_from_metadata() {
        const fs::path mseed = fs::path(KRO_SHARED_DATA_DIR) / "mseed";
        if (!fs::exists(mseed / "two_channels.mseed")) QSKIP("no shared MiniSEED data");
        QtMessenger quiet;
        quiet.set_unattended(true);
        const auto frame_owner = build_main_frame(*ctx, quiet, ws.get());
        MainFrame& frame = *frame_owner;
        frame.resize(1200, 900);
        frame.show();
        frame.waveforms().show();
        ForeignFormatCommands* commands = frame.family<ForeignFormatCommands>();
        // The recording messenger answers No to the first question it is asked.
        messenger.script_answers({MessageAnswer::No});
        commands->import_paths({(mseed / "two_channels.mseed").string()});
        // Two boxes: a Yes/No question listing the missing channels one per line, then a message
        // about them; after No, no pane is built.
        QCOMPARE(messenger.boxes.size(), std::size_t{2});
        QCOMPARE(messenger.boxes[0].buttons, MessageButtons::YesNo);
        QVERIFY(messenger.boxes[0].text.find("BW.UH3..EHE\nBW.UH3..EHZ") != std::string::npos);
        QVERIFY(messenger.boxes[1].text.find("Channels the station table does not hold") != std::string::npos);
        QVERIFY(frame.waveforms().panes().empty());

        // Both channels from a StationXML document, then the import again.
        std::string channels;
        // Two Channel elements that differ only in their code.
        for (const char* chan : {"EHE", "EHZ"})
            channels += std::string("<Channel code=\"") + chan +
                        "\" locationCode=\"\"><Latitude>48.16</Latitude><Longitude>11.27</Longitude>"
                        "<SampleRate>200</SampleRate><Response><InstrumentSensitivity><Value>4e8</Value>"
                        "<Frequency>1</Frequency><InputUnits><Name>M/S</Name></InputUnits></InstrumentSensitivity>"
                        "<Stage number=\"1\"><PolesZeros><PzTransferFunctionType>LAPLACE (RADIANS/SECOND)"
                        "</PzTransferFunctionType><NormalizationFactor>1</NormalizationFactor><Zero number=\"0\">"
                        "<Real>0</Real><Imaginary>0</Imaginary></Zero><Pole number=\"1\"><Real>-4.44</Real>"
                        "<Imaginary>0</Imaginary></Pole></PolesZeros></Stage></Response></Channel>";
        const fs::path xml = folder / "uh3.xml";
        std::ofstream(xml) << "<FDSNStationXML xmlns=\"http://www.fdsn.org/xml/station/1\"><Network code=\"BW\">"
                              "<Station code=\"UH3\">" + channels + "</Station></Network></FDSNStationXML>";
        // Both channels are added from the document; the reload makes the station set see them.
        QVERIFY(commands->add_metadata(xml.string()));
        ws->reload_stations(1.0e9);
        messenger.boxes.clear();
        commands->import_paths({(mseed / "two_channels.mseed").string()});
        // The import now runs with no boxes and builds one pane per channel of UH3.
        QVERIFY(messenger.boxes.empty());
        QCOMPARE(frame.waveforms().panes().size(), std::size_t{2});
        QCOMPARE(frame.waveforms().panes()[0]->channel().sta, std::string("UH3"));
    }

    void redraw_shows_the_selection_matrix_with_each_stations_window() {
        add_station(db(), "ABC", 1, {"BHZ", "BHN", "BHE"});
        add_station(db(), "DEF", 2, {"BHZ"});
        ws->reload_stations(1.0e9);
        // Ticks ABC slot 1, BHN, and DEF slot 0, BHZ; each station then gets its own window.
        ws->stations.set_selected(0, 1, true);
        ws->stations.set_selected(1, 0, true);
        set_window(ws->stations.at(0), 1000.0, 120.0);
        set_window(ws->stations.at(1), 5000.0, 30.0);
        QtMessenger quiet;
        quiet.set_unattended(true);
        const auto frame_owner = build_main_frame(*ctx, quiet, ws.get());
        MainFrame& frame = *frame_owner;
        frame.resize(1000, 800);
        frame.show();
        // Running command 32771 of the waveform receiver builds one pane per ticked channel.
        QVERIFY(frame.run_command(Receiver::Waveform, 32771));
        const auto& panes = frame.waveforms().panes();
        QCOMPARE(panes.size(), std::size_t{2});
        // Sort order 0: the larger NINDEX first.
        QCOMPARE(panes[0]->channel().sta, std::string("DEF"));
        // Each pane takes the window of its own station: DEF's starts at 5000 s.
        QCOMPARE(panes[0]->view().span_start, 5000.0);
        QCOMPARE(panes[1]->channel().chan, std::string("BHN"));
        // ABC's BHN pane spans ABC's 120 s window.
        QCOMPARE(panes[1]->view().span_length, 120.0);
    }
};

}  // namespace kro

// QTEST_MAIN creates the QApplication and runs each private slot, calling init before and cleanup
// after every test.
QTEST_MAIN(kro::DialogsTest)
#include "dialogs_test.moc"
