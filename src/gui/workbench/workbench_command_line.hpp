#pragma once
// The command line of the workbench: a one-line edit in which Enter
// evaluates, Tab goes to the next data set and F12 toggles the single view;
// Tab and Enter are not entered into the text. Up, Down and Clear reach the
// window (its range commands); Left and Right stay with the text.

#include <QLineEdit>
#include <functional>

namespace kro {

class WorkbenchCommandLine final : public QLineEdit {
public:
    explicit WorkbenchCommandLine(QWidget* parent = nullptr);

    std::function<void()> on_enter;
    std::function<void()> on_tab;
    std::function<void()> on_f12;

protected:
    bool event(QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

}  // namespace kro
