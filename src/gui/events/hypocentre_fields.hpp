#pragma once
// The fields shared by the dialogs that show or take a hypocentre: the
// location's start point and results, and the hypocentre typed by hand.

#include <QString>
#include <optional>
#include <string>

#include "core/time.hpp"

class QDateTimeEdit;
class QDialog;
class QDialogButtonBox;
class QFormLayout;
class QLineEdit;
class QWidget;

namespace kro {

// The longest comment of an origin, in characters.
inline constexpr int kCommentLength = 127;

// `v` printed with a printf format ("%.4f").
QString number_text(const char* format, double v);

// A time edit of day, month, year and time to milliseconds in UTC.
QDateTimeEdit* make_utc_time_edit(EpochTime t, QWidget* parent);
EpochTime utc_time_of(const QDateTimeEdit& edit);

// A finite number in [low, high] typed in the field; nothing otherwise.
std::optional<double> number_in(const QLineEdit& field, double low, double high);

struct Coordinates {
    double latitude, longitude, depth;  // degrees, degrees, km
};

// Latitude, longitude and depth typed in the three fields, each a number
// in range; nothing, with the reason in `problem`, otherwise.
std::optional<Coordinates> coordinates_in(const QLineEdit& latitude, const QLineEdit& longitude,
                                          const QLineEdit& depth, std::string& problem);

// A line edit named and labelled `label`, added as a row of `form`.
QLineEdit* add_field(QFormLayout* form, const char* label, const QString& text, QWidget* parent);
// OK and Cancel; Cancel rejects the dialog, OK is for the caller to connect.
QDialogButtonBox* ok_cancel(QDialog* dialog);

}  // namespace kro
