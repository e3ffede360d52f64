/*
 * Builds the main window: tool bars from toolbar_defs with their stored layouts, a status bar, an
 * MDI area holding four child windows of which only the waveform window has content at first, the
 * menu bar from main_menu, and the frame's own commands. Menu entries, tool buttons and status-bar
 * commands all go through run_command to the dispatcher under the owning window's Receiver, after
 * which every tool-bar action's enabled and checked state is refreshed. finish_setup must follow
 * construction: it ties sub-window activation to which tool bars show, then tiles and activates
 * the waveform window. closing_ stops refreshes and close refusals during shutdown.
 */
#include "gui/frame/main_frame.hpp"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDialog>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QToolButton>

#include "db/database.hpp"
#include "display/workstation.hpp"
#include "gui/frame/settings_pages.hpp"
#include "gui/frame/toolbar_customize_dialog.hpp"
#include "gui/waveform/waveforms_setup_page.hpp"
#include "gui/widgets/menu_builder.hpp"
#include "gui/widgets/settings_sheet.hpp"
#include "gui/widgets/trace_font.hpp"

namespace kro {

namespace {

// An empty child window that carries its own menu and tool bar until its
// content is built.
QWidget* make_shell(const QString& title) {
    // The shell is filled white; place_child later swaps it for the real content and deletes it.
    auto* w = new QWidget;
    w->setObjectName(title);
    w->setWindowTitle(title);
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::Window, Qt::white);
    w->setPalette(pal);
    return w;
}

QString qt(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

// Order matters: the messenger gets its parent before build_toolbars may warn of a damaged layout,
// the child windows exist before the menus whose openings activate them, and the drop-down menus
// built with the tool bars reach waveforms_ only when opened, after create_children has set it.
MainFrame::MainFrame(AppContext& ctx, QtMessenger& messenger, Workstation* workstation)
    : ctx_(ctx), messenger_(messenger), workstation_(workstation) {
    setWindowTitle(qt(kStandardCaption));
    setObjectName("CMainFrame");
    messenger_.set_parent(this);

    build_toolbars();
    // Commands from the status bar run under the frame's receiver.
    status_bar_ = new KroStatusBar(this, [this](int id) { run_command(Receiver::Frame, id); });
    setStatusBar(status_bar_);
    messenger_.set_status_sink([this](const std::string& text) { status_bar_->set_status_text(QString::fromStdString(text)); });

    mdi_ = new QMdiArea(this);
    mdi_->setObjectName("MDIClient");
    setCentralWidget(mdi_);
    create_children();
    build_menus();
    register_frame_commands();
}

void MainFrame::finish_setup() {
    // Any change of a checked state refreshes all tool-bar actions; the id and value are ignored.
    dispatcher_.set_check_listener([this](int, bool) { update_command_states(); });
    // Looks the activated sub window up in subs_; when its receiver differs from active_, the tool
    // bars it owns are shown and all others hidden. A null activation, or activating the same
    // window again, changes nothing.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        for (const auto& [receiver, s] : subs_)
            if (s == sub && receiver != active_) {
                active_ = receiver;
                for (const auto& def : toolbar_defs()) toolbars_.at(std::string(def.name))->setVisible(def.owner == receiver);
                update_command_states();
            }
    });
    // Tiled first so the windows get normal geometries, then the waveform window is maximized.
    tile(true);
    activate(Receiver::Waveform, true);
    update_command_states();
}

// Kept in adoption order; the destructor pops from the back, so the last adopted is destroyed
// first.
void MainFrame::adopt(std::unique_ptr<CommandFamily> family) { families_.push_back(std::move(family)); }

// For an unknown receiver nothing happens and the caller keeps the widget. Otherwise the new
// widget goes in and the one it replaced, the shell from create_children or an earlier placed
// child, is deleted.
void MainFrame::place_child(Receiver window, QWidget* widget) {
    QMdiSubWindow* sub = sub_window(window);
    if (!sub) return;
    QWidget* shell = sub->widget();
    sub->setWidget(widget);
    delete shell;
}

