/*
 * Saves channels as a wfdisc file plus one binary sample file per segment. write_wfdisc first
 * builds every wfdisc line and sample file name, and it refuses the whole save on any segment it
 * cannot describe. It then writes each file under a hidden temporary name in the target folder.
 * Only when all of them exist does it rename them to their final names, the wfdisc file last. The
 * helpers format one line, name a sample file, and encode samples as little-endian i4 or f4 or as
 * big-endian s4.
 */
#include "exchange/wfdisc_writer.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <bit>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <vector>

#include "core/atomic_file.hpp"
#include "data/wfdisc_line.hpp"

namespace kro {

namespace {

std::string lower(std::string_view text) {
    std::string s(text);
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// `text` with control characters (a line feed would split the wfdisc line)
// and, with `in_file_name`, folder separators replaced by '_'.
std::string plain(std::string text, bool in_file_name) {
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f || (in_file_name && (c == '/' || c == '\\'))) c = '_';
    return text;
}

// Converts toward zero with saturation, because a plain cast of an out-of-range float is
// undefined. NaN becomes 0, 3e9 becomes the int32 maximum, and values at or below -2^31 become the
// minimum.
std::int32_t truncate_to_int32(float v) {
    if (std::isnan(v)) return 0;
    if (v >= 2147483647.0f) return std::numeric_limits<std::int32_t>::max();
    if (v <= -2147483648.0f) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// Appends the four bytes of `bits`. For 0x01020304 the bytes are 01 02 03 04 when big_endian,
// otherwise 04 03 02 01.
void put_u32(std::string& out, std::uint32_t bits, bool big_endian) {
    for (int i = 0; i < 4; ++i) {
        const int shift = big_endian ? 8 * (3 - i) : 8 * i;
        out.push_back(static_cast<char>((bits >> shift) & 0xffu));
    }
}

Status failure(const std::string& what) { return Status::failure(std::string(kWfdiscWriteError) + ": " + what); }

}  // namespace

std::optional<WfdiscSampleFormat> wfdisc_sample_format(int setting) {
    // Only settings 0 to 2 map to a format, by a cast to the enum; any other value gives nullopt.
    if (setting < 0 || setting > 2) return std::nullopt;
    return static_cast<WfdiscSampleFormat>(setting);
}

std::string_view wfdisc_datatype(WfdiscSampleFormat format) {
    switch (format) {
        case WfdiscSampleFormat::I4: return "i4";
        case WfdiscSampleFormat::F4: return "f4";
        case WfdiscSampleFormat::S4: return "s4";
    }
    return "-";
}

std::string wfdisc_sample_file_name(int index, std::string_view sta, std::string_view chan, EpochTime start) {
    CalendarTime c;
    time_to_calendar(start, c);
    char head[64];
    // Builds names of the form index-hhmmssddmmyyyy-STA-chan.w. The seconds are truncated to a
    // whole number, and the leading index keeps segments that start in the same second apart.
    std::snprintf(head, sizeof head, "%d-%02d%02d%02d%02d%02d%04d-", index, c.hour, c.minute,
                  static_cast<int>(c.seconds), c.day, c.month, c.year);
    // plain() with in_file_name turns any '/' or '\' in sta or chan into '_', so the file stays in
    // the save folder.
    return plain(head + std::string(sta) + "-" + lower(chan) + ".w", true);
}

// Fills the fixed-width columns: wfid and chanid are -1, and jdate comes from the start's calendar
// date. nsamp is the block count, dir is ".", foff is 0, commid is -1, and lddate is the start
// formatted by dttostr. A numeric field wider than its column lengthens the line, and the length
// check then returns nullopt.
std::optional<std::string> format_wfdisc_line(std::string_view sta, std::string_view chan, const KRODataBlock& block,
                                              WfdiscSampleFormat format, std::string_view dfile) {
    CalendarTime c;
    time_to_calendar(block.start, c);
    const std::string sta_text = plain(std::string(sta), false), chan_text = plain(lower(chan), false),
                      dfile_text = plain(std::string(dfile), false);
    const std::string lddate = dttostr(block.start, 11);
    const std::string datatype(wfdisc_datatype(format));
    char line[512];
    const int n = std::snprintf(
        line, sizeof line,
        "%-6.6s %-8.8s %17.5f %8ld %8ld %8ld %17.5f %8ld %11.7f %16.6f %16.6f %-6.6s %c %-2.2s %c %-64.64s %-32.32s "
        "%10ld %8ld %-17.17s",
        sta_text.c_str(), chan_text.c_str(), block.start, -1L, -1L,
        static_cast<long>(calendar_to_jdate(c.year, c.month, c.day)), block.end(), static_cast<long>(block.count()),
        block.sps, block.calib, block.calper, "-", '-', datatype.c_str(), '-', ".", dfile_text.c_str(), 0L, -1L,
        lddate.c_str());
    if (n != static_cast<int>(kWfdiscLineLength)) return std::nullopt;
    return std::string(line, static_cast<std::size_t>(n));
}

// Each sample becomes four bytes. F4 keeps the float's bit pattern, little-endian. I4 and S4 store
// the saturated integer, little- and big-endian respectively.
std::string encode_wfdisc_samples(std::span<const float> samples, WfdiscSampleFormat format) {
    std::string out;
    out.reserve(samples.size() * 4);
    for (float v : samples) {
        if (format == WfdiscSampleFormat::F4)
            put_u32(out, std::bit_cast<std::uint32_t>(v), false);
        else
            put_u32(out, static_cast<std::uint32_t>(truncate_to_int32(v)), format == WfdiscSampleFormat::S4);
    }
    return out;
}

namespace {

// A file of the save, written under a hidden name of its own beside its
// final name until every file of the save has been written.
struct StagedFile {
    std::string staged;
    std::string final_path;
};

// mkstemp creates a new hidden file with a unique name, so no existing file is touched. The file
// is recorded in `staged` before its content is written, so a failed write is still cleaned up by
// remove_staged.
Status stage_file(const std::filesystem::path& folder, const std::string& final_path, const std::string& content,
                  std::vector<StagedFile>& staged) {
    const std::string name = std::filesystem::path(final_path).filename().string();
    std::string temp = (folder / ("." + name + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) return Status::failure("Cannot create a file in \"" + folder.string() + "\": " + std::strerror(errno));
    ::close(fd);
    staged.push_back({temp, final_path});
    if (Status s = write_file_atomically(temp, content); !s) return s;
    // The permissions of the file this one replaces, else rw-r--r--.
    struct stat old {};
    ::chmod(temp.c_str(), ::stat(final_path.c_str(), &old) == 0 ? (old.st_mode & 07777) : 0644);
    return {};
}

// Only entries from `from` on are still under hidden names. The ones before it have already been
// renamed into place and are left alone.
void remove_staged(const std::vector<StagedFile>& staged, std::size_t from) {
    for (std::size_t i = from; i < staged.size(); ++i) ::unlink(staged[i].staged.c_str());
}

// A path the save may write: nothing there yet, or a regular file.
Status check_target(const std::string& path) {
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link at the path is refused rather than
    // written through. An error while reading the status lets the check pass.
    const auto status = std::filesystem::symlink_status(path, ec);
    if (ec || status.type() == std::filesystem::file_type::not_found ||
        status.type() == std::filesystem::file_type::regular)
        return {};
    return Status::failure("\"" + path + "\" exists and is not a regular file");
}

}  // namespace

WfdiscWriteResult write_wfdisc(const std::string& wfdisc_path, const XKRODataBlockArrays& arrays,
                               WfdiscSampleFormat format) {
    WfdiscWriteResult result;
    const std::filesystem::path target(wfdisc_path);
    // A bare file name saves into the current folder.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        result.status = failure("The folder \"" + folder.string() + "\" does not exist");
        return result;
    }
    if (Status s = check_target(wfdisc_path); !s) {
        result.status = failure(s.message());
        return result;
    }

