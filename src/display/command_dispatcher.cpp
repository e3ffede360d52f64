/*
 * Keeps two maps: one from (window, command id) pairs to handlers, and one of check states by id.
 * route() tries the asked window first, then the frame. dispatch() runs whatever route() picks.
 * The id-only dispatch() first takes the receiver from the command table. set_checked() stores the
 * state before it tells the listener, so a listener that reads checked() sees the new value.
 */
#include "display/command_dispatcher.hpp"

namespace kro {

void CommandDispatcher::register_handler(Receiver window, int id, Handler handler) {
    handlers_[{window, id}] = std::move(handler);
}

void CommandDispatcher::unregister_window(Receiver window) {
    // Drops every handler of that window at once; the frame's handlers for the same ids still
    // answer route() afterwards.
    std::erase_if(handlers_, [window](const auto& entry) { return entry.first.first == window; });
}

void CommandDispatcher::unregister_handler(Receiver window, int id) { handlers_.erase({window, id}); }

bool CommandDispatcher::handles(Receiver window, int id) const { return handlers_.contains({window, id}); }

Receiver CommandDispatcher::route(Receiver window, int id) const {
    if (window != Receiver::None && handles(window, id)) return window;
    if (handles(Receiver::Frame, id)) return Receiver::Frame;
    return Receiver::None;
}

bool CommandDispatcher::dispatch(Receiver window, int id) {
    const Receiver target = route(window, id);
    if (target == Receiver::None) return false;
    // Copied: a handler may replace its own registration while it runs.
    const Handler handler = handlers_.at({target, id});
    handler();
    return true;
}

bool CommandDispatcher::dispatch(int id) {
    const CommandInfo* info = find_command(id);
    // An id missing from the command table is asked of the frame.
    return dispatch(info ? info->receiver : Receiver::Frame, id);
}

void CommandDispatcher::set_checked(int id, bool checked) {
    checks_[id] = checked;
    if (check_listener_) check_listener_(id, checked);
}

bool CommandDispatcher::checked(int id) const {
    const auto it = checks_.find(id);
    // An id never set reads as unchecked.
    return it != checks_.end() && it->second;
}

}  // namespace kro
