/*
 * Runs event location and the hand edits of the hypocentre for the workstation's current event.
 * locate gathers the included picks, asks for the start point, checks the inputs, runs the
 * gradient or SVD locator under an optional progress dialog, checks the result and shows the
 * residuals; only a confirmed result reaches the event through accept_solution. The start and
 * results steps go through replaceable Choosers, which the constructor points at this class's
 * dialogs. The results dialog can also save an edited hypocentre to the main database while it
 * stays open.
 */
#include "gui/location/location_commands.hpp"

#include <QLineEdit>
#include <charconv>
#include <cmath>
#include <optional>

#include "core/messenger.hpp"
#include "display/command_dispatcher.hpp"
#include "display/workstation.hpp"
#include "gui/events/event_picker_dialog.hpp"
#include "gui/events/hypocentre_parameters_dialog.hpp"
#include "gui/location/location_dialogs.hpp"
#include "gui/widgets/progress_dialog.hpp"
#include "location/event_recompute.hpp"
#include "location/gradient_locator.hpp"
#include "location/location_checks.hpp"
#include "location/observations.hpp"
#include "location/svd_locator.hpp"
#include "phases/phase_storage.hpp"
#include "phases/station_names.hpp"

namespace kro {

namespace {

std::optional<double> number_of(const std::string& text) {
    double v = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    // Whole-string parse: "12.5" gives 12.5, but "12.5 ", " 12", "12,5", an empty string or inf
    // and nan give nothing.
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

}  // namespace

LocationCommands::LocationCommands(Workstation& workstation, CommandDispatcher& dispatcher, QWidget* parent)
    : ws_(workstation), dispatcher_(dispatcher), parent_(parent) {
    // The default choosers capture this, so this object must outlive any copy of them; replacing
    // them changes what locate asks without touching locate.
    choosers_.start = [this] { return ask_start(); };
    choosers_.results = [this](const LocationSolution& s, const std::vector<std::string>& lines) {
        return show_results(s, lines);
    };
}

void LocationCommands::install() {
    // The plain locator answers in three windows, the SVD one only in the waveform window.
    for (const Receiver r : {Receiver::Waveform, Receiver::PhaseList, Receiver::Map})
        dispatcher_.register_handler(r, 32723, [this] { locate(false); });
    dispatcher_.register_handler(Receiver::Waveform, 33197, [this] { locate(true); });
    for (const Receiver r : {Receiver::PhaseList, Receiver::Map})
        dispatcher_.register_handler(r, 33185, [this] { edit_hypocentre(); });
    dispatcher_.register_handler(Receiver::PhaseList, 33195, [this] { recalc_residuals(); });
}

bool LocationCommands::locate(bool svd) {
    Messenger& messenger = *ws_.context.messenger;
    CurrentEvent& event = ws_.event;
    const ObservationList observations = collect_observations(event.picks, ws_.stations, ws_.travel_times.names);
    // With no usable observation the start dialog is never shown.
    if (observations.items.empty()) {
        messenger.error("No included picks to locate (are the travel-time tables of their phases loaded?)");
        return false;
    }
    const std::optional<LocatorStart> start = choosers_.start();
    if (!start) return false;
    // The event keeps the choice of depth fixation; the rest of it changes
    // only when the results are confirmed.
    event.depth_fixed = start->fix_depth;

    if (Status s = check_location_inputs(observations.items, ws_.stations, ws_.travel_times, *start); !s) {
        messenger.error(s.message());
        return false;
    }
    LocationSolution solution;
    {
        // Only the grid search takes long enough to be followed.
        std::optional<ProgressDialog> progress;
        // The progress dialog lives only in this block, so it closes before any message or the
        // results dialog appears.
        if (start->grid_search) progress.emplace(parent_, kGridSearchCaption);
        // Locators get nullptr when no progress is shown.
        Progress* steps = progress ? &*progress : nullptr;
        if (svd) {
            // Only the SVD locator reports failure by status; the gradient one returns a solution
            // that the checks below judge.
            if (Status s = locate_svd(observations.items, ws_.travel_times, *start, solution, steps); !s) {
                messenger.error(s.message());
                return false;
            }
        } else {
            solution = locate_gradient(observations.items, ws_.travel_times, *start, steps);
        }
    }
    // A stopped run leaves the event as it was, apart from the depth fixation set above.
    if (solution.stopped) {
        messenger.status_text("Location stopped: the event is unchanged");
        return false;
    }
    if (Status s = check_location_result(solution, ws_.stations, ws_.travel_times); !s) {
        messenger.error(s.message());
        return false;
    }
    std::vector<std::string> lines;
    // One residual line per observation of the solution, in its order.
    for (const Observation& o : solution.observations)
        lines.push_back(residual_line(station_name(ws_.stations, o.station), ws_.travel_times.names.phase_name(o.phase),
                                      o.residual));
    const std::optional<std::string> comment = choosers_.results(solution, lines);
    // Cancelling the results discards the solution.
    if (!comment) return false;
    accept_solution(event, solution, ws_.stations, ws_.travel_times, ws_.context.notifier);
    // The comment is set after accept_solution, so the confirmed text is what the event keeps.
    event.comment = *comment;
    return true;
}

std::optional<LocatorStart> LocationCommands::ask_start() {
    StartPointDialog dialog(ws_.event.hypocentre, ws_.event.depth_fixed, parent_);
    // The same dialog reopens with its entries after each rejected start, so a mistake needs no
    // retyping; only Cancel leaves with nothing.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        std::string problem;
        if (auto start = dialog.start(problem)) return start;
        ws_.context.messenger->error(problem);
    }
}

std::optional<std::string> LocationCommands::show_results(const LocationSolution& solution,
                                                          const std::vector<std::string>& lines) {
    // save runs from inside the results dialog and checks the edited text, not the solution.
    auto save = [this, &solution](const LocationResultsDialog::Edited& edited) {
        Messenger& messenger = *ws_.context.messenger;
        const auto lat = number_of(edited.latitude);
        const auto lon = number_of(edited.longitude);
        const auto depth = number_of(edited.depth);
        // Latitude within ±90, longitude within ±180 and a depth of 0 or more; e.g. a latitude of
        // "91" stops here before any database access.
        if (!lat || !lon || !depth || std::fabs(*lat) > 90.0 || std::fabs(*lon) > 180.0 || *depth < 0.0) {
            messenger.error("Enter the latitude, longitude and depth as numbers in range before saving");
            return;
        }
        if (!ws_.database.main_connected()) {
            messenger.error("The main database is not connected: the hypocentre was not saved");
            return;
        }
        EventPickerDialog picker(ws_.database, ws_.event, ws_.context.ini, messenger, parent_);
        // An empty identifier counts as a cancel.
        if (picker.exec() != QDialog::Accepted || picker.chosen_identifier().empty()) return;
        // Position and comment come from the edited fields, the origin time from the solution and
        // the orid from the current event.
        const HypocentreRecord record{*lat, *lon, *depth, solution.origin_time, edited.comment, ws_.event.orid};
        if (Status s = save_hypocentre_to_main(ws_.database, picker.chosen_identifier(), record, messenger); !s)
            messenger.error(s.message());
        else
            messenger.status_text("Hypocentre saved in the database");
    };
    LocationResultsDialog dialog(solution, lines, ws_.event.comment, save, parent_);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    // The comment field's text at closing is what locate stores in the event.
    return dialog.comment()->text().toStdString();
}

void LocationCommands::edit_hypocentre() {
    HypocentreParametersDialog dialog(ws_.event, parent_);
    // The dialog reopens after each problem until apply succeeds or it is cancelled; only success
    // notifies the windows.
    for (;;) {
        if (dialog.exec() != QDialog::Accepted) return;
        std::string problem;
        if (dialog.apply(ws_.event, problem)) break;
        ws_.context.messenger->error(problem);
    }
    ws_.context.notifier.notify_hypocentre_changed();
}

void LocationCommands::recalc_residuals() {
    // Residuals need a hypocentre; without one nothing is recomputed.
    if (!ws_.event.hypocentre.defined) {
        ws_.context.messenger->error("The hypocentre is not defined: locate the event or enter its parameters first");
        return;
    }
    recalc_for_current_epicentre(ws_.event, ws_.stations, ws_.travel_times, ws_.context.notifier);
}

}  // namespace kro
