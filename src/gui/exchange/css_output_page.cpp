/*
 * Settings page for CSS 3.0 output. It shows a folder row and three exclusive format buttons, all
 * started from ctx_.settings. apply() reads the widgets back, writes DIR and FORMAT under
 * CSS30DATAOUTPUT through ctx_.ini, and copies them into the settings only after both writes
 * succeed.
 */
#include "gui/exchange/css_output_page.hpp"

#include <QGroupBox>
#include <QVBoxLayout>

#include "gui/exchange/css_export_dialogs.hpp"

namespace kro {

CssOutputPage::CssOutputPage(AppContext& ctx, QWidget* parent) : QWidget(parent), ctx_(ctx) {
    setWindowTitle("Parameters of saving in data format CSS 3.0");
    setObjectName("CEditSaveDataToCSS30PropertyPage");
    auto* folder_group = new QGroupBox("Catalogue for saving data", this);
    folder_ = new QLineEdit(QString::fromStdString(ctx_.settings.css_out_folder), folder_group);
    auto* folder_layout = new QVBoxLayout(folder_group);
    folder_layout->addWidget(make_folder_row(folder_, folder_group));

    auto* format_group = new QGroupBox("Data format", this);
    auto* format_layout = new QVBoxLayout(format_group);
    // The text order fixes the format numbers: index 0 is i4, 1 is f4 and 2 is s4. set_format and
    // apply both rely on this index.
    const char* texts[] = {"i4 - integer. 4 bytes. Bytes order Intel.", "f4 - float. 4 bytes. Bytes order Intel.",
                           "s4 - integer. 4 bytes. Bytes order Sparc."};
    for (int i = 0; i < 3; ++i) {
        formats_[i] = new QRadioButton(texts[i], format_group);
        format_layout->addWidget(formats_[i]);
    }
    set_format(ctx_.settings.css_out_format);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(folder_group);
    layout->addWidget(format_group);
    layout->addStretch(1);
}

void CssOutputPage::set_format(int format) {
    // Checks only the button whose index equals `format`. A value outside 0..2 leaves no button
    // checked.
    for (int i = 0; i < 3; ++i) formats_[i]->setChecked(i == format);
}

void CssOutputPage::apply() {
    const std::string folder = folder_->text().toStdString();
    // If no button is checked, the setting keeps its current value instead of a new index.
    int format = ctx_.settings.css_out_format;
    for (int i = 0; i < 3; ++i)
        if (formats_[i]->isChecked()) format = i;
    // DIR is written before FORMAT. If FORMAT fails after DIR succeeded, the file already holds
    // the new folder, but the in-memory settings keep both old values.
    const std::pair<const char*, std::string> keys[] = {{"DIR", folder}, {"FORMAT", std::to_string(format)}};
    for (const auto& [key, value] : keys)
        if (Status s = ctx_.ini.write("CSS30DATAOUTPUT", key, value); !s) {
            ctx_.messenger->error(s.message());
            return;
        }
    ctx_.settings.css_out_folder = folder;
    ctx_.settings.css_out_format = format;
}

}  // namespace kro
