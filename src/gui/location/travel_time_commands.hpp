#pragma once
// The travel-time tools of the waveform window: the calculator ("Hodograph
// ...", 33107) and the diagram of the curves ("Diagram of hodographs",
// 33123) on the workstation's current tables. An open diagram follows a
// change of the table set.

#include <QPointer>

#include "core/observers.hpp"
#include "display/workstation.hpp"
#include "gui/frame/command_family.hpp"
#include "gui/location/travel_time_diagram_window.hpp"

class QMdiSubWindow;

namespace kro {

class MainFrame;

class TravelTimeCommands final : public CommandFamily, public EventObserver {
public:
    TravelTimeCommands(MainFrame& frame, Workstation& workstation);
    ~TravelTimeCommands() override;
    TravelTimeCommands(const TravelTimeCommands&) = delete;
    TravelTimeCommands& operator=(const TravelTimeCommands&) = delete;

    // Registers the handlers and subscribes to the notifications.
    void install();

    // The modal calculator.
    void open_calculator();
    // The diagram, maximised in the frame's window area, when a pane is
    // active (else the status bar says what to do); an open diagram is
    // brought to the front and redrawn.
    void open_diagram();
    // The open diagram, or null.
    TravelTimeDiagramWindow* diagram() const { return diagram_; }

    void picks_changed(const std::vector<ChannelName>&) override {}
    void hypocentre_changed() override {}
    void travel_times_changed() override;

private:
    void fill_diagram();

    MainFrame& frame_;
    Workstation& ws_;
    QPointer<TravelTimeDiagramWindow> diagram_;
    QPointer<QMdiSubWindow> diagram_sub_;
    bool subscribed_ = false;
};

}  // namespace kro
