#pragma once
// "Start LSE" (33198): writes the picks and the current origin as CSS 3.0
// lines and LSE's configuration into LSE's folder, starts LSE.EXE there
// for the earthquake number typed, waits for it and shows what it
// printed. The dialog stays open for further runs.

#include <QDialog>

class QLineEdit;
class QPlainTextEdit;

namespace kro {

class Workstation;

class LseDialog final : public QDialog {
public:
    LseDialog(Workstation& workstation, QWidget* parent = nullptr);

    QLineEdit* folder_field() const { return folder_; }
    QLineEdit* number_field() const { return number_; }
    QPlainTextEdit* output() const { return output_; }
    // How long a run may take before it is stopped (ms).
    void set_time_limit(int ms) { time_limit_ms_ = ms; }

    // "Start": the files, then the program; false when nothing could run.
    bool start();

private:
    void choose_folder();

    Workstation& ws_;
    QLineEdit* folder_;
    QLineEdit* number_;
    QPlainTextEdit* output_;
    int time_limit_ms_ = 60000;
};

}  // namespace kro
