/*
 * Keeps a profile as a vector of lines, each with its raw text so that unchanged lines are written
 * back exactly, plus a map from the upper-cased section and key to the first matching key line.
 * load reads the file and hands it to parse, which splits the lines and builds that map. set,
 * remove_key, remove_section and replace_section edit lines_ and then call reindex, because
 * inserted or erased lines shift the stored positions. save writes text() atomically, and write
 * pairs set with save, undoing the edit when saving fails.
 */
#include "core/profile_file.hpp"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <unordered_set>

#include "core/atomic_file.hpp"

namespace kro {

// Compares byte by byte after toupper, so only single-byte letters fold; the lengths must match
// first.
bool iequals(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
           });
}

std::string to_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

std::string trim(std::string_view s) {
    const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return std::string(s);
}

namespace {

// Removes one pair of matching quotes only: 'a' becomes a, while a value that opens with a double
// quote and ends with a single one stays as it is.
std::string unquote(std::string value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// The index key of a section and key name. No name read from a file holds
// a line end, so "\n" separates the two.
std::string index_key(std::string_view section, std::string_view key) {
    std::string id = to_upper(section);
    id += '\n';
    id += to_upper(key);
    return id;
}

bool holds_line_end(std::string_view s) { return s.find('\n') != std::string_view::npos; }

}  // namespace

Status ProfileFile::load(const std::string& path) {
    path_ = path;
    // Clears what an earlier load left, so a failed read leaves an empty profile rather than the
    // previous one.
    unreadable_.clear();
    parse({});
    std::error_code ec;
    // A link that leads nowhere is there too: writing would replace the link.
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) return {};
    std::string content;
    // A file that cannot be read, or one larger than kMaxProfileBytes, is recorded in unreadable_,
    // and save then refuses to replace it.
    if (Status read = read_whole_file(path, content, kMaxProfileBytes); !read) {
        unreadable_ = read.message();
        return Status::failure(read.message() + " (the defaults are used; the file is not written over)");
    }
    parse(content);
    return {};
}

void ProfileFile::parse(std::string_view text) {
    lines_.clear();
    // One line per newline, plus one for a last line that has no line end.
    lines_.reserve(static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')) + 1);
    // The line end is taken from the first line only: if that line ends in CR LF, text() ends
    // every line with CR LF.
    line_end_ = "\n";
    std::string current_section;
    bool first_line = true;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        // A text that ends in a newline gives no extra empty line, because the loop stops once
        // text is empty.
        text = (nl == std::string_view::npos) ? std::string_view{} : text.substr(nl + 1);
        if (!raw.empty() && raw.back() == '\r') {
            raw.remove_suffix(1);
            if (first_line) line_end_ = "\r\n";
        }
        first_line = false;

        Line line;
        // raw keeps the line untouched apart from the removed CR, so text() writes comments and
        // unrecognised lines back as they were read.
        line.raw = std::string(raw);
        const std::string t = trim(raw);
        if (!t.empty() && t.front() == '[') {
            const std::size_t close = t.find(']');
            // A line that starts with '[' but has no ']' stays Other and leaves current_section as
            // it is, so the keys after it still belong to the previous section.
            if (close != std::string::npos) {
                line.kind = Line::Section;
                // For "[ Main ] extra" the section is Main; anything after ']' is dropped.
                current_section = trim(std::string_view(t).substr(1, close - 1));
                line.section = current_section;
            }
        } else if (!t.empty() && t.front() != ';') {
            const std::size_t eq = t.find('=');
            if (eq != std::string::npos) {
                std::string key = trim(std::string_view(t).substr(0, eq));
                // A line such as "=x" with an empty key is kept as an Other line.
                if (!key.empty()) {
                    line.kind = Line::Key;
                    line.section = current_section;
                    line.key = std::move(key);
                    // Only the first '=' splits the line, so "a=b=c" gives key a and value b=c.
                    line.value = unquote(trim(std::string_view(t).substr(eq + 1)));
                }
            }
        }
        lines_.push_back(std::move(line));
    }
    reindex();
}

void ProfileFile::reindex() {
    key_index_.clear();
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Key) key_index_.try_emplace(index_key(lines_[i].section, lines_[i].key), i);
}

std::size_t ProfileFile::find_section(std::string_view section) const {
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Line::Section && iequals(lines_[i].section, section)) return i;
    return std::string::npos;
}

std::size_t ProfileFile::find_key(std::string_view section, std::string_view key) const {
    // A name that holds a newline could match the separator inside an index key, so such a name is
    // never found.
    if (holds_line_end(section) || holds_line_end(key)) return std::string::npos;
    const auto it = key_index_.find(index_key(section, key));
    return it == key_index_.end() ? std::string::npos : it->second;
}

std::optional<std::string> ProfileFile::find(std::string_view section, std::string_view key) const {
    const std::size_t i = find_key(section, key);
    if (i == std::string::npos) return std::nullopt;
    return lines_[i].value;
}

std::string ProfileFile::get_text(std::string_view section, std::string_view key, std::string_view default_value,
                                  std::size_t buffer_length) const {
    std::string value = find(section, key).value_or(std::string(default_value));
    // buffer_length 0 keeps nothing; buffer_length 5 keeps 4 characters, so "abcdef" becomes
    // "abcd".
    const std::size_t keep = buffer_length > 0 ? buffer_length - 1 : 0;
    if (value.size() > keep) value.resize(keep);
    return value;
}

