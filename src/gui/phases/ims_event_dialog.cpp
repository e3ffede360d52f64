/*
 * Fills a list with one row per bulletin event and stores each row's position in the bulletin
 * under a data role, so after sorting by identifier a row still maps back to its event. An event
 * without an origin shows only its identifier and region. accept() is overridden so that the Ok
 * button and a double click both need a selected current row. The chosen index is stored before
 * the dialog closes.
 */
#include "gui/phases/ims_event_dialog.hpp"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "core/messenger.hpp"
#include "core/time.hpp"

namespace kro {

namespace {

constexpr int kEventIndexRole = Qt::UserRole;

// Fixed-point text with the given number of decimals: 12.34567 with 3 decimals gives "12.346".
QString number(double value, int decimals) { return QString::number(value, 'f', decimals); }

QString origin_time_text(double t) {
    CalendarTime c;
    // An origin time that cannot be converted to calendar fields leaves the cell empty.
    if (!time_to_calendar(t, c)) return {};
    // Day, month, year, then the time of day. The seconds have two decimals and are padded to five
    // characters, so 7.5 shows as "07.50".
    return QString::asprintf("%02d/%02d/%04d %02d:%02d:%05.2f", c.day, c.month, c.year, c.hour, c.minute,
                             static_cast<double>(c.seconds));
}

}  // namespace

ImsEventDialog::ImsEventDialog(const ImsBulletin& bulletin, Messenger& messenger, QWidget* parent)
    : QDialog(parent), messenger_(messenger) {
    setObjectName("CSelectIMSEvent");
    setWindowTitle("Selection of EVENT");
    list_ = new QTreeWidget(this);
    list_->setObjectName("ImsEventList");
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setHeaderLabels({"Event", "Region", "Latitude", "Longitude", "Time in origin", "Depth"});
    for (std::size_t i = 0; i < bulletin.events.size(); ++i) {
        const ImsEvent& e = bulletin.events[i];
        auto* item = new QTreeWidgetItem(list_);
        item->setText(0, QString::fromStdString(e.identifier));
        item->setText(1, QString::fromStdString(e.region));
        if (e.origin) {
            item->setText(2, number(e.origin->latitude, 3));
            item->setText(3, number(e.origin->longitude, 3));
            item->setText(4, origin_time_text(e.origin->time));
            item->setText(5, number(e.origin->depth, 1));
        }
        item->setData(0, kEventIndexRole, static_cast<int>(i));
    }
    // Column 0 is compared as text, so identifier "10" sorts before "9".
    list_->sortItems(0, Qt::AscendingOrder);
    list_->header()->setSectionResizeMode(QHeaderView::Stretch);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton("Ok", QDialogButtonBox::AcceptRole);
    buttons->addButton("Cancel", QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &ImsEventDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &ImsEventDialog::reject);
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { accept(); });
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addWidget(buttons);
    resize(720, 360);
}

void ImsEventDialog::accept() {
    const QTreeWidgetItem* item = list_->currentItem();
    // Both checks are needed, because a current item can exist without being selected.
    if (!item || !item->isSelected()) {
        messenger_.beep();
        return;
    }
    chosen_ = item->data(0, kEventIndexRole).toInt();
    QDialog::accept();
}

}  // namespace kro
