/*
 * When the frame has a workstation, creates the phase-list window, registers its commands and
 * places it, then installs the pick-command and database-mark families; without a workstation
 * nothing happens.
 */
#include "gui/phases/phases_area.hpp"

#include "gui/frame/main_frame.hpp"
#include "gui/phases/database_marks.hpp"
#include "gui/phases/phase_list_window.hpp"
#include "gui/phases/pick_commands.hpp"

namespace kro {

void register_phases_commands(MainFrame& frame) {
    Workstation* ws = frame.workstation();
    if (!ws) return;
    auto* phase_list = new PhaseListWindow(*ws, frame.dispatcher());
    phase_list->register_commands();
    frame.place_child(Receiver::PhaseList, phase_list);
    frame.install_family<PickCommands>(frame, *ws);
    frame.install_family<DatabaseMarks>(frame.waveforms(), *ws);
}

}  // namespace kro
