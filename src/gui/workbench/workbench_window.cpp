/*
 * Connects the workbench model to a Qt widget. The constructor builds the name label and the
 * command line and installs default choosers: file dialogs, a modal runner and a text input for
 * formulas. register_commands binds the dispatcher's ids to private handlers. Many handlers follow
 * one sequence: hand the command line's text to the model through activate, change the model,
 * refresh the label and check marks with show_active, then either lay_out when the set of panels
 * changes or redraw only the panels touched. Each panel is recorded into two QPictures that
 * paintEvent replays, and the rubber band is drawn over them.
 */
#include "gui/workbench/workbench_window.hpp"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "core/app_context.hpp"
#include "display/command_dispatcher.hpp"
#include "dsp/workbench/clipboard_text.hpp"
#include "dsp/workbench/data_file.hpp"
#include "dsp/workbench/panel_layout.hpp"
#include "dsp/workbench/plot_mapping.hpp"
#include "dsp/workbench/view_range.hpp"
#include "dsp/workbench/workbench.hpp"
#include "dsp/workbench/worksheet_file.hpp"
#include "gui/workbench/workbench_command_line.hpp"
#include "gui/workbench/workbench_dialogs.hpp"
#include "gui/workbench/workbench_painter.hpp"

namespace kro {

namespace {

using workbench::DataSet;

namespace id {
// Command ids the dispatcher routes to this window. Paste is registered only while the clipboard
// holds text recognised as workbench data; see update_paste_command.
constexpr int Properties = 33118;
constexpr int Add = 33082;
constexpr int Remove = 33083;
constexpr int Fix = 33108;
constexpr int Overlays = 33100;
constexpr int SaveData = 33116;
constexpr int LoadData = 33117;
constexpr int SaveWorkArea = 33101;
constexpr int LoadWorkArea = 33102;
constexpr int Copy = 33177;
constexpr int Paste = 33179;
constexpr int FormulaWizard = 33147;
constexpr int Logarithmic = 33099;
constexpr int Next = 33103;
constexpr int SingleView = 33104;
}  // namespace id

// Every id here is bound to run_range_command, which checks it again with is_range_command before
// casting it to RangeCommand. keyReleaseEvent reuses five of these ids for the arrow keys and
// Clear.
constexpr int kRangeCommands[] = {33092, 33091, 33097, 33098, 33085, 33084, 33086, 33087, 33088, 33089, 33090};

// Builds the QRect from the model's left/top corner and its width and height, so the area
// repainted is the one the model laid out.
QRect qrect(const workbench::PixelRect& r) { return QRect(r.left, r.top, r.width(), r.height()); }

// Texts for one kind of file chooser: the open and save titles, the Qt name filter with entries
// split by ';;', and the default base name and extension for a new file.
struct FileKindInfo {
    const char* title_open;
    const char* title_save;
    const char* filter;
    const char* default_name;
    const char* extension;
};

// Any kind other than Worksheet gets the data-file texts.
FileKindInfo info_of(WorkbenchWindow::Choosers::Kind kind) {
    if (kind == WorkbenchWindow::Choosers::Kind::Worksheet)
        return {"Load work area", "Save work area", "Work sheets (*.wks);;All files (*)", "worksheet", "wks"};
    return {"Load data from file", "Save data to file", "Data file (*.dat);;All files (*)", "dspout", "dat"};
}

}  // namespace

WorkbenchWindow::WorkbenchWindow(AppContext& ctx, CommandDispatcher& dispatcher, QWidget* parent)
    : QWidget(parent), ctx_(ctx), dispatcher_(dispatcher), model_(std::make_unique<workbench::Workbench>()) {
    setObjectName("Digital signals processor");
    setWindowTitle("Digital signals processor");
    // Without tracking, moves with no button pressed would not reach mouseMoveEvent, and the
    // readout under the pointer would appear only while dragging.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
    setAutoFillBackground(true);
    label_ = new QLabel("W0", this);
    label_->setObjectName("data set name");
    label_->setAlignment(Qt::AlignCenter);
    command_line_ = new WorkbenchCommandLine(this);
    command_line_->on_enter = [this] { evaluate(); };
    command_line_->on_tab = [this] { activate_data_set(model_->next_shown()); };
    command_line_->on_f12 = [this] { toggle_single_view(model_->active_index()); };

    // These are only defaults; callers can replace any chooser through choosers().
    choosers_.run = [](QDialog& dialog) { return dialog.exec() == QDialog::Accepted; };
    choosers_.file = [this](Choosers::Kind kind, bool save) -> std::optional<std::string> {
        const FileKindInfo info = info_of(kind);
        QString folder = QString::fromStdString(working_folder());
        // Worksheets start in a WORKSHEET subfolder when it exists. working_folder already ends
        // with '/', so plain concatenation forms the path.
        if (kind == Choosers::Kind::Worksheet && QDir(folder + "WORKSHEET").exists()) folder += "WORKSHEET/";
        // The save dialog is seeded with a full name, such as folder + "worksheet.wks", while the
        // open dialog gets only the folder.
        const QString start = folder + info.default_name + "." + info.extension;
        QString path = save ? QFileDialog::getSaveFileName(this, info.title_save, start, info.filter)
                            : QFileDialog::getOpenFileName(this, info.title_open, folder, info.filter);
        // An empty path means the dialog was cancelled.
        if (path.isEmpty()) return std::nullopt;
        // A name typed without a suffix gets the kind's extension, so "run1" becomes "run1.dat". A
        // name with any suffix, even a different one, is kept as typed.
        if (save && QFileInfo(path).suffix().isEmpty()) path += QString(".") + info.extension;
        return path.toStdString();
    };
    choosers_.formula_wizard = [this](const QString& preset) -> std::optional<QString> {
        bool ok = false;
        // Cancel yields nullopt, so the command line keeps its text. OK returns the text even when
        // it is empty.
        const QString text = QInputDialog::getText(this, "Formula wizard", "Formula", QLineEdit::Normal, preset, &ok);
        if (!ok) return std::nullopt;
        return text;
    };
}

WorkbenchWindow::~WorkbenchWindow() = default;

void WorkbenchWindow::set_trace_sources(const FormulaSources* traces) { model_->set_trace_sources(traces); }

// Besides binding the handlers, it sets Paste's availability from the current clipboard and sets
// the check marks of the active data set through show_active.
void WorkbenchWindow::register_commands() {
    auto on = [this](int command, std::function<void()> f) {
        dispatcher_.register_handler(Receiver::Workbench, command, std::move(f));
    };
    on(id::Properties, [this] { show_properties(); });
    on(id::Add, [this] { add_data_set(); });
    on(id::Remove, [this] { remove_data_set(); });
    on(id::Fix, [this] { toggle_fixed(); });
    on(id::Overlays, [this] { show_overlays(); });
    on(id::SaveData, [this] { save_data(); });
    on(id::LoadData, [this] { load_data(); });
    on(id::SaveWorkArea, [this] { save_work_area(); });
    on(id::LoadWorkArea, [this] { load_work_area(); });
    on(id::Copy, [this] { copy_to_clipboard(); });
    on(id::FormulaWizard, [this] { formula_wizard(); });
    on(id::Logarithmic, [this] { toggle_logarithmic(); });
    on(id::Next, [this] { activate_data_set(model_->next_shown()); });
    on(id::SingleView, [this] { toggle_single_view(model_->active_index()); });
    // The id is captured by value, so each lambda forwards its own id.
    for (const int command : kRangeCommands) on(command, [this, command] { run_range_command(command); });
    // Keeps Paste in step with later clipboard changes; the call right after covers the text
    // already present.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, [this] { update_paste_command(); });
    update_paste_command();
    show_active();
}

// Registers or removes the Paste handler, so the command is available only for text that
// is_workbench_clipboard accepts.
void WorkbenchWindow::update_paste_command() {
    if (workbench::is_workbench_clipboard(QGuiApplication::clipboard()->text().toStdString()))
        dispatcher_.register_handler(Receiver::Workbench, id::Paste, [this] { paste_from_clipboard(); });
    else
        dispatcher_.unregister_handler(Receiver::Workbench, id::Paste);
}

// ---- evaluation and the active data set

void WorkbenchWindow::evaluate() {
    // A fixed data set ignores Enter; show_active also makes its command line read-only.
    if (model_->active().fixed) return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // evaluate_active returns the indices of the sets it evaluated, which may be several. Only the
    // shown ones among them are redrawn.
    const std::vector<int> evaluated = model_->evaluate_active(command_line_->text().toStdString());
    QApplication::restoreOverrideCursor();
    for (const int k : evaluated)
        if (model_->set(k).shown) redraw(k);
    show_status(model_->active().error);
}

void WorkbenchWindow::activate_data_set(int k) {
    // Out-of-range indices and the active index are ignored, so a click on the active panel
    // changes nothing here.
    if (k < 0 || k >= model_->count() || k == model_->active_index()) return;
    const int before = model_->active_index();
    // Hands the current text to the model and puts the text that activate returns into the command
    // line.
    command_line_->setText(QString::fromStdString(model_->activate(k, command_line_->text().toStdString())));
    show_active();
    // Both the old and the new panel are redrawn, because the title bar is drawn navy only for the
    // active set.
    for (const int changed : {before, k}) redraw(changed);
    show_status(model_->active().error);
}

void WorkbenchWindow::show_active() {
    const DataSet& s = model_->active();
    label_->setText(QStringLiteral("W%1").arg(model_->active_index()));
    command_line_->setReadOnly(s.fixed);
    dispatcher_.set_checked(id::Logarithmic, s.logarithmic);
    dispatcher_.set_checked(id::Fix, s.fixed);
}

void WorkbenchWindow::toggle_single_view(int k) {
    // Only when leaving the grid is the typed text handed to the active set, because single view
    // hides the command line.
    if (!model_->single_view()) model_->activate(model_->active_index(), command_line_->text().toStdString());
    model_->toggle_single_view(k);
    command_line_->setText(QString::fromStdString(model_->active().formula));
    command_line_->setVisible(!model_->single_view());
    label_->setVisible(!model_->single_view());
    show_active();
    lay_out();
    // With the command line hidden, the widget itself takes focus so the arrow keys reach
    // keyReleaseEvent.
    if (model_->single_view()) setFocus();
    else command_line_->setFocus();
}

void WorkbenchWindow::add_data_set() {
    // The text typed so far is handed to the current set before add. Afterwards the command line
    // shows whichever set is then active.
    model_->activate(model_->active_index(), command_line_->text().toStdString());
    // A false result means no set was added, and the screen is left unchanged.
    if (!model_->add()) return;
    command_line_->setText(QString::fromStdString(model_->active().formula));
    show_active();
    lay_out();
}

void WorkbenchWindow::remove_data_set() {
    // A false result means nothing was removed; otherwise the grid is laid out again with one
    // panel fewer.
    if (!model_->remove()) return;
    command_line_->setText(QString::fromStdString(model_->active().formula));
    show_active();
    lay_out();
}

void WorkbenchWindow::toggle_fixed() {
    // Only the flag, the read-only state and the check mark change; the panel is not redrawn.
    model_->active().fixed = !model_->active().fixed;
    show_active();
}

void WorkbenchWindow::toggle_logarithmic() {
    model_->active().logarithmic = !model_->active().logarithmic;
    show_active();
    // Logarithmic scaling changes the plot, so the panel is redrawn.
    redraw(model_->active_index());
}

void WorkbenchWindow::run_range_command(int command) {
    // Guards the cast below: ids outside RangeCommand are dropped.
    if (!workbench::is_range_command(command)) return;
    workbench::apply_range_command(static_cast<workbench::RangeCommand>(command), model_->active());
    redraw(model_->active_index());
}

// ---- dialogs

void WorkbenchWindow::show_properties() {
    // The dialog works on the active set. Only an edited time step (an engaged optional) is
    // written back, and then the panel is redrawn.
    DataSetPropertiesDialog dialog(model_->active(), this);
    if (!choosers_.run(dialog)) return;
    if (const auto dx = dialog.edited_time_step()) {
        model_->active().dx = *dx;
        redraw(model_->active_index());
    }
}

void WorkbenchWindow::show_overlays() {
    OverlayDialog dialog(model_->active(), this);
    if (!choosers_.run(dialog)) return;
    // The wait cursor stays up while set_overlays takes the dialog's formulas for the active set.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    model_->set_overlays(model_->active_index(), dialog.formulas());
    QApplication::restoreOverrideCursor();
    redraw(model_->active_index());
}

void WorkbenchWindow::formula_wizard() {
    // A chooser that the caller cleared disables the wizard.
    if (!choosers_.formula_wizard) return;
    const auto formula = choosers_.formula_wizard(command_line_->text());
    if (!formula) return;
    command_line_->setText(*formula);
    command_line_->setFocus();
}

// ---- files and the clipboard

void WorkbenchWindow::save_data() {
    const auto path = choosers_.file(Choosers::Kind::DataFile, true);
    if (!path) return;
    // A failed save is reported and ends here. An empty sample list is reported as "Dataset empty"
    // only after save_data_file has succeeded with it.
    if (Status s = workbench::save_data_file(*path, model_->active().samples); !s) {
        error(s.message());
        return;
    }
    if (model_->active().samples.empty()) error("Dataset empty");
}

void WorkbenchWindow::load_data() {
    const auto path = choosers_.file(Choosers::Kind::DataFile, false);
    if (!path) return;
    std::vector<double> samples;
    if (Status s = workbench::load_data_file(*path, samples); !s) {
        error(s.message());
        return;
    }
    // Loaded samples replace the active set's samples with a time step of 1.0, and its overlays
    // are cleared.
    model_->replace_samples(model_->active_index(), std::move(samples), 1.0, workbench::Workbench::Overlays::Clear);
    show_active();
    redraw(model_->active_index());
}

void WorkbenchWindow::save_work_area() {
    // Hands the command line's text to the active set first, so the saved formulas include what is
    // typed.
    model_->activate(model_->active_index(), command_line_->text().toStdString());
    const auto path = choosers_.file(Choosers::Kind::Worksheet, true);
    if (!path) return;
    if (Status s = workbench::save_worksheet(*path, model_->formulas()); !s) error(s.message());
}

void WorkbenchWindow::load_work_area() {
    const auto path = choosers_.file(Choosers::Kind::Worksheet, false);
    if (!path) return;
    std::vector<std::string> formulas;
    if (Status s = workbench::load_worksheet(*path, formulas); !s) {
        error(s.message());
        return;
    }
    // After loading, the command line and label are shown again, in case single view had hidden
    // them.
    model_->load_formulas(formulas);
    command_line_->setText(QString::fromStdString(model_->active().formula));
    command_line_->setVisible(true);
    label_->setVisible(true);
    show_active();
    lay_out();
}

void WorkbenchWindow::copy_to_clipboard() {
    const DataSet& s = model_->active();
    const QString text = QString::fromStdString(workbench::clipboard_text(s.samples, s.dx));
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->setText(text);
    // Reading the text back and comparing it is the only check that setText took effect.
    if (clipboard->text() != text) error("Unable to set Clipboard data");
}

void WorkbenchWindow::paste_from_clipboard() {
    std::string problem;
    const auto data = workbench::parse_clipboard_text(QGuiApplication::clipboard()->text().toStdString(), problem);
    if (!data) {
        // A parse failure with an empty problem text ends silently; otherwise the problem is
        // reported.
        if (!problem.empty()) error(problem);
        return;
    }
    // Unlike load_data, paste keeps the overlays and takes the time step from the clipboard text.
    model_->replace_samples(model_->active_index(), data->samples, data->dx, workbench::Workbench::Overlays::Keep);
    show_active();
    redraw(model_->active_index());
}

// ---- layout and drawing

void WorkbenchWindow::lay_out() {
    // The model computes the panel rectangles. The label and command line share a strip
    // kCommandLineHeight tall at the bottom, with the label left of kCommandLineLeft.
    model_->lay_out(width(), height());
    const int top = height() - workbench::kCommandLineHeight;
    label_->setGeometry(0, top, workbench::kCommandLineLeft, workbench::kCommandLineHeight);
    // A window narrower than kCommandLineLeft gives the command line width 0 rather than a
    // negative width.
    command_line_->setGeometry(workbench::kCommandLineLeft, top, std::max(0, width() - workbench::kCommandLineLeft),
                               workbench::kCommandLineHeight);
    // New panel rectangles make every recorded picture stale.
    redraw_all();
}

// Accepts every slot below kMaxDataSets, even beyond count. It clears both pictures first, so a
// hidden or removed set, or one with an empty panel, leaves nothing to replay.
void WorkbenchWindow::redraw(int k) {
    if (k < 0 || k >= workbench::kMaxDataSets) return;
    const auto index = static_cast<std::size_t>(k);
    bodies_[index] = QPicture();
    titles_[index] = QPicture();
    if (k < model_->count() && model_->set(k).shown && !model_->set(k).panel.empty()) {
        const DataSet& s = model_->set(k);
        QPainter body(&bodies_[index]);
        body.setFont(font());
        draw_panel_body(body, s);
        // end() finishes recording before the picture can be replayed.
        body.end();
        QPainter title(&titles_[index]);
        title.setFont(font());
        draw_title_bar(title, s, k, k == model_->active_index());
        title.end();
        // Only this panel's area is invalidated; Qt clips paintEvent's replay of all shown
        // pictures to that area.
        update(qrect(s.panel));
    }
}

// Walks every slot, so pictures left by removed sets are emptied. The final update repaints the
// whole widget, including areas that no panel covers.
void WorkbenchWindow::redraw_all() {
    for (int k = 0; k < workbench::kMaxDataSets; ++k) redraw(k);
    update();
}

void WorkbenchWindow::paintEvent(QPaintEvent*) {
    QPainter p(this);
    for (int k = 0; k < model_->count(); ++k) {
        if (!model_->set(k).shown) continue;
        // The pictures hold widget coordinates, so they replay at the origin.
        p.drawPicture(0, 0, bodies_[static_cast<std::size_t>(k)]);
        p.drawPicture(0, 0, titles_[static_cast<std::size_t>(k)]);
    }
    // The band is drawn last, over the panels. normalized() keeps the rectangle valid when the
    // drag goes up or to the left.
    if (band_.active) {
        p.setPen(QPen(QColor(128, 128, 128), 1, Qt::DotLine));
        p.drawRect(QRect(band_.start, band_.current).normalized());
    }
}

void WorkbenchWindow::resizeEvent(QResizeEvent*) { lay_out(); }

// ---- mouse and keys

void WorkbenchWindow::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // panel_at gives a negative index outside every panel.
    const int k = model_->panel_at(pos.x(), pos.y());
    if (k < 0) return;
    // The press activates the set first, so a Ctrl drag zooms the set that has just become active.
    activate_data_set(k);
    // A band starts only with Ctrl held and the press inside the plot area, not on the title bar
    // or the margins.
    if ((event->modifiers() & Qt::ControlModifier) && model_->set(k).plot.contains(pos.x(), pos.y()))
        band_ = RubberBand{true, k, pos, pos};
}

