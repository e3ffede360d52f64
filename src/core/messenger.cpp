/*
 * Gives names to the message enums and provides two Messenger implementations that answer boxes
 * without a user. StreamMessenger writes each box as one line to its stream and answers with the
 * box's first button, or with the fixed answer when one is set and the box offers it.
 * RecordingMessenger stores every box, beep and status text, and answers from a queue of scripted
 * answers, falling back to the first button once the queue is empty.
 */
#include "core/messenger.hpp"

#include <ostream>

namespace kro {

// The return after the switch is reached only by a value outside the listed enumerators, such as
// one cast from an integer; the same holds for the two functions below.
const char* to_string(MessageIcon icon) {
    switch (icon) {
        case MessageIcon::None: return "none";
        case MessageIcon::Information: return "information";
        case MessageIcon::Warning: return "warning";
        case MessageIcon::Error: return "error";
        case MessageIcon::Question: return "question";
    }
    return "?";
}

const char* to_string(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return "OK";
        case MessageButtons::OkCancel: return "OK/Cancel";
        case MessageButtons::YesNo: return "Yes/No";
        case MessageButtons::YesNoCancel: return "Yes/No/Cancel";
        case MessageButtons::RetryCancel: return "Retry/Cancel";
    }
    return "?";
}

const char* to_string(MessageAnswer answer) {
    switch (answer) {
        case MessageAnswer::Ok: return "OK";
        case MessageAnswer::Cancel: return "Cancel";
        case MessageAnswer::Yes: return "Yes";
        case MessageAnswer::No: return "No";
        case MessageAnswer::Retry: return "Retry";
    }
    return "?";
}

MessageAnswer first_button(MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::YesNo:
        case MessageButtons::YesNoCancel: return MessageAnswer::Yes;
        case MessageButtons::RetryCancel: return MessageAnswer::Retry;
        case MessageButtons::Ok:
        case MessageButtons::OkCancel: return MessageAnswer::Ok;
    }
    return MessageAnswer::Ok;
}

namespace {

// Decides whether a fixed answer can be shown on a box: a fixed Yes on an OkCancel box does not
// fit, so that box answers Ok.
bool answer_fits(MessageAnswer answer, MessageButtons buttons) {
    switch (buttons) {
        case MessageButtons::Ok: return answer == MessageAnswer::Ok;
        case MessageButtons::OkCancel: return answer == MessageAnswer::Ok || answer == MessageAnswer::Cancel;
        case MessageButtons::YesNo: return answer == MessageAnswer::Yes || answer == MessageAnswer::No;
        case MessageButtons::YesNoCancel:
            return answer == MessageAnswer::Yes || answer == MessageAnswer::No || answer == MessageAnswer::Cancel;
        case MessageButtons::RetryCancel: return answer == MessageAnswer::Retry || answer == MessageAnswer::Cancel;
    }
    return false;
}

}  // namespace

StreamMessenger::StreamMessenger(std::ostream& out) : out_(out) {}

// Nothing shown here clears the fixed answer again.
void StreamMessenger::set_fixed_answer(MessageAnswer answer) {
    has_fixed_answer_ = true;
    fixed_answer_ = answer;
}

MessageAnswer StreamMessenger::message_box(std::string_view text, std::string_view caption, MessageIcon icon,
                                           MessageButtons buttons) {
    // Example: a YesNo warning box with fixed answer No prints "[caption] (warning) text [Yes/No]
    // -> No". Ok boxes print no buttons and no answer.
    MessageAnswer answer = first_button(buttons);
    if (has_fixed_answer_ && answer_fits(fixed_answer_, buttons)) answer = fixed_answer_;
    out_ << "[" << caption << "] (" << to_string(icon) << ") " << text;
    if (buttons != MessageButtons::Ok) out_ << " [" << to_string(buttons) << "] -> " << to_string(answer);
    out_ << '\n';
    return answer;
}

// The flush makes the bell reach the stream at once instead of waiting for the next newline.
void StreamMessenger::beep() { out_ << "\a" << std::flush; }

// Empty status texts print no line.
void StreamMessenger::status_text(std::string_view text) {
    if (!text.empty()) out_ << text << '\n';
}

// Answers are appended, so a second call queues its answers behind those not yet used.
void RecordingMessenger::script_answers(std::initializer_list<MessageAnswer> answers) {
    answers_.insert(answers_.end(), answers.begin(), answers.end());
}

MessageAnswer RecordingMessenger::message_box(std::string_view text, std::string_view caption, MessageIcon icon,
                                              MessageButtons buttons) {
    MessageAnswer answer = first_button(buttons);
    // A scripted answer is used as is, even when the box does not offer that button;
    // StreamMessenger checks this, but this class does not.
    if (!answers_.empty()) {
        answer = answers_.front();
        answers_.pop_front();
    }
    // The stored box holds the answer actually returned, so tests can check both the prompt and
    // the reply.
    boxes.push_back(Box{std::string(text), std::string(caption), icon, buttons, answer});
    return answer;
}

}  // namespace kro
