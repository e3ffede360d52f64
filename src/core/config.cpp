/*
 * Maps KRO.INI keys to their type, buffer length and default, and builds the process settings from
 * a ProfileFile. Every read goes through ini_key, which finds the table row for a key (numbered
 * keys fall back to the rules of entry 0); ini_text and ini_int then apply that row's length and
 * default. load_app_settings combines these reads with command-line overrides and checks the
 * travel-time set and the DIRSMAP count against the keys the section really holds, adding lines to
 * problems instead of failing. The writers copy the ProfileFile first and restore that copy when
 * save fails, so a failed save leaves the in-memory file as it was before the call.
 */
#include "core/config.hpp"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace kro {

namespace {
// Short names for the type column of kIniKeys.
constexpr KeyType T = KeyType::Text;
constexpr KeyType I = KeyType::Integer;
}  // namespace

// Rows are section, key, type, length and default. Lookups compare without regard to case and take
// the first matching row, so a second row for the same key would never be reached. Integer rows
// carry length 0 and keep their default as decimal text, which ini_int turns into a number with
// atoi; the text row FORMULAS f0 also has length 0, which ini_text reads without a length limit.
const std::vector<IniKey> kIniKeys = {
    {"KRO", "DIR", T, 254, ""},
    {"DATABASE", "ODBC", T, 32, "KRO"},
    {"DATABASE", "USER", T, 64, "KRO"},
    {"DATABASE", "PASSWORD", T, 64, "ZTQ"},
    {"DATABASE", "ODBC_CSS", T, 32, ""},
    {"DATABASE", "USER_CSS", T, 64, "KRO"},
    {"DATABASE", "PASSWORD_CSS", T, 64, "ZTQ"},
    {"DATABASE", "LOCALLASTID", I, 0, "0"},
    {"DATABASE", "WFD", I, 0, "0"},
    {"DATABASE", "SAVETOCSSDB", I, 0, "1"},
    {"DATA", "DIR", T, 100, "\\"},
    {"OUT", "DIR", T, 120, "\\"},
    {"CSS30DATAOUTPUT", "DIR", T, 4096, "\\"},
    {"CSS30DATAOUTPUT", "FORMAT", I, 0, "0"},
    {"DIR", "CSSDATAPATH", T, 512, "\\"},
    {"DIR", "IMSREBPATH", T, 512, "\\"},
    {"DIRSMAP", "#", I, 0, "0"},
    {"DIRSMAP", "NAME0", T, 32000, ""},
    {"DIRSMAP", "DIR0", T, 32000, ""},
    {"GODOGRAPH", "Total#", T, 32, "0"},
    {"GODOGRAPH", "N#", T, 32, "0"},
    {"GODOGRAPH", "NAME0", T, 128, ""},
    {"GODOGRAPH", "DIR0", T, 120, "\\"},
    {"FONT", "lfHeight", T, 99, "0"},
    {"FONT", "lfWidth", T, 99, "0"},
    {"FONT", "lfEscapement", T, 99, "0"},
    {"FONT", "lfOrientation", T, 99, "0"},
    {"FONT", "lfWeight", T, 99, "0"},
    {"FONT", "lfItalic", T, 99, "0"},
    {"FONT", "lfUnderline", T, 99, "0"},
    {"FONT", "lfStrikeOut", T, 99, "0"},
    {"FONT", "lfCharSet", T, 99, "0"},
    {"FONT", "lfOutPrecision", T, 99, "0"},
    {"FONT", "lfClipPrecision", T, 99, "0"},
    {"FONT", "lfQuality", T, 99, "0"},
    {"FONT", "lfPitchAndFamily", T, 99, "0"},
    {"FONT", "lfFaceName", T, 99, "ARIAL"},
    {"AMPLITUDE", "DEFAULT", I, 0, "0"},
    {"SHOWORIGINS", "SHOWWINDOW", I, 0, "0"},
    {"PRESELECTED PHASES", "ACTIVE", I, 0, "3"},
    {"PRESELECTED PHASES", "Selection", T, 1024, ""},
    {"WAVEFORMS", "SORTODER", I, 0, "0"},
    {"SELECT STATION", "GROUP NAME", T, 128, ""},
    {"SELECT STATION", "STATION NAME", T, 10, ""},
    {"SelectOridGroup", "SELECT ALL", I, 0, "1"},
    {"SelectOridGroup", "MaxEvents", I, 0, "20"},
    {"SelectPhaseGroup", "SELECT ALL", I, 0, "1"},
    {"SelectPhaseGroup", "MaxEvents", I, 0, "20"},
    {"FORMULAS", "f0", T, 0, ""},
    {"LSE", "DIR", T, 256, "C:\\LSE"},
    {"FILESLIST", "HDRSIZE", T, 128, ""},
    {"Columns Width", "PhaseList", T, 128, ""},
    {"Columns Width", "InitialIndexList", T, 128, ""},
    {"Columns Width", "InitialIndexList1", T, 128, ""},
};

