/*
 * Writes whole files so that a reader sees either the old or the new content, and reads whole
 * regular files under a size limit. write_file_atomically makes a temporary file in the target's
 * folder and writes and flushes it through write_all_to_disk. It then gives the file the old
 * file's permissions, renames it over the target and syncs the folder. Both readers refuse
 * folders, devices, pipes and files above `max_bytes`.
 */
#include "core/atomic_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdint>
#include <cstring>
#include <filesystem>

namespace kro {

namespace {

std::string describe(const std::string& what, const std::string& path, int err) {
    return what + " \"" + path + "\": " + std::strerror(err);
}

}  // namespace

// Loops because write may take fewer bytes than asked. An interrupted call is retried, and other
// errors return false with errno still set. Empty content is only flushed.
bool write_all_to_disk(int fd, const std::string& content) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    return ::fsync(fd) == 0;
}

// Best effort: a folder that cannot be opened is skipped, and the fsync result is ignored.
void sync_folder(const std::string& folder) {
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir < 0) return;
    ::fsync(dir);
    ::close(dir);
}

Status write_file_atomically(const std::string& path, const std::string& content, FolderPolicy policy) {
    const std::filesystem::path target(path);
    // A bare name such as "out.csv" is written in the current folder.
    const std::filesystem::path folder = target.has_parent_path() ? target.parent_path() : ".";
    std::error_code ec;
    if (policy == FolderPolicy::kCreate) {
        // Errors here are ignored; a folder that could not be made shows up as the failure of
        // mkstemp.
        std::filesystem::create_directories(folder, ec);
    } else if (!std::filesystem::is_directory(folder, ec)) {
        return Status::failure("The folder \"" + folder.string() + "\" does not exist");
    }

    // The temporary file lies in the target's own folder, so the rename stays on one file system.
    // mkstemp replaces the Xs in place, as in ".out.csv.XXXXXX".
    std::string temp = (folder / ("." + target.filename().string() + ".XXXXXX")).string();
    const int fd = mkstemp(temp.data());
    if (fd < 0) return Status::failure(describe("Cannot create a temporary file for", path, errno));

    // errno is saved first, since close and unlink may change it.
    auto fail = [&](const char* what) {
        const int err = errno;
        ::close(fd);
        ::unlink(temp.c_str());
        return Status::failure(describe(what, path, err));
    };

    if (!write_all_to_disk(fd, content)) return fail("Cannot write");

    // Keep the permissions of the file we replace.
    struct stat old {};
    // mkstemp creates the file readable by its owner only, so without this a new file would keep
    // those permissions.
    if (::stat(path.c_str(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
    else ::fchmod(fd, 0644);

    // A write error can show only at close, so its result is checked.
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Status::failure(describe("Cannot write", path, err));
    }
    // rename replaces the target in one step, and until then `path` keeps its old content.
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return Status::failure(describe("Cannot replace", path, err));
    }
    // Make the rename itself durable.
    sync_folder(folder.string());
    return {};
}

Status check_readable_file(const std::string& path, std::size_t max_bytes) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return Status::failure(describe("Cannot open", path, errno));
    if (S_ISDIR(st.st_mode)) return Status::failure(describe("Cannot read", path, EISDIR));
    if (!S_ISREG(st.st_mode)) return Status::failure("Cannot read \"" + path + "\": not a regular file");
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        return Status::failure("Cannot read \"" + path + "\": the file is larger than " +
                               std::to_string(max_bytes) + " bytes");
    }
    return {};
}

// fstat on the opened descriptor checks the file actually opened, not the one a separate stat saw.
Status read_whole_file(const std::string& path, std::string& content, std::size_t max_bytes) {
    // O_NONBLOCK: opening a FIFO that slipped in between the check and the
    // open must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return Status::failure(describe("Cannot open", path, errno));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int err = errno;
        ::close(fd);
        return Status::failure(describe("Cannot read", path, err));
    }
    auto refuse = [&](Status s) {
        ::close(fd);
        return s;
    };
    if (S_ISDIR(st.st_mode)) return refuse(Status::failure(describe("Cannot read", path, EISDIR)));
    if (!S_ISREG(st.st_mode)) return refuse(Status::failure("Cannot read \"" + path + "\": not a regular file"));
    if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) {
        return refuse(Status::failure("Cannot read \"" + path + "\": the file is larger than " +
                                      std::to_string(max_bytes) + " bytes"));
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            return refuse(Status::failure(describe("Cannot read", path, errno)));
        }
        if (n == 0) break;
        // A file that grows while it is read is still held to the limit.
        if (text.size() + static_cast<std::size_t>(n) > max_bytes) {
            return refuse(Status::failure("Cannot read \"" + path + "\": the file is larger than " +
                                          std::to_string(max_bytes) + " bytes"));
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    // `content` changes only on success, so on failure the caller's string is left as it was.
    content = std::move(text);
    return {};
}

}  // namespace kro