void WorkbenchWindow::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // While a band is open, every move repaints the widget to show its new corner.
    if (band_.active) {
        band_.current = pos;
        update();
    }
    const int k = model_->panel_at(pos.x(), pos.y());
    if (k < 0) return;
    const DataSet& s = model_->set(k);
    // Empty sets and points outside the plot give no readout, and the last status text stays.
    if (s.samples.empty() || !s.plot.contains(pos.x(), pos.y())) return;
    // Maps pixel x to time and pixel y to value for this set's plot area.
    const workbench::PlotMapping m(s, s.plot);
    show_status(workbench::readout_text(m.time_at(pos.x()), m.value_at(pos.y())));
}

void WorkbenchWindow::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    const int k = model_->panel_at(pos.x(), pos.y());
    if (band_.active) {
        // The band is copied and closed before any early return, so every release ends and erases
        // it.
        const RubberBand band = band_;
        band_.active = false;
        update();
        if (k < 0 || !model_->set(k).plot.contains(pos.x(), pos.y())) return;
        // A release in the same column or row as the press would give a zero-width or zero-height
        // range and is ignored. A band whose set is gone is dropped as well.
        if (band.start.x() == pos.x() || band.start.y() == pos.y() || band.panel >= model_->count()) return;
        DataSet& s = model_->set(band.panel);
        const workbench::PlotMapping m(s, s.plot);
        // Both corners are mapped through the band's own set, press corner first.
        workbench::apply_zoom_band(s, m.time_at(band.start.x()), m.value_at(band.start.y()), m.time_at(pos.x()),
                                   m.value_at(pos.y()));
        redraw(band.panel);
        return;
    }
    // Without a band, a release on the title-bar button of any panel toggles single view for that
    // panel's set.
    if (k >= 0 && workbench::title_button_rect(model_->set(k).panel).contains(pos.x(), pos.y())) toggle_single_view(k);
}