MainFrame::~MainFrame() {
    // The children go with the frame; nothing may reach back into it meanwhile.
    closing_ = true;
    // Keeps the activation handler, which toggles tool bars, from running while the sub windows
    // are destroyed; the event filters and the callbacks that capture this are removed for the
    // same reason.
    disconnect(mdi_, nullptr, this, nullptr);
    for (const auto& [receiver, sub] : subs_) sub->removeEventFilter(this);
    dispatcher_.set_check_listener({});
    messenger_.set_status_sink({});
    messenger_.set_parent(nullptr);
    // The areas' families reach into the windows: they go first, the last
    // adopted first. Windows and tool bars use the dispatcher and the
    // drop-down menus, which are members: they go next.
    while (!families_.empty()) families_.pop_back();
    delete takeCentralWidget();
    for (const auto& [name, bar] : toolbars_) delete bar;
}

// Each sub window starts at 100 by 100 until finish_setup tiles them, gets the frame as event
// filter so its close can be refused, and is recorded in subs_ under its receiver.
void MainFrame::create_children() {
    struct Child {
        Receiver receiver;
        QString title;
    };
    // Created in the order map, waveform window, phase list, workbench.
    const Child children[] = {{Receiver::Map, "Map"},
                              {Receiver::Waveform, "Waveforms"},
                              {Receiver::PhaseList, "List of phases"},
                              {Receiver::Workbench, "Digital signals processor"}};
    for (const auto& c : children) {
        QWidget* widget = nullptr;
        // Only the waveform window is built here; its status text goes to the same status-bar pane
        // as the messenger's.
        if (c.receiver == Receiver::Waveform) {
            waveforms_ = new WaveformWindow(ctx_, dispatcher_);
            waveforms_->set_status_sink(
                [this](const std::string& text) { status_bar_->set_status_text(QString::fromStdString(text)); });
            waveforms_->set_label_font(qfont_of(ctx_.settings.trace_font));
            widget = waveforms_;
        } else {
            widget = make_shell(c.title);
        }
        QMdiSubWindow* sub = mdi_->addSubWindow(widget);
        sub->setWindowTitle(c.title);
        sub->setObjectName(c.title + " frame");
        sub->setGeometry(0, 0, 100, 100);
        sub->installEventFilter(this);
        sub->show();
        subs_[c.receiver] = sub;
    }
}

QWidget* MainFrame::child(Receiver window) const {
    const auto it = subs_.find(window);
    return it == subs_.end() ? nullptr : it->second->widget();
}

QMdiSubWindow* MainFrame::sub_window(Receiver window) const {
    const auto it = subs_.find(window);
    return it == subs_.end() ? nullptr : it->second;
}

// Unknown receiver: nothing. Focus goes to the content widget whether or not it is maximized.
void MainFrame::activate(Receiver window, bool maximize) {
    QMdiSubWindow* sub = sub_window(window);
    if (!sub) return;
    mdi_->setActiveSubWindow(sub);
    if (maximize) sub->showMaximized();
    sub->widget()->setFocus();
}

QToolBar* MainFrame::toolbar(std::string_view name) const {
    const auto it = toolbars_.find(name);
    return it == toolbars_.end() ? nullptr : it->second;
}

// Precondition: name is one of the tool bars built from toolbar_defs; the lookup result is not
// checked.
const ToolbarLayout& MainFrame::toolbar_layout(std::string_view name) const { return layouts_.find(name)->second; }

QMenu* MainFrame::top_menu(std::string_view title) const {
    const auto it = menus_.find(title);
    return it == menus_.end() ? nullptr : it->second;
}

// Returns whether the dispatcher handled the id; the refresh is skipped once closing_ is set,
// since a command such as Exit may start shutdown.
bool MainFrame::run_command(Receiver window, int id) {
    const bool handled = dispatcher_.dispatch(window, id);
    if (!closing_) update_command_states();
    return handled;
}

