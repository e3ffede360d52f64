/*
 * Builds the detector parameter sheet, with one DetectorPage tab per detector, preset from a
 * pane's detectors. A page turns its text fields into a DetectorParams and validates them. The
 * sheet reads only the page whose tab is showing and hands the result to the apply action. The
 * Apply button stays disabled until the user edits a field, toggles the filter or clears the
 * detections, and it is disabled again after a successful apply.
 */
#include "gui/processing/detector_sheet.hpp"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "dsp/text_numbers.hpp"

namespace kro {

namespace {

QLineEdit* number_field(QWidget* parent, const char* name, double value) {
    // Shows up to ten significant digits and accepts at most 16 characters.
    auto* e = new QLineEdit(QString::number(value, 'g', 10), parent);
    e->setObjectName(name);
    e->setMaxLength(16);
    return e;
}

Status read_number(const QLineEdit* field, const char* label, double& value) {
    const std::string text = field->text().trimmed().toStdString();
    // The text is trimmed first; on failure the message quotes it, for example LTA must be a
    // number, not "abc".
    if (parse_whole_double(text, value)) return {};
    return Status::failure(std::string(label) + " must be a number, not \"" + text + "\".");
}

}  // namespace

DetectorPage::DetectorPage(const QString& caption, const DetectorParams& preset, bool filter_enabled,
                           QWidget* parent)
    : QWidget(parent) {
    setWindowTitle(caption);
    auto* outer = new QVBoxLayout(this);
    auto* box = new QGroupBox("Parameters of detector", this);
    outer->addWidget(box);
    auto* form = new QFormLayout(box);
    lta_ = number_field(box, "lta", preset.tlta);
    sta_ = number_field(box, "sta", preset.tsta);
    level_ = number_field(box, "level", preset.k);
    form->addRow(QString::fromUtf8("LTA (сек)"), lta_);
    form->addRow(QString::fromUtf8("STA (сек)"), sta_);
    form->addRow("Detection level (STA/LTA)", level_);
    filter_ = new QCheckBox("Apply filter", box);
    filter_->setObjectName("filter");
    // The filter box is checked only when the page allows filtering and the preset asks for it, so
    // on the second page it is always unchecked and disabled.
    filter_->setChecked(filter_enabled && preset.filter);
    filter_->setEnabled(filter_enabled);
    form->addRow(filter_);
    clear_ = new QPushButton("Clear the list of detections", box);
    clear_->setObjectName("clear");
    clear_->setAutoDefault(false);
    form->addRow(clear_);
}

Status DetectorPage::read(DetectorParams& params) const {
    DetectorParams p;
    // Fields are read in the order LTA, STA, level, and the first failure is returned. params is
    // written only after check_detector_settings() accepts all the values.
    if (Status s = read_number(lta_, "LTA", p.tlta); !s) return s;
    if (Status s = read_number(sta_, "STA", p.tsta); !s) return s;
    if (Status s = read_number(level_, "The detection level", p.k); !s) return s;
    // A disabled filter box always reads as off.
    p.filter = filter_->isEnabled() && filter_->isChecked();
    if (Status s = check_detector_settings(p); !s) return s;
    params = p;
    return {};
}

DetectorSheet::DetectorSheet(QWidget* parent, const PaneDetectors& preset, Messenger& messenger, Actions actions)
    : QDialog(parent), messenger_(messenger), actions_(std::move(actions)) {
    setWindowTitle("Detector parms");
    setObjectName("DetectorParms");
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    pages_[0] = new DetectorPage("LTA/STA detector", preset.kro.params, true, tabs_);
    pages_[1] = new DetectorPage("Velmora+LTA/STA detector", preset.velmora.params, false, tabs_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
    apply_ = buttons->button(QDialogButtonBox::Apply);
    apply_->setObjectName("apply");
    apply_->setEnabled(false);
    layout->addWidget(buttons);
    for (DetectorPage* page : pages_) {
        tabs_->addTab(page, page->windowTitle());
        for (QLineEdit* field : {page->lta(), page->sta(), page->level()})
            connect(field, &QLineEdit::textEdited, apply_, [this] { apply_->setEnabled(true); });
        connect(page->filter(), &QCheckBox::toggled, apply_, [this] { apply_->setEnabled(true); });
        // Clearing acts at once rather than on Apply, and it still enables Apply.
        connect(page->clear_button(), &QPushButton::clicked, this, [this] {
            if (actions_.clear) actions_.clear();
            apply_->setEnabled(true);
        });
    }
    connect(apply_, &QPushButton::clicked, this, [this] {
        if (apply_page()) apply_->setEnabled(false);
    });
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        // OK applies the showing page and closes only when that page is accepted; a refused page
        // keeps the sheet open.
        if (apply_page()) accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

bool DetectorSheet::apply_page() {
    // Tab 0 is the KRO page; any other index means the second page.
    const DetectorKind kind = tabs_->currentIndex() == 0 ? DetectorKind::Kro : DetectorKind::Velmora;
    DetectorParams params;
    if (Status s = page(kind)->read(params); !s) {
        messenger_.beep();
        messenger_.error(s.message());
        return false;
    }
    if (actions_.apply) actions_.apply(kind, params);
    return true;
}

}  // namespace kro
