/*
 * Connects the location features to the main frame in one call: the phase-set settings page is
 * registered in every case, while the command families and the LSE handler need a workstation.
 */
#include "gui/location/location_area.hpp"

#include "display/workstation.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/location/distance_tools_commands.hpp"
#include "gui/location/location_commands.hpp"
#include "gui/location/lse_dialog.hpp"
#include "gui/location/magnitude_commands.hpp"
#include "gui/location/phase_set_page.hpp"
#include "gui/location/travel_time_commands.hpp"
#include "gui/widgets/settings_sheet.hpp"

namespace kro {

namespace {

constexpr int kLseCommand = 33198;

}  // namespace

void register_location_commands(MainFrame& frame) {
    // The page factory reads the workstation when a sheet is built, and without one the page gets
    // no phase-name table.
    frame.add_settings_pages([&frame](SettingsSheet& sheet) {
        Workstation* ws = frame.workstation();
        auto* phase_sets =
            new PhaseSetPage(frame.context().ini, frame.messenger(), ws ? &ws->travel_times.names : nullptr);
        sheet.add_page(phase_sets, [phase_sets] { phase_sets->apply(); });
    });
    Workstation* ws = frame.workstation();
    // Without a workstation only the settings page is added and no command is registered.
    if (!ws) return;
    frame.install_family<LocationCommands>(*ws, frame.dispatcher(), &frame);
    // Each LSE command builds a fresh modal dialog on the workstation found at registration.
    frame.dispatcher().register_handler(Receiver::Waveform, kLseCommand, [ws, &frame] {
        LseDialog dialog(*ws, &frame);
        dialog.exec();
    });
    frame.install_family<TravelTimeCommands>(frame, *ws);
    frame.install_family<DistanceToolsCommands>(frame, *ws);
    frame.install_family<MagnitudeCommands>(frame, *ws);
}

}  // namespace kro
