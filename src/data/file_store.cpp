/*
 * Writes and reads the file store's files, each a fixed-size text header followed by little-endian
 * float samples. store_relative_path names a file by station, the first sample's time and date, an
 * optional copy number and the channel. store_header builds the header, and parse_store_header
 * checks it line by line. StoreFileWrite needs its calls in order: stage writes a hidden temporary
 * beside the target, publish renames it over the target while keeping the older content under a
 * backup name, and keep drops that backup. If keep is never called, the destructor undoes
 * whichever step was reached. write_store_file runs all three in sequence.
 */
#include "data/file_store.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>

#include "core/atomic_file.hpp"

namespace kro {

namespace {

// A value the header's "%d" fields can show: finite and inside an int, else 0.
int header_int(double v) {
    const double whole = std::trunc(v);
    // The negated test also rejects NaN, for which every comparison is false; 3e9 or infinity
    // gives 0.
    if (!(whole >= std::numeric_limits<int>::min() && whole <= std::numeric_limits<int>::max())) return 0;
    return static_cast<int>(whole);
}

CalendarTime header_calendar(EpochTime t) { return is_valid_time(t) ? calendar_of(t) : CalendarTime{}; }

std::string describe(const std::string& what, const std::string& path, int err) {
    return what + " \"" + path + "\": " + std::strerror(err);
}

// Reads "KEY" + value + CR LF at the front of `text`; gives the value and
// moves past the line.
std::optional<std::string_view> header_line(std::string_view& text, std::string_view key) {
    // The key must start the text exactly; nothing is skipped before it.
    if (text.substr(0, key.size()) != key) return std::nullopt;
    const std::size_t end = text.find("\r\n", key.size());
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view value = text.substr(key.size(), end - key.size());
    // The +2 steps past the CR LF, so the next call starts at the next line.
    text.remove_prefix(end + 2);
    return value;
}

// Whole numbers separated by single blanks, each in [low, high].
template <std::size_t N>
bool header_numbers(std::string_view value, const int (&low)[N], const int (&high)[N], int* (&&out)[N]) {
    for (std::size_t i = 0; i < N; ++i) {
        if (i > 0) {
            if (value.empty() || value.front() != ' ') return false;
            value.remove_prefix(1);
        }
        // The digit test rejects a leading '-' or '+', which from_chars would otherwise accept or
        // stop on.
        if (value.empty() || !std::isdigit(static_cast<unsigned char>(value.front()))) return false;
        int v = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), v);
        if (ec != std::errc() || v < low[i] || v > high[i]) return false;
        *out[i] = v;
        value.remove_prefix(static_cast<std::size_t>(ptr - value.data()));
    }
    // Leftover text after the last number fails, so "12 30 x" is rejected.
    return value.empty();
}

bool has_control(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool all_digits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// Numbers backup names; atomic so concurrent publishes in one process get different names.
std::atomic<unsigned> backup_counter{0};

}  // namespace

std::string store_relative_path(const std::string& sta, const std::string& chan, EpochTime first_sample, int copy) {
    const CalendarTime c = header_calendar(first_sample);
    char stamp[64];
    // Gives HHMMSS-DDMMYYYY, always 15 characters for valid fields, with the seconds truncated to
    // whole.
    std::snprintf(stamp, sizeof stamp, "%02d%02d%02d-%02d%02d%04d", c.hour, c.minute, static_cast<int>(c.seconds),
                  c.day, c.month, c.year);
    std::string path = sta + "\\" + stamp;
    // Copy 0 or 1 adds nothing; copy 3 adds "_3" before the channel.
    if (copy > 1) path += "_" + std::to_string(copy);
    return path + "." + chan;
}

