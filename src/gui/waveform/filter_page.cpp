/*
 * Shows a modal page for editing a filter record: text fields for the two margins and the order,
 * four type buttons, a null-phase box, and a list of the filters stored in the settings tree with
 * Save, Remove and Select. edit_filter_page builds the page from a record, runs it, and copies the
 * fields back through store only on OK. check_filter_page is the single check used both before OK
 * and before Save. Saving or removing a stored filter writes to the tree at once, so that change
 * outlasts a later Cancel.
 */
#include "gui/waveform/filter_page.hpp"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <cmath>
#include <string>

#include "dsp/butterworth.hpp"
#include "dsp/named_filters.hpp"
#include "dsp/text_numbers.hpp"

namespace kro {

namespace {

// Accepts only text that parse_whole_double takes, with a finite value of 0 or more; a negative
// zero value passes because -0.0 >= 0.0 holds.
bool read_frequency(std::string_view text, double& value) {
    return parse_whole_double(text, value) && std::isfinite(value) && value >= 0.0;
}

class FilterPage final : public QDialog {
public:
    FilterPage(QWidget* parent, SettingsTree& tree, Messenger& messenger, const FilterRecord& record)
        : QDialog(parent), tree_(tree), messenger_(messenger) {
        setWindowTitle("Filter");
        setObjectName("GetFilterPage0");
        auto* outer = new QVBoxLayout(this);
        auto* page = new QGroupBox("Select bandpass and type of filter", this);
        outer->addWidget(page);
        auto* columns = new QHBoxLayout(page);

        auto* left = new QVBoxLayout;
        auto* form = new QFormLayout;
        // setMaxLength caps what can be typed: seven characters for each margin, two for the
        // order.
        low_ = text_field("101", record.low_text, 7);
        high_ = text_field("102", record.high_text, 7);
        order_ = text_field("704", std::to_string(record.order), 2);
        form->addRow("low frequency", low_);
        form->addRow("upper frequency", high_);
        form->addRow("Filter's order", order_);
        left->addLayout(form);
        types_ = new QButtonGroup(this);
        // Each button's group id is its type constant, so checkedId() yields the type directly;
        // the numeric object names are separate from these ids.
        for (const auto& [id, type, text] : {std::tuple{700, kBandPass, "Bandpass"},
                                             std::tuple{701, kLowPass, "Low frequencies"},
                                             std::tuple{703, kBandReject, "Band rejection"},
                                             std::tuple{702, kHighPass, "Upper frequencies"}}) {
            auto* b = new QRadioButton(text, page);
            b->setObjectName(QString::number(id));
            types_->addButton(b, type);
            left->addWidget(b);
        }
        // A stored type outside kBandPass..kHighPass is replaced by kBandPass before button()
        // looks it up.
        const int type = record.type >= kBandPass && record.type <= kHighPass ? record.type : kBandPass;
        types_->button(type)->setChecked(true);
        // idClicked fires only on user clicks, so code that checks a button itself must call
        // enable_fields afterwards, as select does.
        connect(types_, &QButtonGroup::idClicked, this, [this] { enable_fields(); });
        zero_phase_ = new QCheckBox("Filter with null phase", page);
        zero_phase_->setObjectName("705");
        zero_phase_->setChecked(record.zero_phase);
        left->addWidget(zero_phase_);
        columns->addLayout(left);

        auto* stored = new QGroupBox("List of filters", page);
        auto* right = new QVBoxLayout(stored);
        list_ = new QListWidget(stored);
        list_->setObjectName("1157");
        right->addWidget(list_);
        auto* buttons = new QHBoxLayout;
        for (const auto& [id, text] : {std::pair{1084, "Save"}, std::pair{1085, "Remove"}, std::pair{1086, "Select"}}) {
            auto* b = new QPushButton(text, stored);
            b->setObjectName(QString::number(id));
            // Without auto-default, Enter in a field does not trigger Save, Remove or Select.
            b->setAutoDefault(false);
            buttons->addWidget(b);
            connect(b, &QPushButton::clicked, this, [this, id] {
                if (id == 1084) save();
                else if (id == 1085) remove();
                else select();
            });
        }
        right->addLayout(buttons);
        connect(list_, &QListWidget::itemDoubleClicked, this, [this] { select(); });
        columns->addWidget(stored);

        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        // An invalid page beeps and reports but stays open; only a page passing check_filter_page
        // is accepted.
        connect(box, &QDialogButtonBox::accepted, this, [this] {
            if (valid()) accept();
        });
        connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
        outer->addWidget(box);
        // Matches the fields' enabled state to the initial type, then lists the stored filters
        // with the first one selected.
        enable_fields();
        fill_list(0);
    }

