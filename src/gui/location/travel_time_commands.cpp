/*
 * install registers the two waveform commands and subscribes to the notifier; the destructor
 * unsubscribes only if install ran. The calculator is a modal dialog built fresh on each call. The
 * diagram window is created once and held through QPointer. Its sub-window is deleted on close, so
 * both pointers become null and the next open builds a new window. travel_times_changed refills
 * the diagram only while it is open.
 */
#include "gui/location/travel_time_commands.hpp"

#include <QMdiArea>
#include <QMdiSubWindow>

#include "core/config.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/location/travel_time_calculator_dialog.hpp"
#include "location/earth_model.hpp"

namespace kro {

TravelTimeCommands::TravelTimeCommands(MainFrame& frame, Workstation& workstation)
    : frame_(frame), ws_(workstation) {}

TravelTimeCommands::~TravelTimeCommands() {
    // Guarded so that an object never installed does not unsubscribe.
    if (subscribed_) ws_.context.notifier.unsubscribe(this);
}

void TravelTimeCommands::install() {
    CommandDispatcher& d = frame_.dispatcher();
    d.register_handler(Receiver::Waveform, 33107, [this] { open_calculator(); });
    d.register_handler(Receiver::Waveform, 33123, [this] { open_diagram(); });
    ws_.context.notifier.subscribe(this);
    subscribed_ = true;
}

void TravelTimeCommands::open_calculator() {
    TravelTimeCalculatorDialog dialog(ws_.travel_times, *ws_.context.messenger,
                                      earth_model_folder(native_path(ws_.context.settings.program_folder)), &frame_);
    dialog.exec();
}

void TravelTimeCommands::open_diagram() {
    // With no command target, nothing is opened.
    if (frame_.waveforms().command_targets().empty()) return;
    if (!diagram_) {
        diagram_ = new TravelTimeDiagramWindow;
        diagram_sub_ = frame_.mdi_area()->addSubWindow(diagram_);
        // Deletion on close nulls diagram_ and diagram_sub_, which the QPointers track.
        diagram_sub_->setAttribute(Qt::WA_DeleteOnClose);
        diagram_sub_->setWindowTitle(diagram_->windowTitle());
    }
    fill_diagram();
    diagram_sub_->showMaximized();
    frame_.mdi_area()->setActiveSubWindow(diagram_sub_);
}

void TravelTimeCommands::fill_diagram() {
    // A default layout supplies the depth and last distance that are both computed and shown.
    const DiagramLayout layout;
    diagram_->set_curves(travel_time_diagram(ws_.travel_times, layout), layout.depth_km, layout.last_distance_deg);
}

void TravelTimeCommands::travel_times_changed() {
    // The diagram is redrawn only while it is open.
    if (diagram_) fill_diagram();
}

}  // namespace kro
