/*
 * Allows one import at a time per data folder by taking a non-blocking flock on the folder itself,
 * and scans the station folders right below it. The scan removes the temporary files of a stopped
 * write and collects the stored files that no catalogue path names, reading each one's store
 * header. StoreLock::acquire must succeed before scan_store runs, or the temporary files of an
 * import still running would be removed.
 */
#include "data/store_upkeep.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <set>

#include "core/config.hpp"
#include "data/regular_file.hpp"

namespace kro {

namespace fs = std::filesystem;

StoreLock::~StoreLock() {
    if (fd_ >= 0) ::close(fd_);  // closing releases the hold
}

StoreLock::Result StoreLock::acquire(const std::string& folder) {
    std::error_code ec;
    fs::create_directories(native_path(folder), ec);
    // The folder is opened as a directory descriptor so the flock holds the folder itself; a
    // create_directories failure shows up here as kNoFolder.
    const int fd = ::open(native_path(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return Result::kNoFolder;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int err = errno;
        ::close(fd);
        // Only EWOULDBLOCK means another holder; any other flock error counts as an unusable
        // folder.
        return err == EWOULDBLOCK ? Result::kBusy : Result::kNoFolder;
    }
    // A second acquire replaces this object's earlier hold and closes the old descriptor.
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
    return Result::kHeld;
}

StoreScan scan_store(const std::string& data_folder, const std::vector<std::string>& catalogued) {
    std::set<std::string> named;
    for (std::string path : catalogued) {
        // CPATH may separate with '\' while the scan builds "STA/NAME", so both spellings become
        // one key.
        std::replace(path.begin(), path.end(), '\\', '/');
        named.insert(std::move(path));
    }
    StoreScan scan;
    std::error_code ec;
    std::vector<fs::path> stations;
    for (const auto& entry : fs::directory_iterator(native_path(data_folder), ec))
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) stations.push_back(entry.path());
    std::sort(stations.begin(), stations.end());
    for (const fs::path& station : stations) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(station, ec))
            if (entry.is_regular_file(ec) && !entry.is_symlink(ec)) files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string name = file.filename().string();
            if (is_store_temporary_name(name)) {
                if (fs::remove(file, ec)) ++scan.temporaries_removed;
                continue;
            }
            const std::string relative = station.filename().string() + "/" + name;
            if (named.count(relative)) continue;
            RegularFile stored;
            if (!stored.open(file.string())) continue;
            char bytes[kStoreHeaderSize];
            const std::size_t got = stored.read_at(0, bytes, sizeof bytes);
            // A short read passes fewer bytes on; a file that does not parse as a store header is
            // neither removed nor reported.
            const auto header = parse_store_header(std::string_view(bytes, got));
            // The reported path uses '\' even though the lookup key used '/'.
            if (header) scan.orphans.push_back({station.filename().string() + "\\" + name, *header});
        }
    }
    return scan;
}

}  // namespace kro
