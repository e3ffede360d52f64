// The travel-time tools of the workstation (the calculator, the diagram of
// the curves, a change of the table set in the settings) and the filter
// constructor, driven as the analyst would.

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>
#include <filesystem>
#include <fstream>

#include "app/build_main_frame.hpp"
#include "core/messenger.hpp"
#include "display/workstation.hpp"
#include "dsp/formula/formula_parser.hpp"
#include "dsp/named_filters.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/frame/settings_pages.hpp"
#include "gui/location/travel_time_commands.hpp"
#include "gui/waveform/filter_constructor_dialog.hpp"
#include "gui/waveform/waveforms_setup_page.hpp"
#include "gui/widgets/settings_sheet.hpp"
#include "location/earth_model.hpp"
#include "location/tau_p.hpp"
#include "location/travel_time_diagram.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

// Event time that the pane windows, the synthetic source and the calculator checks are placed
// around.
constexpr EpochTime kEvent = 1296474910.0;

// Runs `action` on the modal dialog that the next exec() opens.
void on_next_modal(std::function<void(QWidget*)> action) {
    // The action runs from a zero-delay timer inside the modal's exec(); with no active modal it
    // is skipped, so the checks after the command must detect that it never ran.
    QTimer::singleShot(0, qApp, [action] {
        if (QWidget* w = QApplication::activeModalWidget()) action(w);
    });
}

// Creates the parent folders first, so a set's files can be written into a folder that does not
// yet exist.
void write_file(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A set whose P and S times grow linearly with distance: `slope` s per degree.
void write_set(const fs::path& folder, int slope) {
    // phaselist names two phases, so a set holds the two curves P and S.
    write_file(folder / "phaselist", "P P\nS S\n");
    for (const auto& [name, factor] : {std::pair{"P", 1}, std::pair{"S", 2}}) {
        const int s = slope * factor;
        // Each row grows by 10·s per 10 degrees, with S at twice P's slope; with slope 10, P at
        // depth 0 and 5 degrees interpolates to 50 s and with slope 20 to 100 s, the values the
        // settings test expects.
        write_file(folder / name, "test curve\n2\n0 100\n3\n0 10 20\n" + std::to_string(0) + " " +
                                      std::to_string(10 * s) + " " + std::to_string(20 * s) + "\n1 " +
                                      std::to_string(10 * s + 1) + " " + std::to_string(20 * s + 1) + "\n");
    }
}

}  // namespace

// Drives the calculator, the diagram, the table-set choice in the settings and the filter
// constructor through a main frame with the demo tables, a synthetic source and an iasp91 model in
// the program folder.
class TravelTimeToolsTest : public QObject {
    Q_OBJECT

    fs::path folder;
    RecordingMessenger messenger;
    QtMessenger quiet;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<Workstation> ws;
    std::unique_ptr<SyntheticChannelSource> source;
    std::unique_ptr<MainFrame> frame;

    WaveformWindow& waveforms() { return frame->waveforms(); }
    // One pane per synthetic channel, the first `active` of them active.
    void show_panes(int active) {
        std::vector<SelectedChannel> shown;
        for (const ChannelDescription& c : SyntheticChannelSource::demo_channels())
            shown.push_back({c, {kEvent - 10.0, 60.0}});
        waveforms().show_channels(shown, static_cast<int>(shown.size()));
        for (int i = 0; i < active; ++i) waveforms().toggle_active(*waveforms().panes().at(static_cast<std::size_t>(i)));
    }
    // Only boxes with the error icon count; informational boxes are left out.
    std::vector<std::string> error_texts() const {
        std::vector<std::string> texts;
        for (const auto& b : messenger.boxes)
            if (b.icon == MessageIcon::Error) texts.push_back(b.text);
        return texts;
    }

private Q_SLOTS:
    void init() {
        folder = fs::temp_directory_path() / ("kro-ttools-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        messenger = RecordingMessenger{};
        quiet.set_unattended(true);
        ctx = std::make_unique<AppContext>(messenger);
        ctx->ini.set_path((folder / "KRO.INI").string());
        // The program folder's models: iasp91.
        ctx->settings.program_folder = folder.string() + "/";
        fs::create_directories(folder / "models");
        fs::copy_file(fs::path(KRO_SOURCE_DIR) / "models" / "iasp91.tvel", folder / "models" / "iasp91.tvel");
        ws = std::make_unique<Workstation>(*ctx);
        // The demo tables are the ones in use unless a test loads another set.
        ws->travel_times.load(KRO_DEMO_TABLES);
        // The source starts 60 s before the event and lasts 600 s, so the panes' 60 s windows lie
        // inside it.
        source = std::make_unique<SyntheticChannelSource>(kEvent - 60.0, 600.0, kEvent);
        frame = build_main_frame(*ctx, quiet, ws.get());
        waveforms().set_channel_source(source.get());
        frame->resize(1200, 900);
        frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(frame.get()));
    }
    void cleanup() {
        // The frame is built on the workstation and the context, so it is destroyed before them.
        frame.reset();
        ws.reset();
        ctx.reset();
        fs::remove_all(folder);
    }