namespace {

// "NAME12" -> "NAME0", "f3" -> "f0": numbered keys share the rules of entry 0.
std::string numbered_key_pattern(std::string_view key) {
    // Walks back over the trailing digits, e.g. "NAME12" stops at index 4.
    std::size_t end = key.size();
    while (end > 0 && key[end - 1] >= '0' && key[end - 1] <= '9') --end;
    // A key without trailing digits ("DIR", "Total#") or made only of digits is returned
    // unchanged, so it must match a row exactly.
    if (end == key.size() || end == 0) return std::string(key);
    return std::string(key.substr(0, end)) + "0";
}

// The highest n below kMaxNumberedEntries of the keys NAMEn and DIRn of a
// section (n written in decimal without leading zeros), or -1.
int highest_entry_number(const ProfileFile& ini, std::string_view section) {
    int highest = -1;
    for (const std::string& key : ini.keys(section)) {
        for (std::string_view prefix : {std::string_view("NAME"), std::string_view("DIR")}) {
            // The key must be longer than the prefix and start with it in any case, so "NAME"
            // alone or "name3" pass or fail the same way as the lookups in ini_key.
            if (key.size() <= prefix.size() || !iequals(std::string_view(key).substr(0, prefix.size()), prefix))
                continue;
            const std::string_view digits = std::string_view(key).substr(prefix.size());
            int n = -1;
            const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
            // The whole suffix must parse, and the round trip through to_string rejects leading
            // zeros and signs: "DIR07" parses to 7, but "7" differs from "07", so it is skipped. A
            // negative or overflowing number fails the range or error check.
            if (ec == std::errc() && end == digits.data() + digits.size() && n >= 0 && n < kMaxNumberedEntries &&
                std::to_string(n) == digits)
                highest = std::max(highest, n);
        }
    }
    return highest;
}

// How many of `declared` numbered entries of a section to read: none below
// 1, and no more than up to the highest entry the section holds.
int entries_to_read(const ProfileFile& ini, std::string_view section, int declared) {
    // Example: declared 5 with DIR2 as the highest key gives min(5, 3) = 3, so entries 0 to 2 are
    // read. A section with no numbered keys gives highest -1 and so 0. Gaps are not checked:
    // entries between 0 and the highest are counted even when their keys are absent.
    if (declared <= 0) return 0;
    return std::min(declared, highest_entry_number(ini, section) + 1);
}

// Whether entry n of a section is there (a key NAMEn or DIRn).
bool holds_entry(const ProfileFile& ini, std::string_view section, int n) {
    // Bounds are checked before the key names are built, so negative set numbers from the file are
    // simply absent.
    if (n < 0 || n >= kMaxNumberedEntries) return false;
    const std::string number = std::to_string(n);
    return ini.find(section, "NAME" + number) || ini.find(section, "DIR" + number);
}

}  // namespace

// The exact key is tried first, then its entry-0 pattern. Any other key under PRESELECTED PHASES
// takes the rules of "Selection"; that recursion ends because "Selection" is in the table. Any
// other unknown key throws invalid_argument rather than falling back to a default, so every caller
// must name a key the table holds.
const IniKey& ini_key(std::string_view section, std::string_view key) {
    const std::string pattern = numbered_key_pattern(key);
    for (const IniKey& k : kIniKeys)
        if (iequals(k.section, section) && (iequals(k.key, key) || iequals(k.key, pattern))) return k;
    if (iequals(section, "PRESELECTED PHASES")) return ini_key(section, "Selection");
    throw std::invalid_argument("unknown KRO.INI key " + std::string(section) + "/" + std::string(key));
}

std::string ini_text(const ProfileFile& ini, std::string_view section, std::string_view key) {
    const IniKey& k = ini_key(section, key);
    // Unlimited keys (length 0) read whatever is there.
    const std::size_t length = k.length == 0 ? std::string::npos : k.length;
    return ini.get_text(section, key, k.default_value, length);
}

