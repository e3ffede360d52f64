// Any text as the per-user settings file: read with the reader load() uses,
// the keys of the first levels and their first values enumerated (each
// level costs a pass over the path, so a deep key would make the walk
// itself quadratic), and the tree written out and read again, which must
// give the same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings_tree.hpp"

namespace {

constexpr int kLevels = 8;
constexpr std::size_t kValuesPerKey = 4;

void visit(const kro::SettingsTree& tree, const std::string& key, int level) {
    if (level >= kLevels) return;
    for (const std::string& sub : tree.subkeys(key)) {
        const std::string path = key.empty() ? sub : key + "\\" + sub;
        if (!tree.key_exists(path)) __builtin_trap();
        const auto values = tree.values(path);
        for (std::size_t i = 0; i < values.size() && i < kValuesPerKey; ++i) {
            if (tree.get(path, values[i].name)->data != values[i].data) __builtin_trap();
            tree.get_double(path, values[i].name);
        }
        visit(tree, path, level + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kro::SettingsTree tree;  // memory only: nothing is written
    tree.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    visit(tree, "", 0);
    const std::string text = tree.text();
    kro::SettingsTree again;
    if (!again.parse(text) || again.text() != text) __builtin_trap();
    tree.delete_key("KRO");
    tree.set_text("KRO\\Fuzz", "x", "1");
    return 0;
}
