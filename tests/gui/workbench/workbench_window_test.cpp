// The workbench window: its commands, the command line, the mouse, the
// files and the clipboard, with the formula language behind it.

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QLineEdit>
#include <QtTest>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "core/app_context.hpp"
#include "display/command_dispatcher.hpp"
#include "dsp/workbench/panel_layout.hpp"
#include "dsp/workbench/plot_mapping.hpp"
#include "dsp/workbench/workbench.hpp"
#include "gui/workbench/workbench_command_line.hpp"
#include "gui/workbench/workbench_dialogs.hpp"
#include "gui/workbench/workbench_window.hpp"

namespace kro {

namespace {

using workbench::DataSet;
using Kind = WorkbenchWindow::Choosers::Kind;

// Pixels near this colour (text is smoothed) inside the rectangle of the window's picture.
int pixels_of(const QImage& image, const workbench::PixelRect& r, const QColor& colour) {
    // Counts pixels whose summed red, green and blue difference from colour is under 60, within
    // the rectangle clipped to the image with right and bottom exclusive; for example, (10,10,140)
    // against navy (0,0,128) differs by 10+10+12 = 32 and is counted.
    int n = 0;
    for (int y = std::max(0, r.top); y < std::min(image.height(), r.bottom); ++y)
        for (int x = std::max(0, r.left); x < std::min(image.width(), r.right); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (std::abs(c.red() - colour.red()) + std::abs(c.green() - colour.green()) +
                    std::abs(c.blue() - colour.blue()) < 60)
                ++n;
        }
    return n;
}

std::string read_text(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

// init builds a fresh window on its own dispatcher and registers its commands, so dispatch by id
// reaches this window.
class WorkbenchWindowTest : public QObject {
    Q_OBJECT

    RecordingMessenger recording;
    std::unique_ptr<AppContext> ctx;
    std::unique_ptr<CommandDispatcher> dispatcher;
    std::unique_ptr<WorkbenchWindow> window;
    std::filesystem::path folder;

    workbench::Workbench& model() { return window->model(); }

    // Clears the line first so the typed text replaces the old formula, and Return enters it.
    void enter(const QString& formula) {
        window->command_line()->clear();
        QTest::keyClicks(window->command_line(), formula);
        QTest::keyClick(window->command_line(), Qt::Key_Return);
    }
    // The file the next file dialog answers.
    void answer_files_with(const std::string& path) {
        // The path is captured by value, so the lambda stays valid after the caller's string is
        // gone; it ignores the kind and the flag.
        window->choosers().file = [path](Kind, bool) { return std::optional<std::string>(path); };
    }

private Q_SLOTS:
    void init() {
        // Cleared because the member outlives each test.
        recording.boxes.clear();
        recording.status_texts.clear();
        ctx = std::make_unique<AppContext>(recording);
        dispatcher = std::make_unique<CommandDispatcher>();
        window = std::make_unique<WorkbenchWindow>(*ctx, *dispatcher);
        window->register_commands();
        window->resize(800, 600);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        folder = std::filesystem::temp_directory_path() / ("kro-workbench-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
    }
    void cleanup() {
        window.reset();
        std::filesystem::remove_all(folder);
    }

    void a_formula_typed_and_entered_shows_in_its_panel() {
        const DataSet& w0 = model().set(0);
        const QColor navy(0, 0, 128);
        // Before any formula, the plot of W0 holds no navy pixels; after 1+2 is entered, the
        // result 3 is drawn in navy.
        QCOMPARE(pixels_of(window->grab().toImage(), w0.plot, navy), 0);
        enter("1+2");
        QCOMPARE(model().set(0).samples, std::vector<double>{3});
        QCOMPARE(model().set(0).formula, std::string("1+2"));
        QCOMPARE(window->command_line()->text(), QString("1+2"));
        QVERIFY2(pixels_of(window->grab().toImage(), w0.plot, navy) > 0, "the value is written in navy");
    }

    void w0_follows_w1_and_tab_keeps_each_formula() {
        // W0 is computed from W1; after Tab the line for W1 starts empty, and entering 5 there
        // recomputes W0 to 5 × 2 = 10.
        enter("w1*2");
        QTest::keyClick(window->command_line(), Qt::Key_Tab);
        QCOMPARE(model().active_index(), 1);
        QCOMPARE(window->name_label()->text(), QString("W1"));
        QCOMPARE(window->command_line()->text(), QString(""));
        enter("5");
        QCOMPARE(model().set(0).samples, std::vector<double>{10});
        // Tab back shows W0's own formula again, and W1 keeps 5.
        QTest::keyClick(window->command_line(), Qt::Key_Tab);
        QCOMPARE(model().active_index(), 0);
        QCOMPARE(window->command_line()->text(), QString("w1*2"));
        QCOMPARE(model().set(1).formula, std::string("5"));
    }

    void a_failed_formula_shows_its_message_in_red_and_in_the_status_bar() {
        // The incomplete formula sets an error, which is also the status text and is drawn in red;
        // a valid formula clears both.
        enter("1+");
        const DataSet& w0 = model().set(0);
        QVERIFY(!w0.error.empty());
        QCOMPARE(window->status_text(), w0.error);
        QVERIFY(pixels_of(window->grab().toImage(), w0.panel, Qt::red) > 0);
        enter("1");
        QVERIFY(model().set(0).error.empty());
        QCOMPARE(pixels_of(window->grab().toImage(), w0.panel, Qt::red), 0);
    }

    void f12_and_the_title_button_toggle_the_single_view() {
        // In the single view the command line and W1 are hidden, and W0 fills the 800 × 600 window
        // except for its top and bottom pixel rows.
        QTest::keyClick(window->command_line(), Qt::Key_F12);
        QVERIFY(model().single_view());
        QVERIFY(!window->command_line()->isVisible());
        QVERIFY(!model().set(1).shown);
        QCOMPARE(model().set(0).panel, (workbench::PixelRect{0, 1, 800, 599}));
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33082));
        QCOMPARE(model().count(), 2);  // no data set is added in the single view
        // This command leaves the single view and shows the command line again.
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33104));
        QVERIFY(!model().single_view());
        QVERIFY(window->command_line()->isVisible());

