/*
 * Removes stored waveform files with their FILELIST rows. Both public functions go through
 * delete_stored_file, which refuses a CPATH leading out of the data folder and otherwise deletes
 * the joined path. A row is deleted only when its file is gone, whether deleted now or already
 * missing, so no row is removed for a file still on disk. The status line names each file while it
 * is handled and is cleared at the end.
 */
#include "data/disk_loop.hpp"

#include <cmath>
#include <filesystem>

#include "core/messenger.hpp"
#include "data/path_names.hpp"
#include "data/waveform_reader.hpp"
#include "db/filelist.hpp"
#include "db/odbc.hpp"

namespace kro {

namespace {

enum class FileGone { Yes, No };

// Deletes the file when it exists; "Yes" when it is gone afterwards.
FileGone delete_file(const std::string& path, Messenger& messenger) {
    std::error_code ec;
    // A missing file, with no error while checking, already counts as gone, so its row can still
    // be removed.
    if (!std::filesystem::exists(path, ec) && !ec) return FileGone::Yes;
    if (std::filesystem::remove(path, ec) && !ec) return FileGone::Yes;
    messenger.beep();
    messenger.message_box("Error deleting file  " + path, kStandardCaption, MessageIcon::Warning, MessageButtons::Ok);
    return FileGone::No;
}

// Deletes the stored file of a CPATH; one that leads out of the data folder
// is never deleted and keeps its row.
FileGone delete_stored_file(const std::string& data_folder, const std::string& cpath, Messenger& messenger) {
    if (!stays_inside(cpath)) {
        messenger.beep();
        messenger.message_box("The FILELIST row names the file " + quoted_name(cpath) +
                                  " outside the data folder; it is not deleted",
                              kStandardCaption, MessageIcon::Warning, MessageButtons::Ok);
        return FileGone::No;
    }
    return delete_file(join_stored_path(data_folder, cpath), messenger);
}

}  // namespace

bool remove_stored_file(Connection& main, const std::string& data_folder, const std::string& cpath,
                        Messenger& messenger) {
    const std::string path = join_stored_path(data_folder, cpath);
    bool removed = false;
    try {
        // The row deletion runs inside the transaction; a DbError jumps past commit, though the
        // file may already be deleted by then.
        Transaction transaction(main);
        messenger.status_text("Remove files : " + path);
        if (delete_stored_file(data_folder, cpath, messenger) == FileGone::Yes) {
            delete_filelist_by_path(main, cpath);
            removed = true;
        }
        transaction.commit();
    } catch (const DbError& e) {
        messenger.message_box(e.what(), kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
        // Reset because a DbError after the file deletion means the row deletion was not
        // committed.
        removed = false;
    }
    messenger.status_text("");
    return removed;
}

int remove_station_files(Connection& main, const std::string& data_folder, const std::string& sta, EpochTime t1,
                         EpochTime t2, Messenger& messenger) {
    int removed = 0;
    try {
        // Both bounds are truncated to whole seconds; t1 = 10.7 and t2 = 20.2 query the rows from
        // 10 to 20.
        const auto rows = read_filelist(main, filelist_station_interval(std::trunc(t1), std::trunc(t2), sta));
        for (const FileListRow& row : rows) {
            // A row without CPATH names no file and is left alone.
            if (!row.cpath) continue;
            const std::string path = join_stored_path(data_folder, *row.cpath);
            messenger.status_text("Remove files : " + path);
            if (delete_stored_file(data_folder, *row.cpath, messenger) == FileGone::Yes) {
                // No transaction here: each row deletion stands on its own, and a DbError ends the
                // loop, returning the count removed before it.
                delete_filelist_by_path(main, *row.cpath);
                ++removed;
            }
        }
    } catch (const DbError& e) {
        messenger.message_box(e.what(), kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
    }
    messenger.status_text("");
    return removed;
}

}  // namespace kro