// Each top menu is stored by title, and its callbacks carry the owner fixed per menu, so one id
// can reach different handlers in different menus; checked state is asked by id alone.
void MainFrame::build_menus() {
    for (const auto& def : main_menu()) {
        QMenu* menu = menuBar()->addMenu(qt(def.title));
        menus_[std::string(def.title)] = menu;
        const Receiver owner = def.owner;
        MenuCallbacks callbacks;
        callbacks.enabled = [this, owner](int id) { return dispatcher_.enabled(owner, id); };
        callbacks.checked = [this](int id) { return dispatcher_.checked(id); };
        callbacks.trigger = [this, owner](int id) { run_command(owner, id); };
        fill_menu(*menu, def.entries, callbacks);
        // Opening a menu activates the window that owns it and widens the prompt pane.
        connect(menu, &QMenu::aboutToShow, this, [this, owner, menu] {
            if (owner != Receiver::Frame) activate(owner, false);
            status_bar_->widen_prompt(true);
            // Enabled states are recomputed at each opening from the id in each action's data;
            // separators and submenu entries are skipped.
            for (QAction* a : menu->actions())
                if (!a->isSeparator() && !a->menu()) a->setEnabled(dispatcher_.enabled(owner, a->data().toInt()));
        });
        connect(menu, &QMenu::aboutToHide, this, [this] { status_bar_->widen_prompt(false); });
        if (def.title == "Windows") {
            // The platform's window menu: the list of the child windows follows.
            connect(menu, &QMenu::aboutToShow, this, [this, menu] {
                // Runs after the general handler. The entries tagged "child" at the last opening,
                // the separator included, are deleted first so the list does not pile up; then one
                // checkable entry per sub window follows, numbered from 1 as a mnemonic, e.g. "&2
                // Waveforms", with the active window checked.
                for (QAction* a : menu->actions())
                    if (a->property("child").isValid()) delete a;
                menu->addSeparator()->setProperty("child", true);
                int n = 1;
                for (QMdiSubWindow* sub : mdi_->subWindowList()) {
                    QAction* a = menu->addAction(QStringLiteral("&%1 %2").arg(n++).arg(sub->windowTitle()));
                    a->setProperty("child", true);
                    a->setCheckable(true);
                    a->setChecked(sub == mdi_->activeSubWindow());
                    connect(a, &QAction::triggered, this, [this, sub] { mdi_->setActiveSubWindow(sub); });
                }
            });
        }
    }
}

void MainFrame::build_toolbars() {
    for (const auto& def : toolbar_defs()) {
        auto* bar = new QToolBar(qt(def.name), this);
        bar->setObjectName(qt(def.name));
        bar->setIconSize(QSize(16, 15));
        bar->setMovable(false);
        addToolBar(Qt::TopToolBarArea, bar);
        toolbars_[std::string(def.name)] = bar;
        // When the stored layout is damaged, the warning is shown and the layout
        // load_toolbar_layout returned is used.
        bool damaged = false;
        layouts_[std::string(def.name)] = load_toolbar_layout(ctx_.user_settings, def.name, def, &damaged);
        if (damaged)
            messenger_.warning("The stored layout of tool bar " + std::string(def.name) +
                               " is damaged; the standard layout is used");
        fill_toolbar(def);
    }
    // Only "WAVEFORMS" and "MAP" are shown after creation; focus changes follow.
    toolbars_.at("DSP")->hide();
    toolbars_.at("PHASELIST")->hide();
}

