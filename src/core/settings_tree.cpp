/*
 * Holds a tree of keys addressed by paths separated by backslashes, in an ordered map from the
 * upper-cased normalized path to the key's spelling and its named values, each value either text
 * or binary. Every change copies the map, edits it and calls commit, which writes the whole tree
 * through text() atomically and puts the copy back when writing is refused or fails. load reads
 * the file through parse, which skips damaged lines. Because the map is ordered, a key and every
 * key below it are adjacent, which first_below, subkeys and delete_key rely on.
 */
#include "core/settings_tree.hpp"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "core/atomic_file.hpp"
#include "core/profile_file.hpp"

namespace kro {

namespace {

constexpr std::string_view kHeader = "KRO settings tree 1";

// Compares upper-cased copies, so names order without regard to case.
bool iless(const std::string& a, const std::string& b) { return to_upper(a) < to_upper(b); }

// Escapes backslash, quote, CR, LF and tab, so any name or value stays on one line of the file and
// unquote reads it back unchanged.
std::string quote(std::string_view s) {
    std::string out = "\"";
    for (char c : s) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default: out += c;
        }
    }
    return out + "\"";
}

// Reads a quoted string at the start of `s`; advances `s` past it.
std::optional<std::string> unquote(std::string_view& s) {
    // Stops at the first unescaped quote; an unknown escape, a trailing backslash or a missing
    // closing quote gives nothing and leaves s where it was.
    if (s.empty() || s.front() != '"') return std::nullopt;
    std::string out;
    std::size_t i = 1;
    for (; i < s.size(); ++i) {
        char c = s[i];
        if (c == '"') break;
        if (c == '\\') {
            if (++i >= s.size()) return std::nullopt;
            switch (s[i]) {
                case 'n': c = '\n'; break;
                case 'r': c = '\r'; break;
                case 't': c = '\t'; break;
                case '\\': c = '\\'; break;
                case '"': c = '"'; break;
                default: return std::nullopt;
            }
        }
        out += c;
    }
    if (i >= s.size()) return std::nullopt;
    s.remove_prefix(i + 1);
    return out;
}

std::string hex_bytes(std::string_view bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out = "hex:";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        // Each byte is written as two lower-case digits with commas between, so the bytes 0x0A and
        // 0xFF give hex:0a,ff and no bytes give hex: alone.
        if (i) out += ',';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::optional<std::string> parse_hex(std::string_view s) {
    std::string out;
    while (!s.empty()) {
        // Expects pairs of digits separated by single commas: "0a,ff" gives two bytes, while
        // "0aff" and "a" fail; an empty string gives no bytes.
        if (s.size() < 2) return std::nullopt;
        const int hi = hex_digit(s[0]), lo = hex_digit(s[1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        out += static_cast<char>(hi * 16 + lo);
        s.remove_prefix(2);
        if (!s.empty()) {
            if (s.front() != ',') return std::nullopt;
            s.remove_prefix(1);
        }
    }
    return out;
}

// Of values with the same name (without regard to case) keeps the last,
// at its place: what setting them one after the other leaves.
void keep_last_of_each_name(std::vector<SettingsTree::Value>& values) {
    std::unordered_set<std::string> seen;
    std::vector<bool> keep(values.size());
    // Walks backwards, so the first insert of each name marks its last occurrence: names a, B, A
    // give keep false, true, true and leave B, A.
    for (std::size_t i = values.size(); i-- > 0;) keep[i] = seen.insert(to_upper(values[i].name)).second;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!keep[i]) continue;
        // Compacts in place, so the kept values keep their order.
        if (kept != i) values[kept] = std::move(values[i]);
        ++kept;
    }
    values.resize(kept);
}

}  // namespace

std::string SettingsTree::normalize(std::string_view key) {
    std::string out;
    std::size_t i = 0;
    // Running up to i == size takes the part after the last backslash, where find gives npos and
    // min clamps it to the size.
    while (i <= key.size()) {
        const std::size_t next = std::min(key.find('\\', i), key.size());
        if (next > i) {
            if (!out.empty()) out += '\\';
            out.append(key.substr(i, next - i));
        }
        i = next + 1;
    }
    return out;
}

