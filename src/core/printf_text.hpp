#pragma once
// printf-style formatting into a std::string, for the fixed layouts of
// file formats and reports. The result is cut at `Size` - 1 characters.

#include <cstdio>
#include <string>

namespace kro {

template <std::size_t Size = 256, typename... Args>
std::string printf_text(const char* pattern, Args... args) {
    char text[Size];
    std::snprintf(text, sizeof text, pattern, args...);
    return text;
}

}  // namespace kro
