// Any text as the per-user settings file: read with the reader load() uses,
// every key and value enumerated, and the tree written out and read again,
// which must give the same text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/settings_tree.hpp"

namespace {

void visit(const kro::SettingsTree& tree, const std::string& key) {
    for (const std::string& sub : tree.subkeys(key)) {
        const std::string path = key.empty() ? sub : key + "\\" + sub;
        if (!tree.key_exists(path)) __builtin_trap();
        for (const auto& value : tree.values(path)) {
            tree.get_text(path, value.name);
            tree.get_double(path, value.name);
        }
        visit(tree, path);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kro::SettingsTree tree;  // memory only: nothing is written
    tree.parse(std::string_view(reinterpret_cast<const char*>(data), size));
    visit(tree, "");
    const std::string text = tree.text();
    kro::SettingsTree again;
    if (!again.parse(text) || again.text() != text) __builtin_trap();
    tree.delete_key("KRO");
    tree.set_text("KRO\\Fuzz", "x", "1");
    return 0;
}
