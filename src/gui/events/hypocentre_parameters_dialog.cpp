/*
 * Shows the current event's hypocentre, origin time and comment in editable fields. Accepting the
 * dialog writes nothing by itself; the event changes only through apply(). An undefined hypocentre
 * shows three empty coordinate fields, and apply() turns three empty fields back into an undefined
 * hypocentre.
 */
#include "gui/events/hypocentre_parameters_dialog.hpp"

#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QVBoxLayout>
#include <cmath>

#include "gui/events/hypocentre_fields.hpp"

namespace kro {

namespace {

QString qt(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

HypocentreParametersDialog::HypocentreParametersDialog(const CurrentEvent& event, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Enter parameters of hypocenter");
    const Hypocentre& h = event.hypocentre;
    auto* form = new QFormLayout;
    // A defined coordinate is shown with four decimals, e.g. 55.75 as "55.7500"; an undefined one
    // is shown blank.
    auto shown = [&](float v) { return h.defined ? number_text("%.4f", v) : QString(); };
    latitude_ = add_field(form, "Latitude", shown(h.latitude), this);
    longitude_ = add_field(form, "Longitude", shown(h.longitude), this);
    depth_ = add_field(form, "Depth(km.)", shown(h.depth), this);
    time_ = make_utc_time_edit(h.origin_time, this);
    form->addRow("Time in origin", time_);
    comment_ = add_field(form, "Comment", qt(event.comment), this);
    // The field takes one character more than apply() keeps, and apply() cuts the extra.
    comment_->setMaxLength(kCommentLength + 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    QDialogButtonBox* buttons = ok_cancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

bool HypocentreParametersDialog::apply(CurrentEvent& event, std::string& problem) const {
    // A field holding only spaces counts as empty.
    const bool all = !latitude_->text().trimmed().isEmpty() && !longitude_->text().trimmed().isEmpty() &&
                     !depth_->text().trimmed().isEmpty();
    const bool none = latitude_->text().trimmed().isEmpty() && longitude_->text().trimmed().isEmpty() &&
                      depth_->text().trimmed().isEmpty();
    // Mixed input, e.g. latitude and longitude typed but depth blank, is refused before anything
    // in the event changes.
    if (!all && !none) {
        problem = "Enter all three of latitude, longitude and depth, or none for an undefined hypocentre";
        return false;
    }
    if (all) {
        const auto c = coordinates_in(*latitude_, *longitude_, *depth_, problem);
        // A coordinate that fails to parse returns before any field of the event is written.
        if (!c) return false;
        event.hypocentre.latitude = static_cast<float>(c->latitude);
        event.hypocentre.longitude = static_cast<float>(c->longitude);
        event.hypocentre.depth = static_cast<float>(c->depth);
    }
    // With no coordinates typed, the old coordinate values stay in the event but are marked
    // undefined.
    event.hypocentre.defined = all;
    // The origin time drops its fraction, e.g. 12.789 s becomes 12 s. A time at or before the
    // epoch leaves the stored origin time unchanged.
    const double whole = std::floor(utc_time_of(*time_));
    if (whole > 0.0) event.hypocentre.origin_time = whole;
    // The comment is kept to its first kCommentLength bytes.
    event.comment = comment_->text().toStdString().substr(0, kCommentLength);
    return true;
}

}  // namespace kro
