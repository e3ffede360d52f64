/*
 * Builds the workbench's two dialogs from a data set. The properties form shows the time step as
 * editable text beside the read-only count and extremes, and checks an edited step when Ok is
 * pressed. The overlay dialog shows one formula field and colour swatch per overlay slot and
 * returns the trimmed texts. Neither dialog changes the data set; the caller reads
 * edited_time_step or formulas after the dialog is accepted.
 */
#include "gui/workbench/workbench_dialogs.hpp"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QVBoxLayout>
#include <cmath>

#include "dsp/text_numbers.hpp"
#include "gui/workbench/workbench_painter.hpp"

namespace kro {

namespace {

// The largest time step the properties dialog accepts.
constexpr double kMaxTimeStep = 1e29;

QLineEdit* read_only_field(const QString& text, QWidget* parent) {
    auto* field = new QLineEdit(text, parent);
    field->setReadOnly(true);
    return field;
}

// %g keeps the read-only extremes short: 0.000123 stays 0.000123, and 1234567 becomes 1.23457e+06.
QString number_text(double v) { return QString::fromStdString(printf_text("%g", v)); }

QDialogButtonBox* ok_cancel(QDialog* dialog) {
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dialog);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

}  // namespace

DataSetPropertiesDialog::DataSetPropertiesDialog(const workbench::DataSet& set, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Properties of dataset");
    auto* form = new QFormLayout;
    // Ten significant digits; the text is kept to tell later whether the user changed it.
    original_ = QString::fromStdString(printf_text("%.10g", set.dx));
    time_step_ = new QLineEdit(original_, this);
    time_step_->setObjectName("time step");
    form->addRow("Time step", time_step_);
    form->addRow("Number of counts", read_only_field(QString::number(set.count()), this));
    form->addRow("Maximum", read_only_field(number_text(set.data_maximum), this));
    form->addRow("Minimum", read_only_field(number_text(set.data_minimum), this));
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(ok_cancel(this));
}

void DataSetPropertiesDialog::accept() {
    const QString text = time_step_->text().trimmed();
    // Comparing the trimmed text with the text shown means an untouched field leaves edited_
    // empty, so the step is not rewritten through a text round trip.
    if (text != original_) {
        double v = 0.0;
        // Negative values, values above 1e29 and text that parse_whole_double rejects are refused.
        if (!parse_whole_double(text.toStdString(), v) || v < 0 || v > kMaxTimeStep) {
            QMessageBox::warning(this, windowTitle(), "The time step must be a number from 0 to 1e29");
            // Returning without QDialog::accept keeps the dialog open for a correction.
            return;
        }
        edited_ = v;
    }
    QDialog::accept();
}

OverlayDialog::OverlayDialog(const workbench::DataSet& set, QWidget* parent) : QDialog(parent) {
    setWindowTitle("Overlay diagrams");
    auto* grid = new QGridLayout;
    for (int slot = 0; slot < workbench::kOverlaySlots; ++slot) {
        QPixmap swatch(24, 16);
        swatch.fill(overlay_swatch_colour(slot));
        auto* colour = new QLabel(this);
        colour->setPixmap(swatch);
        colour->setFrameShape(QFrame::Box);
        // Each field starts with the slot's current formula and gets an object name numbered from
        // 1.
        auto* field = new QLineEdit(QString::fromStdString(set.overlays[static_cast<std::size_t>(slot)].formula), this);
        field->setObjectName(QStringLiteral("overlay %1").arg(slot + 1));
        field->setMinimumWidth(320);
        grid->addWidget(field, slot, 0);
        grid->addWidget(colour, slot, 1);
        fields_[static_cast<std::size_t>(slot)] = field;
    }
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(ok_cancel(this));
}

std::array<std::string, workbench::kOverlaySlots> OverlayDialog::formulas() const {
    std::array<std::string, workbench::kOverlaySlots> list;
    // Surrounding spaces are trimmed; an empty field gives an empty string.
    for (std::size_t i = 0; i < list.size(); ++i) list[i] = fields_[i]->text().trimmed().toStdString();
    return list;
}

}  // namespace kro