    void calculator_shows_the_travel_time_of_the_current_tables() {
        struct Case {
            const char* phase;
            const char* distance;
            const char* depth;
            std::string shown;  // the result line, empty when an error box is expected
            std::string error;
        };
        // The expected result lines come from the same tables through format_calculator_time, so
        // each case checks the dialog's path; the 391 s check anchors the numbers.
        const TravelTimeTables& t = ws->travel_times;
        const std::vector<Case> cases = {
            {"P", "30", "33", format_calculator_time(t.travel_time(t.names.phase_index("P"), 33, 30)), ""},
            {"Pg", "1.5", "10", format_calculator_time(t.travel_time(t.names.phase_index("Pg"), 10, 1.5)), ""},
            // Outside the table: minus one second.
            {"P", "150", "33", "Travel time=00:00:-1.00", ""},
            {"PKiKP", "120", "0", "", "Error loading hodograph file PKiKP"},
            {"P", "abc", "0", "", "Enter the distance in degrees as a number."},
            {"P", "10", "nan", "", "Enter the depth in km as a number."},
        };
        // The demo's P from 33 km at 30 degrees arrives after 391 s.
        QVERIFY(QString::fromStdString(cases[0].shown).startsWith("Travel time=00:06:31."));
        // Boxes are cleared per case so each expected error is counted on its own.
        for (const Case& c : cases) {
            messenger.boxes.clear();
            QString shown;
            bool stayed_open = false;
            // The dialog opens on the current tables and the first phase, with the distance at
            // "0"; after Calculate the result label and the visibility are read before Exit closes
            // it.
            on_next_modal([&](QWidget* w) {
                QCOMPARE(w->windowTitle(), QString("Hodograph. Calculation of phase's travel time."));
                auto* phase = w->findChild<QComboBox*>("phase");
                QCOMPARE(w->findChild<QComboBox*>("source")->currentText(), QString("Tables in use"));
                QCOMPARE(phase->count(), t.names.phase_count());
                QCOMPARE(phase->currentIndex(), 0);
                phase->setCurrentIndex(phase->findText(c.phase));
                auto edits = w->findChildren<QLineEdit*>();
                QCOMPARE(edits.size(), 2);
                QCOMPARE(edits[0]->text(), QString("0"));
                edits[0]->setText(c.distance);
                edits[1]->setText(c.depth);
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->text() == "Calculate") QTest::mouseClick(b, Qt::LeftButton);
                shown = w->findChild<QLabel*>("result")->text();
                stayed_open = w->isVisible();
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->text() == "Exit") QTest::mouseClick(b, Qt::LeftButton);
            });
            // Command 33107 must open the dialog handled above; the flags and texts read there are
            // checked after it returns.
            QVERIFY(frame->run_command(Receiver::Waveform, 33107));
            // Neither a result nor an error closes the dialog; only Exit does.
            QVERIFY(stayed_open);
            QCOMPARE(shown.toStdString(), c.shown);
            // Success cases must show no error box; error cases exactly one with the expected text
            // and an empty result line.
            if (c.error.empty()) QVERIFY(error_texts().empty());
            else QCOMPARE(error_texts(), std::vector<std::string>{c.error});
        }
    }

    void calculator_computes_from_a_model_of_the_models_folder() {
        EarthModel iasp91;
        // The same model is loaded here to compute the expected times independently of the dialog.
        QVERIFY(load_earth_model((folder / "models").string(), "iasp91", iasp91).ok());
        TauPModel model(iasp91);
        std::vector<Arrival> p, pkikp;
        QVERIFY(model.arrivals(33, 30, {"P"}, p).ok() && !p.empty());
        // PKPdf from the surface at 150 degrees lies beyond the demo tables but within the model.
        QVERIFY(model.arrivals(0, 150, {"PKPdf"}, pkikp).ok() && !pkikp.empty());
        struct Case {
            const char* phase;
            const char* distance;
            const char* depth;
            std::string shown;  // the result line, empty when an error box is expected
            std::string error;
        };
        // The error cases cover a phase the model does not produce at that distance and depth, and
        // a name with a leg the parser does not know.
        const std::vector<Case> cases = {
            {"P", "30", "33", format_calculator_time(p.front().time), ""},
            // Beyond the demo's tables, within the model.
            {"PKPdf", "150", "0", format_calculator_time(pkikp.front().time), ""},
            {"P", "150", "33", "", "The phase P of the model iasp91 does not arrive at 150 degrees from 33 km depth"},
            {"LQ", "30", "0", "", "\"LQ\" is not a phase name this program knows ('L' is not a leg)"},
        };
        for (const Case& c : cases) {
            messenger.boxes.clear();
            QString shown;
            on_next_modal([&](QWidget* w) {
                auto* source = w->findChild<QComboBox*>("source");
                // Two sources: the tables in use and the one model copied into the models folder.
                QCOMPARE(source->count(), 2);
                source->setCurrentIndex(source->findText("Model iasp91"));
                auto* phase = w->findChild<QComboBox*>("phase");
                phase->setCurrentIndex(phase->findText(c.phase));
                auto edits = w->findChildren<QLineEdit*>();
                edits[0]->setText(c.distance);
                edits[1]->setText(c.depth);
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->text() == "Calculate") QTest::mouseClick(b, Qt::LeftButton);
                shown = w->findChild<QLabel*>("result")->text();
                for (QPushButton* b : w->findChildren<QPushButton*>())
                    if (b->text() == "Exit") QTest::mouseClick(b, Qt::LeftButton);
            });
            QVERIFY(frame->run_command(Receiver::Waveform, 33107));
            QCOMPARE(shown.toStdString(), c.shown);
            if (c.error.empty()) QVERIFY(error_texts().empty());
            else QCOMPARE(error_texts(), std::vector<std::string>{c.error});
        }
    }

    void diagram_draws_the_curves_of_the_current_set() {
        // The family's diagram() stays null until the command has opened the window.
        TravelTimeCommands* tools = frame->family<TravelTimeCommands>();
        QVERIFY(tools);
        show_panes(0);
        QVERIFY(frame->run_command(Receiver::Waveform, 33123));
        // With no active pane the command does nothing and opens no window.
        QVERIFY(!tools->diagram());  // no active pane: nothing

        waveforms().toggle_active(*waveforms().panes().front());
        QVERIFY(frame->run_command(Receiver::Waveform, 33123));
        TravelTimeDiagramWindow* diagram = tools->diagram();
        QVERIFY(diagram);
        QCOMPARE(diagram->windowTitle(), QString("Hodograph"));
        auto* sub = qobject_cast<QMdiSubWindow*>(diagram->parentWidget());
        // The diagram is shown maximized in an MDI subwindow.
        QVERIFY(sub && sub->isMaximized());

        // The demo set has curves of P, S, Pn, Pg, Sn and Sg among the first ten phases.
        std::vector<std::string> phases;
        for (const DiagramCurve& c : diagram->curves()) phases.push_back(c.phase);
        // The curves in the order the set lists them.
        QCOMPARE(phases, (std::vector<std::string>{"P", "S", "Pn", "Pg", "Sn", "Sg"}));
        const DiagramCurve& p = diagram->curves().front();
        QCOMPARE(p.pieces.front().front().distance_deg, 0.0);
        // Point 30 of the first piece equals the table time at 30 degrees from 33 km depth, so the
        // points are one degree apart from 0.
        QCOMPARE(p.pieces.front()[30].time_s, ws->travel_times.travel_time(0, 33.0, 30.0));
        // The time axis reaches at least the latest time of any curve, so no curve is cut off.
        QVERIFY(diagram->time_axis_end() >= diagram_latest_time(diagram->curves()));

        // The first curve is drawn in its colour on white.
        const QImage picture = diagram->grab().toImage();
        // The background pixel must be white and more than 100 pixels strongly red, with red above
        // 150 and green and blue below 80.
        QCOMPARE(picture.pixelColor(2, 2), QColor(Qt::white));
        int red = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QColor c = picture.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 80 && c.blue() < 80) ++red;
            }
        QVERIFY(red > 100);

        // Another table set redraws it; asked again it is the same window.
        write_set(folder / "b", 10);
        // Reloading through the notifier redraws the open diagram without running the command
        // again: set b has two curves, and their last point lies at 20 degrees, the largest
        // distance in the set.
        QVERIFY(reload_travel_time_tables(ws->travel_times, (folder / "b").string(), ctx->notifier).ok());
        QCOMPARE(diagram->curves().size(), std::size_t{2});
        QCOMPARE(diagram->curves()[0].pieces.front().back().distance_deg, 20.0);
        QVERIFY(frame->run_command(Receiver::Waveform, 33123));
        // Asking again returns the same window instead of a new one.
        QCOMPARE(tools->diagram(), diagram);
    }

    void choosing_another_set_in_the_settings_reloads_the_tables() {
        write_set(folder / "a", 10);
        write_set(folder / "b", 20);
        fs::create_directories(folder / "empty");
        // The GODOGRAPH section lists four sets by NAMEi and DIRi with N# as the current index;
        // Missing points to a folder that does not exist and Empty to one with no curves.
        for (const auto& [key, value] :
             std::vector<std::pair<std::string, std::string>>{{"Total#", "4"},
                                                              {"NAME0", "A"},
                                                              {"DIR0", (folder / "a").string()},
                                                              {"NAME1", "B"},
                                                              {"DIR1", (folder / "b").string()},
                                                              {"NAME2", "Missing"},
                                                              {"DIR2", (folder / "missing").string()},
                                                              {"NAME3", "Empty"},
                                                              {"DIR3", (folder / "empty").string()},
                                                              {"N#", "0"}})
            QVERIFY(ctx->ini.write("GODOGRAPH", key, value).ok());
        ctx->settings.travel_time_set = 0;
        ctx->settings.travel_time_folder = (folder / "a").string();
        // Set A (slope 10) is loaded as the starting point.
        ws->load_travel_time_tables();
        RecordingObserver observer;
        // The observer counts travel-time notifications, so a failed change can be shown to send
        // none.
        ctx->notifier.subscribe(&observer);
        const auto p_at_5 = [&] { return ws->travel_times.travel_time(ws->travel_times.names.phase_index("P"), 0, 5); };
        // P at depth 0 and 5 degrees: 50 s with set A, 100 s with set B.
        QCOMPARE(p_at_5(), 50.0);

        // Picks the set in the options page and confirms the sheet.
        const auto choose = [&](const QString& name) {
            on_next_modal([name](QWidget* w) {
                auto* page = w->findChild<QWidget*>("CSetWorkingDirDlg");
                auto* sets = static_cast<OptionsPage*>(page)->travel_time_sets();
                QVERIFY(sets->isEnabled());
                sets->setCurrentIndex(sets->findText(name));
                QTest::mouseClick(w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            });
            QVERIFY(frame->run_command(Receiver::Frame, cmd::WorkParameters));
        };

        choose("B");
        // Choosing B reloads the tables, sends one notification, stores index 1 in the settings
        // and writes N# as "1".
        QCOMPARE(p_at_5(), 100.0);
        QCOMPARE(observer.travel_times, 1);
        QCOMPARE(ctx->settings.travel_time_set, 1);
        QCOMPARE(ctx->ini.get_text("GODOGRAPH", "N#", "", 32), std::string("1"));
        QVERIFY(error_texts().empty());

        // A set that cannot be loaded is reported; set B stays in use.
        for (const auto& [name, why] : {std::pair{"Missing", "does not exist"}, std::pair{"Empty", "No travel-time curve"}}) {
            messenger.boxes.clear();
            // A set that fails to load leaves the tables, the notification count, the index and N#
            // as they were, and shows one error naming the set and the reason.
            choose(name);
            QCOMPARE(p_at_5(), 100.0);
            QCOMPARE(observer.travel_times, 1);
            QCOMPARE(ctx->settings.travel_time_set, 1);
            QCOMPARE(ctx->ini.get_text("GODOGRAPH", "N#", "", 32), std::string("1"));
            const auto errors = error_texts();
            QCOMPARE(errors.size(), std::size_t{1});
            QVERIFY2(errors[0].find(why) != std::string::npos && errors[0].find(name) != std::string::npos,
                     errors[0].c_str());
        }

        choose("A");
        QCOMPARE(p_at_5(), 50.0);
        // Going back to A sends the second notification.
        QCOMPARE(observer.travel_times, 2);
        // The observer is a local, so it is unsubscribed before it goes out of scope while the
        // notifier lives on.
        ctx->notifier.unsubscribe(&observer);

        // With picks in the list the set cannot be changed.
        SEISMIC_PHASE pick;
        pick.phase_index = 0;
        // A single pick in the list is enough to disable the choice of set.
        ws->event.picks.insert_phase(pick);
        bool enabled = true;
        on_next_modal([&](QWidget* w) {
            enabled = static_cast<OptionsPage*>(w->findChild<QWidget*>("CSetWorkingDirDlg"))->travel_time_sets()->isEnabled();
            // Rejected, so nothing is applied.
            static_cast<QDialog*>(w)->reject();
        });
        QVERIFY(frame->run_command(Receiver::Frame, cmd::WorkParameters));
        QVERIFY(!enabled);
    }

    void constructor_refuses_settings_that_make_no_filter() {
        struct Case {
            FilterConstructorFields fields;
            const char* message;
        };
        // Builds the dialog's fields from text, as typed, with the filter type.
        const auto fields = [](const char* low, const char* high, const char* order, int type) {
            FilterConstructorFields f;
            f.low_text = low;
            f.high_text = high;
            f.order_text = order;
            f.type = type;
            return f;
        };
        // Messages are matched as prefixes: at 100 samples per second the Nyquist frequency is 50
        // Hz, so 50 and 60 are refused, the order must be an integer from 1 to 10, and a margin
        // must be a finite number of 0 or more.
        const std::vector<Case> cases = {
            {fields("5", "2", "4", kBandPass), "The low margin must not lie above the upper margin."},
            {fields("5", "2", "4", kBandReject), "The low margin must not lie above the upper margin."},
            {fields("1", "50", "4", kBandPass), "At 100 samples per second: "},  // at the Nyquist frequency
            {fields("1", "60", "4", kLowPass), "At 100 samples per second: "},
            {fields("0", "2", "0", kBandPass), "Please enter an integer between 1 and 10 for the filter's order."},
            {fields("0", "2", "11", kBandPass), "Please enter an integer between 1 and 10 for the filter's order."},
            {fields("0", "2", "2.5", kBandPass), "Please enter an integer between 1 and 10 for the filter's order."},
            {fields("x", "2", "4", kBandPass), "Enter the margins as numbers of 0 Hz or more."},
            {fields("1", "-2", "4", kBandPass), "Enter the margins as numbers of 0 Hz or more."},
            {fields("1", "inf", "4", kBandPass), "Enter the margins as numbers of 0 Hz or more."},
            {fields("x", "60", "4", kHighPass), "Enter the margins as numbers of 0 Hz or more."},
        };
        for (const Case& c : cases) {
            FilterRecord record;
            // A refused configuration must leave the record exactly as it was.
            const FilterRecord before = record;
            const Status s = filter_constructor_record(c.fields, {100.0}, record);
            QVERIFY2(!s.ok(), c.message);
            QVERIFY2(s.message().rfind(c.message, 0) == 0, s.message().c_str());
            QCOMPARE(record, before);
        }
        // The margin a type does not use is not looked at.
        FilterRecord lp;
        // For a low-pass only the high margin is read, so the unparsable low text does not matter.
        QVERIFY(filter_constructor_record(fields("x", "10", "4", kLowPass), {100.0}, lp).ok());
        QCOMPARE(lp.high, 10.0f);
        QCOMPARE(lp.type, int{kLowPass});
        // A cut-off that a 20 samples/s trace cannot hold is refused even when another takes it.
        FilterRecord r;
        // Every given rate must hold the cut-off: 20 samples per second has a Nyquist frequency of
        // 10 Hz, so 15 Hz is refused although 100 samples per second would take it.
        QVERIFY(!filter_constructor_record(fields("1", "15", "4", kBandPass), {100.0, 20.0}, r).ok());
    }

    void constructor_makes_the_active_panes_formula_traces_of_its_filter() {
        // The first two panes are active, the third stays idle.
        show_panes(2);
        TracePane* first = waveforms().panes()[0];
        TracePane* second = waveforms().panes()[1];
        TracePane* idle = waveforms().panes()[2];
        // The waveform window's drop-down menu 32704 must contain the constructor entry.
        auto menu = waveforms().drop_down_menu(32704);
        QVERIFY(menu);
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == "Filter constructor") entry = a;
        QVERIFY(entry);

        // Low above high first: refused with the message, the dialog stays;
        // then a valid causal high-pass with its formula.
        QString formula;
        bool stayed = false;
        on_next_modal([&](QWidget* w) {
            QCOMPARE(w->windowTitle(), QString("Filter constructor"));
            // The fields are found by their object names; the dialog opens with low "0.", high
            // "1.", order 2 and radio 700 checked.
            auto* low = w->findChild<QLineEdit*>("101");
            auto* high = w->findChild<QLineEdit*>("102");
            auto* order = w->findChild<QLineEdit*>("704");
            QCOMPARE(low->text(), QString("0."));
            QCOMPARE(high->text(), QString("1."));
            QCOMPARE(order->text(), QString("2"));
            QVERIFY(w->findChild<QRadioButton*>("700")->isChecked());
            low->setText("5");
            high->setText("2");
            order->setText("4");
            auto* box = w->findChild<QDialogButtonBox*>();
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
            // Low 5 above high 2 is refused: the dialog stays open.
            stayed = w->isVisible();
            // After radio 702 the high field is disabled, as the high-pass does not use it.
            QTest::mouseClick(w->findChild<QRadioButton*>("702"), Qt::LeftButton);
            QVERIFY(!high->isEnabled());
            // Read before the low is set to 2; only the read after it counts.
            formula = w->findChild<QLineEdit*>("formula")->text();
            low->setText("2");
            high->setText("5");
            formula = w->findChild<QLineEdit*>("formula")->text();
            QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        // The action opens the modal dialog; the handler above runs inside its exec().
        entry->trigger();
        QVERIFY(stayed);
        // The refusal beeps once and shows exactly one error box.
        QCOMPARE(messenger.beeps, 1);
        QCOMPARE(error_texts(), std::vector<std::string>{"The low margin must not lie above the upper margin."});
        // The high-pass formula carries the low margin 2, zero in the high margin's place and
        // order 4.
        QCOMPARE(formula, QString("butter((current-mean(current)),2.000000,0.000000,4)"));

        // The active panes become formula traces of the constructed filter.
        const std::string constructed = formula.toStdString();
        // Each active pane becomes a formula trace, not a filtered one, and its samples equal an
        // independent evaluation of the same formula over the window's sources.
        for (TracePane* p : {first, second}) {
            QVERIFY(p->formula_trace());
            QVERIFY(!p->filtered());
            QCOMPARE(p->GetFormula(), constructed);
            const TraceFormulaResult expected =
                EvaluateFormulaForTrace(constructed, current_trace_name(p->number()), waveforms().formula_sources());
            QVERIFY(expected.ok);
            QCOMPARE(p->processed(), expected.samples);
        }
        // The inactive pane gets no processed samples.
        QVERIFY(!idle->has_processed());

        // A cut-off at the Nyquist frequency is refused, not moved; Cancel
        // then leaves the panes as they were; "Save" stores the filter.
        messenger.boxes.clear();
        // The first pane's samples are kept to show that Cancel changes nothing.
        const std::vector<float> before = first->processed();
        on_next_modal([&](QWidget* w) {
            auto* dialog = static_cast<FilterConstructorDialog*>(w);
            dialog->low()->setText("1");
            dialog->high()->setText("50");
            // At 100 samples per second 50 Hz is refused; this is the one error box checked after
            // the dialog closes.
            QVERIFY(!dialog->take_fields());
            dialog->high()->setText("20");
            // save opens its own modal input dialog; this nested zero-delay timer answers it with
            // the name the filter is saved under.
            QTimer::singleShot(0, qApp, [] {
                if (auto* ask = qobject_cast<QInputDialog*>(QApplication::activeModalWidget())) {
                    ask->setTextValue("BP 1-20");
                    ask->accept();
                }
            });
            dialog->save();
            // Cancel after Save: the panes stay as they were, but the saved filter remains.
            dialog->reject();
        });
        waveforms().construct_filter();
        const auto errors = error_texts();
        QCOMPARE(errors.size(), std::size_t{1});
        QVERIFY2(errors[0].rfind("At 100 samples per second: ", 0) == 0, errors[0].c_str());
        QCOMPARE(first->processed(), before);
        // Order 2 and band-pass: this opening keeps the defaults for the fields it does not set,
        // not the high-pass of order 4 confirmed earlier.
        const FilterRecord saved = read_named_filter(ctx->user_settings, "BP 1-20");
        QCOMPARE(saved.low, 1.0f);
        QCOMPARE(saved.high, 20.0f);
        QCOMPARE(saved.order, 2);
        QCOMPARE(saved.type, int{kBandPass});
        QVERIFY(!saved.zero_phase);
    }
};

}  // namespace kro

// QTEST_MAIN creates the QApplication and runs the private slots; the moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(kro::TravelTimeToolsTest)
#include "travel_time_tools_test.moc"