int ini_int(const ProfileFile& ini, std::string_view section, std::string_view key) {
    const IniKey& k = ini_key(section, key);
    // The default is the row's text converted with atoi, e.g. "20" for MaxEvents and "3" for
    // ACTIVE.
    return ini.get_int(section, key, std::atoi(std::string(k.default_value).c_str()));
}

// One list feeds both write_trace_font and describe_settings, so the written keys and the
// described keys keep the same names and order as the FONT rows of kIniKeys.
std::vector<std::pair<std::string, std::string>> font_keys(const TraceFont& f) {
    auto n = [](int v) { return std::to_string(v); };
    return {{"lfHeight", n(f.lfHeight)},
            {"lfWidth", n(f.lfWidth)},
            {"lfEscapement", n(f.lfEscapement)},
            {"lfOrientation", n(f.lfOrientation)},
            {"lfWeight", n(f.lfWeight)},
            {"lfItalic", n(f.lfItalic)},
            {"lfUnderline", n(f.lfUnderline)},
            {"lfStrikeOut", n(f.lfStrikeOut)},
            {"lfCharSet", n(f.lfCharSet)},
            {"lfOutPrecision", n(f.lfOutPrecision)},
            {"lfClipPrecision", n(f.lfClipPrecision)},
            {"lfQuality", n(f.lfQuality)},
            {"lfPitchAndFamily", n(f.lfPitchAndFamily)},
            {"lfFaceName", f.lfFaceName}};
}

TraceFont read_trace_font(const ProfileFile& ini, std::vector<std::string>* problems) {
    TraceFont f;
    // The integer fields are stored as text and read as decimal integers.
    auto num = [&](std::string_view key, int low, int high) {
        const std::string text = ini_text(ini, "FONT", key);
        const int value = parse_decimal(text, 0);
        if (value >= low && value <= high) return value;
        if (problems)
            problems->push_back("KRO.INI: FONT " + std::string(key) + "=" + text + " lies outside " +
                                std::to_string(low) + ".." + std::to_string(high) + "; 0 is used");
        return 0;
    };
    f.lfHeight = num("lfHeight", -1000, 1000);
    f.lfWidth = num("lfWidth", -1000, 1000);
    f.lfEscapement = num("lfEscapement", -3600, 3600);
    f.lfOrientation = num("lfOrientation", -3600, 3600);
    f.lfWeight = num("lfWeight", 0, 1000);
    f.lfItalic = num("lfItalic", 0, 255);
    f.lfUnderline = num("lfUnderline", 0, 255);
    f.lfStrikeOut = num("lfStrikeOut", 0, 255);
    f.lfCharSet = num("lfCharSet", 0, 255);
    f.lfOutPrecision = num("lfOutPrecision", 0, 255);
    f.lfClipPrecision = num("lfClipPrecision", 0, 255);
    f.lfQuality = num("lfQuality", 0, 255);
    f.lfPitchAndFamily = num("lfPitchAndFamily", 0, 255);
    // The face name gets no check beyond the 99-character read length; its default is "ARIAL".
    f.lfFaceName = ini_text(ini, "FONT", "lfFaceName");
    return f;
}

Status write_trace_font(ProfileFile& ini, const TraceFont& font) {
    // A full copy of the file is taken so the fourteen set() calls can be undone together if the
    // save fails.
    ProfileFile before = ini;
    for (const auto& [key, value] : font_keys(font)) ini.set("FONT", key, value);
    Status saved = ini.save();
    if (!saved) ini = std::move(before);
    return saved;
}

// Values are joined as given: ("KRO", "u", "p") gives "DSN=KRO;UID=u;PWD=p;".
std::string connection_string(std::string_view dsn, std::string_view user, std::string_view password) {
    return "DSN=" + std::string(dsn) + ";" + "UID=" + std::string(user) + ";" + "PWD=" + std::string(password) + ";";
}

std::string main_connection_string(const DatabaseSettings& db) {
    return connection_string(db.odbc, db.user, db.password);
}

std::string css_connection_string(const DatabaseSettings& db) {
    // An empty name or user stands for "no CSS connection", and callers test for the empty string;
    // an empty CSS password is still accepted.
    if (db.odbc_css.empty() || db.user_css.empty()) return {};
    return connection_string(db.odbc_css, db.user_css, db.password_css);
}

