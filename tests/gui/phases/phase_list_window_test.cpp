// The phase-list window on a workstation without a database: rows, state
// images, the included toggle, in-place edits, header sorts, the delete,
// clear and .arr commands, and the column widths kept in KRO.INI.

#include <QHeaderView>
#include <QLineEdit>
#include <QtTest>
#include <filesystem>

#include "core/atomic_file.hpp"
#include "core/time.hpp"
#include "display/command_dispatcher.hpp"
#include "display/workstation.hpp"
#include "gui/location/phase_set_editor_dialog.hpp"
#include "gui/phases/get_arrivals_dialog.hpp"
#include "gui/phases/phase_list_window.hpp"
#include "phases/phase_list_rows.hpp"
#include "phases/phase_sets.hpp"

namespace kro {

// init gives each of three stations one HHZ channel and inserts three picks: Pg at FUR and ABC,
// and a predicted Sg at O'B; tests see row i of the list as phase_at(i).
class PhaseListWindowTest : public QObject {
    Q_OBJECT

    RecordingMessenger messenger;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    CommandDispatcher dispatcher;
    std::unique_ptr<PhaseListWindow> window;
    std::filesystem::path folder;
    // Reference time; every pick is placed a few seconds after it.
    const double t0 = calendar_to_time(2021, 6, 12, 3, 17, 50.0);

