#pragma once
// The per-user settings tree: keys named by paths separated by backslashes
// ("KRO\Time\FUR\BHZ"), each key holding named values of type text or
// binary and an optional default value (the value with the empty name).
// Key and value names compare without regard to case and keep the spelling
// they were created with.
//
// The tree is kept in one readable text file, written atomically after
// every change:
//
//   KRO settings tree 1
//
//   [KRO\Time\FUR\BHZ]
//   "Tbegin"=hex:00,00,00,00,80,3a,d3,41
//   @="default value"
//   "Low"="1.5"
//
// Strings are written between double quotes with \\, \", \n, \r and \t
// escaped; binary values as comma-separated hex bytes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"

namespace kro {

// Largest settings file that is read (16 MiB): layouts, lists and windows
// take kilobytes, and every value read costs memory for its parts.
inline constexpr std::size_t kMaxSettingsBytes = std::size_t{16} << 20;

class SettingsTree {
public:
    enum class Type { Text, Binary };
    struct Value {
        std::string name;  // empty for the default value
        Type type = Type::Text;
        std::string data;  // the text, or the bytes of a binary value
    };

    SettingsTree() = default;

    // Reads the tree from `path`; without a file the tree starts empty. Lines
    // that cannot be read are skipped and reported in the returned status
    // (the rest of the tree is kept); before the next write the damaged file
    // is kept as "<path>.bad" so nothing is lost. A file that exists but
    // cannot be read at all (no permission, a folder, a device or a pipe,
    // larger than kMaxSettingsBytes) gives an empty tree and is never
    // written over: every change fails until another path is set. Reading
    // takes time and memory in proportion to the file.
    Status load(const std::string& path);
    // Replaces the tree in memory by the one `text` holds in the file's
    // format; what load() does with the file's content. Lines that cannot be
    // read are skipped and named in the returned status.
    Status parse(std::string_view text);

    const std::string& path() const { return path_; }
    // True when the file at path() exists but could not be read: it is not
    // written over.
    bool unreadable() const { return !unreadable_.empty(); }
    // Memory only: nothing is written until a path is set.
    void set_path(std::string path) {
        path_ = std::move(path);
        unreadable_.clear();
        keep_damaged_file_ = false;
    }

    // Writing creates the key; its parents exist with it. Each call saves the file; on
    // failure the tree in memory is left as it was before the call.
    Status set_text(std::string_view key, std::string_view name, std::string_view value);
    Status set_binary(std::string_view key, std::string_view name, std::string_view bytes);
    Status set_double(std::string_view key, std::string_view name, double value);  // 8-byte binary
    Status set_default(std::string_view key, std::string_view value);
    Status create_key(std::string_view key);
    Status delete_value(std::string_view key, std::string_view name);
    // Deletes the key's subkeys depth first, then the key itself.
    Status delete_key(std::string_view key);

    bool key_exists(std::string_view key) const;
    std::optional<Value> get(std::string_view key, std::string_view name) const;
    std::optional<std::string> get_text(std::string_view key, std::string_view name) const;
    std::optional<std::string> get_binary(std::string_view key, std::string_view name) const;
    std::optional<double> get_double(std::string_view key, std::string_view name) const;
    std::optional<std::string> get_default(std::string_view key) const;

    // Names of the direct subkeys of `key` ("" for the top), sorted without
    // regard to case.
    std::vector<std::string> subkeys(std::string_view key) const;
    // The values of a key, sorted by name without regard to case.
    std::vector<Value> values(std::string_view key) const;

    std::string text() const;

private:
    // Only keys that were named (read, created or written) are held; their
    // parents exist through them, so a deep key costs its own path only.
    struct Key {
        std::string path;  // as first spelled, without leading/trailing backslashes
        std::vector<Value> values;
    };
    using KeyMap = std::map<std::string, Key>;  // by upper-cased path

    static std::string normalize(std::string_view key);
    Key& ensure_key(std::string_view key);
    const Key* find_key(std::string_view key) const;
    // The first held key whose upper-cased path starts with `prefix`, or end().
    KeyMap::const_iterator first_below(const std::string& prefix) const;
    Status commit(KeyMap before);

    std::string path_;
    KeyMap keys_;
    bool keep_damaged_file_ = false;
    std::string unreadable_;  // why the file at path_ could not be read; empty when it could
};

}  // namespace kro
