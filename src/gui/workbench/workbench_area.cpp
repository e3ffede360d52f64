/*
 * Creates the workbench window, sends its status texts to the frame's status bar, registers its
 * commands and places it in the frame. It then links the formula data sources of the workbench and
 * the waveform window in both directions.
 */
#include "gui/workbench/workbench_area.hpp"

#include "dsp/workbench/workbench.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/workbench/workbench_window.hpp"

namespace kro {

void register_workbench_commands(MainFrame& frame) {
    auto* workbench = new WorkbenchWindow(frame.context(), frame.dispatcher());
    workbench->set_status_sink(
        [&frame](const std::string& text) { frame.kro_status_bar().set_status_text(QString::fromStdString(text)); });
    workbench->register_commands();
    frame.place_child(Receiver::Workbench, workbench);
    frame.waveforms().set_workbench_sources(&workbench->model());
    workbench->set_trace_sources(&frame.waveforms().live_formula_sources());
}

}  // namespace kro