int parse_decimal(std::string_view s, int default_value) {
    while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
    bool negative = false;
    if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !std::isdigit(static_cast<unsigned char>(s.front()))) return default_value;
    long long n = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) break;
        // For example "99999999999" gives 2147483647 and "-99999999999" gives -2147483647.
        n = std::min(n * 10 + (c - '0'), 2147483647LL);  // saturate instead of overflowing
    }
    return static_cast<int>(negative ? -n : n);
}

int ProfileFile::get_int(std::string_view section, std::string_view key, int default_value) const {
    const auto value = find(section, key);
    return value ? parse_decimal(*value, default_value) : default_value;
}

std::vector<std::string> ProfileFile::sections() const {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const Line& l : lines_)
        if (l.kind == Line::Section && seen.insert(to_upper(l.section)).second) out.push_back(l.section);
    return out;
}

std::vector<std::string> ProfileFile::keys(std::string_view section) const {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    for (const Line& l : lines_)
        if (l.kind == Line::Key && iequals(l.section, section) && seen.insert(to_upper(l.key)).second)
            out.push_back(l.key);
    return out;
}

void ProfileFile::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::size_t k = find_key(section, key);
    if (k != std::string::npos) {
        Line& line = lines_[k];
        line.value = std::string(value);
        // The raw line is rebuilt without its old spacing or quotes, so "a = 'x y'" becomes
        // "a=new"; no line moves, so no reindex is needed.
        line.raw = line.key + "=" + line.value;
        return;
    }
    Line line;
    line.kind = Line::Key;
    line.key = std::string(key);
    line.value = std::string(value);
    line.raw = line.key + "=" + line.value;

    const std::size_t s = find_section(section);
    if (s == std::string::npos) {
        // Adds a blank line before the new header unless the text is empty or already ends in a
        // blank line.
        if (!lines_.empty() && !trim(lines_.back().raw).empty()) lines_.push_back(Line{});
        Line header;
        header.kind = Line::Section;
        header.section = std::string(section);
        header.raw = "[" + header.section + "]";
        lines_.push_back(std::move(header));
        // A new section is spelled as the caller gave it; an existing one keeps the file's
        // spelling, taken from its header below.
        line.section = std::string(section);
        lines_.push_back(std::move(line));
        reindex();
        return;
    }
    // After the last key (or the header) of that section, before blank lines.
    line.section = lines_[s].section;
    std::size_t insert_at = s + 1;
    // Scans up to the next header, moving insert_at past each non-blank line: with the header at
    // 3, a key at 4, a blank line at 5 and the next header at 6, the new key goes in at 5.
    for (std::size_t i = s + 1; i < lines_.size() && lines_[i].kind != Line::Section; ++i)
        if (!trim(lines_[i].raw).empty()) insert_at = i + 1;
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(insert_at), std::move(line));
    reindex();
}

void ProfileFile::remove_key(std::string_view section, std::string_view key) {
    const std::size_t k = find_key(section, key);
    if (k == std::string::npos) return;
    lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(k));
    reindex();
}

void ProfileFile::remove_section(std::string_view section) {
    std::vector<Line> kept;
    bool inside = false;
    for (Line& l : lines_) {
        // inside is reset at every header, so every occurrence of the section is dropped and the
        // lines before the first header are always kept.
        if (l.kind == Line::Section) inside = iequals(l.section, section);
        if (!inside) kept.push_back(std::move(l));
    }
    lines_ = std::move(kept);
    reindex();
}

void ProfileFile::replace_section(std::string_view section,
                                  const std::vector<std::pair<std::string, std::string>>& entries) {
    remove_section(section);
    // Separates the new section from the previous text with one blank line, as set does.
    if (!lines_.empty() && !trim(lines_.back().raw).empty()) lines_.push_back(Line{});
    Line header;
    header.kind = Line::Section;
    header.section = std::string(section);
    header.raw = "[" + header.section + "]";
    lines_.push_back(std::move(header));
    for (const auto& [key, value] : entries) {
        Line line;
        line.kind = Line::Key;
        line.section = std::string(section);
        line.key = key;
        line.value = value;
        line.raw = key + "=" + value;
        lines_.push_back(std::move(line));
    }
    reindex();
}

std::string ProfileFile::text() const {
    std::string out;
    for (const Line& l : lines_) {
        out += l.raw;
        // Every line, the last included, is followed by line_end_, so a file that had no final
        // line end gains one.
        out += line_end_;
    }
    return out;
}

Status ProfileFile::save() const {
    // Text loaded through parse has no path until set_path is called.
    if (path_.empty()) return Status::failure("The configuration file has no path");
    if (!unreadable_.empty())
        return Status::failure("The configuration file \"" + path_ + "\" is not written over: it exists but could not "
                               "be read (" + unreadable_ + ")");
    return write_file_atomically(path_, text(), FolderPolicy::kCreate);
}

Status ProfileFile::write(std::string_view section, std::string_view key, std::string_view value) {
    // Copies all lines, because set may insert a key line or a whole section; the copy is put back
    // and reindexed when saving fails.
    const std::vector<Line> before = lines_;
    set(section, key, value);
    Status saved = save();
    if (!saved) {
        lines_ = before;
        reindex();
    }
    return saved;
}

}  // namespace kro