    // The page's values; call after a valid page.
    void store(FilterRecord& record) const {
        // The texts are kept as typed, while low and high carry their parsed values narrowed to
        // float.
        record.low_text = low_->text().toStdString();
        record.high_text = high_->text().toStdString();
        double low = 0.0, high = 0.0;
        read_frequency(record.low_text, low);
        read_frequency(record.high_text, high);
        record.low = static_cast<float>(low);
        record.high = static_cast<float>(high);
        record.type = types_->checkedId();
        record.order = order_->text().toInt();
        record.zero_phase = zero_phase_->isChecked();
    }

private:
    QLineEdit* text_field(const char* name, const std::string& text, int length) {
        auto* e = new QLineEdit(QString::fromStdString(text), this);
        e->setObjectName(name);
        e->setMaxLength(length);
        return e;
    }

    // A low-pass uses only the upper margin and a high-pass only the lower one; disabled fields
    // keep their text, and valid() still checks both.
    void enable_fields() {
        const int type = types_->checkedId();
        low_->setEnabled(type != kLowPass);
        high_->setEnabled(type != kHighPass);
    }

    bool valid() {
        const Status s = check_filter_page(low_->text().toStdString(), high_->text().toStdString(),
                                           order_->text().toStdString());
        if (s) return true;
        messenger_.beep();
        messenger_.error(s.message());
        return false;
    }

    // Refills from the tree and selects `row`, moved to the last row when the list got shorter:
    // removing row 2 of three names leaves two, and row 1 is selected. An empty list gets no
    // selection.
    void fill_list(int row) {
        list_->clear();
        for (const auto& name : named_filters(tree_)) list_->addItem(QString::fromStdString(name));
        if (list_->count() > 0) list_->setCurrentRow(std::min(row, list_->count() - 1));
    }

    // Checks the page first, so no failing filter is stored; a cancelled or blank name stores
    // nothing. After saving, the refill keeps the previous row index, not the row of the new name.
    void save() {
        if (!valid()) return;
        bool ok = false;
        const QString name = QInputDialog::getText(this, "Filter name", "Name", QLineEdit::Normal, {}, &ok);
        if (!ok || name.trimmed().isEmpty()) return;
        FilterRecord record;
        store(record);
        if (Status s = save_named_filter(tree_, name.trimmed().toStdString(), record); !s) {
            messenger_.error(s.message());
            return;
        }
        fill_list(list_->currentRow() < 0 ? 0 : list_->currentRow());
    }

    // Removes by the item's text, then refills so the selection stays at that row or moves to the
    // new last one.
    void remove() {
        const int row = list_->currentRow();
        if (row < 0) return;
        if (Status s = remove_named_filter(tree_, list_->item(row)->text().toStdString()); !s) {
            messenger_.error(s.message());
            return;
        }
        fill_list(row);
    }

    // Copies a stored filter into the fields only; nothing reaches the caller's record until OK.
    void select() {
        const QListWidgetItem* item = list_->currentItem();
        if (!item) return;
        const FilterRecord r = read_named_filter(tree_, item->text().toStdString());
        low_->setText(QString::fromStdString(r.low_text));
        high_->setText(QString::fromStdString(r.high_text));
        order_->setText(QString::number(r.order));
        const int type = r.type >= kBandPass && r.type <= kHighPass ? r.type : kBandPass;
        types_->button(type)->setChecked(true);
        zero_phase_->setChecked(r.zero_phase);
        enable_fields();
    }

    SettingsTree& tree_;
    Messenger& messenger_;
    QLineEdit* low_;
    QLineEdit* high_;
    QLineEdit* order_;
    QButtonGroup* types_;
    QCheckBox* zero_phase_;
    QListWidget* list_;
};

}  // namespace

// The order is checked first, so its message wins when several fields are wrong. Equal margins
// pass: "5" and "5" give low == high, and only low > high is refused.
Status check_filter_page(std::string_view low_text, std::string_view high_text, std::string_view order_text) {
    long order = 0;
    if (!parse_whole_long(order_text, order) || order < kMinFilterOrder || order > kMaxFilterOrder)
        return Status::failure("Please enter an integer between 1 and 10.");
    double low = 0.0, high = 0.0;
    if (!read_frequency(low_text, low) || !read_frequency(high_text, high))
        return Status::failure("Enter both frequencies as numbers of 0 Hz or more.");
    if (low > high) return Status::failure("The low frequency must not lie above the upper frequency.");
    return {};
}

// The record is written only on Accepted; Cancel leaves it as it was.
bool edit_filter_page(QWidget* parent, SettingsTree& tree, Messenger& messenger, FilterRecord& record) {
    FilterPage page(parent, tree, messenger, record);
    if (page.exec() != QDialog::Accepted) return false;
    page.store(record);
    return true;
}

}  // namespace kro
