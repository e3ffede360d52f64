#pragma once
// Helpers for tests that need files: a fresh folder per test.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace kro::test {

// A new empty folder under the system's temporary folder, removed at the end.
class TempFolder {
public:
    TempFolder() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string("kro-") + (info ? info->test_suite_name() + std::string("-") + info->name() : "test");
        for (char& c : name)
            if (c == '/') c = '_';
        path_ = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

inline std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Entries that exist and cannot be read as a configuration file. Tests run
// as root, whom no permission stops, so each is a kind that nobody can read:
// a folder, a pipe without writer, a device that never ends, a link that
// leads nowhere, and a regular file above the size limit `too_large` (sparse,
// so it takes no disk).
struct UnreadableEntry {
    const char* kind;
    void (*make)(const std::string& path, std::uintmax_t too_large);
};

inline const std::vector<UnreadableEntry>& unreadable_entries() {
    static const std::vector<UnreadableEntry> entries = {
        {"folder", [](const std::string& p, std::uintmax_t) { std::filesystem::create_directories(p + "/inside"); }},
        {"fifo", [](const std::string& p, std::uintmax_t) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
        {"endless device", [](const std::string& p, std::uintmax_t) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"dangling link", [](const std::string& p, std::uintmax_t) { std::filesystem::create_symlink(p + ".gone", p); }},
        {"oversized file",
         [](const std::string& p, std::uintmax_t too_large) {
             write_file(p, "[DATA]\nDIR=/kept\n");
             std::filesystem::resize_file(p, too_large + 1);
         }},
    };
    return entries;
}

// What an entry is, to tell that nothing replaced it.
inline std::string describe_entry(const std::string& path) {
    std::error_code ec;
    const auto st = std::filesystem::symlink_status(path, ec);
    std::string d = std::to_string(static_cast<int>(st.type()));
    if (st.type() == std::filesystem::file_type::symlink) d += " -> " + std::filesystem::read_symlink(path, ec).string();
    if (st.type() == std::filesystem::file_type::regular) {
        std::ifstream in(path, std::ios::binary);
        char head[16] = {};
        in.read(head, sizeof head);
        d += " " + std::to_string(std::filesystem::file_size(path, ec)) + " " + std::string(head, in.gcount());
    }
    return d;
}

}  // namespace kro::test
