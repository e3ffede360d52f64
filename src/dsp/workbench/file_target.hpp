#pragma once
// Whether the workbench may write a file the analyst named.

#include <string>

#include "core/status.hpp"

namespace kro::workbench {

// Fine when nothing exists at `path` or a regular file that can be read
// does; a folder, device, pipe or unreadable file is never written over.
Status check_replaceable_file(const std::string& path);

// The message for a file that cannot be opened: "Error openning file %s".
std::string open_error(const std::string& path);

}  // namespace kro::workbench
