// Formulas in the waveform window: formula traces on the panes, the
// formula constructor, the saved and recent formulas and the superimposed
// diagram, driven as the analyst would.

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QtTest>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "core/messenger.hpp"
#include "dsp/butterworth.hpp"
#include "dsp/formula/recent_formulas.hpp"
#include "dsp/formula/saved_formulas.hpp"
#include "dsp/workbench/workbench.hpp"
#include "gui/formula/formula_commands.hpp"
#include "gui/formula/formula_constructor_dialog.hpp"
#include "gui/formula/formula_name_dialog.hpp"
#include "gui/formula/window_name_dialog.hpp"
#include "gui/waveform/waveform_window.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

// The event time in epoch seconds: the synthetic source is built around it, and every pane's span
// starts 10 s before it and lasts 60 s.
constexpr EpochTime kEvent = 1296474910.0;

// Runs `action` on the modal dialog that the next exec() opens.
void on_next_modal(std::function<void(QWidget*)> action) {
    // A zero delay queues the lambda on the event loop, so it runs inside the exec() that the
    // following click starts; it must be armed before that click, and it does nothing if no modal
    // widget is active when it fires.
    QTimer::singleShot(0, qApp, [action] {
        if (QWidget* w = QApplication::activeModalWidget()) action(w);
    });
}

