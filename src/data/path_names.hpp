#pragma once
// Names from outside that become parts of file paths: station and channel
// codes, stored file paths of FILELIST, wfdisc dir and dfile. Joined to a
// folder, they must leave a path inside that folder.

#include <string>
#include <string_view>

namespace kro {

// True for one path component: not empty, not "." or "..", and without
// '/', '\\' or a control character (NUL included).
bool is_plain_name(std::string_view name);

// True for a path to be joined to a folder ('/' and '\\' both separate its
// components): not empty, no component "..", no control character. Empty
// components and "." are harmless and allowed.
bool stays_inside(std::string_view path);

// The name as a message shows it: quoted, control characters as \xNN.
std::string quoted_name(std::string_view name);

}  // namespace kro