std::string user_config_folder() {
    // A set but empty XDG_CONFIG_HOME counts as unset. With HOME also unset or empty, the result
    // is the relative path "./.config/kro".
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/kro";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.config/kro";
}

namespace {

// An entry named `name` in `folder`, in any case of the name. Whatever it
// is (a folder, a device, a pipe, a dangling link) it is found, so that
// reading it reports why it cannot be read rather than passing it over.
std::string find_file_any_case(const std::string& folder, std::string_view name) {
    std::error_code ec;
    // The error_code overloads turn filesystem errors into an empty result or an empty iteration
    // instead of exceptions.
    if (folder.empty() || !std::filesystem::is_directory(folder, ec)) return {};
    std::string exact = (std::filesystem::path(folder) / std::string(name)).string();
    // symlink_status is used instead of status, so a dangling link with the exact name still
    // counts as present.
    if (std::filesystem::symlink_status(exact, ec).type() != std::filesystem::file_type::not_found) return exact;
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (iequals(entry.path().filename().string(), name)) found.push_back(entry.path().string());
    // When several case variants exist, sorting makes the choice repeatable: the byte-wise
    // smallest path wins.
    std::sort(found.begin(), found.end());
    return found.empty() ? std::string() : found.front();
}

}  // namespace

// The executable folder wins over the user folder. When neither holds the file, the returned path
// may not exist yet.
std::string find_ini_file(const std::string& executable_folder) {
    if (std::string p = find_file_any_case(executable_folder, kIniFileName); !p.empty()) return p;
    const std::string user = user_config_folder();
    if (std::string p = find_file_any_case(user, kIniFileName); !p.empty()) return p;
    return user + "/" + std::string(kIniFileName);
}

std::string running_executable_path(const char* argv0) {
    std::error_code ec;
    // On Linux /proc/self/exe names the running binary even when argv[0] is relative or a bare
    // name; otherwise argv[0] is made absolute against the current folder.
    const auto self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) return self.string();
    return std::filesystem::absolute(argv0 ? argv0 : "", ec).string();
}

// "/usr/bin/kro" gives "/usr/bin/"; "kro" with no slash gives "./". Only '/' counts as a separator
// here.
std::string folder_of(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string_view::npos) return "./";
    return std::string(path.substr(0, slash + 1));
}

std::string program_folder(const ProfileFile& ini, std::string_view executable_path) {
    std::string dir = ini_text(ini, "KRO", "DIR");
    // Only trailing spaces and tabs are cut; leading ones stay. A value made only of blanks falls
    // back to the executable's folder like an empty one. Example: "C:\KRO " becomes "C:\KRO\",
    // while "/opt/kro/" stays as it is.
    if (dir.empty()) return folder_of(executable_path);
    while (!dir.empty() && (dir.back() == ' ' || dir.back() == '\t')) dir.pop_back();
    if (dir.empty()) return folder_of(executable_path);
    if (dir.back() != '\\' && dir.back() != '/') dir += '\\';
    return dir;
}

