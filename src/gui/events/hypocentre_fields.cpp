/*
 * Helpers shared by the hypocentre dialogs. They parse range-checked numbers from line edits,
 * build labelled fields and an OK/Cancel box, and convert epoch seconds to and from a UTC
 * date-time edit at millisecond precision. coordinates_in is built on number_in, so each
 * coordinate follows the same whole-text rule.
 */
#include "gui/events/hypocentre_fields.hpp"

#include <QDateTimeEdit>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTimeZone>
#include <charconv>
#include <cmath>
#include <cstdio>

namespace kro {

QString number_text(const char* format, double v) {
    char text[64];
    // snprintf cuts the result to 63 characters plus the terminator instead of writing past the
    // buffer.
    std::snprintf(text, sizeof text, format, v);
    return text;
}

std::optional<double> number_in(const QLineEdit& field, double low, double high) {
    const std::string text = field.text().trimmed().toStdString();
    double v = 0.0;
    // The whole trimmed text must parse. "12.5" gives 12.5, while "", "12.5x", "nan" or a value
    // outside [low, high] inclusive give nothing. from_chars ignores the locale, so a comma
    // decimal separator is refused.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || !std::isfinite(v) || v < low ||
        v > high)
        return std::nullopt;
    return v;
}

std::optional<Coordinates> coordinates_in(const QLineEdit& latitude, const QLineEdit& longitude,
                                          const QLineEdit& depth, std::string& problem) {
    const auto lat = number_in(latitude, -90.0, 90.0);
    const auto lon = number_in(longitude, -180.0, 180.0);
    // Depth is bounded to 0..6371 km.
    const auto z = number_in(depth, 0.0, 6371.0);
    if (lat && lon && z) return Coordinates{*lat, *lon, *z};
    problem = "Enter the latitude (-90 to 90 degrees), the longitude (-180 to 180 degrees) and the depth "
              "(0 km or more) as numbers";
    return std::nullopt;
}

QLineEdit* add_field(QFormLayout* form, const char* label, const QString& text, QWidget* parent) {
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(label);
    form->addRow(label, edit);
    return edit;
}

QDialogButtonBox* ok_cancel(QDialog* dialog) {
    // Only rejected is connected here, so OK does nothing until the caller connects accepted.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QDateTimeEdit* make_utc_time_edit(EpochTime t, QWidget* parent) {
    auto* edit = new QDateTimeEdit(parent);
    edit->setTimeSpec(Qt::UTC);
    edit->setDisplayFormat("dd/MM/yyyy hh:mm:ss.zzz");
    // Seconds are rounded to the nearest millisecond, e.g. 1.2345 s becomes 1235 ms.
    edit->setDateTime(QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::llround(t * 1000.0)), QTimeZone::utc()));
    return edit;
}

EpochTime utc_time_of(const QDateTimeEdit& edit) {
    // The inverse of make_utc_time_edit, at the edit's millisecond resolution.
    return static_cast<double>(edit.dateTime().toMSecsSinceEpoch()) / 1000.0;
}

}  // namespace kro
