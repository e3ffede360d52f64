/*
 * Builds a dialog that holds a tab widget above Ok and Cancel buttons. Pages are added together
 * with an apply function. Ok runs every apply function, in the order the pages were added, before
 * closing; Cancel closes without running any.
 */
#include "gui/widgets/settings_sheet.hpp"

#include <QDialogButtonBox>
#include <QVBoxLayout>

namespace kro {

SettingsSheet::SettingsSheet(QWidget* parent) : QDialog(parent) {
    setWindowTitle("Settings");
    setObjectName("Settings");
    auto* layout = new QVBoxLayout(this);
    tabs_ = new QTabWidget(this);
    layout->addWidget(tabs_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        for (auto& apply : apply_) apply();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void SettingsSheet::add_page(QWidget* page, std::function<void()> apply) {
    // The tab is named from the page's window title, so the page needs its title before it is
    // added.
    tabs_->addTab(page, page->windowTitle());
    apply_.push_back(std::move(apply));
}

}  // namespace kro
