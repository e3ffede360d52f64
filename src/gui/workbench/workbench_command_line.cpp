/*
 * Filters the command line's keys. event() takes Tab, Backtab, Return, Enter and F12 before
 * QLineEdit sees them and calls the matching callback. Releases of Up, Down and Clear are ignored
 * so that they travel on to the parent.
 */
#include "gui/workbench/workbench_command_line.hpp"

#include <QKeyEvent>

namespace kro {

WorkbenchCommandLine::WorkbenchCommandLine(QWidget* parent) : QLineEdit(parent) {
    setObjectName("command line");
    setMaxLength(255);
}

// The keys are handled in event() rather than keyPressEvent because Qt uses Tab and Backtab for
// focus changes before keyPressEvent is called.
bool WorkbenchCommandLine::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        std::function<void()>* action = nullptr;
        switch (key->key()) {
            case Qt::Key_Tab: case Qt::Key_Backtab: action = &on_tab; break;
            case Qt::Key_Return: case Qt::Key_Enter: action = &on_enter; break;
            case Qt::Key_F12: action = &on_f12; break;
            default: break;
        }
        if (action) {
            // The key is consumed even when its callback is empty.
            if (*action) (*action)();
            return true;
        }
    }
    return QLineEdit::event(event);
}

void WorkbenchCommandLine::keyReleaseEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Up: case Qt::Key_Down: case Qt::Key_Clear:
            event->ignore();  // the window's range commands
            return;
        case Qt::Key_Left: case Qt::Key_Right:
            event->accept();  // they moved the cursor
            return;
        default: QLineEdit::keyReleaseEvent(event);
    }
}

}  // namespace kro