void MainFrame::fill_toolbar(const ToolbarDef& def) {
    QToolBar* bar = toolbars_.at(std::string(def.name));
    bar->clear();
    // The bar is rebuilt from scratch, so the station-group entry is forgotten; it stays null when
    // the MAP layout holds no such id.
    if (def.name == "MAP") station_group_list_ = nullptr;
    for (const int id : layouts_.at(std::string(def.name))) {
        if (id == kToolbarSeparator) {
            bar->addSeparator();
            continue;
        }
        if (id == kStationGroupListId) {
            // The station-group list, filled and shown by the map window.
            auto* list = new QComboBox(bar);
            list->setObjectName(QString::number(kStationGroupListId));
            list->setFixedWidth(200);
            station_group_list_ = bar->addWidget(list);
            station_group_list_->setVisible(false);
            continue;
        }
        // An id with no command definition gets empty text but still its icon, prompt and tool
        // tip.
        QAction* action = bar->addAction(command_icon(id), qt(find_command(id) ? find_command(id)->text : ""));
        action->setData(id);
        action->setObjectName(QString::number(id));
        action->setStatusTip(QString::fromStdString(command_prompt(id)));
        action->setToolTip(QString::fromStdString(command_tool_tip(id)));
        action->setCheckable(is_toggle_command(id));
        const Receiver owner = def.owner;
        connect(action, &QAction::triggered, this, [this, owner, id] { run_command(owner, id); });
        // Drop-down menus are kept in drop_downs_ by id; a rebuild replaces and destroys the
        // previous one. At each opening the menu is cleared and refilled from the waveform
        // window's actions for that id, each reparented to the holder so the holder owns them and
        // the next clear() removes them.
        if (std::find(def.drop_downs.begin(), def.drop_downs.end(), id) != def.drop_downs.end()) {
            auto& menu = drop_downs_[id];
            menu = std::make_unique<QMenu>();
            auto* holder = menu.get();
            connect(holder, &QMenu::aboutToShow, this, [this, holder, id] {
                holder->clear();
                if (auto list = waveforms_->drop_down_menu(id)) {
                    for (QAction* a : list->actions()) {
                        a->setParent(holder);
                        holder->addAction(a);
                    }
                }
            });
            action->setMenu(holder);
            // The button's main part runs the command; its arrow opens the menu.
            if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action)))
                button->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    update_command_states();
}

// Unknown names are ignored; otherwise the layout is stored and the bar rebuilt at once.
void MainFrame::set_toolbar_layout(std::string_view name, const ToolbarLayout& layout) {
    const ToolbarDef* def = find_toolbar(name);
    if (!def) return;
    layouts_[std::string(name)] = layout;
    fill_toolbar(*def);
}

void MainFrame::customize_toolbar(std::string_view name) {
    const ToolbarDef* def = find_toolbar(name);
    if (!def) return;
    // Layouts the dialog applies come back through set_toolbar_layout, which stores them and
    // rebuilds the bar.
    ToolbarCustomizeDialog dialog(*def, toolbar_layout(name), ctx_.user_settings, messenger_,
                                  [this, name](const ToolbarLayout& l) { set_toolbar_layout(name, l); }, this);
    dialog.exec();
}

// Actions whose data holds no id read as 0 and are skipped, which covers separators and the
// station-group list. Enabled state is asked under the bar's owner, checked state only for
// checkable actions.
void MainFrame::update_command_states() {
    for (const auto& [name, bar] : toolbars_) {
        const ToolbarDef* def = find_toolbar(name);
        for (QAction* a : bar->actions()) {
            const int id = a->data().toInt();
            if (id == 0) continue;
            a->setEnabled(dispatcher_.enabled(def->owner, id));
            if (a->isCheckable()) a->setChecked(dispatcher_.checked(id));
        }
    }
}

// Window-management commands belong to the frame; the two Adjust toolbar commands are registered
// under the waveform window and the phase list, the receivers their menus and tool bars dispatch
// with.
void MainFrame::register_frame_commands() {
    auto on = [this](int id, std::function<void()> f) { dispatcher_.register_handler(Receiver::Frame, id, std::move(f)); };
    on(cmd::ActivateWaveforms, [this] { activate(Receiver::Waveform, true); });
    on(cmd::ActivateMap, [this] { activate(Receiver::Map, true); });
    on(cmd::ActivatePhaseList, [this] { activate(Receiver::PhaseList, true); });
    on(cmd::ActivateWorkbench, [this] { activate(Receiver::Workbench, true); });
    on(cmd::Cascade, [this] {
        for (QMdiSubWindow* s : mdi_->subWindowList()) s->showNormal();
        mdi_->cascadeSubWindows();
    });
    on(cmd::TileHorizontally, [this] { tile(true); });
    on(cmd::TileVertically, [this] { tile(false); });
    on(cmd::Exit, [this] { close(); });
    on(cmd::WorkParameters, [this] { open_settings(); });
    on(cmd::Font, [this] { choose_font(); });
    // "Adjust toolbar" of the waveform window and the phase list.
    dispatcher_.register_handler(Receiver::Waveform, cmd::AdjustWaveformToolbar,
                                 [this] { customize_toolbar("WAVEFORMS"); });
    dispatcher_.register_handler(Receiver::PhaseList, cmd::AdjustPhaseListToolbar,
                                 [this] { customize_toolbar("PHASELIST"); });
}

