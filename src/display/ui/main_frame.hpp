#pragma once
// The main frame: the program's only top-level window, titled "Seismic
// data processing system". It holds the four child windows (map, waveform
// window, phase list, workbench), the four tool bars of which only the
// focused child's is shown, the status bar, and the main menu; it routes
// every command to the child window that owns it.

#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>
#include <map>
#include <memory>

#include "core/app_context.hpp"
#include "display/command_dispatcher.hpp"
#include "display/toolbar_layout.hpp"
#include "display/ui/qt_messenger.hpp"
#include "display/ui/status_bar.hpp"
#include "display/ui/waveform_window.hpp"

namespace kro {

class DataCommands;
class PhaseListWindow;
class PickCommands;
class PolarizationCommands;
class DatabaseMarks;
class LocationCommands;
class MapCommands;
class TravelTimeCommands;
class DetectorCommands;
class FormulaCommands;
class ResponseCommands;
class DistanceToolsCommands;
class ForeignFormatCommands;
class MagnitudeCommands;
class EventReportCommands;
class QuakeMlCommands;
class CssExportCommands;
class SpectrogramCommands;
class Workstation;
class WorkbenchWindow;

class MainFrame final : public QMainWindow {
public:
    // With a workstation the windows show its stations and data and its
    // commands (selection, file list, networks, import, ...) are handled.
    MainFrame(AppContext& ctx, QtMessenger& messenger, Workstation* workstation = nullptr);
    ~MainFrame() override;

    CommandDispatcher& dispatcher() { return dispatcher_; }
    WaveformWindow& waveforms() { return *waveforms_; }
    WorkbenchWindow& workbench() { return *workbench_; }
    // Null without a workstation (the phase list is then an empty shell).
    PhaseListWindow* phase_list() const { return phase_list_; }
    KroStatusBar& kro_status_bar() { return *status_bar_; }
    // Null without a workstation.
    DataCommands* data_commands() { return data_.get(); }
    PickCommands* pick_commands() { return picks_.get(); }
    LocationCommands* location_commands() { return location_.get(); }
    TravelTimeCommands* travel_time_commands() { return travel_times_.get(); }
    PolarizationCommands* polarization_commands() { return polarization_.get(); }
    ForeignFormatCommands* foreign_format_commands() { return foreign_formats_.get(); }
    MagnitudeCommands* magnitude_commands() { return magnitudes_.get(); }
    EventReportCommands* event_report_commands() { return event_reports_.get(); }
    MapCommands* map_commands() { return map_.get(); }
    QuakeMlCommands* quakeml_commands() { return quakeml_.get(); }
    CssExportCommands* css_export_commands() { return css_export_.get(); }
    SpectrogramCommands* spectrogram_commands() { return spectrogram_.get(); }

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
    WorkbenchWindow* workbench_ = nullptr;
    Workstation* workstation_ = nullptr;
    PhaseListWindow* phase_list_ = nullptr;
    std::map<Receiver, QMdiSubWindow*> subs_;
    std::map<std::string, QToolBar*, std::less<>> toolbars_;
    std::map<std::string, ToolbarLayout, std::less<>> layouts_;
    std::map<std::string, QMenu*, std::less<>> menus_;
    std::map<int, std::unique_ptr<QMenu>> drop_downs_;
    std::unique_ptr<DataCommands> data_;
    std::unique_ptr<PickCommands> picks_;
    std::unique_ptr<DatabaseMarks> database_marks_;
    std::unique_ptr<LocationCommands> location_;
    std::unique_ptr<TravelTimeCommands> travel_times_;
    std::unique_ptr<DetectorCommands> detectors_;
    std::unique_ptr<FormulaCommands> formulas_;
    std::unique_ptr<PolarizationCommands> polarization_;
    std::unique_ptr<ResponseCommands> response_;
    std::unique_ptr<DistanceToolsCommands> distance_tools_;
    std::unique_ptr<ForeignFormatCommands> foreign_formats_;
    std::unique_ptr<MagnitudeCommands> magnitudes_;
    std::unique_ptr<EventReportCommands> event_reports_;
    std::unique_ptr<MapCommands> map_;
    std::unique_ptr<QuakeMlCommands> quakeml_;
    std::unique_ptr<CssExportCommands> css_export_;
    std::unique_ptr<SpectrogramCommands> spectrogram_;
    QAction* station_group_list_ = nullptr;
    Receiver active_ = Receiver::None;
    bool closing_ = false;
};

}  // namespace kro