// The fields are filled in file order. value_or takes its argument eagerly, so each ini_text is
// evaluated even when the command line supplies the value.
AppSettings load_app_settings(const ProfileFile& ini, const CommandLine& cmd, std::string_view executable_path) {
    AppSettings s;
    s.config_file = ini.path();
    s.show_splash = cmd.show_splash;
    s.program_folder = program_folder(ini, executable_path);

    DatabaseSettings& db = s.database;
    db.odbc = cmd.odbc.value_or(ini_text(ini, "DATABASE", "ODBC"));
    db.user = cmd.user.value_or(ini_text(ini, "DATABASE", "USER"));
    db.password = cmd.password.value_or(ini_text(ini, "DATABASE", "PASSWORD"));
    db.odbc_css = cmd.odbc_css.value_or(ini_text(ini, "DATABASE", "ODBC_CSS"));
    db.user_css = cmd.user_css.value_or(ini_text(ini, "DATABASE", "USER_CSS"));
    db.password_css = cmd.password_css.value_or(ini_text(ini, "DATABASE", "PASSWORD_CSS"));
    db.local_last_id = ini_int(ini, "DATABASE", "LOCALLASTID");
    // Only exactly 1 turns these flags on; 2 or -1 turns them off. A missing SAVETOCSSDB reads its
    // default "1".
    s.waveforms_from_wfdisc = ini_int(ini, "DATABASE", "WFD") == 1;
    s.save_to_css = ini_int(ini, "DATABASE", "SAVETOCSSDB") == 1;

    s.data_folder = cmd.data.value_or(ini_text(ini, "DATA", "DIR"));
    s.out_folder = ini_text(ini, "OUT", "DIR");
    s.css_out_folder = ini_text(ini, "CSS30DATAOUTPUT", "DIR");
    s.css_out_format = ini_int(ini, "CSS30DATAOUTPUT", "FORMAT");
    s.css_data_path = ini_text(ini, "DIR", "CSSDATAPATH");
    s.ims_reb_path = ini_text(ini, "DIR", "IMSREBPATH");
    s.amplitude_default = ini_int(ini, "AMPLITUDE", "DEFAULT");
    s.show_origins = ini_int(ini, "SHOWORIGINS", "SHOWWINDOW") == 1;
    s.active_phase_set = ini_int(ini, "PRESELECTED PHASES", "ACTIVE");
    s.trace_font = read_trace_font(ini, &s.problems);

    // The selected travel-time set: N# is text, read as a decimal number;
    // it must be set 0 or a set the file names.
    const std::string set_text = ini_text(ini, "GODOGRAPH", "N#");
    // N# is a text key, so it is parsed here. Example: N#=2 with GODOGRAPH DIR2 present selects
    // set 2. N#=5 with neither NAME5 nor DIR5 adds a problem, and travel_time_set keeps its
    // default 0. Set 0 is accepted without looking for its keys.
    const int set = parse_decimal(set_text, 0);
    if (set == 0 || holds_entry(ini, "GODOGRAPH", set)) {
        s.travel_time_set = set;
    } else {
        s.problems.push_back("KRO.INI: GODOGRAPH N#=" + set_text + " names no travel-time set (no key NAME" +
                             std::to_string(set) + " or DIR" + std::to_string(set) + "); set 0 is used");
    }
    // DIR<n> takes the rules of DIR0 through numbered_key_pattern: 120 characters, default "\".
    s.travel_time_folder = ini_text(ini, "GODOGRAPH", "DIR" + std::to_string(s.travel_time_set));

    // Examples: #=-2 gives mappings 0 and the "none is read" problem. #=4 with DIR1 as the highest
    // key gives mappings 2 and "those up to NAME1/DIR1 are read". #=0 reads nothing and reports
    // nothing.
    const int declared = ini_int(ini, "DIRSMAP", "#");
    const int mappings = entries_to_read(ini, "DIRSMAP", declared);
    if (declared < 0) {
        s.problems.push_back("KRO.INI: DIRSMAP #=" + std::to_string(declared) +
                             " is no number of folder mappings; none is read");
    } else if (mappings < declared) {
        const std::string last = std::to_string(mappings - 1);
        s.problems.push_back("KRO.INI: DIRSMAP #=" + std::to_string(declared) +
                             " declares more folder mappings than the section holds; " +
                             (mappings > 0 ? "those up to NAME" + last + "/DIR" + last + " are read" : "none is read"));
    }
    // mappings is never negative here, because entries_to_read returns 0 or more.
    s.dirs_map.reserve(static_cast<std::size_t>(mappings));
    for (int i = 0; i < mappings; ++i) {
        const std::string name = ini_text(ini, "DIRSMAP", "NAME" + std::to_string(i));
        const std::string dir = ini_text(ini, "DIRSMAP", "DIR" + std::to_string(i));
        s.dirs_map.emplace_back(name, dir);
    }
    return s;
}

// Total# is clamped the same way as DIRSMAP #, but nothing is reported when it is clamped.
int travel_time_set_count(const ProfileFile& ini) {
    return entries_to_read(ini, "GODOGRAPH", parse_decimal(ini_text(ini, "GODOGRAPH", "Total#"), 0));
}