// Splits the viewport with integer division: with three windows and a height of 1000, each is 333
// high at y = 0, 333 and 666, leaving one pixel unused; vertical tiling does the same with widths.
// Maximized windows are restored first.
void MainFrame::tile(bool horizontally) {
    const auto subs = mdi_->subWindowList();
    if (subs.isEmpty()) return;
    const QSize area = mdi_->viewport()->size();
    const int n = static_cast<int>(subs.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* s = subs[i];
        s->showNormal();
        if (horizontally) s->setGeometry(0, i * area.height() / n, area.width(), area.height() / n);
        else s->setGeometry(i * area.width() / n, 0, area.width() / n, area.height());
    }
}

void MainFrame::open_settings() {
    SettingsSheet sheet(this);
    OptionsPageState state;
    state.css_connected = ctx_.database && ctx_.database->css_connected();
    // The picks name their phases by index into the phase-name table, which
    // a new table set may reorder: the set is chosen while the list is empty.
    state.phases_present = workstation_ && workstation_->event.picks.count() > 0;
    auto* options = new OptionsPage(ctx_, state);
    if (workstation_)
        options->set_travel_time_loader([this](const std::string& folder) {
            Status s = reload_travel_time_tables(workstation_->travel_times, folder, ctx_.notifier);
            if (s && !workstation_->travel_times.problems.empty()) {
                std::string text = "Some travel-time curves of the new set could not be read:";
                for (const std::string& p : workstation_->travel_times.problems) text += "\n" + p;
                ctx_.messenger->warning(text);
            }
            return s;
        });
    sheet.add_page(options, [options] { options->apply(); });
    auto* amplitude = new AmplitudeSettingsPage(ctx_);
    sheet.add_page(amplitude, [amplitude] { amplitude->apply(); });
    auto* waveform_page = new WaveformsSetupPage(waveforms_->flags());
    sheet.add_page(waveform_page, [this, waveform_page] { waveforms_->apply_flags(waveform_page->flags()); });
    // Pages registered from elsewhere follow the three built-in ones.
    for (const SettingsPages& pages : settings_pages_) pages(sheet);
    sheet.exec();
}

// Cancel leaves everything as it was. The font is written to the ini before it reaches the
// settings and the waveform labels, so a failed write changes nothing but shows the error.
void MainFrame::choose_font() {
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, qfont_of(ctx_.settings.trace_font), this, "Font");
    if (!ok) return;
    const TraceFont font = trace_font_of(chosen, ctx_.settings.trace_font);
    if (Status s = write_trace_font(ctx_.ini, font); !s) {
        messenger_.error(s.message());
        return;
    }
    ctx_.settings.trace_font = font;
    waveforms_->set_label_font(qfont_of(font));
}

// Status tips of actions go to the status bar's prompt pane and are consumed, even while the
// status bar does not yet exist.
bool MainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        if (status_bar_) status_bar_->set_prompt(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QMainWindow::event(event);
}

// Once closing_ is set, close events pass through to the base handler, so shutdown is not blocked.
bool MainFrame::eventFilter(QObject* watched, QEvent* event) {
    // The child windows live as long as the frame: their close requests are
    // ignored (the waveform window's panes store their time windows first).
    if (event->type() == QEvent::Close && !closing_)
        for (const auto& [receiver, sub] : subs_)
            if (sub == watched) {
                if (receiver == Receiver::Waveform) waveforms_->store_time_windows();
                event->ignore();
                return true;
            }
    return QMainWindow::eventFilter(watched, event);
}

// Time windows are stored while the panes still exist, before closing_ is set and the base handler
// runs.
void MainFrame::closeEvent(QCloseEvent* event) {
    waveforms_->store_time_windows();
    closing_ = true;
    QMainWindow::closeEvent(event);
}

}  // namespace kro
