/*
 * Builds the two dialogs around a locator run: one collects the start point and options before the
 * run, the other shows the solution and lets the user edit a few texts and save them.
 * StartPointDialog fills its fields from a hypocentre. Its start() reads them back through
 * coordinates_in, which checks the three numbers and writes the reason for a failure into problem.
 * LocationResultsDialog only displays the origin time, residuals and error ellipse. edited()
 * gathers the latitude, longitude, depth and comment texts, unparsed, for the save callback.
 * residual_line formats one residual as a signed hours:minutes:seconds offset for the results
 * list.
 */
#include "gui/location/location_dialogs.hpp"

#include <QCheckBox>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>
#include <ctime>

#include "gui/events/hypocentre_fields.hpp"

namespace kro {

namespace {

// Converts a UTF-8 std::string into the QString that Qt widgets take.
QString qt(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

StartPointDialog::StartPointDialog(const Hypocentre& h, bool depth_fixed, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Enter start point for calculation");
    auto* form = new QFormLayout;
    latitude_ = add_field(form, "Latitude", number_text("%.4f", h.latitude), this);
    longitude_ = add_field(form, "Longitude", number_text("%.4f", h.longitude), this);
    depth_ = add_field(form, "Depth(km.)", number_text("%.4f", h.depth), this);
    // An origin time of exactly 0.0 counts as unset, so the editor starts at the current time from
    // std::time instead of the epoch.
    time_ = make_utc_time_edit(h.origin_time != 0.0 ? h.origin_time : static_cast<double>(std::time(nullptr)), this);
    form->addRow("Time in origin", time_);
    grid_ = new QCheckBox("Start point estimation by method of complete enumeration", this);
    fix_coordinates_ = new QCheckBox("Fixation of coordinates (estimation of residuals)", this);
    fix_depth_ = new QCheckBox("Depth fixation", this);
    // Only depth fixation is preset from the caller; the other two boxes start unchecked.
    fix_depth_->setChecked(depth_fixed);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    for (QCheckBox* box : {grid_, fix_coordinates_, fix_depth_}) layout->addWidget(box);
    QDialogButtonBox* buttons = ok_cancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

std::optional<LocatorStart> StartPointDialog::start(std::string& problem) const {
    // coordinates_in checks all three texts together; on a failure it fills problem and no start
    // is built.
    const auto c = coordinates_in(*latitude_, *longitude_, *depth_, problem);
    if (!c) return std::nullopt;
    LocatorStart s;
    s.latitude = c->latitude;
    s.longitude = c->longitude;
    s.depth = c->depth;
    s.origin_time = utc_time_of(*time_);
    s.grid_search = grid_->isChecked();
    s.fix_coordinates = fix_coordinates_->isChecked();
    s.fix_depth = fix_depth_->isChecked();
    return s;
}

// Splits the absolute residual into whole hours, whole minutes and the remaining seconds, and
// prints the sign separately. For -3725.5 s: a = 3725.5, hours 1, minutes (125.5 / 60) = 2,
// seconds 5.5. Station ABC with phase Pg then gives "ABCPg -01:02:5.50", with station and phase
// joined without a separator.
std::string residual_line(const std::string& station, const std::string& phase, double residual) {
    const double a = std::fabs(residual);
    const int hours = static_cast<int>(a / 3600.0);
    const int minutes = static_cast<int>((a - hours * 3600.0) / 60.0);
    const double seconds = a - hours * 3600.0 - minutes * 60.0;
    // snprintf stops at the 128-byte buffer, so very long station or phase names are cut short
    // rather than overrunning it.
    char text[128];
    std::snprintf(text, sizeof text, "%s%s %1c%02d:%02d:%.2f", station.c_str(), phase.c_str(),
                  residual >= 0.0 ? '+' : '-', hours, minutes, seconds);
    return text;
}

LocationResultsDialog::LocationResultsDialog(const LocationSolution& solution,
                                             const std::vector<std::string>& residual_lines,
                                             const std::string& comment, std::function<void(const Edited&)> save,
                                             QWidget* parent)
    : QDialog(parent) {
    setWindowTitle("Parametes of hypocenter");
    auto* form = new QFormLayout;
    latitude_ = add_field(form, "Latitude", number_text("%.4f", solution.latitude), this);
    longitude_ = add_field(form, "Longitude", number_text("%.4f", solution.longitude), this);
    depth_ = add_field(form, "Depth(km.)", number_text("%.4f", solution.depth), this);
    CalendarTime c;
    QString time_text;
    // time_text stays empty when time_to_calendar fails, so the read-only field shows nothing. The
    // day, month, hour and minute fields are printed without zero padding.
    if (time_to_calendar(solution.origin_time, c))
        time_text = QString::asprintf("%d/%d/%d - %d:%d:%.2f", c.day, c.month, c.year, c.hour, c.minute,
                                      static_cast<double>(c.seconds));
    auto* time = add_field(form, "Time in origin", time_text, this);
    time->setReadOnly(true);
    residuals_ = new QListWidget(this);
    for (const std::string& line : residual_lines) residuals_->addItem(qt(line));
    form->addRow("Residuals", residuals_);
    comment_ = add_field(form, "Comment", qt(comment), this);
    // QLineEdit::setMaxLength also truncates an initial comment that is already longer than
    // kCommentLength.
    comment_->setMaxLength(kCommentLength);

    auto* ellipse = new QGroupBox("Error elipse", this);
    auto* ellipse_form = new QFormLayout(ellipse);
    const ErrorEllipse& e = solution.ellipse;
    // An axis value of exactly -1.0 leaves its field blank; any other value is shown with one
    // decimal.
    for (const auto& [label, value] : {std::pair{"Big axis(km)", e.major_km}, std::pair{"Minor axis(km)", e.minor_km},
                                       std::pair{"Direction of big axis (degr.)", e.direction_deg}}) {
        auto* field = add_field(ellipse_form, label, value == -1.0 ? QString() : number_text("%.1f", value), ellipse);
        field->setReadOnly(true);
    }

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ellipse);
    QDialogButtonBox* buttons = ok_cancel(this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // An ActionRole button does not emit accepted or rejected, so saving keeps the dialog open and
    // the user can still press OK or Cancel.
    QPushButton* save_button = buttons->addButton("Save in database", QDialogButtonBox::ActionRole);
    // save is captured by value so it outlives the constructor's parameter; an empty std::function
    // is skipped instead of being called.
    connect(save_button, &QPushButton::clicked, this, [this, save] {
        if (save) save(edited());
    });
    layout->addWidget(buttons);
}

// findChild searches all descendants by object name and returns nullptr when no QLineEdit has that
// name.
QLineEdit* LocationResultsDialog::field(const char* name) const { return findChild<QLineEdit*>(name); }

// Returns the raw texts without parsing; checking them is left to whoever receives them.
LocationResultsDialog::Edited LocationResultsDialog::edited() const {
    return {latitude_->text().toStdString(), longitude_->text().toStdString(), depth_->text().toStdString(),
            comment_->text().toStdString()};
}

}  // namespace kro