// Lines come from the settings, not from the file, so DIRSMAP # shows the number of mappings
// actually read, and the GODOGRAPH DIR key uses the chosen set, e.g. "GODOGRAPH/DIR0=..." after a
// rejected N#.
std::vector<std::string> describe_settings(const AppSettings& s) {
    std::vector<std::string> out;
    auto line = [&](std::string_view section, std::string_view key, const std::string& value) {
        out.push_back(std::string(section) + "/" + std::string(key) + "=" + value);
    };
    auto num = [](int v) { return std::to_string(v); };
    const DatabaseSettings& db = s.database;
    line("KRO", "DIR", s.program_folder);
    line("DATABASE", "ODBC", db.odbc);
    line("DATABASE", "USER", db.user);
    line("DATABASE", "PASSWORD", db.password);
    line("DATABASE", "ODBC_CSS", db.odbc_css);
    line("DATABASE", "USER_CSS", db.user_css);
    line("DATABASE", "PASSWORD_CSS", db.password_css);
    line("DATABASE", "LOCALLASTID", num(db.local_last_id));
    line("DATABASE", "WFD", num(s.waveforms_from_wfdisc ? 1 : 0));
    line("DATABASE", "SAVETOCSSDB", num(s.save_to_css ? 1 : 0));
    line("DATA", "DIR", s.data_folder);
    line("OUT", "DIR", s.out_folder);
    line("CSS30DATAOUTPUT", "DIR", s.css_out_folder);
    line("CSS30DATAOUTPUT", "FORMAT", num(s.css_out_format));
    line("DIR", "CSSDATAPATH", s.css_data_path);
    line("DIR", "IMSREBPATH", s.ims_reb_path);
    line("DIRSMAP", "#", num(static_cast<int>(s.dirs_map.size())));
    for (std::size_t i = 0; i < s.dirs_map.size(); ++i) {
        line("DIRSMAP", "NAME" + std::to_string(i), s.dirs_map[i].first);
        line("DIRSMAP", "DIR" + std::to_string(i), s.dirs_map[i].second);
    }
    line("GODOGRAPH", "N#", num(s.travel_time_set));
    line("GODOGRAPH", "DIR" + std::to_string(s.travel_time_set), s.travel_time_folder);
    for (const auto& [key, value] : font_keys(s.trace_font)) line("FONT", key, value);
    line("AMPLITUDE", "DEFAULT", num(s.amplitude_default));
    line("SHOWORIGINS", "SHOWWINDOW", num(s.show_origins ? 1 : 0));
    line("PRESELECTED PHASES", "ACTIVE", num(s.active_phase_set));
    out.push_back("main_connection=" + main_connection_string(db));
    out.push_back("css_connection=" + css_connection_string(db));
    return out;
}

// Names match exactly and with case, unlike the section and key lookups; {"a","x"} with name "a"
// and dir "y" becomes {"a","y"}, while name "A" is added as a new entry.
void map_folder(std::vector<std::pair<std::string, std::string>>& mapping, const std::string& name,
                const std::string& dir) {
    for (auto& [mapped, folder] : mapping)
        if (mapped == name) {
            folder = dir;
            return;
        }
    mapping.emplace_back(name, dir);
}

// The section is replaced whole, so keys numbered beyond the new count do not survive. The entries
// are "#" followed by 2n numbered keys, hence the reserve of 2n+1.
Status write_dirs_map(ProfileFile& ini, const std::vector<std::pair<std::string, std::string>>& mapping) {
    const ProfileFile before = ini;
    std::vector<std::pair<std::string, std::string>> entries;
    entries.reserve(2 * mapping.size() + 1);
    entries.emplace_back("#", std::to_string(mapping.size()));
    for (std::size_t i = 0; i < mapping.size(); ++i) {
        entries.emplace_back("NAME" + std::to_string(i), mapping[i].first);
        entries.emplace_back("DIR" + std::to_string(i), mapping[i].second);
    }
    ini.replace_section("DIRSMAP", entries);
    Status s = ini.save();
    if (!s) ini = before;
    return s;
}

// Example: "60,0,120" over widths {50,50,50,50} gives {60,50,120,50}. A trailing comma empties the
// text and ends the loop, and entries past widths.size() are not read.
void apply_column_widths(std::string_view text, std::vector<int>& widths) {
    std::size_t column = 0;
    while (!text.empty() && column < widths.size()) {
        const std::size_t comma = text.find(',');
        const int width = parse_decimal(text.substr(0, comma), 0);
        if (width > 0) widths[column] = width;
        ++column;
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
}

// The inverse of apply_column_widths: {60,80,120} gives "60,80,120", and an empty vector gives "".
std::string format_column_widths(const std::vector<int>& widths) {
    std::string out;
    for (std::size_t i = 0; i < widths.size(); ++i) out += (i ? "," : "") + std::to_string(widths[i]);
    return out;
}

// Only separators change: "C:\LSE" becomes "C:/LSE", and the drive part is kept.
std::string native_path(std::string_view stored) {
    std::string out(stored);
    std::replace(out.begin(), out.end(), '\\', '/');
    return out;
}

}  // namespace kro