std::string read_file(const fs::path& path) {
    // Binary mode keeps the '\r' separators of the saved formula store byte for byte, since the
    // tests compare the file text exactly.
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The temporary stream truncates the file and closes at the end of the statement, so the text is
// on disk before the next line reads it.
void write_file(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Expected samples of a linear formula: each value is taken to double, multiplied by factor,
// offset added and rounded to float once, e.g. 1.5f with factor 2 and offset 1 gives 4.0f;
// QCOMPARE is exact, so the evaluated samples must round the same way.
std::vector<float> scaled(const std::vector<float>& series, double factor, double offset = 0.0) {
    std::vector<float> out;
    for (float v : series) out.push_back(static_cast<float>(static_cast<double>(v) * factor + offset));
    return out;
}

}  // namespace

// init() builds a fresh folder, context, dispatcher, synthetic source, waveform window and formula
// commands for every test, and cleanup() tears them down, so no test sees another's panes, files
// or message boxes.
class FormulaWindowTest : public QObject {
    Q_OBJECT

    fs::path folder;
    // Collects message boxes instead of showing them; tests clear boxes between cases and
    // parser_errors() picks out the parser's.
    RecordingMessenger messenger;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<CommandDispatcher> dispatcher;
    std::unique_ptr<SyntheticChannelSource> source;
    std::unique_ptr<WaveformWindow> window;
    std::unique_ptr<FormulaCommands> commands;
    // Every status text the window sends, in order; the formula tests look for "Calculating..."
    // followed by the final " ".
    std::vector<std::string> readouts;

    // at() throws on a pane index past the shown panes instead of reading out of range.
    TracePane& pane(std::size_t i) { return *window->panes().at(i); }
    // The six synthetic channels over one minute around the event; the
    // first `active` panes active.
    void show_panes(int active) {
        // toggle_active flips a pane's state, so this is only called once on freshly shown panes;
        // init() passes 2, which leaves panes 0 and 1 active and panes 2 to 5 inactive.
        std::vector<SelectedChannel> shown;
        for (const ChannelDescription& c : SyntheticChannelSource::demo_channels())
            shown.push_back({c, {kEvent - 10.0, 60.0}});
        window->show_channels(shown, static_cast<int>(shown.size()));
        for (int i = 0; i < active; ++i) window->toggle_active(pane(static_cast<std::size_t>(i)));
    }
    // Only boxes captioned "Parser Error" count; other boxes, such as the empty-name prompt, are
    // left out.
    std::vector<RecordingMessenger::Box> parser_errors() const {
        std::vector<RecordingMessenger::Box> out;
        for (const auto& b : messenger.boxes)
            if (b.caption == "Parser Error") out.push_back(b);
        return out;
    }
    // The saved formula store sits in the program folder set in init(); as the tests write it, it
    // holds a name and its formula alternately, each ended by '\r'.
    fs::path store() const { return folder / "SavedFormulas"; }

private Q_SLOTS:
    void init() {
        // The process id keeps concurrent runs apart, and remove_all clears what an earlier run
        // with the same id left behind.
        folder = fs::temp_directory_path() / ("kro-formula-window-" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        // The context is created on the messenger, so the messenger is reset before a new context
        // is made.
        messenger = RecordingMessenger{};
        ctx = std::make_unique<AppContext>(messenger);
        // The INI file and the program folder both live in the temporary folder, so the tests read
        // and write nothing outside it.
        ctx->ini.set_path((folder / "KRO.INI").string());
        ctx->settings.program_folder = folder.string() + "/";
        dispatcher = std::make_unique<CommandDispatcher>();
        source = std::make_unique<SyntheticChannelSource>(kEvent - 60.0, 600.0, kEvent);
        window = std::make_unique<WaveformWindow>(*ctx, *dispatcher);
        window->set_channel_source(source.get());
        readouts.clear();
        window->set_status_sink([this](const std::string& t) { readouts.push_back(t); });
        commands = std::make_unique<FormulaCommands>(*window, *dispatcher, *ctx);
        // Installed only after the window and dispatcher exist, since the commands are built on
        // both.
        commands->install();
        window->resize(900, 600);
        window->show();
        // Waits until the window is really on screen so pane geometry is laid out before the panes
        // are shown.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->stack_area()->resize(window->stack_area()->width(), 600);
        show_panes(2);
    }
    void cleanup() {
        // Commands go before the window they were built on, and the window before the context it
        // uses.
        commands.reset();
        window.reset();
        ctx.reset();
        fs::remove_all(folder);
        // busy is a static flag shared by all panes; resetting it keeps a test that stopped
        // mid-calculation from leaving it set for the next.
        TracePane::busy = false;
    }

    void formula_on_the_active_panes_gives_the_evaluated_samples() {
        const std::vector<float> second_raw = pane(1).series();
        // "d1*2" reads the second pane's raw data, so both active panes get the same samples:
        // twice pane 1's series, at the raw rate of 100 Hz.
        window->SetFormula("d1*2");
        window->Recalculate();
        QVERIFY(parser_errors().empty());
        for (std::size_t i : {0u, 1u}) {
            TracePane& p = pane(i);
            QVERIFY(p.formula_trace());
            QVERIFY(!p.filtered());
            QCOMPARE(p.GetFormula(), std::string("d1*2"));
            QCOMPARE(p.processed(), scaled(second_raw, 2.0));
            QVERIFY(std::fabs(p.processed_rate() - 100.0) < 1e-4);
            const auto [low, high] = std::minmax_element(p.processed().begin(), p.processed().end());
            // The view's limits follow the new samples: minimum and maximum of the processed
            // series.
            QCOMPARE(p.view().processed, (Limits{*low, *high}));
        }
        // Pane 2 is inactive, so the window-wide recalculation leaves it without processed
        // samples.
        QVERIFY(!pane(2).has_processed());
        QCOMPARE(window->GetFormula(), std::string("d1*2"));
        QVERIFY(std::find(readouts.begin(), readouts.end(), "Calculating...") != readouts.end());
        QCOMPARE(readouts.back(), std::string(" "));
        QVERIFY(!TracePane::busy);

        // "current" is the pane's own raw data; "Remove filter" ends the formula traces.
        window->SetFormula("current+1");
        window->Recalculate();
        QCOMPARE(pane(0).processed(), scaled(pane(0).series(), 1.0, 1.0));
        QCOMPARE(pane(1).processed(), scaled(second_raw, 1.0, 1.0));
        // The "Remove filter" command; it must also end formula traces, and a rebuild afterwards
        // must not bring the formula back.
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 32737));
        QVERIFY(!pane(0).formula_trace());
        QVERIFY(!pane(0).has_processed());
        pane(0).rebuild();
        QVERIFY(!pane(0).has_processed());
    }

    void formula_trace_follows_its_span() {
        TracePane& p = pane(0);
        p.SetFormula("current*3");
        p.Recalculate();
        const std::vector<float> before = p.processed();
        QCOMPARE(before, scaled(p.series(), 3.0));

        // Scrolling right reloads the raw series for the new span, and the formula trace must be
        // recomputed from it, so the samples differ from before.
        QVERIFY(p.navigate(33018));  // scroll right: reload and rebuild
        QVERIFY(p.view().span_start > kEvent - 10.0);
        QVERIFY(p.formula_trace());
        QCOMPARE(p.processed(), scaled(p.series(), 3.0));
        QVERIFY(p.processed() != before);

        // Zoomed in: the same formula over the shorter span.
        p.set_span(kEvent, 10.0, true);
        QCOMPARE(p.processed().size(), std::size_t{1000});
        QCOMPARE(p.processed(), scaled(p.series(), 3.0));
        QVERIFY(parser_errors().empty());
    }

    void refused_formula_keeps_the_samples() {
        TracePane& p = pane(0);
        FilterRecord lp;
        lp.type = kLowPass;
        lp.high = 5.0f;
        lp.order = 2;
        // A second-order low-pass at 5 Hz gives the samples every refused formula below must leave
        // in place.
        QVERIFY(p.apply_filter(lp).ok());
        const std::vector<float> filtered = p.processed();
        struct Case {
            const char* formula;
            const char* message;
        };
        // One case per way of failing: a syntax error, an unknown name, a non-finite result (log
        // of zero) and a value beyond the single precision range (1e300 is far above the float
        // maximum).
        const Case cases[] = {
            {"(d0+1", "Absent )"},
            {"d0 foo", "'foo' - undefined variables or function"},
            {"log(current*0)", "Sample 0 of the result is not a finite number"},
            {"1e300+d0*0", "Sample 0 of the result is too large for single precision"},
        };
        for (const Case& c : cases) {
            messenger.boxes.clear();
            p.SetFormula(c.formula);
            // Setting a formula already clears the filtered flag, before any evaluation happens.
            QVERIFY(!p.filtered());
            p.Recalculate();
            const auto errors = parser_errors();
            QCOMPARE(errors.size(), std::size_t{1});
            // rfind at position 0 is a prefix test, so the message may go on after the expected
            // words.
            QVERIFY2(errors[0].text.rfind(c.message, 0) == 0, errors[0].text.c_str());
            QVERIFY(errors[0].icon == MessageIcon::Error);
            QCOMPARE(p.processed(), filtered);
        }
    }

    void butter_formula_equals_the_filter_applied_directly() {
        TracePane& p = pane(0);
        p.SetFormula("butter((current-mean(current)),0.7,1.4,3)");
        p.Recalculate();
        QVERIFY(parser_errors().empty());

        // The expected result is built by hand: the mean is taken in double, subtracted from each
        // sample, then a third-order band-pass of 0.7 to 1.4 Hz at 0.01 s, the sample step at 100
        // Hz, is run forward over it.
        const std::vector<float> raw = p.series();
        double sum = 0.0;
        for (float v : raw) sum += v;
        const double mean = sum / static_cast<double>(raw.size());
        std::vector<float> expected;
        for (float v : raw) expected.push_back(static_cast<float>(static_cast<double>(v) - mean));
        apply_sections_forward(expected, design(3, "BP", 0.7, 1.4, 0.01));

        QCOMPARE(p.processed().size(), expected.size());
        float largest = 0.0f;
        for (float v : expected) largest = std::max(largest, std::fabs(v));
        // The tolerance is 1e-4 of the largest expected magnitude, since the formula path and the
        // direct filter may round differently.
        for (std::size_t i = 0; i < expected.size(); ++i)
            QVERIFY2(std::fabs(p.processed()[i] - expected[i]) <= 1e-4f * largest, std::to_string(i).c_str());
    }

    void several_panes_at_once_equal_one_pane_at_a_time() {
        struct Case {
            const char* what;
            std::vector<std::string> formulas;
        };
        // The second case makes panes read each other's results (t0, t1), so the window-wide
        // evaluation must give exactly what evaluating pane 0, then 1, then 2 gives.
        const Case cases[] = {
            {"independent formulas", {"d1-current", "current*2+d0", "abs(d2)"}},
            {"reading another pane's result", {"t1+1", "current*2", "t0-t1"}},
        };
        for (const Case& c : cases) {
            // One pane at a time, in pane order, from the same start.
            window->toggle_active(pane(2));
            for (std::size_t i = 0; i < 3; ++i) {
                // Dropping the processed samples first gives both runs the same starting state,
                // since t0 and t1 would otherwise read results left by the previous run.
                pane(i).drop_processed();
                pane(i).SetFormula(c.formulas[i]);
            }
            for (std::size_t i = 0; i < 3; ++i) pane(i).Recalculate();
            std::vector<std::vector<float>> one_by_one;
            for (std::size_t i = 0; i < 3; ++i) one_by_one.push_back(pane(i).processed());

            for (std::size_t i = 0; i < 3; ++i) {
                pane(i).drop_processed();
                pane(i).SetFormula(c.formulas[i]);
            }
            window->Recalculate();
            for (std::size_t i = 0; i < 3; ++i) QVERIFY2(pane(i).processed() == one_by_one[i], c.what);
            QVERIFY(parser_errors().empty());
            window->toggle_active(pane(2));
        }
    }

    void saved_formulas_in_the_menus() {
        // Two saved pairs; the menu must list the wizard entry, then the names in file order.
        write_file(store(), "Twice\rcurrent*2\rSum\rd0+d1\r");
        auto menu = window->drop_down_menu(33145);
        QVERIFY(menu);
        QStringList texts;
        for (QAction* a : menu->actions()) texts << a->text();
        QCOMPARE(texts, (QStringList{"Formula wizard", "Twice", "Sum"}));
        // Index 2 is "Sum", applied to both active panes; the expected samples add in double and
        // round to float once.
        menu->actions().at(2)->trigger();
        const std::vector<float> sum = [&] {
            std::vector<float> out;
            const auto a = pane(0).series(), b = pane(1).series();
            for (std::size_t i = 0; i < a.size(); ++i)
                out.push_back(static_cast<float>(static_cast<double>(a[i]) + static_cast<double>(b[i])));
            return out;
        }();
        QCOMPARE(pane(0).processed(), sum);
        QCOMPARE(pane(1).processed(), sum);
        QCOMPARE(pane(1).GetFormula(), std::string("d0+d1"));

        // Command 1500 is the first saved formula, for the active panes.
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 1500));
        QCOMPARE(pane(1).processed(), scaled(pane(1).series(), 2.0));
        QVERIFY(!pane(2).has_processed());
        // A command past the stored formulas changes nothing.
        QVERIFY(dispatcher->dispatch(Receiver::Waveform, 1519));
        QCOMPARE(pane(1).GetFormula(), std::string("current*2"));

        // A pane's context menu acts on that pane, active or not.
        QMenu context;
        // Filled for pane 4, which is inactive; index 1 is "Twice", and pane 3 staying empty shows
        // that only the chosen pane is changed.
        commands->fill_menu(context, &pane(4));
        QCOMPARE(context.actions().size(), qsizetype{3});
        context.actions().at(1)->trigger();
        QCOMPARE(pane(4).processed(), scaled(pane(4).series(), 2.0));
        QVERIFY(!pane(3).has_processed());
    }

    void constructor_applies_saves_and_removes() {
        // Two recent formulas are loaded from the INI file before the dialog reads them into its
        // combo box.
        write_file(folder / "KRO.INI", "[Formulas list]\nformula1=abs(d0)\nformula2=d1\n");
        QVERIFY(ctx->ini.load((folder / "KRO.INI").string()).ok());
        pane(0).SetFormula("d2");
        // The window's formula is the one just set on pane 0, so the dialog opens with "d2" in its
        // field.
        FormulaConstructorDialog dialog(*ctx, window.get(), QString::fromStdString(window->GetFormula()));
        QCOMPARE(dialog.windowTitle(), QString("Formula constructor"));
        QCOMPARE(dialog.formula(), QString("d2"));
        QCOMPARE(dialog.formula_field()->count(), 2);
        QCOMPARE(dialog.formula_field()->itemText(0), QString("abs(d0)"));
        QVERIFY(dialog.button("Apply")->isEnabled());

        // A template replaces the selection and leaves the caret after it.
        dialog.formula_field()->setEditText("a+b");
        // Selects the "b" of "a+b"; the "abs(w)" template replaces it, giving "a+abs(w)" with the
        // caret at its end, position 8.
        dialog.formula_field()->lineEdit()->setSelection(2, 1);
        QTest::mouseClick(dialog.button("abs"), Qt::LeftButton);
        QCOMPARE(dialog.formula(), QString("a+abs(w)"));
        QCOMPARE(dialog.formula_field()->lineEdit()->cursorPosition(), 8);
        QCOMPARE(dialog.button("sizeof")->toolTip(), QString("sizeof(W) - Number of counts in the W"));

        // Apply: the active panes take the formula; it heads the recent list.
        dialog.formula_field()->setEditText("current*2");
        QTest::mouseClick(dialog.button("Apply"), Qt::LeftButton);
        QCOMPARE(pane(0).processed(), scaled(pane(0).series(), 2.0));
        QCOMPARE(pane(1).processed(), scaled(pane(1).series(), 2.0));
        ProfileFile written;
        QVERIFY(written.load((folder / "KRO.INI").string()).ok());
        // The stored recent list puts the applied formula first, while the combo box shows it at
        // index 2, after the two older entries.
        QCOMPARE(read_recent_formulas(written), (std::vector<std::string>{"current*2", "abs(d0)", "d1"}));
        QCOMPARE(dialog.formula_field()->findText("current*2"), 2);

        // Save: an empty name is refused and the name dialog stays.
        bool stayed = false;
        // Runs inside the name dialog: a name of spaces only must be refused with the dialog still
        // visible, then "  Twice" is accepted and stored without its leading spaces.
        on_next_modal([&](QWidget* w) {
            auto* ask = dynamic_cast<FormulaNameDialog*>(w);
            QVERIFY(ask);
            QCOMPARE(ask->windowTitle(), QString("Save as "));
            QCOMPARE(ask->name_field()->maxLength(), 64);
            ask->name_field()->setText("   ");
            ask->accept();
            stayed = ask->isVisible();
            ask->name_field()->setText("  Twice");
            ask->accept();
        });
        QTest::mouseClick(dialog.button("Save ..."), Qt::LeftButton);
        QVERIFY(stayed);
        QCOMPARE(messenger.boxes.front().text, std::string("Please enter formula name"));
        QCOMPARE(read_file(store()), std::string("Twice\rcurrent*2\r"));
        QCOMPARE(dialog.saved_list()->topLevelItemCount(), 1);
        QCOMPARE(dialog.saved_list()->topLevelItem(0)->text(0), QString("Twice"));

        // Double click copies the formula into the field.
        dialog.formula_field()->setEditText("");
        QTreeWidgetItem* row = dialog.saved_list()->topLevelItem(0);
        // The signal is emitted directly instead of simulating a double click on the row.
        Q_EMIT dialog.saved_list()->itemDoubleClicked(row, 0);
        QCOMPARE(dialog.formula(), QString("current*2"));

        // Remove: nothing without a selection, then the selected pair.
        dialog.saved_list()->clearSelection();
        QTest::mouseClick(dialog.button("Remove"), Qt::LeftButton);
        QCOMPARE(dialog.saved_list()->topLevelItemCount(), 1);
        dialog.saved_list()->setCurrentItem(row);
        QTest::mouseClick(dialog.button("Remove"), Qt::LeftButton);
        QCOMPARE(dialog.saved_list()->topLevelItemCount(), 0);
        QCOMPARE(read_file(store()), std::string());

        // Exit closes without applying.
        dialog.formula_field()->setEditText("d3");
        QTest::mouseClick(dialog.button("Exit"), Qt::LeftButton);
        QCOMPARE(pane(0).GetFormula(), std::string("current*2"));
    }

    void constructor_refuses_a_twentieth_formula() {
        std::string nineteen;
        // Nineteen pairs f0 to f18 with formulas d0 to d5 in turn; the dialog must refuse a
        // twentieth entry.
        for (int i = 0; i < 19; ++i) nineteen += "f" + std::to_string(i) + "\rd" + std::to_string(i % 6) + "\r";
        write_file(store(), nineteen);
        FormulaConstructorDialog dialog(*ctx, nullptr, "d0");
        // Without a window, Apply is disabled.
        QVERIFY(!dialog.button("Apply")->isEnabled());
        QCOMPARE(dialog.saved_list()->topLevelItemCount(), 19);
        on_next_modal([](QWidget* w) {
            auto* ask = dynamic_cast<FormulaNameDialog*>(w);
            QVERIFY(ask);
            ask->name_field()->setText("one more");
            ask->accept();
        });
        QTest::mouseClick(dialog.button("Save ..."), Qt::LeftButton);
        QCOMPARE(dialog.saved_list()->topLevelItemCount(), 19);
        QCOMPARE(read_file(store()), nineteen);
        // The refusal shows exactly one message box, and the store and list keep their nineteen
        // entries.
        QCOMPARE(messenger.boxes.size(), std::size_t{1});
        // Unbound, Ok only closes: the caller takes the text.
        QTest::mouseClick(dialog.button("Ok"), Qt::LeftButton);
        QCOMPARE(dialog.result(), int{QDialog::Accepted});
        QCOMPARE(dialog.formula(), QString("d0"));
        QVERIFY(!pane(0).formula_trace());
    }

    void window_names_and_butter_insert_their_text() {
        FormulaConstructorDialog dialog(*ctx, window.get(), "");
        // One window, number 3, station FUR and channel HHZ; picking it in the picker inserts
        // "d3".
        dialog.set_window_names(window_names({{3, "FUR", "HHZ", false, false, "", false, false}}, 0));
        on_next_modal([](QWidget* w) {
            auto* picker = dynamic_cast<WindowNameDialog*>(w);
            QVERIFY(picker);
            QCOMPARE(picker->windowTitle(), QString("Window select"));
            QCOMPARE(picker->list()->topLevelItem(0)->text(1), QString("Waveform FUR:HHZ"));
            picker->list()->setCurrentItem(picker->list()->topLevelItem(0));
            picker->select();
        });
        QTest::mouseClick(dialog.button("W"), Qt::LeftButton);
        QCOMPARE(dialog.formula(), QString("d3"));

        dialog.formula_field()->setEditText("");
        // Fills the filter constructor's fields by their object names with 0.7, 1.4 and 3; the
        // inserted call prints both frequencies with six decimals.
        on_next_modal([](QWidget* w) {
            QCOMPARE(w->windowTitle(), QString("Filter constructor"));
            w->findChild<QLineEdit*>("101")->setText("0.7");
            w->findChild<QLineEdit*>("102")->setText("1.4");
            w->findChild<QLineEdit*>("704")->setText("3");
            QTest::mouseClick(w->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        });
        QTest::mouseClick(dialog.button("butter"), Qt::LeftButton);
        QCOMPARE(dialog.formula(), QString("butter((current-mean(current)),0.700000,1.400000,3)"));

        // A cancelled picker or constructor inserts nothing.
        on_next_modal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
        QTest::mouseClick(dialog.button("W"), Qt::LeftButton);
        QCOMPARE(dialog.formula(), QString("butter((current-mean(current)),0.700000,1.400000,3)"));
    }

    void superimpose_replaces_the_main_pane_samples() {
        TracePane& main = *window->main_pane();
        // The main pane is pane 1, the second active one.
        QCOMPARE(&main, &pane(1));
        // Superimposing puts twice pane 0's raw data into the main pane's samples and limits,
        // without marking the pane as a formula trace or filtered.
        commands->superimpose("d0*2");
        QVERIFY(parser_errors().empty());
        const std::vector<float> expected = scaled(pane(0).series(), 2.0);
        QCOMPARE(main.processed(), expected);
        const auto [low, high] = std::minmax_element(expected.begin(), expected.end());
        QCOMPARE(main.view().processed, (Limits{*low, *high}));
        QVERIFY(!main.formula_trace());
        QVERIFY(!main.filtered());

        // No "current" here: it is the scalar 0. An error keeps the samples.
        commands->superimpose("current+1");
        QCOMPARE(main.processed(), std::vector<float>{1.0f});
        commands->superimpose("d0+");
        QCOMPARE(parser_errors().size(), std::size_t{1});
        QCOMPARE(main.processed(), std::vector<float>{1.0f});
    }

    // The workbench reads the panes as they are ("d0" in W0), and the panes'
    // formulas read the workbench's data sets ("w0"), as the frame wires them.
    void workbench_and_panes_read_each_other() {
        workbench::Workbench bench;
        // Each side gets a pointer to the other: the workbench evaluates "d0" from the panes and
        // the panes evaluate "w0" from the workbench's data sets.
        bench.set_trace_sources(&window->live_formula_sources());
        window->set_workbench_sources(&bench);
        const std::vector<float> raw = pane(0).series();
        bench.evaluate_active("d0*2");
        QCOMPARE(bench.set(0).error, std::string());
        std::vector<float> twice;
        for (double v : bench.set(0).samples) twice.push_back(static_cast<float>(v));
        QCOMPARE(twice, scaled(raw, 2.0));
        // The data set's step is 0.01 s, matching the panes' 100 Hz.
        QVERIFY(std::fabs(bench.set(0).dx - 0.01) < 1e-9);

        pane(1).SetFormula("w0+1");
        pane(1).Recalculate();
        QVERIFY(parser_errors().empty());
        // "w0+1" reads data set 0, twice pane 0's raw data, so pane 1 gets 2·raw+1.
        QCOMPARE(pane(1).processed(), scaled(raw, 2.0, 1.0));
        // The window's pointer is cleared before the workbench on the stack is destroyed.
        window->set_workbench_sources(nullptr);
    }
};

}  // namespace kro

QTEST_MAIN(kro::FormulaWindowTest)
#include "formula_window_test.moc"