    // Every line and file name first: a segment that cannot be described
    // stops the save before any file is written.
    struct Segment {
        const KRODataBlock* block;
        std::string path;
    };
    std::vector<Segment> segments;
    std::string wfdisc;
    // Numbers segments across all channels, so no two sample files of one save share a leading
    // index.
    int index = 0;
    for (std::size_t a = 0; a < arrays.count(); ++a) {
        const KRODataBlockArray& array = arrays.at(a);
        for (const KRODataBlock& block : array.blocks()) {
            const std::string where = array.sta() + " " + array.chan() + " segment " + std::to_string(index);
            // Written as a negation so that a NaN rate is refused too.
            if (!(block.sps > 0.0)) {
                result.status = failure(where + ": the sampling rate is not positive");
                return result;
            }
            if (!is_valid_time(block.start)) {
                result.status = failure(where + ": the start time is not a valid time");
                return result;
            }
            const std::string dfile = wfdisc_sample_file_name(index, array.sta(), array.chan(), block.start);
            if (dfile.size() > kWfdiscDfileWidth) {
                result.status = failure(where + ": the sample file name " + dfile + " is longer than the " +
                                        std::to_string(kWfdiscDfileWidth) + " characters of the dfile column");
                return result;
            }
            const auto line = format_wfdisc_line(array.sta(), array.chan(), block, format, dfile);
            if (!line) {
                result.status = failure(where + ": a value does not fit its wfdisc column");
                return result;
            }
            // Sample files sit in the same folder as the wfdisc file, matching the "." dir column.
            const std::string path = (folder / dfile).string();
            if (Status s = check_target(path); !s) {
                result.status = failure(s.message());
                return result;
            }
            // Keeps a pointer into `arrays` rather than a copy; the samples are read again only in
            // the staging loop below.
            segments.push_back({&block, path});
            wfdisc += *line;
            wfdisc += '\n';
            ++index;
        }
    }

    // Then every file under a hidden name; only when all are on disk do
    // they take their names, the wfdisc file last.
    std::vector<StagedFile> staged;
    for (const Segment& segment : segments) {
        if (Status s = stage_file(folder, segment.path, encode_wfdisc_samples(segment.block->samples, format), staged);
            !s) {
            remove_staged(staged, 0);
            result.status = failure(s.message());
            return result;
        }
    }
    // The wfdisc file is staged after every sample file, so it is the last one renamed.
    if (Status s = stage_file(folder, wfdisc_path, wfdisc, staged); !s) {
        remove_staged(staged, 0);
        result.status = failure(s.message());
        return result;
    }
    // Renames follow staging order, so the wfdisc file takes its name only after every sample file
    // it names is in place. On a failure, files already renamed stay, and only the still-hidden
    // ones are removed.
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (std::rename(staged[i].staged.c_str(), staged[i].final_path.c_str()) != 0) {
            const int err = errno;
            remove_staged(staged, i);
            result.status = failure("Cannot replace \"" + staged[i].final_path + "\": " + std::strerror(err));
            return result;
        }
    }
    sync_folder(folder.string());
    // Set only on success; every early return leaves the count untouched and reports through
    // status.
    result.segments = static_cast<int>(segments.size());
    return result;
}

}  // namespace kro
