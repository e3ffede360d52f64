/*
 * Lists ARR_ALERT detections from the CSS database over a UTC range set in two date-time fields.
 * fill() reads the records into records_ and computes each record's residual against the current
 * hypocentre through a ResidualContext. It then adds a checkable row that stores the record's
 * index; alert_checked decides whether the box starts checked. add_phases() collects the records
 * of the checked rows by that index, passes them to add_alert_picks, and notifies observers of the
 * changed channels. Clicking a header sorts by that column, and a right click toggles the row
 * under the pointer.
 */
#include "gui/phases/get_arrivals_dialog.hpp"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/messenger.hpp"
#include "core/time.hpp"
#include "display/workstation.hpp"
#include "location/geometry.hpp"

namespace kro {

namespace {

// Each row keeps the index of its record in records_ under this role. Sorting reorders the rows,
// so the index is what maps a row back to its record.
constexpr int kRecordRole = Qt::UserRole + 1;
constexpr int kTimeColumn = 2;
constexpr const char* kFieldFormat = "dd.MM.yyyy HH:mm:ss";

// Rows sort by the text of a column; the "Time" column by the time itself
// (its text starts with the month).
class AlertItem final : public QTreeWidgetItem {
public:
    AlertItem(const QStringList& texts, double time) : QTreeWidgetItem(texts), time_(time) {}
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        // The cast assumes every row in the list is an AlertItem. That holds because fill() adds
        // only AlertItems.
        if (column == kTimeColumn) return time_ < static_cast<const AlertItem&>(other).time_;
        return text(column) < other.text(column);
    }

private:
    double time_;
};

// The field's calendar values as whole epoch seconds (the fields hold UTC).
double field_time(const QDateTimeEdit& field) {
    const QDateTime dt = field.dateTime();
    const QDate d = dt.date();
    const QTime t = dt.time();
    // The date is turned into a day of the year and passed with the time of day. The sub-second
    // part is 0, so the result is always whole seconds.
    return yday_to_time(d.year(), month_day_to_yday(d.year(), d.month(), d.day()), t.hour(), t.minute(), t.second(), 0);
}

QDateTimeEdit* time_field(const QDateTime& value, const char* name, QWidget* parent) {
    auto* field = new QDateTimeEdit(parent);
    field->setObjectName(name);
    // The fields work in UTC, so the text shown matches the UTC epoch values that field_time
    // computes.
    field->setTimeSpec(Qt::UTC);
    field->setDisplayFormat(kFieldFormat);
    field->setDateTime(value);
    return field;
}

}  // namespace

GetArrivalsDialog::GetArrivalsDialog(Workstation& workstation, QWidget* parent) : QDialog(parent), ws_(workstation) {
    setObjectName("731");
    setWindowTitle("Get Arrivals");

    list_ = new QTreeWidget(this);
    list_->setObjectName("List of phases");
    list_->setRootIsDecorated(false);
    list_->setHeaderLabels({"Station", "Phase", "Time", "Residual"});
    list_->setColumnWidth(kTimeColumn, 150);
    list_->header()->setSectionsClickable(true);
    list_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list_->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { list_->sortItems(column, Qt::AscendingOrder); });
    connect(list_, &QTreeWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { toggle(list_->itemAt(pos)); });

    // The range defaults to the hour before now: at 12:00 UTC it runs from 11:00 to 12:00.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    from_ = time_field(now.addSecs(-3600), "Time s", this);
    to_ = time_field(now, "to", this);

    auto* load_button = new QPushButton("Load the list of phases", this);
    auto* add_button = new QPushButton("Add phases", this);
    auto* exit_button = new QPushButton("Exit", this);
    connect(load_button, &QPushButton::clicked, this, [this] { load(); });
    connect(add_button, &QPushButton::clicked, this, [this] { add_phases(); });
    connect(exit_button, &QPushButton::clicked, this, &QDialog::reject);

    auto* range = new QHBoxLayout;
    range->addWidget(new QLabel("Time s", this));
    range->addWidget(from_);
    range->addWidget(new QLabel("to", this));
    range->addWidget(to_);
    range->addWidget(load_button);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(add_button);
    buttons->addWidget(exit_button);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(range);
    layout->addWidget(list_);
    layout->addLayout(buttons);
    resize(480, 360);

    // The rows added at construction are left in read order; only load() sorts them by time.
    fill();
}

void GetArrivalsDialog::fill() {
    // Rows and records are cleared together, so a closed database or a failed query leaves an
    // empty list with no stale indexes.
    list_->clear();
    records_.clear();
    if (!ws_.database.css_connected()) {
        ws_.context.messenger->error("The CSS 3.0 database is not connected");
        return;
    }
    try {
        records_ = read_arrival_alerts(ws_.database.css(), field_time(*from_), field_time(*to_));
    } catch (const DbError& e) {
        ws_.context.messenger->error(e.what());
        return;
    }
    // The context reads the hypocentre, station table and travel-time tables from ws_. The
    // distance lambda measures from a station's coordinates to the current hypocentre and gives
    // nullopt when distance_azimuth fails.
    const ResidualContext context{
        ws_.event.hypocentre, ws_.stations, ws_.travel_times.names,
        [this](const CScreenFields& s) -> std::optional<double> {
            DistanceAzimuth d;
            const Hypocentre& h = ws_.event.hypocentre;
            if (!distance_azimuth(s.lat, s.lon, h.latitude, h.longitude, d)) return std::nullopt;
            return d.distance;
        },
        [this](int phase, double depth, double distance) { return ws_.travel_times.travel_time(phase, depth, distance); }};
    for (std::size_t i = 0; i < records_.size(); ++i) {
        const AlertRecord& r = records_[i];
        const double residual = alert_residual(r, context);
        auto* item = new AlertItem({QString::fromStdString(r.sta), QString::fromStdString(r.phase),
                                    QString::fromStdString(alert_time_text(r.time)),
                                    QString::fromStdString(alert_residual_text(residual))},
                                   r.time);
        item->setData(0, kRecordRole, static_cast<int>(i));
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(0, alert_checked(residual) ? Qt::Checked : Qt::Unchecked);
        list_->addTopLevelItem(item);
    }
}

void GetArrivalsDialog::load() {
    fill();
    // Sorting goes through AlertItem::operator< on the time column, so rows are ordered by epoch
    // time rather than by their month-first text.
    list_->sortItems(kTimeColumn, Qt::AscendingOrder);
}

void GetArrivalsDialog::toggle(QTreeWidgetItem* item) {
    // A right click on empty space gives a null item and does nothing.
    if (item) item->setCheckState(0, item->checkState(0) == Qt::Checked ? Qt::Unchecked : Qt::Checked);
}

void GetArrivalsDialog::add_phases() {
    std::vector<AlertRecord> checked;
    for (int row = 0; row < list_->topLevelItemCount(); ++row) {
        const QTreeWidgetItem* item = list_->topLevelItem(row);
        if (item->checkState(0) == Qt::Checked)
            checked.push_back(records_.at(static_cast<std::size_t>(item->data(0, kRecordRole).toInt())));
    }
    const auto changed = add_alert_picks(ws_.event.picks, checked, ws_.stations, ws_.travel_times.names);
    // Observers are notified only when some channel changed. The dialog stays open so more rows
    // can be added.
    if (!changed.empty()) ws_.context.notifier.notify_picks_changed(changed);
}

}  // namespace kro
