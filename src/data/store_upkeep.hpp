#pragma once
// Keeping the file store whole across interrupted imports: one import at a
// time per data folder, temporary files of a stopped import removed, and
// stored files that no catalogue row names found (they are reported, never
// deleted: they may be the only copy of their data).

#include <string>
#include <vector>

#include "data/file_store.hpp"

namespace kro {

// An exclusive hold on a data folder for the length of one import.
class StoreLock {
public:
    enum class Result {
        kHeld,      // this import holds the folder
        kBusy,      // another import holds it
        kNoFolder,  // the folder cannot be created or opened: nothing can be stored there
    };
    StoreLock() = default;
    ~StoreLock();
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;

    // Creates the folder when missing, then takes the hold without waiting.
    Result acquire(const std::string& folder);

private:
    int fd_ = -1;
};

struct OrphanFile {
    std::string path;  // relative to the data folder, "STA\NAME"
    StoreHeader header;
};

struct StoreScan {
    int temporaries_removed = 0;
    std::vector<OrphanFile> orphans;
};

// Looks through the station folders of `data_folder` (the folders right
// below it): removes the temporary files a stopped store write left
// (is_store_temporary_name), and lists the stored files (files that begin
// with a store header) whose path is not among `catalogued` (CPATH values;
// '/' and '\' separate alike), in name order. Call it only while holding
// the folder's StoreLock: another import's temporary files are alive.
StoreScan scan_store(const std::string& data_folder, const std::vector<std::string>& catalogued);

}  // namespace kro