std::string store_header(const std::string& sta, const std::string& chan, EpochTime first_sample, double duration,
                         double sps) {
    const CalendarTime c = header_calendar(first_sample);
    const double whole = std::isfinite(duration) ? std::trunc(duration) : 0.0;
    // Only the duration's position within a day is written: the second fmod keeps it in [0,
    // 86400). For example, 90061 s writes 01 01 01, and -60 writes 23 59 00.
    const auto of_day = static_cast<long long>(std::fmod(std::fmod(whole, 86400.0) + 86400.0, 86400.0));
    char buf[kStoreHeaderSize];
    const int n = std::snprintf(
        buf, sizeof buf,
        "[KRO4.0]\r\nData offset=512\r\nStart time=%02d %02d %02d\r\nStart date=%02d %02d %04d\r\n"
        "Time duration=%02d %02d %02d\r\nData Type=FLOAT\r\nSpS=%d\r\nStation=%s\r\nChannels=\"%s\"\r\n",
        c.hour, c.minute, static_cast<int>(c.seconds), c.day, c.month, c.year, static_cast<int>(of_day / 3600),
        static_cast<int>(of_day / 60 % 60), static_cast<int>(of_day % 60), header_int(sps), sta.c_str(),
        chan.c_str());
    // snprintf returns the length it wanted, which may exceed the buffer for long names or be
    // negative on error; the clamp keeps the copy inside buf.
    std::string header(buf, static_cast<std::size_t>(std::clamp<int>(n, 0, static_cast<int>(kStoreHeaderSize))));
    // Pads with zero bytes to exactly kStoreHeaderSize.
    header.resize(kStoreHeaderSize, '\0');
    return header;
}

std::optional<StoreHeader> parse_store_header(std::string_view bytes) {
    std::string_view text = bytes.substr(0, kStoreHeaderSize);
    StoreHeader h;
    if (!header_line(text, "[KRO4.0]")) return std::nullopt;
    const auto offset = header_line(text, "Data offset=");
    const auto start_time = header_line(text, "Start time=");
    // Each later line is looked for only when the one before was found, so the lines must come in
    // this order.
    const auto start_date = start_time ? header_line(text, "Start date=") : std::nullopt;
    const auto duration = start_date ? header_line(text, "Time duration=") : std::nullopt;
    const auto type = duration ? header_line(text, "Data Type=") : std::nullopt;
    const auto sps = type ? header_line(text, "SpS=") : std::nullopt;
    const auto station = sps ? header_line(text, "Station=") : std::nullopt;
    const auto channels = station ? header_line(text, "Channels=") : std::nullopt;
    // A found channels line means every line from start_time on was found; offset lies outside
    // that chain and is checked on its own.
    if (!offset || !channels) return std::nullopt;
    // lines_end is the number of bytes the header lines take; data_offset may not point into them,
    // and it may be at most 1 << 20.
    const std::size_t lines_end = std::min(bytes.size(), kStoreHeaderSize) - text.size();
    if (!header_numbers(*offset, {static_cast<int>(lines_end)}, {1 << 20}, {&h.data_offset})) return std::nullopt;
    // A second of 60 is accepted for a leap second.
    if (!header_numbers(*start_time, {0, 0, 0}, {23, 59, 60}, {&h.hour, &h.minute, &h.second})) return std::nullopt;
    if (!header_numbers(*start_date, {1, 1, 1}, {31, 12, 9999}, {&h.day, &h.month, &h.year})) return std::nullopt;
    if (!header_numbers(*duration, {0, 0, 0}, {23, 59, 59},
                        {&h.duration_hours, &h.duration_minutes, &h.duration_seconds}))
        return std::nullopt;
    if (!header_numbers(*sps, {0}, {std::numeric_limits<int>::max()}, {&h.sps})) return std::nullopt;
    // Channels must be wrapped in double quotes, which are stripped below.
    if (channels->size() < 2 || channels->front() != '"' || channels->back() != '"') return std::nullopt;
    if (has_control(*type) || has_control(*station) || has_control(*channels)) return std::nullopt;
    h.data_type = std::string(*type);
    h.station = std::string(*station);
    h.channel = std::string(channels->substr(1, channels->size() - 2));
    return h;
}

StoreFileWrite::~StoreFileWrite() {
    // Staged: only the temporary exists and is removed. Published: the backup is renamed back over
    // the target, or the target is removed when nothing stood there before.
    if (state_ == State::kStaged) {
        ::unlink(temp_.c_str());
    } else if (state_ == State::kPublished) {
        if (backup_.empty()) ::unlink(path_.c_str());
        else std::rename(backup_.c_str(), path_.c_str());
    }
}