SettingsTree::Key& SettingsTree::ensure_key(std::string_view key) {
    const std::string path = normalize(key);
    // try_emplace keeps an existing entry, so a key keeps the spelling it was first created with.
    return keys_.try_emplace(to_upper(path), Key{path, {}}).first->second;
}

const SettingsTree::Key* SettingsTree::find_key(std::string_view key) const {
    const auto it = keys_.find(to_upper(normalize(key)));
    return it == keys_.end() ? nullptr : &it->second;
}

SettingsTree::KeyMap::const_iterator SettingsTree::first_below(const std::string& prefix) const {
    const auto it = keys_.lower_bound(prefix);
    // lower_bound gives the first path not less than the prefix; it counts only when it really
    // starts with the prefix.
    return (it != keys_.end() && it->first.starts_with(prefix)) ? it : keys_.end();
}

Status SettingsTree::commit(KeyMap before) {
    // With an empty path, changes stay in memory only and count as success.
    if (path_.empty()) return {};
    if (!unreadable_.empty()) {
        keys_ = std::move(before);
        return Status::failure("The settings file \"" + path_ + "\" is not written over: it exists but could not be "
                               "read (" + unreadable_ + ")");
    }
    // The first commit after a damaged load copies the old file to path + ".bad" before replacing
    // it; if the copy fails, nothing is written and the change is undone.
    if (keep_damaged_file_) {
        std::error_code ec;
        std::filesystem::copy_file(path_, path_ + ".bad", std::filesystem::copy_options::overwrite_existing, ec);
        if (ec) {
            keys_ = std::move(before);
            return Status::failure("Cannot keep the damaged settings file \"" + path_ + "\": " + ec.message());
        }
        keep_damaged_file_ = false;
    }
    Status saved = write_file_atomically(path_, text(), FolderPolicy::kCreate);
    if (!saved) keys_ = std::move(before);
    return saved;
}

Status SettingsTree::set_text(std::string_view key, std::string_view name, std::string_view value) {
    // The whole map is copied before the change so that commit can restore it.
    KeyMap before = keys_;
    Key& k = ensure_key(key);
    // Names match without regard to case: an existing value keeps its spelling and place, a new
    // one goes last, and either way its type becomes Text.
    auto it = std::find_if(k.values.begin(), k.values.end(), [&](const Value& v) { return iequals(v.name, name); });
    if (it == k.values.end()) it = k.values.insert(k.values.end(), Value{std::string(name), Type::Text, {}});
    it->type = Type::Text;
    it->data = std::string(value);
    return commit(std::move(before));
}

Status SettingsTree::set_binary(std::string_view key, std::string_view name, std::string_view bytes) {
    KeyMap before = keys_;
    Key& k = ensure_key(key);
    auto it = std::find_if(k.values.begin(), k.values.end(), [&](const Value& v) { return iequals(v.name, name); });
    if (it == k.values.end()) it = k.values.insert(k.values.end(), Value{std::string(name), Type::Binary, {}});
    it->type = Type::Binary;
    it->data = std::string(bytes);
    return commit(std::move(before));
}

Status SettingsTree::set_double(std::string_view key, std::string_view name, double value) {
    char bytes[sizeof(double)];
    // Stores the raw bytes of the double, sizeof(double) of them in the machine's byte order;
    // get_double reads them back only when the size matches.
    std::memcpy(bytes, &value, sizeof value);
    return set_binary(key, name, std::string_view(bytes, sizeof bytes));
}

// The default value is the one with the empty name, written as @ in the file.
Status SettingsTree::set_default(std::string_view key, std::string_view value) { return set_text(key, "", value); }

Status SettingsTree::create_key(std::string_view key) {
    KeyMap before = keys_;
    ensure_key(key);
    return commit(std::move(before));
}

Status SettingsTree::delete_value(std::string_view key, std::string_view name) {
    const auto it = keys_.find(to_upper(normalize(key)));
    // A missing key is not created and nothing is written.
    if (it == keys_.end()) return {};
    KeyMap before = keys_;
    std::erase_if(it->second.values, [&](const Value& v) { return iequals(v.name, name); });
    return commit(std::move(before));
}

