/*
 * Builds the origin picker: a single-selection list filled from css_picker_rows, two radio buttons
 * that choose between every row and only the last N, and Ok and Exit buttons. The constructor
 * reads the saved column widths and load mode from the profile file, then calls fill(); switching
 * mode refills the list. ok() always saves the column widths first. It then needs a selected row
 * whose first column parses as an integer before it records the orid, saves the mode and accepts.
 * Exit also saves the mode but leaves the orid at -1.
 */
#include "gui/phases/css_origin_picker_dialog.hpp"

#include <QHBoxLayout>
#include <QIntValidator>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "core/messenger.hpp"
#include "core/profile_file.hpp"
#include "db/database.hpp"
#include "phases/event_catalogue.hpp"
#include "phases/phase_list_rows.hpp"

namespace kro {

namespace {
// Profile section that holds the load mode ("SELECT ALL") and the row count ("MaxEvents").
constexpr const char* kSection = "SelectOridGroup";
}

CssOriginPickerDialog::CssOriginPickerDialog(Database& db, ProfileFile& ini, Messenger& messenger, QWidget* parent)
    : QDialog(parent), db_(db), ini_(ini), messenger_(messenger) {
    setWindowTitle("Select earthquake's index from secondary database");
    setObjectName("CSelectOrid2");
    list_ = new QTreeWidget(this);
    list_->setObjectName("list");
    list_->setRootIsDecorated(false);
    list_->setSelectionBehavior(QAbstractItemView::SelectRows);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    QStringList titles;
    for (const char* t : css_picker_titles()) titles << t;
    list_->setHeaderLabels(titles);
    // Every column starts at 70 pixels. Saved widths then override only the columns that have a
    // stored value and lie below kCssPickerColumns, so a short or partly empty stored list leaves
    // the other columns at 70.
    for (int c = 0; c < kCssPickerColumns; ++c) list_->setColumnWidth(c, 70);
    const auto widths = parse_column_widths(ini_.get_text("Columns Width", "InitialIndexList1", "", 128));
    for (std::size_t c = 0; c < widths.size() && c < kCssPickerColumns; ++c)
        if (widths[c]) list_->setColumnWidth(static_cast<int>(c), *widths[c]);
    list_->setMinimumSize(560, 300);

    all_ = new QRadioButton("Load all", this);
    last_ = new QRadioButton("Load last", this);
    count_ = new QLineEdit(this);
    // The validator limits typing to 1..1000, but setText from the profile is not checked by it,
    // so fill() clamps the value again.
    count_->setValidator(new QIntValidator(1, 1000, count_));
    count_->setText(QString::number(ini_.get_int(kSection, "MaxEvents", 20)));
    // Any nonzero stored value means "load all". A missing key defaults to 1, so a fresh profile
    // loads every row with the count field disabled.
    const bool all = ini_.get_int(kSection, "SELECT ALL", 1) != 0;
    (all ? all_ : last_)->setChecked(true);
    count_->setEnabled(!all);

    auto* ok_button = new QPushButton("Ok", this);
    ok_button->setDefault(true);
    auto* exit_button = new QPushButton("Exit", this);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(all_);
    buttons->addWidget(last_);
    buttons->addWidget(count_);
    buttons->addStretch();
    buttons->addWidget(ok_button);
    buttons->addWidget(exit_button);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(list_);
    layout->addLayout(buttons);

    connect(ok_button, &QPushButton::clicked, this, [this] { ok(); });
    connect(exit_button, &QPushButton::clicked, this, [this] {
        store_mode();
        reject();
    });
    connect(list_, &QTreeWidget::itemDoubleClicked, this, [this] { ok(); });
    connect(all_, &QRadioButton::clicked, this, [this] { set_load_all(true); });
    connect(last_, &QRadioButton::clicked, this, [this] { set_load_all(false); });
    // Runs last because fill() reads last_ and count_, which must already exist.
    fill();
}

void CssOriginPickerDialog::set_load_all(bool all) {
    (all ? all_ : last_)->setChecked(true);
    count_->setEnabled(!all);
    fill();
}

void CssOriginPickerDialog::fill() {
    std::optional<int> limit;
    // Empty or non-numeric text converts to 0 and clamps to 1. A stored MaxEvents of 5000, which
    // setText accepts, clamps to 1000.
    if (last_->isChecked()) limit = std::clamp(count_->text().toInt(), 1, 1000);
    std::vector<CssPickerRow> rows;
    try {
        rows = css_picker_rows(db_, limit);
    } catch (const DbError& e) {
        messenger_.error(e.what());
        return;
    }
    list_->clear();
    for (const CssPickerRow& row : rows) {
        QStringList texts;
        for (const std::string& t : row) texts << QString::fromStdString(t);
        new QTreeWidgetItem(list_, texts);
    }
}

void CssOriginPickerDialog::store_mode() {
    if (Status s = ini_.write(kSection, "SELECT ALL", all_->isChecked() ? "1" : "0"); !s) messenger_.error(s.message());
    // The count is written as its text stands, even when it is empty; each failed write is
    // reported on its own.
    if (Status s = ini_.write(kSection, "MaxEvents", count_->text().toStdString()); !s) messenger_.error(s.message());
}

void CssOriginPickerDialog::ok() {
    std::vector<int> widths;
    for (int c = 0; c < kCssPickerColumns; ++c) widths.push_back(list_->columnWidth(c));
    // The widths are saved before the selection is checked, so they persist even when Ok returns
    // without accepting.
    if (Status s = ini_.write("Columns Width", "InitialIndexList1", column_widths_text(widths)); !s)
        messenger_.error(s.message());
    const auto selected = list_->selectedItems();
    if (selected.isEmpty()) return;
    bool numeric = false;
    // Column 0 holds the orid. Text that is not numeric beeps and keeps the dialog open.
    const int orid = selected.front()->text(0).toInt(&numeric);
    if (!numeric) {
        messenger_.beep();
        return;
    }
    orid_ = orid;
    store_mode();
    accept();
}

}  // namespace kro
