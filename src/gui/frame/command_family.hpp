#pragma once
// What an area registers with the frame: an object whose handlers the
// dispatcher holds. The frame keeps each family for as long as it lives
// (MainFrame::adopt) and destroys them before its windows.

namespace kro {

class CommandFamily {
public:
    virtual ~CommandFamily() = default;
};

}  // namespace kro
