/*
 * Checks, for a table of names, which ones is_plain_name accepts as a bare name and which ones
 * stays_inside accepts as a path that cannot climb out of its folder, with quoted_name printing
 * each name in failure messages.
 */
#include "data/path_names.hpp"

#include <gtest/gtest.h>

namespace kro {
namespace {

TEST(PathNames, PlainNamesAndPathsThatStayInside) {
    const struct {
        std::string name;
        bool plain;
        bool inside;
    } cases[] = {
        {"ABC", true, true},
        {"A..B", true, true},
        {" ABC", true, true},
        {"", false, false},
        {".", false, true},
        {"..", false, false},
        {"../..", false, false},
        {"ABC/../..", false, false},
        {"ABC\\..\\x", false, false},
        {"ABC\\x.BHZ", false, true},
        {"/data/css", false, true},
        {"./", false, true},
        {"a//b", false, true},
        {"..x/y", false, true},
        {std::string("AB\0C", 4), false, false},
        {"A\nB", false, false},
        {"A\x7f", false, false},
    };
    // Both checks treat '\\' like '/', so 'ABC\\..\\x' climbs out while 'A..B' and '..x/y' only
    // contain dots; an empty name and NUL, newline and 0x7F bytes fail both.
    for (const auto& c : cases) {
        EXPECT_EQ(is_plain_name(c.name), c.plain) << quoted_name(c.name);
        EXPECT_EQ(stays_inside(c.name), c.inside) << quoted_name(c.name);
    }
    // Bytes that cannot be shown are written as \xNN in upper-case hex inside single quotes, and
    // the explicit length keeps the NUL in the string.
    EXPECT_EQ(quoted_name(std::string("A\0B\x1b", 4)), "'A\\x00B\\x1B'");
}

}  // namespace
}  // namespace kro
