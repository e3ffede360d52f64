/*
 * Adapts the Progress interface to a QProgressDialog. Each step scales the counts into int range,
 * updates the label and value, and processes events so that Cancel is noticed; step returns false
 * once the dialog was cancelled.
 */
#include "gui/widgets/progress_dialog.hpp"

#include <QCoreApplication>

namespace kro {

ProgressDialog::ProgressDialog(QWidget* parent, const QString& label)
    : dialog_(label, "Cancel", 0, 0, parent), label_(label) {
    dialog_.setWindowModality(Qt::WindowModal);
    dialog_.setMinimumDuration(700);
    dialog_.setAutoClose(true);
    dialog_.setAutoReset(false);
}

bool ProgressDialog::step(std::int64_t done, std::int64_t total, std::string_view what) {
    // QProgressDialog counts in int: large totals are shown in proportion.
    const int scale = total > 1'000'000 ? static_cast<int>(total / 1'000'000) + 1 : 1;
    // Example: a total of 5,000,000 gives scale 6 and maximum 833,333, and done 2,500,000 shows as
    // 416,666. Totals up to 1,000,000 keep scale 1.
    dialog_.setMaximum(static_cast<int>(total / scale));
    dialog_.setLabelText(label_ + "\n" + QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size())));
    dialog_.setValue(static_cast<int>(done / scale));
    QCoreApplication::processEvents();
    return !dialog_.wasCanceled();
}

}  // namespace kro
