/*
 * Puts the main window together: the frame is created, each area registers its commands on it in a
 * fixed order, the workbench's formula wizard is then linked to the formula constructor, and
 * finish_setup runs last. The caller owns the returned frame, and the workstation pointer is
 * handed on to the frame as given, null included.
 */
#include "app/build_main_frame.hpp"

#include <optional>

#include "gui/data/data_area.hpp"
#include "gui/exchange/exchange_area.hpp"
#include "gui/formula/formula_area.hpp"
#include "gui/formula/formula_constructor_dialog.hpp"
#include "gui/frame/main_frame.hpp"
#include "gui/location/location_area.hpp"
#include "gui/map/map_area.hpp"
#include "gui/phases/phases_area.hpp"
#include "gui/processing/processing_area.hpp"
#include "gui/spectrogram/spectrogram_area.hpp"
#include "gui/workbench/workbench_area.hpp"
#include "gui/workbench/workbench_window.hpp"

namespace kro {

namespace {

// The workbench's formula wizard is the formula constructor, unbound.
void connect_workbench_to_formula_constructor(MainFrame& frame) {
    // The workbench window can be absent, as when it did not register; the wizard is then left
    // unset and nothing else changes.
    auto* workbench = frame.child_window<WorkbenchWindow>(Receiver::Workbench);
    if (!workbench) return;
    // The wizard captures the frame by reference, so it stays usable only while the frame lives.
    // It opens a modal constructor seeded with the preset text and gives nullopt when the dialog
    // is not accepted, otherwise the formula built in it.
    workbench->choosers().formula_wizard = [&frame](const QString& preset) -> std::optional<QString> {
        FormulaConstructorDialog dialog(frame.context(), nullptr, preset, &frame);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.formula();
    };
}

}  // namespace

std::unique_ptr<MainFrame> build_main_frame(AppContext& ctx, QtMessenger& messenger, Workstation* workstation) {
    auto frame = std::make_unique<MainFrame>(ctx, messenger, workstation);
    // The settings pages follow the order of registration: location's
    // phase sets before exchange's CSS output.
    register_phases_commands(*frame);
    register_workbench_commands(*frame);
    register_processing_commands(*frame);
    register_formula_commands(*frame);
    register_data_commands(*frame);
    register_location_commands(*frame);
    register_map_commands(*frame);
    register_exchange_commands(*frame);
    register_spectrogram_commands(*frame);
    connect_workbench_to_formula_constructor(*frame);
    // This runs only after every area has registered and the cross-area wiring is in place.
    frame->finish_setup();
    return frame;
}

}  // namespace kro