Status SettingsTree::delete_key(std::string_view key) {
    const std::string upper = to_upper(normalize(key));
    // The root, an empty normalized path, is never deleted.
    if (upper.empty()) return {};
    const std::string below = upper + "\\";
    // The parent stays, as it would in a registry, even without other
    // subkeys; it keeps the spelling the tree has for it.
    std::string parent;
    if (const std::size_t slash = upper.rfind('\\'); slash != std::string::npos) {
        // The parent's spelling comes from the key itself or, when only deeper keys are stored,
        // from the first of them; substr works on the spelling because upper-casing keeps the
        // length. Deleting A\B\C with only a\b\c\d stored gives the parent a\b.
        const KeyMap::const_iterator held = keys_.contains(upper) ? keys_.find(upper) : first_below(below);
        if (held != keys_.end()) parent = held->second.path.substr(0, slash);
    }
    KeyMap before = keys_;
    // Matching the path plus a backslash means deleting A removes A\B but leaves AB.
    std::erase_if(keys_, [&](const auto& entry) { return entry.first == upper || entry.first.starts_with(below); });
    // ensure_key makes the parent a stored key even if it existed before only through the keys
    // below it.
    if (!parent.empty()) ensure_key(parent);
    return commit(std::move(before));
}

bool SettingsTree::key_exists(std::string_view key) const {
    const std::string upper = to_upper(normalize(key));
    if (keys_.contains(upper)) return true;
    // A key with no entry of its own still exists when some stored key lies below it.
    return !upper.empty() && first_below(upper + "\\") != keys_.end();
}

std::optional<SettingsTree::Value> SettingsTree::get(std::string_view key, std::string_view name) const {
    const Key* k = find_key(key);
    if (!k) return std::nullopt;
    for (const Value& v : k->values)
        if (iequals(v.name, name)) return v;
    return std::nullopt;
}

std::optional<std::string> SettingsTree::get_text(std::string_view key, std::string_view name) const {
    auto v = get(key, name);
    // A value of the other type is reported as missing rather than converted.
    if (!v || v->type != Type::Text) return std::nullopt;
    return v->data;
}

std::optional<std::string> SettingsTree::get_binary(std::string_view key, std::string_view name) const {
    auto v = get(key, name);
    if (!v || v->type != Type::Binary) return std::nullopt;
    return v->data;
}

std::optional<double> SettingsTree::get_double(std::string_view key, std::string_view name) const {
    auto bytes = get_binary(key, name);
    if (!bytes || bytes->size() != sizeof(double)) return std::nullopt;
    double value = 0.0;
    std::memcpy(&value, bytes->data(), sizeof value);
    return value;
}

std::optional<std::string> SettingsTree::get_default(std::string_view key) const { return get_text(key, ""); }

std::vector<std::string> SettingsTree::subkeys(std::string_view key) const {
    const std::string upper = to_upper(normalize(key));
    // For the root the prefix is empty, so the first part of every stored path is listed.
    const std::string prefix = upper.empty() ? "" : upper + "\\";
    // The first part after the prefix of every key below; upper-cased paths
    // have the length of their spelling, so one position serves both.
    std::map<std::string, std::string> found;  // upper-cased name -> spelling
    for (auto it = first_below(prefix); it != keys_.end() && it->first.starts_with(prefix); ++it) {
        // Skips an entry whose path equals the prefix, which happens for a stored root when the
        // prefix is empty.
        if (it->first.size() == prefix.size()) continue;
        const std::size_t end = std::min(it->first.find('\\', prefix.size()), it->first.size());
        // Under A, stored paths A\B\C and a\b\d both give B once, spelled as in the first of them.
        found.try_emplace(it->first.substr(prefix.size(), end - prefix.size()),
                          it->second.path.substr(prefix.size(), end - prefix.size()));
    }
    std::vector<std::string> out;
    out.reserve(found.size());
    for (auto& [id, name] : found) out.push_back(std::move(name));
    std::sort(out.begin(), out.end(), iless);
    return out;
}

