#pragma once
// The dialogs of the CSS 3.0 result files: "Parameters" (identifier and
// folder of the current event's files) and "Output report in format CSS
// 3.0" (folder and time range of an export from the main database).

#include <QDialog>
#include <QLineEdit>
#include <QSpinBox>

#include "core/messenger.hpp"
#include "core/time.hpp"
#include "gui/widgets/masked_edit.hpp"

namespace kro {

// A line edit with a "..." button that opens the folder picker "Select
// catalogue" and puts the chosen folder into the edit.
QWidget* make_folder_row(QLineEdit* edit, QWidget* parent);

class CssEventFilesDialog final : public QDialog {
public:
    // `identifier` below 0 starts the field at 1.
    CssEventFilesDialog(int identifier, const QString& folder, QWidget* parent = nullptr);

    int identifier() const { return identifier_->value(); }
    QString folder() const { return folder_->text(); }

private:
    QSpinBox* identifier_ = nullptr;
    QLineEdit* folder_ = nullptr;
};

class CssExportRangeDialog final : public QDialog {
public:
    // The fields start at `from` and `to`, read as calendar values.
    CssExportRangeDialog(const QString& folder, EpochTime from, EpochTime to, Messenger& messenger,
                         QWidget* parent = nullptr);

    QString folder() const { return folder_->text(); }
    // Whole seconds of the accepted fields.
    EpochTime from() const { return from_time_; }
    EpochTime to() const { return to_time_; }

    void accept() override;

private:
    Messenger& messenger_;
    QLineEdit* folder_ = nullptr;
    MaskedEdit* from_ = nullptr;
    MaskedEdit* to_ = nullptr;
    EpochTime from_time_ = 0.0, to_time_ = 0.0;
};

}  // namespace kro
