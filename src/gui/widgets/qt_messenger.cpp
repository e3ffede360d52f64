/*
 * Carries out the Messenger requests with Qt. A message box is a modal QMessageBox whose icon and
 * standard buttons follow the request, and the button pressed is mapped back to a MessageAnswer.
 * The beep is the application beep, and status texts are handed to a sink set by the owner. In
 * unattended mode no box is shown: the request is logged to standard error and answered at once.
 */
#include "gui/widgets/qt_messenger.hpp"

#include <QApplication>
#include <QMessageBox>
#include <iostream>

namespace kro {

QtMessenger::~QtMessenger() = default;

namespace {

QString qt(std::string_view s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }

}  // namespace

MessageAnswer QtMessenger::message_box(std::string_view text, std::string_view caption, MessageIcon icon,
                                       MessageButtons buttons) {
    if (unattended_) {
        // first_button decides the answer; the log line shows the caption, the text and that
        // answer.
        const MessageAnswer answer = first_button(buttons);
        std::cerr << "kro: [" << caption << "] " << text << " -> " << to_string(answer) << "\n";
        return answer;
    }
    // With no parent set, the box is a top-level window.
    QMessageBox box(parent_);
    box.setWindowTitle(qt(caption));
    box.setText(qt(text));
    switch (icon) {
        case MessageIcon::None: box.setIcon(QMessageBox::NoIcon); break;
        case MessageIcon::Information: box.setIcon(QMessageBox::Information); break;
        case MessageIcon::Warning: box.setIcon(QMessageBox::Warning); break;
        case MessageIcon::Error: box.setIcon(QMessageBox::Critical); break;
        case MessageIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    switch (buttons) {
        case MessageButtons::Ok: box.setStandardButtons(QMessageBox::Ok); break;
        case MessageButtons::OkCancel: box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel); break;
        case MessageButtons::YesNo: box.setStandardButtons(QMessageBox::Yes | QMessageBox::No); break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
        case MessageButtons::RetryCancel: box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel); break;
    }
    // exec blocks until the box is closed and returns the standard button that was pressed.
    switch (box.exec()) {
        case QMessageBox::Cancel: return MessageAnswer::Cancel;
        case QMessageBox::Yes: return MessageAnswer::Yes;
        case QMessageBox::No: return MessageAnswer::No;
        case QMessageBox::Retry: return MessageAnswer::Retry;
        case QMessageBox::Ok: return MessageAnswer::Ok;
        default:  // closed by the window's close box: the box's escape answer
            // Example: a YesNo box closed without a button gives No; a RetryCancel or YesNoCancel
            // box gives Cancel.
            return buttons == MessageButtons::Ok ? MessageAnswer::Ok
                   : buttons == MessageButtons::YesNo ? MessageAnswer::No
                                                      : MessageAnswer::Cancel;
    }
}

void QtMessenger::beep() { QApplication::beep(); }

void QtMessenger::status_text(std::string_view text) {
    // Without a sink, status texts are dropped.
    if (status_sink_) status_sink_(std::string(text));
}

}  // namespace kro
