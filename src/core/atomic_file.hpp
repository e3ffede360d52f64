#pragma once
// Whole-file reads and crash-safe whole-file writes.

#include <cstddef>
#include <string>

#include "core/status.hpp"

namespace kro {

// Whether a write may create the folder that is to hold the file. Only the
// program's own folders (settings, the file store) are created; a folder the
// user named must exist.
enum class FolderPolicy { kMustExist, kCreate };

// Writes `content` to a temporary file beside `path`, flushes it to disk and
// renames it over `path`. On any failure (full disk, no permission, missing
// folder) the temporary file is removed, `path` keeps its old content and the
// status tells what failed.
Status write_file_atomically(const std::string& path, const std::string& content,
                             FolderPolicy folder = FolderPolicy::kMustExist);

// Writes all of `content` to the open file `fd` and flushes it to disk.
// False on failure, with errno telling why.
bool write_all_to_disk(int fd, const std::string& content);

// Makes the creations and renames inside `folder` durable (best effort).
void sync_folder(const std::string& folder);

// Largest file read_whole_file reads unless told otherwise (64 MiB): the
// text files of the program (configuration, settings, phase lists, tables)
// are far smaller.
inline constexpr std::size_t kMaxTextFileBytes = std::size_t{64} << 20;

// Reads a whole regular file of at most `max_bytes`. Fails with a message
// when it cannot be opened or read, is no regular file (a folder, a device, a
// pipe: they may never end) or is larger than `max_bytes`.
Status read_whole_file(const std::string& path, std::string& content,
                       std::size_t max_bytes = kMaxTextFileBytes);

// Opens nothing; tells why `path` cannot be read as a regular file of at
// most `max_bytes` (empty status when it can). For readers that stream a
// file themselves.
Status check_readable_file(const std::string& path, std::size_t max_bytes = kMaxTextFileBytes);

}  // namespace kro