    // Always channel 0; the phase index is looked up by name in the workstation's phase-name
    // table.
    SEISMIC_PHASE pick(int station, const char* phase, double t) {
        SEISMIC_PHASE p;
        p.station_index = station;
        p.channel_index = 0;
        p.phase_index = ws->travel_times.names.phase_index(phase);
        p.set_time(t);
        return p;
    }
    QString text(int row, PhaseColumn column) {
        return window->list()->topLevelItem(row)->text(static_cast<int>(column));
    }
    // Clicks x_in_cell pixels from the left of the cell, at its vertical centre; in the Station
    // column 8 pixels lands on the state image and 60 on the text.
    void click(int row, int x_in_cell, Qt::MouseButton button, PhaseColumn column = PhaseColumn::Station) {
        QTreeWidget* list = window->list();
        const QRect cell = list->visualRect(list->model()->index(row, static_cast<int>(column)));
        QTest::mouseClick(list->viewport(), button, {}, QPoint(cell.left() + x_in_cell, cell.center().y()));
    }

private Q_SLOTS:
    // The window is shown and exposed before the picks arrive, so visualRect and the clicks work;
    // notify_picks_changed is what fills the list.
    void init() {
        folder = std::filesystem::temp_directory_path() / ("kro-phase-list-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        ws = std::make_unique<Workstation>(*ctx);
        for (const char* name : {"FUR", "ABC", "O'B"}) {
            CScreenFields& s = ws->stations.add_station(0);
            s.name = name;
            s.slots[0].name = "HHZ";
        }
        // Only Pg has a curve, so Sg picks cannot be included.
        ws->travel_times.names.set_curve_available(ws->travel_times.names.phase_index("Pg"), true);
        window = std::make_unique<PhaseListWindow>(*ws, dispatcher);
        window->register_commands();
        window->resize(1000, 300);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        ws->event.picks.insert_phase(pick(0, "Pg", t0 + 2));
        ws->event.picks.insert_phase(pick(1, "Pg", t0 + 1));
        SEISMIC_PHASE predicted = pick(2, "Sg", t0 + 5);
        // own = 0 marks the pick as predicted, which shows a different state image.
        predicted.own = 0;
        ws->event.picks.insert_phase(predicted);
        ctx->notifier.notify_picks_changed();
    }
    void cleanup() {
        window.reset();
        ws.reset();
        ctx.reset();
        std::filesystem::remove_all(folder);
    }

    void refills_when_the_picks_change() {
        QTreeWidget* list = window->list();
        QCOMPARE(list->columnCount(), kPhaseListColumns);
        QCOMPARE(list->headerItem()->text(10), QString("Dist. to epicenter(degr.)"));
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(text(0, PhaseColumn::Station), QString("ABC"));
        QCOMPARE(text(2, PhaseColumn::Station), QString("O'B"));
        // Row 0 is ABC's pick at t0 + 1, shown as clock time with hundredths followed by day,
        // month and year.
        QCOMPARE(text(0, PhaseColumn::Time), QString("03:17:51.00 12/06/2021"));
        const QImage predicted = list->topLevelItem(2)->icon(0).pixmap(13).toImage();
        const QImage excluded = list->topLevelItem(0)->icon(0).pixmap(13).toImage();
        // The predicted pick and an excluded analyst pick must have different images.
        QVERIFY(predicted != excluded);
    }

    void image_click_toggles_included_only_when_the_curve_is_loaded() {
        const QImage before = window->list()->topLevelItem(0)->icon(0).pixmap(13).toImage();
        // Two clicks on the image toggle included from 0 to 1 and back, changing the image each
        // time.
        click(0, 8, Qt::LeftButton);
        QCOMPARE(ws->event.picks.phase_at(0)->included, 1);
        QVERIFY(window->list()->topLevelItem(0)->icon(0).pixmap(13).toImage() != before);
        click(0, 8, Qt::LeftButton);
        QCOMPARE(ws->event.picks.phase_at(0)->included, 0);
        click(2, 8, Qt::LeftButton);  // Sg has no curve loaded
        QCOMPARE(ws->event.picks.phase_at(2)->included, 0);
        QCOMPARE(ws->event.picks.phase_at(2)->own, 1);  // the click makes the mark the analyst's
        click(1, 60, Qt::LeftButton);  // on the text, not the image
        QCOMPARE(ws->event.picks.phase_at(1)->included, 0);
    }

    void right_click_edits_only_the_allowed_columns() {
        // Station is not editable: begin_edit refuses and beeps once.
        QVERIFY(!window->begin_edit(0, static_cast<int>(PhaseColumn::Station)));
        QCOMPARE(messenger.beeps, 1);
        QVERIFY(window->begin_edit(0, static_cast<int>(PhaseColumn::Mb)));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        qobject_cast<QLineEdit*>(editor)->setText("4.25");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(ws->event.picks.phase_at(0)->mb, 4.25f);  // the editor commits queued
        // The cell shows one decimal, so the stored 4.25 displays as 4.2.
        QCOMPARE(text(0, PhaseColumn::Mb), QString("4.2"));
        QVERIFY(window->begin_edit(0, static_cast<int>(PhaseColumn::Azimuth)));
        editor = QApplication::focusWidget();
        // Text that is not a number beeps, leaves azimuth_valid 0 and an empty cell; the final
        // count checks that no second beep follows.
        qobject_cast<QLineEdit*>(editor)->setText("north");
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(messenger.beeps, 2);
        QCOMPARE(ws->event.picks.phase_at(0)->azimuth_valid, 0);
        QCOMPARE(text(0, PhaseColumn::Azimuth), QString(""));
        QCOMPARE(messenger.beeps, 2);
    }

    void header_click_sorts() {
        // The signal is emitted directly; sorting by station puts ABC before FUR, and sorting by
        // time keeps FUR second, between t0 + 1 and t0 + 5.
        window->list()->header()->sectionClicked(static_cast<int>(PhaseColumn::Station));
        QCOMPARE(text(0, PhaseColumn::Station), QString("ABC"));
        QCOMPARE(text(1, PhaseColumn::Station), QString("FUR"));
        window->list()->header()->sectionClicked(static_cast<int>(PhaseColumn::Time));
        QCOMPARE(text(1, PhaseColumn::Station), QString("FUR"));
        QCOMPARE(ws->event.picks.count(), 3);  // sorting leaves the list alone
    }

    void delete_and_clear_commands() {
        // Row 1 is FUR's Pg at station 0, so find_phase must then find nothing and the current
        // item moves to row 0.
        window->list()->topLevelItem(1)->setSelected(true);
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 33036));
        QCOMPARE(ws->event.picks.count(), 2);
        QCOMPARE(window->list()->topLevelItemCount(), 2);
        QVERIFY(!ws->event.picks.find_phase(0, 0, ws->travel_times.names.phase_index("Pg")));
        QCOMPARE(window->list()->currentItem(), window->list()->topLevelItem(0));
        // Command 32783 clears every pick and every row.
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 32783));
        QCOMPARE(ws->event.picks.count(), 0);
        QCOMPARE(window->list()->topLevelItemCount(), 0);
    }

    void arr_save_load_and_add() {
        const std::string path = (folder / "list.arr").string();
        // The chooser ignores its flag and gives the same path for saving and loading.
        window->choosers().arr_file = [&](bool) { return std::optional<std::string>(path); };
        // Save with 32715, clear with 32783, load back with 32719: all three rows return.
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 32715));
        QVERIFY(std::filesystem::exists(path));
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 32783));
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 32719));
        QCOMPARE(window->list()->topLevelItemCount(), 3);
        // Adding the same file again with 32729 keeps three rows, since equal picks replace one
        // another.
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 32729));
        QCOMPARE(window->list()->topLevelItemCount(), 3);  // the same picks replace themselves
        window->choosers().arr_file = [&](bool) { return std::optional<std::string>((folder / "none.arr").string()); };
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 32719));
        QCOMPARE(window->list()->topLevelItemCount(), 3);  // an unreadable file changes nothing
        QVERIFY(!messenger.boxes.empty());
    }

    void side_format_exports_write_the_chosen_file_or_say_why_not() {
        for (const int id : {33125, 33161, 33055}) {
            const std::string path = (folder / ("kroout-" + std::to_string(id) + ".dat")).string();
            std::string proposed;
            window->choosers().export_file = [&](const PhaseListWindow::ExportRequest& r) {
                proposed = r.proposed_name;
                return std::optional<std::string>(path);
            };
            // Cleared for each id, so the box counts below belong to that command alone.
            messenger.boxes.clear();
            QVERIFY(dispatcher.dispatch(Receiver::PhaseList, id));
            std::string written;
            QVERIFY(read_whole_file(path, written).ok());
            if (id == 33055) {
                QCOMPARE(proposed, std::string("phase.out"));  // no event identifier yet
                // 33055 writes 81 bytes for each of the two Pg picks; the predicted Sg pick writes
                // nothing.
                QCOMPARE(written.size(), std::size_t(2 * 81));  // a card for each Pg pick
            } else {
                QCOMPARE(proposed, std::string("kroout"));
                // The other two exports end with their own closing lines.
                QVERIFY(written.ends_with(id == 33125 ? "@@@@\n" : "KKK\n"));
            }
            QVERIFY(messenger.boxes.empty());
            // A folder that does not exist: a message, nothing written.
            const std::string nowhere = (folder / "no-such-folder" / "kroout.dat").string();
            window->choosers().export_file = [&](const PhaseListWindow::ExportRequest&) {
                return std::optional<std::string>(nowhere);
            };
            // A folder that does not exist: exactly one box saying nothing was written, and no
            // file.
            QVERIFY(dispatcher.dispatch(Receiver::PhaseList, id));
            QCOMPARE(messenger.boxes.size(), std::size_t(1));
            QVERIFY(messenger.boxes[0].text.find("The list of phases was not written") != std::string::npos);
            QVERIFY(!std::filesystem::exists(nowhere));
            // Cancelled: nothing happens.
            window->choosers().export_file = [](const PhaseListWindow::ExportRequest&) {
                return std::optional<std::string>();
            };
            // A cancelled choice adds no box, so the count stays at one.
            QVERIFY(dispatcher.dispatch(Receiver::PhaseList, id));
            QCOMPARE(messenger.boxes.size(), std::size_t(1));
        }
    }

    void database_commands_without_a_connection_say_so() {
        // Each database command shows one box saying it is not connected and leaves the three
        // picks alone.
        for (int id : {32731, 32732, 33200}) {
            messenger.boxes.clear();
            QVERIFY(dispatcher.dispatch(Receiver::PhaseList, id));
            QCOMPARE(messenger.boxes.size(), std::size_t(1));
            QVERIFY(messenger.boxes[0].text.find("not connected") != std::string::npos);
        }
        QCOMPARE(ws->event.picks.count(), 3);
    }

    void column_widths_are_kept() {
        window->list()->setColumnWidth(0, 55);
        window->list()->setColumnWidth(3, 42);
        // Destroying the window writes the widths to KRO.INI; untouched columns keep 100.
        window.reset();
        QVERIFY(ctx->ini.find("Columns Width", "PhaseList").value_or("").starts_with("55,100,100,42,"));
        // Only 60 is usable; the entries 0 and x fall back to the width of 100.
        ctx->ini.set("Columns Width", "PhaseList", "60,0,x");
        window = std::make_unique<PhaseListWindow>(*ws, dispatcher);
        QCOMPARE(window->list()->columnWidth(0), 60);
        QCOMPARE(window->list()->columnWidth(1), 100);
        QCOMPARE(window->list()->columnWidth(2), 100);
    }

    void phase_set_editor_checks_the_list_and_saves_in_table_order() {
        const PhaseNameTable& names = ws->travel_times.names;
        // Entries separated by semicolons, commas and whitespace, with an unknown name Zz; only
        // the three known phases end up checked.
        QVERIFY(ctx->ini.write(kPhaseSetSection, "Regional", " Sn ;Pn,, Zz;\tPg").ok());
        // The raw text, read with a limit of 1024, to prove that Cancel writes nothing.
        const std::string before = ctx->ini.get_text(kPhaseSetSection, "Regional", "", 1024);
        PhaseSetEditorDialog editor(ctx->ini, "Regional", phase_set_caption(1), names, messenger);
        QCOMPARE(editor.windowTitle(), QString("Regional list of phases"));
        QTreeWidget* list = editor.list();
        QCOMPARE(list->topLevelItemCount(), names.phase_count());
        QStringList checked;
        for (int row = 0; row < list->topLevelItemCount(); ++row)
            if (list->topLevelItem(row)->checkState(0) == Qt::Checked) checked << list->topLevelItem(row)->text(0);
        QCOMPARE(checked.size(), 3);
        for (const char* n : {"Pn", "Sn", "Pg"}) QVERIFY(checked.contains(n));

        // Unchecking Sn and checking Sg, then Cancel: nothing is written.
        auto item_of = [&](const char* n) { return list->findItems(n, Qt::MatchExactly).value(0); };
        item_of("Sn")->setCheckState(0, Qt::Unchecked);
        item_of("Sg")->setCheckState(0, Qt::Checked);
        editor.reject();
        QCOMPARE(ctx->ini.get_text(kPhaseSetSection, "Regional", "", 1024), before);

        editor.save();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        std::vector<std::string> expected;
        for (int i = 0; i < names.phase_count(); ++i)
            if (names.phase_name(i) == "Pn" || names.phase_name(i) == "Pg" || names.phase_name(i) == "Sg")
                expected.push_back(names.phase_name(i));
        // Saved in the order of the phase-name table, not the order they were checked: expected is
        // built by walking the table.
        QCOMPARE(ctx->ini.get_text(kPhaseSetSection, "Regional", "", 1024), phase_set_text(expected));
        QCOMPARE(phase_set_list(ctx->ini, "Regional", names), expected);
    }

    void get_arrivals_without_the_css_database_lists_nothing() {
        bool shown = false;
        // A zero timer fires once the modal dialog's event loop runs; it checks that the list is
        // empty and the title is set, calls add_phases, then closes the dialog.
        QTimer::singleShot(0, qApp, [&shown] {
            auto* dialog = dynamic_cast<GetArrivalsDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            shown = dialog->list()->topLevelItemCount() == 0 && dialog->windowTitle() == "Get Arrivals";
            dialog->add_phases();
            dialog->reject();
        });
        QVERIFY(dispatcher.dispatch(Receiver::PhaseList, 33150));
        QVERIFY(shown);
        // The last box says the CSS 3.0 database is not connected, and the three picks remain.
        QCOMPARE(messenger.boxes.back().text, std::string("The CSS 3.0 database is not connected"));
        QCOMPARE(ws->event.picks.count(), 3);
    }
};

}  // namespace kro

// QTEST_MAIN creates the application and runs each private slot, with init before and cleanup
// after every test.
QTEST_MAIN(kro::PhaseListWindowTest)
#include "phase_list_window_test.moc"
