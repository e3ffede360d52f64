#pragma once
// Progress of long work in the workstation: a modal dialog with a Cancel
// button that appears when the work lasts more than a moment. Events are
// processed at every step, so the window stays drawn and Cancel is heard;
// the work stops before its next piece.

#include <QProgressDialog>

#include "core/progress.hpp"

namespace kro {

class ProgressDialog final : public Progress {
public:
    ProgressDialog(QWidget* parent, const QString& label);
    bool step(std::int64_t done, std::int64_t total, std::string_view what) override;

private:
    QProgressDialog dialog_;
    QString label_;
};

}  // namespace kro