std::vector<SettingsTree::Value> SettingsTree::values(std::string_view key) const {
    const Key* k = find_key(key);
    if (!k) return {};
    std::vector<Value> out = k->values;
    // Sorted by name without regard to case, while the file keeps the order in which values were
    // added.
    std::sort(out.begin(), out.end(), [](const Value& a, const Value& b) { return iless(a.name, b.name); });
    return out;
}

std::string SettingsTree::text() const {
    // The header line lets parse recognise the format; keys follow in upper-cased path order, so
    // the file's layout does not depend on the order of changes.
    std::string out(kHeader);
    out += '\n';
    for (const auto& [id, k] : keys_) {
        out += "\n[" + k.path + "]\n";
        for (const Value& v : k.values) {
            out += v.name.empty() ? std::string("@") : quote(v.name);
            out += '=';
            out += v.type == Type::Text ? quote(v.data) : hex_bytes(v.data);
            out += '\n';
        }
    }
    return out;
}

Status SettingsTree::parse(std::string_view text) {
    keys_.clear();
    std::vector<int> bad_lines;
    Key* current = nullptr;
    int number = 0;
    bool header_seen = false;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = (nl == std::string_view::npos) ? std::string_view{} : text.substr(nl + 1);
        ++number;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (number == 1 && line == kHeader) {
            header_seen = true;
            continue;
        }
        // Blank lines and ';' comments are skipped, and text() writes neither, so they are gone
        // after the next save.
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            // A key names at least one part: "[\\]" names none.
            if (line.back() != ']' || normalize(line.substr(1, line.size() - 2)).empty()) {
                bad_lines.push_back(number);
                current = nullptr;
                continue;
            }
            // Repeated headers of one key, in any case, add to the same key.
            current = &ensure_key(line.substr(1, line.size() - 2));
            continue;
        }
        std::string_view rest = line;
        std::optional<std::string> name;
        // A name of @ is the default value; any other name must be quoted.
        if (rest.front() == '@') {
            name = std::string();
            rest.remove_prefix(1);
        } else {
            name = unquote(rest);
        }
        if (!current || !name || rest.empty() || rest.front() != '=') {
            bad_lines.push_back(number);
            continue;
        }
        rest.remove_prefix(1);
        Value value;
        value.name = *name;
        if (rest.starts_with("hex:")) {
            auto bytes = parse_hex(rest.substr(4));
            if (!bytes) {
                bad_lines.push_back(number);
                continue;
            }
            value.type = Type::Binary;
            value.data = std::move(*bytes);
        } else {
            auto s = unquote(rest);
            // Text after the closing quote, as in "a"="b" x, makes the line bad.
            if (!s || !rest.empty()) {
                bad_lines.push_back(number);
                continue;
            }
            value.data = std::move(*s);
        }
        current->values.push_back(std::move(value));
    }
    // Of values with one name, the last one read wins.
    for (auto& [id, key] : keys_) keep_last_of_each_name(key.values);
    if (!header_seen && number > 0) bad_lines.insert(bad_lines.begin(), 1);
    if (bad_lines.empty()) return {};
    std::string lines;
    // At most ten line numbers are listed: twelve bad lines show ten followed by ", ...".
    for (std::size_t i = 0; i < bad_lines.size() && i < 10; ++i) lines += (i ? ", " : "") + std::to_string(bad_lines[i]);
    if (bad_lines.size() > 10) lines += ", ...";
    return Status::failure("The settings file \"" + path_ + "\" is damaged (lines " + lines +
                           "); those lines are ignored");
}

Status SettingsTree::load(const std::string& path) {
    path_ = path;
    keys_.clear();
    keep_damaged_file_ = false;
    unreadable_.clear();
    std::error_code ec;
    // A link that leads nowhere is there too: writing would replace the link.
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) return {};
    std::string content;
    if (Status read = read_whole_file(path, content, kMaxSettingsBytes); !read) {
        unreadable_ = read.message();
        return Status::failure(read.message() + " (the default settings are used; the file is not written over)");
    }
    Status parsed = parse(content);
    // A damaged file still loads what could be read; the flag makes the next commit keep a copy of
    // it first.
    if (!parsed) keep_damaged_file_ = true;
    return parsed;
}

}  // namespace kro
