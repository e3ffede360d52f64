#pragma once
// The main frame: the program's only top-level window, titled "Seismic
// data processing system". It holds the four child windows (map, waveform
// window, phase list, workbench), the four tool bars of which only the
// focused child's is shown, the status bar, and the main menu; it routes
// every command to the child window that owns it.
//
// The frame builds the waveform window and empty places for the other
// three; it knows no area. The program (src/app) builds the frame, lets
// every area register its command family (placing its window with
// place_child, its settings pages with add_settings_pages, the family
// itself with adopt), then calls finish_setup.

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "core/app_context.hpp"
#include "display/command_dispatcher.hpp"
#include "display/toolbar_layout.hpp"
#include "gui/frame/command_family.hpp"
#include "gui/frame/status_bar.hpp"
#include "gui/waveform/waveform_window.hpp"
#include "gui/widgets/qt_messenger.hpp"

namespace kro {

class SettingsSheet;
class Workstation;

class MainFrame final : public QMainWindow {
public:
    // With a workstation the windows show its stations and data and its
    // commands (selection, file list, networks, import, ...) are handled.
    MainFrame(AppContext& ctx, QtMessenger& messenger, Workstation* workstation = nullptr);
    ~MainFrame() override;

    CommandDispatcher& dispatcher() { return dispatcher_; }
    AppContext& context() { return ctx_; }
    QtMessenger& messenger() { return messenger_; }
    WaveformWindow& waveforms() { return *waveforms_; }
    // Null when the program runs without databases (the synthetic channels).
    Workstation* workstation() const { return workstation_; }
    KroStatusBar& kro_status_bar() { return *status_bar_; }

    // Keeps an area's command family until the frame goes; the families go
    // first when it does, the last adopted first.
    void adopt(std::unique_ptr<CommandFamily> family);
    // Makes a family, lets it register its handlers (install) and adopts it.
    template <class Family, class... Args>
    Family& install_family(Args&&... args) {
        auto family = std::make_unique<Family>(std::forward<Args>(args)...);
        Family& installed = *family;
        installed.install();
        adopt(std::move(family));
        return installed;
    }
    // The adopted family of that type, or null.
    template <class Family>
    Family* family() const {
        for (const auto& f : families_)
            if (auto* found = dynamic_cast<Family*>(f.get())) return found;
        return nullptr;
    }
    // Puts an area's window into the place of a child window (map, phase
    // list, workbench), in place of the empty one.
    void place_child(Receiver window, QWidget* widget);
    // The child window of a receiver as its own type, or null.
    template <class Window>
    Window* child_window(Receiver window) const {
        return dynamic_cast<Window*>(child(window));
    }
    // Adds pages to the "Settings" sheet each time it opens, after the
    // frame's own pages, in the order they were added.
    using SettingsPages = std::function<void(SettingsSheet&)>;
    void add_settings_pages(SettingsPages pages) { settings_pages_.push_back(std::move(pages)); }
    // Once every area has registered: the children tiled, the waveform
    // window active and maximized, the tool bars' states set.
    void finish_setup();

    // The child window of a receiver, and its sub-window in the MDI area.
    QWidget* child(Receiver window) const;
    QMdiSubWindow* sub_window(Receiver window) const;
    QMdiArea* mdi_area() const { return mdi_; }
    // Makes a child window the active one; the owner's tool bar follows.
    void activate(Receiver window, bool maximize);
    Receiver active_child() const { return active_; }

    QToolBar* toolbar(std::string_view name) const;
    const ToolbarLayout& toolbar_layout(std::string_view name) const;
    void set_toolbar_layout(std::string_view name, const ToolbarLayout& layout);
    // Opens the customisation dialog of a tool bar ("WAVEFORMS", "PHASELIST").
    void customize_toolbar(std::string_view name);
    QMenu* top_menu(std::string_view title) const;

    // A command asked of the active child window (menus and tool bars of
    // that window), else the frame.
    bool run_command(Receiver window, int id);
    // Enables and checks the tool-bar buttons as the handlers say.
    void update_command_states();

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build_menus();
    void build_toolbars();
    void fill_toolbar(const ToolbarDef& def);
    void create_children();
    void register_frame_commands();
    void tile(bool horizontally);
    void choose_font();
    void open_settings();

    AppContext& ctx_;
    QtMessenger& messenger_;
    CommandDispatcher dispatcher_;
    QMdiArea* mdi_ = nullptr;
    KroStatusBar* status_bar_ = nullptr;
    WaveformWindow* waveforms_ = nullptr;
    Workstation* workstation_ = nullptr;
    std::map<Receiver, QMdiSubWindow*> subs_;
    std::map<std::string, QToolBar*, std::less<>> toolbars_;
    std::map<std::string, ToolbarLayout, std::less<>> layouts_;
    std::map<std::string, QMenu*, std::less<>> menus_;
    std::map<int, std::unique_ptr<QMenu>> drop_downs_;
    std::vector<std::unique_ptr<CommandFamily>> families_;
    std::vector<SettingsPages> settings_pages_;
    QAction* station_group_list_ = nullptr;
    Receiver active_ = Receiver::None;
    bool closing_ = false;
};

}  // namespace kro