        // A click at the centre of W1's title button opens the single view with W1 active.
        const workbench::PixelRect button = workbench::title_button_rect(model().set(1).panel);
        const QPoint centre((button.left + button.right) / 2, (button.top + button.bottom) / 2);
        QTest::mousePress(window.get(), Qt::LeftButton, {}, centre);
        QTest::mouseRelease(window.get(), Qt::LeftButton, {}, centre);
        QVERIFY(model().single_view());
        QCOMPARE(model().active_index(), 1);
    }

    void add_and_remove_lay_out_the_panels() {
        // The added set becomes W2, is made active and spans the full width of 800.
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33082));
        QCOMPARE(model().count(), 3);
        QCOMPARE(model().active_index(), 2);
        QCOMPARE(window->name_label()->text(), QString("W2"));
        QCOMPARE(model().set(2).panel.width(), 800);
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33083));
        QCOMPARE(model().count(), 2);
        QCOMPARE(model().active_index(), 1);
    }

    void the_pointer_reads_out_and_ctrl_drag_zooms() {
        enter("w1");  // no samples yet: one sample 0
        // Eleven samples, 0 to 10, loaded into W0 through the file chooser.
        std::ofstream(folder / "ramp.dat") << "0\n1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n";
        answer_files_with((folder / "ramp.dat").string());
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33117));
        const DataSet& s = model().set(0);
        QCOMPARE(s.count(), 11);
        const workbench::PlotMapping m(s, s.plot);
        // The pointer over sample 5 at the height of value 5 must make the readout start with
        // "Y=5.".
        const QPoint middle(static_cast<int>(*m.x_of_index(5)), static_cast<int>(std::lround(m.y_of_value(5))));
        QTest::mouseMove(window.get(), middle);
        QVERIFY2(window->status_text().rfind("Y=5.", 0) == 0, window->status_text().c_str());

        // A Ctrl-drag from index 2 at value 8 to index 6 at value 4 zooms to samples 2 to 6 and
        // values 4 to 8, allowing 0.2 for pixel rounding.
        const QPoint from(static_cast<int>(*m.x_of_index(2)), static_cast<int>(m.y_of_value(8)));
        const QPoint to(static_cast<int>(*m.x_of_index(6)), static_cast<int>(m.y_of_value(4)));
        QTest::mousePress(window.get(), Qt::LeftButton, Qt::ControlModifier, from);
        QTest::mouseMove(window.get(), to);
        QTest::mouseRelease(window.get(), Qt::LeftButton, Qt::ControlModifier, to);
        QCOMPARE(s.first, 2);
        QCOMPARE(s.last, 6);
        QVERIFY(std::abs(s.top - 8) < 0.2);
        QVERIFY(std::abs(s.bottom - 4) < 0.2);

        QTest::keyClick(window->command_line(), Qt::Key_Up);  // reaches the window as "Scroll up"
        QVERIFY(s.top < 8);
        // This command restores the full view: samples 0 to 10, with top at the largest value, 10.
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33086));
        QCOMPARE(s.first, 0);
        QCOMPARE(s.last, 10);
        QCOMPARE(s.top, 10.0);
    }

    void data_files_work_areas_and_the_clipboard() {
        enter("7");
        const std::string dat = (folder / "dspout.dat").string();
        answer_files_with(dat);
        // Saving W0 writes one value per line with six decimals, so 7 becomes "7.000000".
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33116));
        QCOMPARE(read_text(dat), std::string("7.000000\n"));

        // A file that is not numbers is refused and the data set stays.
        std::ofstream(folder / "bad.dat") << "1\nnot a number\n";
        answer_files_with((folder / "bad.dat").string());
        // The refused file gives exactly one error box and leaves W0's samples at 7.
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33117));
        QCOMPARE(recording.boxes.size(), std::size_t{1});
        QCOMPARE(recording.boxes[0].icon, MessageIcon::Error);
        QCOMPARE(model().set(0).samples, std::vector<double>{7});

        // Copy, paste into W1: the interval comes along and W1 is fixed.
        model().set(0).dx = 0.01;
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33177));
        QVERIFY(QGuiApplication::clipboard()->text().startsWith("DSP KRO\r\nSPS=100.000000\r\nQTY=1\r\n"));
        window->activate_data_set(1);
        // Pasting into W1 brings the samples and the time step and makes W1 fixed, which makes its
        // command line read-only and checks 33108.
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33179));
        QCOMPARE(model().set(1).samples, std::vector<double>{7});
        QCOMPARE(model().set(1).dx, 0.01);
        QVERIFY(model().set(1).fixed);
        QVERIFY(window->command_line()->isReadOnly());
        QVERIFY(dispatcher->checked(33108));

        // The work area keeps the formulas; loading clears the samples.
        window->command_line()->setText("w0*3");
        const std::string wks = (folder / "worksheet.wks").string();
        answer_files_with(wks);
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33101));
        // After loading there are still two sets, W1 has the formula without samples, W0 is active
        // and the box count is still 1, so loading raised no new error.
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33102));
        QCOMPARE(model().count(), 2);
        QCOMPARE(model().set(1).formula, std::string("w0*3"));
        QVERIFY(model().set(1).samples.empty());
        QCOMPARE(model().active_index(), 0);
        QCOMPARE(window->command_line()->text(), QString("7"));
        QCOMPARE(recording.boxes.size(), std::size_t{1});
    }

    void the_properties_dialog_sets_the_time_step_and_the_overlays_their_curves() {
        std::ofstream(folder / "three.dat") << "1\n2\n3\n";
        answer_files_with((folder / "three.dat").string());
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33117));
        // Fills the time step with 0.5 and accepts; any other dialog is refused.
        window->choosers().run = [](QDialog& dialog) {
            auto* props = dynamic_cast<DataSetPropertiesDialog*>(&dialog);
            if (!props) return false;
            props->time_step_field()->setText("0.5");
            props->accept();
            return dialog.result() == QDialog::Accepted;
        };
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33118));
        QCOMPARE(model().set(0).dx, 0.5);
        QCOMPARE(model().set(0).samples.size(), std::size_t{3});  // nothing recomputed

        window->choosers().run = [](QDialog& dialog) {
            auto* overlays = dynamic_cast<OverlayDialog*>(&dialog);
            if (!overlays) return false;
            // Overlay 0 computed as w0*2 from the samples 1, 2, 3 gives 2, 4, 6; the check below
            // shows that overlay 1 from "5" stays empty.
            overlays->field(0)->setText("w0*2");
            overlays->field(1)->setText("5");
            return true;
        };
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33100));
        QCOMPARE(model().set(0).overlays[0].samples, (std::vector<double>{2, 4, 6}));
        QVERIFY(model().set(0).overlays[1].samples.empty());
    }

    void spectrum_of_a_sine_peaks_at_its_frequency_on_logarithmic_axes() {
        enter("gsin(1024,0.01,5)");
        QVERIFY2(model().set(0).error.empty(), model().set(0).error.c_str());
        // The formula has to give 1024 samples before its spectrum is taken in W1.
        QCOMPARE(model().set(0).count(), 1024);
        window->activate_data_set(1);
        enter("spectrum(w0)");
        const DataSet& s = model().set(1);
        QVERIFY2(s.error.empty(), s.error.c_str());
        // This command switches W1 to logarithmic axes.
        QVERIFY(dispatcher->dispatch(Receiver::Workbench, 33099));
        QVERIFY(s.logarithmic);
        const auto peak = std::max_element(s.samples.begin(), s.samples.end()) - s.samples.begin();
        // The largest sample times the step dx must lie within one step of 5.
        QVERIFY(std::abs(peak * s.dx - 5.0) <= s.dx);
        const workbench::PlotMapping m(s, s.plot);
        const auto x = m.x_of_time(5.0);
        QVERIFY(x && *x > s.plot.left && *x < s.plot.right);
        // The pointer is placed at the x of 5, half-way down the plot; the number after "X=" in
        // the readout must be within 0.1 of 5.
        QTest::mouseMove(window.get(), QPoint(static_cast<int>(*x), (s.plot.top + s.plot.bottom) / 2));
        const std::string readout = window->status_text();
        const double shown_x = std::stod(readout.substr(readout.find("X=") + 2));
        QVERIFY2(std::abs(shown_x - 5.0) < 0.1, readout.c_str());
        // The picture is saved to the temp folder; only the success of the save is checked.
        const QString picture = QDir::temp().filePath("kro-workbench-spectrum.png");
        QVERIFY(window->grab().save(picture));
    }
};

}  // namespace kro

QTEST_MAIN(kro::WorkbenchWindowTest)
#include "workbench_window_test.moc"
