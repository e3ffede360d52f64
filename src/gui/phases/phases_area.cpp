#include "gui/phases/phases_area.hpp"

#include <memory>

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
    auto picks = std::make_unique<PickCommands>(frame, *ws);
    picks->install();
    frame.adopt(std::move(picks));
    auto marks = std::make_unique<DatabaseMarks>(frame.waveforms(), *ws);
    marks->install();
    frame.adopt(std::move(marks));
}

}  // namespace kro
