#pragma once
// The workbench window ("Digital signals processor"): a grid of panels, one
// per shown data set, above a command line in which the active data set's
// formula is typed, with the label "W%d" left of it. Each panel is drawn
// once into retained pictures (body and title bar) and replayed on paint;
// a change redraws only the panels it touches.
//
// Mouse: a press activates the panel's data set; Ctrl and a press inside a
// plot start a rubber band that zooms on release; a release on the title
// bar's button toggles the single view; moving over a plot shows the time
// and value under the pointer in the status bar. A data set's last
// evaluation error is shown in red in its panel and, for the active one,
// in the status bar.

#include <QLabel>
#include <QPicture>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "dsp/workbench/data_set.hpp"

class QDialog;

namespace kro {

namespace workbench {
class Workbench;
}
class CommandDispatcher;
class FormulaSources;
class WorkbenchCommandLine;
struct AppContext;

class WorkbenchWindow final : public QWidget {
public:
    WorkbenchWindow(AppContext& ctx, CommandDispatcher& dispatcher, QWidget* parent = nullptr);
    ~WorkbenchWindow() override;

    // Registers the handlers of every workbench command.
    void register_commands();

    workbench::Workbench& model() { return *model_; }
    // The waveform window's traces, for formulas that read them; null for none.
    void set_trace_sources(const FormulaSources* traces);
    void set_status_sink(std::function<void(const std::string&)> sink) { status_ = std::move(sink); }

    // What the analyst is asked; by default the dialogs.
    struct Choosers {
        // A file to open or to save into, for the filter and default name given.
        enum class Kind { Worksheet, DataFile };
        std::function<std::optional<std::string>(Kind kind, bool save)> file;
        // Runs a modal dialog; true on OK.
        std::function<bool(QDialog&)> run;
        // The formula constructor, started with the command line's text;
        // nothing when cancelled.
        std::function<std::optional<QString>(const QString& preset)> formula_wizard;
    };
    Choosers& choosers() { return choosers_; }

    WorkbenchCommandLine* command_line() const { return command_line_; }
    QLabel* name_label() const { return label_; }

    // Enter in the command line.
    void evaluate();
    // Makes data set k active (click, Tab).
    void activate_data_set(int k);
    // F12 or the title-bar button of data set k.
    void toggle_single_view(int k);
    // The last status text shown.
    const std::string& status_text() const { return status_text_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void run_range_command(int id);
    void add_data_set();
    void remove_data_set();
    void toggle_fixed();
    void toggle_logarithmic();
    void show_properties();
    void show_overlays();
    void save_data();
    void load_data();
    void save_work_area();
    void load_work_area();
    void copy_to_clipboard();
    void paste_from_clipboard();
    void formula_wizard();
    void update_paste_command();

    // After the active data set or its flags changed: label, command line,
    // check marks.
    void show_active();
    void lay_out();
    void redraw(int k);
    void redraw_all();
    void show_status(const std::string& text);
    void error(const std::string& text);
    std::string working_folder() const;

    AppContext& ctx_;
    CommandDispatcher& dispatcher_;
    std::unique_ptr<workbench::Workbench> model_;
    WorkbenchCommandLine* command_line_ = nullptr;
    QLabel* label_ = nullptr;
    std::array<QPicture, workbench::kMaxDataSets> bodies_;
    std::array<QPicture, workbench::kMaxDataSets> titles_;
    std::function<void(const std::string&)> status_;
    std::string status_text_;
    Choosers choosers_;

    struct RubberBand {
        bool active = false;
        int panel = -1;
        QPoint start, current;
    } band_;
};

}  // namespace kro
