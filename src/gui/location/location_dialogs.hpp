#pragma once
// The dialogs of a location: the start point asked before both locators
// run and the results shown after a run ("Parametes of hypocenter"). The
// hypocentre typed by hand is gui/events/hypocentre_parameters_dialog.hpp.

#include <QDialog>
#include <functional>
#include <string>

#include "location/locator.hpp"
#include "location/travel_time_tables.hpp"
#include "phases/current_event.hpp"

class QCheckBox;
class QDateTimeEdit;
class QLineEdit;
class QListWidget;

namespace kro {

class StationTable;

// "Enter start point for calculation".
class StartPointDialog final : public QDialog {
public:
    // Fields from the hypocentre (an origin time of 0 shows the clock's
    // time) and the remembered depth fixation.
    StartPointDialog(const Hypocentre& hypocentre, bool depth_fixed, QWidget* parent = nullptr);
    QLineEdit* latitude() const { return latitude_; }
    QLineEdit* longitude() const { return longitude_; }
    QLineEdit* depth() const { return depth_; }
    QDateTimeEdit* origin_time() const { return time_; }
    QCheckBox* grid_search() const { return grid_; }
    QCheckBox* fix_coordinates() const { return fix_coordinates_; }
    QCheckBox* fix_depth() const { return fix_depth_; }
    // The start point from the fields; nothing (with the reason in
    // `problem`) when a number is missing, not finite or out of range.
    std::optional<LocatorStart> start(std::string& problem) const;

private:
    QLineEdit* latitude_;
    QLineEdit* longitude_;
    QLineEdit* depth_;
    QDateTimeEdit* time_;
    QCheckBox* grid_;
    QCheckBox* fix_coordinates_;
    QCheckBox* fix_depth_;
};

// One line of the results' residual list: "%s%s %1c%02d:%02d:%.2f".
std::string residual_line(const std::string& station, const std::string& phase, double residual);

// "Parametes of hypocenter": the solution, its residuals and error
// ellipse, and the event comment. "Save in database" calls `save` with
// the texts as edited.
class LocationResultsDialog final : public QDialog {
public:
    struct Edited {
        std::string latitude, longitude, depth, comment;
    };
    LocationResultsDialog(const LocationSolution& solution, const std::vector<std::string>& residual_lines,
                          const std::string& comment, std::function<void(const Edited&)> save,
                          QWidget* parent = nullptr);
    QListWidget* residuals() const { return residuals_; }
    QLineEdit* comment() const { return comment_; }
    QLineEdit* field(const char* name) const;
    Edited edited() const;

private:
    QListWidget* residuals_;
    QLineEdit* latitude_;
    QLineEdit* longitude_;
    QLineEdit* depth_;
    QLineEdit* comment_;
};

}  // namespace kro
