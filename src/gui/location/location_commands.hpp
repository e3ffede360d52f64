#pragma once
// The location commands of the workstation: "Estimate location of hypo"
// (32723, gradient descent) and "*New epicentry" (33197, least squares by
// SVD with an error ellipse) ask for the start point, run the locator on
// the included picks (the grid search shows its progress), and show the
// results; only their confirmation changes the event. A location that
// cannot be trusted (too few or degenerate observations, no travel time
// at the solution, no convergence) is reported and changes nothing.
// "Parameters of hypocenter" (33185) edits the hypocentre by hand, and
// "Recalc residuals and distance" (33195) recomputes for the current one.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "gui/frame/command_family.hpp"
#include "location/locator.hpp"

class QWidget;

namespace kro {

class CommandDispatcher;
class Workstation;

class LocationCommands : public CommandFamily {
public:
    LocationCommands(Workstation& workstation, CommandDispatcher& dispatcher, QWidget* parent);

    // The choices asked of the analyst; by default the dialogs. Nothing means cancelled.
    struct Choosers {
        std::function<std::optional<LocatorStart>()> start;
        // The results shown; the comment when confirmed.
        std::function<std::optional<std::string>(const LocationSolution&, const std::vector<std::string>& residuals)>
            results;
    };
    Choosers& choosers() { return choosers_; }

    void install();
    // Runs a location; true when its results were confirmed and taken.
    bool locate(bool svd);
    void edit_hypocentre();
    void recalc_residuals();

private:
    std::optional<LocatorStart> ask_start();
    std::optional<std::string> show_results(const LocationSolution& solution, const std::vector<std::string>& lines);

    Workstation& ws_;
    CommandDispatcher& dispatcher_;
    QWidget* parent_;
    Choosers choosers_;
};

}  // namespace kro
