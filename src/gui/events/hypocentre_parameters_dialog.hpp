#pragma once
// "Enter parameters of hypocenter" (33185): the hypocentre, origin time and
// comment of the current event typed by hand. Opened by the location
// commands and by the map's "set start point" at a place on the map.

#include <QDialog>
#include <string>

#include "phases/current_event.hpp"

class QDateTimeEdit;
class QLineEdit;

namespace kro {

class HypocentreParametersDialog final : public QDialog {
public:
    HypocentreParametersDialog(const CurrentEvent& event, QWidget* parent = nullptr);
    QLineEdit* latitude() const { return latitude_; }
    QLineEdit* longitude() const { return longitude_; }
    QLineEdit* depth() const { return depth_; }
    QDateTimeEdit* origin_time() const { return time_; }
    QLineEdit* comment() const { return comment_; }
    // Takes the fields into the event: all three coordinates typed make
    // the hypocentre defined, none leaves it undefined; the origin time in
    // whole seconds when above 0; the comment. False, with the reason, for
    // a coordinate that is not a number in range or only some typed.
    bool apply(CurrentEvent& event, std::string& problem) const;

private:
    QLineEdit* latitude_;
    QLineEdit* longitude_;
    QLineEdit* depth_;
    QDateTimeEdit* time_;
    QLineEdit* comment_;
};

}  // namespace kro
