#include "data/segment_store.hpp"

#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

#include "core/messenger.hpp"
#include "core/profile_file.hpp"
#include "data/file_store.hpp"
#include "data/sample_encoding.hpp"
#include "data/store_upkeep.hpp"
#include "data/waveform_reader.hpp"
#include "db/filelist.hpp"
#include "db/odbc.hpp"
#include "db/sql_values.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

// Names tried for one segment before the store gives up: far more
// segments of one channel than can start within one second.
constexpr int kMaxNameCopies = 1000;
// Orphans named one by one in the report; the rest are counted.
constexpr std::size_t kOrphansNamed = 10;

// The stored path of a segment; nothing when every copy of the name is
// taken. `chosen` holds the names given to the other segments of the same
// store, whose rows are not in yet.
std::optional<std::string> choose_relative_path(Connection& main, const SegmentToStore& s,
                                                const std::string& data_folder, const std::set<std::string>& chosen) {
    const std::string sta = to_upper(s.sta), chan = to_upper(s.chan);
    for (int copy = 1; copy <= kMaxNameCopies; ++copy) {
        const std::string relative = store_relative_path(s.sta, s.chan, s.start, copy);
        if (chosen.contains(relative)) continue;
        if (!read_filelist(main, filelist_file(sta, chan, relative, s.start)).empty()) return relative;
        if (!read_filelist(main, SqlFilter{"cpath=?", {relative}}).empty()) continue;
        std::error_code ec;
        if (fs::symlink_status(join_stored_path(data_folder, relative), ec).type() == fs::file_type::not_found)
            return relative;
    }
    return std::nullopt;
}

std::vector<std::string> catalogued_paths(Connection& main) {
    std::vector<std::string> paths;
    Statement st(main);
    st.execute("select CPATH from FILELIST");
    while (st.fetch())
        if (auto path = st.text(1)) paths.push_back(std::move(*path));
    return paths;
}

std::string orphan_report(const std::string& data_folder, const std::vector<OrphanFile>& orphans) {
    std::string text = std::to_string(orphans.size()) + " stored file(s) in the data folder " + data_folder +
                       " are named by no FILELIST row (an import was stopped before it registered them); they are "
                       "kept until removed by hand:";
    for (std::size_t i = 0; i < orphans.size() && i < kOrphansNamed; ++i) {
        const StoreHeader& h = orphans[i].header;
        char start[64];
        std::snprintf(start, sizeof start, "%02d/%02d/%04d %02d:%02d:%02d", h.day, h.month, h.year, h.hour, h.minute,
                      h.second);
        text += "\n" + orphans[i].path + " (" + h.station + " " + h.channel + " from " + start + ")";
    }
    if (orphans.size() > kOrphansNamed) text += "\nand " + std::to_string(orphans.size() - kOrphansNamed) + " more";
    return text;
}

}  // namespace

Status prepare_store(const std::string& data_folder, StoreLock& lock, Connection& main, Messenger& messenger,
                     StorePreparation& out) {
    switch (lock.acquire(data_folder)) {
        case StoreLock::Result::kBusy:
            return Status::failure("Another import is storing files in the data folder " + data_folder +
                                   "; try again when it has finished");
        case StoreLock::Result::kNoFolder:
            return {};  // nothing to tidy; the first write tells what is wrong
        case StoreLock::Result::kHeld:
            break;
    }
    const StoreScan scan = scan_store(data_folder, catalogued_paths(main));
    out.temporaries_removed = scan.temporaries_removed;
    out.orphans = static_cast<int>(scan.orphans.size());
    if (!scan.orphans.empty()) messenger.warning(orphan_report(data_folder, scan.orphans));
    return {};
}

Status store_segments(const std::vector<SegmentToStore>& segments, const std::string& creater,
                      const std::string& data_folder, Connection& main) {
    std::vector<std::unique_ptr<StoreFileWrite>> files;
    std::vector<FileListRow> rows;
    std::set<std::string> chosen;
    for (SegmentToStore s : segments) {
        // The start as the catalogue compares it (to the microsecond), so
        // that a re-import finds the segment's own row again.
        s.start = sql_micros(s.start);
        const auto relative = choose_relative_path(main, s, data_folder, chosen);
        if (!relative)
            return Status::failure("No free file name for " + s.sta + " " + s.chan + " starting at " +
                                   store_relative_path(s.sta, s.chan, s.start) + ": " +
                                   std::to_string(kMaxNameCopies) + " names are taken");
        chosen.insert(*relative);
        const std::string target = join_stored_path(data_folder, *relative);
        const double duration = static_cast<double>(s.samples->size()) / s.sps;
        files.push_back(std::make_unique<StoreFileWrite>(target));
        if (!files.back()->stage(store_header(s.sta, s.chan, s.start, duration, s.sps), *s.samples))
            return Status::failure("Can't open file '" + target + "'");
        FileListRow row;
        row.sta = to_upper(s.sta);
        row.ch = to_upper(s.chan);
        row.cpath = *relative;
        row.tbegin = s.start;
        row.tqty = duration;
        row.sps = s.sps;
        row.calib = s.calib;
        row.calper = s.calper;
        row.gain = 1;
        row.datatype = kFloat32LE;
        row.foff = static_cast<int>(kStoreHeaderSize);
        row.creater = creater;
        row.lddate = local_now();
        rows.push_back(std::move(row));
    }
    // The old row of a re-import is found by the same names, so a second
    // import replaces it. A file comes into place only once its row is in,
    // and an older file of that name comes back unless the rows commit.
    Transaction transaction(main);
    for (const FileListRow& row : rows) {
        delete_filelist(main, filelist_file(*row.sta, *row.ch, *row.cpath, *row.tbegin));
        insert_filelist(main, row);
    }
    for (std::size_t i = 0; i < files.size(); ++i)
        if (!files[i]->publish())
            return Status::failure("Can't open file '" + join_stored_path(data_folder, *rows[i].cpath) + "'");
    transaction.commit();
    for (auto& file : files) file->keep();
    return {};
}

}  // namespace kro
