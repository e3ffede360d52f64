#pragma once
// The Messenger of the workstation: message boxes, the beep, the status
// text in pane 1 of the status bar. Unattended (the
// screenshot mode), boxes are written to standard error and answered with
// their first button.

#include <QWidget>
#include <functional>
#include <memory>

#include "core/messenger.hpp"

namespace kro {

class QtMessenger final : public Messenger {
public:
    QtMessenger() = default;
    ~QtMessenger() override;

    void set_parent(QWidget* parent) { parent_ = parent; }
    // Where status texts go; shown at once.
    void set_status_sink(std::function<void(const std::string&)> sink) { status_sink_ = std::move(sink); }
    void set_unattended(bool on) { unattended_ = on; }
    bool unattended() const { return unattended_; }

    MessageAnswer message_box(std::string_view text, std::string_view caption, MessageIcon icon,
                              MessageButtons buttons) override;
    void beep() override;
    void status_text(std::string_view text) override;

private:
    QWidget* parent_ = nullptr;
    std::function<void(const std::string&)> status_sink_;
    bool unattended_ = false;
};

}  // namespace kro
