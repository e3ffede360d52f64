/*
 * Checks names taken from outside before they become path components, and formats them for
 * messages. All three public functions share one test for control characters: bytes below 0x20,
 * and 0x7f.
 */
#include "data/path_names.hpp"

#include <cstdio>

namespace kro {

namespace {

bool is_control(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
}

bool has_control(std::string_view s) {
    for (char c : s)
        if (is_control(c)) return true;
    return false;
}

}  // namespace

bool is_plain_name(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || has_control(name)) return false;
    return name.find_first_of("/\\") == std::string_view::npos;
}

bool stays_inside(std::string_view path) {
    if (path.empty() || has_control(path)) return false;
    // Walks the path one component at a time, splitting at either separator. "a/../b" is refused
    // at its second component, while "a/..b" passes, and so does "a/", whose empty remainder ends
    // the loop.
    while (!path.empty()) {
        const std::size_t end = path.find_first_of("/\\");
        if (path.substr(0, end) == "..") return false;
        if (end == std::string_view::npos) break;
        path.remove_prefix(end + 1);
    }
    return true;
}

std::string quoted_name(std::string_view name) {
    std::string text = "'";
    for (char c : name) {
        if (is_control(c)) {
            char code[8];
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(c));
            text += code;
        } else {
            text += c;
        }
    }
    return text + "'";
}

}  // namespace kro