Status StoreFileWrite::stage(const std::string& header, const std::vector<float>& samples) {
    if (state_ != State::kEmpty) return Status::failure("The file \"" + path_ + "\" was written already");
    std::string content = header;
    // Each float takes 4 bytes, written least significant byte first.
    content.reserve(header.size() + samples.size() * 4);
    for (float v : samples) {
        const auto bits = std::bit_cast<std::uint32_t>(v);
        for (int b = 0; b < 4; ++b) content += static_cast<char>((bits >> (8 * b)) & 0xff);
    }
    const std::filesystem::path target(path_);
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::error_code ec;
    // A failure here is not reported on its own; mkstemp then fails and that is reported.
    std::filesystem::create_directories(folder, ec);
    // The hidden name is "." + target name + ".XXXXXX", the form is_store_temporary_name
    // recognises.
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return Status::failure(describe("Cannot create a temporary file for", path_, errno));
    ::fchmod(fd, 0644);
    const bool written = write_all_to_disk(fd, content);
    // Saved before close, which may change errno.
    const int err = errno;
    if (::close(fd) != 0 || !written) {
        ::unlink(temp.c_str());
        // When written is true, the failure was close, so its errno is reported; otherwise the
        // write's errno is.
        return Status::failure(describe("Cannot write", path_, written ? errno : err));
    }
    temp_ = std::move(temp);
    state_ = State::kStaged;
    return {};
}

Status StoreFileWrite::publish() {
    if (state_ != State::kStaged) return Status::failure("The file \"" + path_ + "\" has nothing to publish");
    const std::filesystem::path folder = std::filesystem::path(path_).parent_path();
    std::string backup;
    struct stat old {};
    // lstat sees a symbolic link as itself, so a link at the target is refused rather than
    // followed.
    if (::lstat(path_.c_str(), &old) == 0) {
        if (!S_ISREG(old.st_mode)) return Status::failure("Cannot replace \"" + path_ + "\": not a regular file");
        // A second name for the older content: the rename below then
        // replaces the name, not the data.
        const std::string stem = (folder / ("." + std::filesystem::path(path_).filename().string() + ".old-")).string();
        for (;;) {
            // Process id plus counter; EEXIST retries with the next number.
            backup = stem + std::to_string(::getpid()) + "-" + std::to_string(backup_counter++);
            if (::link(path_.c_str(), backup.c_str()) == 0) break;
            if (errno == EEXIST) continue;
            // A file system without hard links: a copy keeps the content.
            std::error_code ec;
            if (std::filesystem::copy_file(path_, backup, ec)) break;
            if (ec != std::errc::file_exists)
                return Status::failure("Cannot keep the older content of \"" + path_ + "\": " + ec.message());
        }
    }
    // rename replaces the target name in one step; a reader sees the old file or the new one.
    if (std::rename(temp_.c_str(), path_.c_str()) != 0) {
        const int err = errno;
        // On failure the backup is dropped, and the target keeps its old content.
        if (!backup.empty()) ::unlink(backup.c_str());
        return Status::failure(describe("Cannot replace", path_, err));
    }
    sync_folder(folder.string());
    backup_ = std::move(backup);
    state_ = State::kPublished;
    return {};
}

void StoreFileWrite::keep() {
    // Does nothing unless publish succeeded; after it the destructor leaves the new file in place.
    if (state_ != State::kPublished) return;
    if (!backup_.empty()) ::unlink(backup_.c_str());
    state_ = State::kKept;
}

bool is_store_temporary_name(std::string_view name) {
    // "." HHMMSS "-" DDMMYYYY ["_" copy] "." channel "." XXXXXX
    if (name.size() < 1 + 15 + 2 + 7 || name.front() != '.') return false;
    const std::string_view suffix = name.substr(name.size() - 6);
    if (!std::all_of(suffix.begin(), suffix.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)); }))
        return false;
    if (name[name.size() - 7] != '.') return false;
    // stored is the name without the leading dot and the trailing ".XXXXXX".
    const std::string_view stored = name.substr(1, name.size() - 8);
    if (!all_digits(stored.substr(0, 6)) || stored[6] != '-' || !all_digits(stored.substr(7, 8))) return false;
    std::string_view rest = stored.substr(15);
    if (!rest.empty() && rest.front() == '_') {
        rest.remove_prefix(1);
        const std::size_t digits = rest.find_first_not_of("0123456789");
        // A "_" must be followed by at least one digit and then more text.
        if (digits == 0 || digits == std::string_view::npos) return false;
        rest.remove_prefix(digits);
    }
    return rest.size() >= 2 && rest.front() == '.';
}

// On an early return, the destructor of file removes the temporary or restores the older content.
Status write_store_file(const std::string& path, const std::string& header, const std::vector<float>& samples) {
    StoreFileWrite file(path);
    if (Status s = file.stage(header, samples); !s) return s;
    if (Status s = file.publish(); !s) return s;
    file.keep();
    return {};
}

}  // namespace kro