void WorkbenchWindow::keyReleaseEvent(QKeyEvent* event) {
    switch (event->key()) {
        // Clear and the arrow keys map to ids from kRangeCommands. Handled keys are accepted, and
        // all other keys go to QWidget.
        case Qt::Key_Clear: run_range_command(33086); break;
        case Qt::Key_Left: run_range_command(33089); break;
        case Qt::Key_Up: run_range_command(33088); break;
        case Qt::Key_Right: run_range_command(33090); break;
        case Qt::Key_Down: run_range_command(33087); break;
        default: QWidget::keyReleaseEvent(event); return;
    }
    event->accept();
}

void WorkbenchWindow::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    show_active();
    // Passes focus on to the command line unless single view hides it, so typing reaches the
    // formula.
    if (!model_->single_view()) command_line_->setFocus();
}

// ---- messages

void WorkbenchWindow::show_status(const std::string& text) {
    // The text is kept for status_text() even when a sink takes it; with no sink it goes to the
    // messenger's status text.
    status_text_ = text;
    if (status_) status_(text);
    else ctx_.messenger->status_text(text);
}

void WorkbenchWindow::error(const std::string& text) { ctx_.messenger->error(text); }

std::string WorkbenchWindow::working_folder() const {
    std::string folder = native_path(ctx_.settings.program_folder);
    // Appends a trailing '/' so that callers can concatenate names. An empty folder stays empty,
    // so paths become relative.
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

}  // namespace kro
