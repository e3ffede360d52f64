#include "data/css_import.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <new>

#include "core/config.hpp"
#include "core/messenger.hpp"
#include "core/profile_file.hpp"
#include "data/file_store.hpp"
#include "data/path_names.hpp"
#include "data/regular_file.hpp"
#include "data/sample_encoding.hpp"
#include "data/store_upkeep.hpp"
#include "data/waveform_reader.hpp"
#include "data/wfdisc_line.hpp"
#include "db/filelist.hpp"
#include "db/odbc.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

// Names tried for one segment before the import gives up: far more
// segments of one channel than can start within one second.
constexpr int kMaxNameCopies = 1000;
// Orphans named one by one in the report; the rest are counted.
constexpr std::size_t kOrphansNamed = 10;

// Stops the import with a message already worded for the user.
struct ImportError {
    std::string text;
};

std::vector<std::string> wfdisc_files(const std::string& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(native_path(folder), ec)) {
        const std::string name = entry.path().filename().string();
        if (name.size() > 7 && iequals(name.substr(name.size() - 7), ".wfdisc") && entry.is_regular_file(ec))
            files.push_back(entry.path().string());
    }
    return files;
}

// wfdisc folder + dir (unless it is ".") + dfile, as a path of this system.
std::string data_path(const std::string& wfdisc_file, const WfdiscLine& line) {
    std::string folder = wfdisc_file.substr(0, wfdisc_file.find_last_of('/') + 1);
    std::string dir = line.dir;
    std::erase(dir, ' ');
    std::string path = folder;
    if (dir != ".") path += dir + "\\";
    return native_path(path + line.dfile);
}

// The samples of a line, from a file checked to hold them all before
// anything is allocated.
std::vector<float> read_css_samples(const std::string& path, const WfdiscLine& line) {
    RegularFile file;
    if (!file.open(path)) throw ImportError{"File opening error " + path};
    const auto type = css_datatype(line.datatype);
    if (!type) throw ImportError{"Can't convert data of type " + line.datatype};
    const auto count = static_cast<std::uint64_t>(line.nsamp);
    const auto first = static_cast<std::uint64_t>(line.foff);
    const std::uint64_t bytes_needed = count * type->size;
    const std::string too_short =
        "File reading error " + path + ": it holds fewer than " + std::to_string(line.nsamp) + " samples";
    if (first > file.size() || file.size() - first < bytes_needed) throw ImportError{too_short};
    std::vector<unsigned char> bytes(static_cast<std::size_t>(bytes_needed));
    if (file.read_at(first, bytes.data(), bytes.size()) != bytes.size()) throw ImportError{too_short};
    std::vector<float> samples(static_cast<std::size_t>(count));
    convert_css_samples(*type, bytes.data(), samples.size(), samples.data());
    return samples;
}

std::string upper(std::string s) { return to_upper(s); }

// The stored path of a line: the usual name, or, when that name is taken by
// another segment's file (one that starts within the same second) or by a
// file no row names (kept, and reported), the first free copy of it. A name
// whose row is this line's own is taken again: a re-import replaces.
std::string choose_relative_path(Connection& main, const WfdiscLine& line, const std::string& data_folder) {
    for (int copy = 1; copy <= kMaxNameCopies; ++copy) {
        const std::string relative = store_relative_path(line.sta, line.chan, line.time, copy);
        if (!read_filelist(main, filelist_file(upper(line.sta), upper(line.chan), relative, line.time)).empty())
            return relative;
        if (!read_filelist(main, SqlFilter{"cpath=?", {relative}}).empty()) continue;
        std::error_code ec;
        if (fs::symlink_status(join_stored_path(data_folder, relative), ec).type() == fs::file_type::not_found)
            return relative;
    }
    throw ImportError{"No free file name for " + line.sta + " " + line.chan + " starting at " +
                      store_relative_path(line.sta, line.chan, line.time) + ": " + std::to_string(kMaxNameCopies) +
                      " names are taken"};
}

void import_line(const std::string& wfdisc_file, const WfdiscLine& line, const std::string& data_folder,
                 Connection& main, CssImportResult& result) {
    const std::string source = data_path(wfdisc_file, line);
    result.inventory.add_span(line.sta, line.chan, line.time, line.endtime);
    const std::vector<float> samples = read_css_samples(source, line);

    const std::string relative = choose_relative_path(main, line, data_folder);
    const std::string target = join_stored_path(data_folder, relative);
    const double duration = static_cast<double>(line.nsamp) / static_cast<double>(line.samprate);
    StoreFileWrite file(target);
    if (!file.stage(store_header(line.sta, line.chan, line.time, duration, line.samprate), samples))
        throw ImportError{"Can't open file '" + target + "'"};

    // The row is stored with upper-case names; the old row of a re-import is
    // found by the same names, so a second import replaces it. The file
    // takes its name only once its row is in, and an older file of that
    // name comes back unless the row is committed.
    FileListRow row;
    row.sta = upper(line.sta);
    row.ch = upper(line.chan);
    row.cpath = relative;
    row.tbegin = line.time;
    row.tqty = duration;
    row.sps = static_cast<double>(line.samprate);
    row.calib = line.calib;
    row.calper = line.calper;
    row.gain = 1;
    row.datatype = kFloat32LE;
    row.foff = static_cast<int>(kStoreHeaderSize);
    row.creater = "CSS2KRO";
    row.lddate = local_now();
    Transaction transaction(main);
    delete_filelist(main, filelist_file(*row.sta, *row.ch, relative, line.time));
    insert_filelist(main, row);
    if (!file.publish()) throw ImportError{"Can't open file '" + target + "'"};
    transaction.commit();
    file.keep();
    ++result.files_written;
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

// Takes the data folder for this import and tidies what a stopped import
// left there.
void prepare_store(const std::string& data_folder, StoreLock& lock, Connection& main, Messenger& messenger,
                   CssImportResult& result) {
    switch (lock.acquire(data_folder)) {
        case StoreLock::Result::kBusy:
            throw ImportError{"Another import is storing files in the data folder " + data_folder +
                              "; try again when it has finished"};
        case StoreLock::Result::kNoFolder:
            return;  // nothing to tidy; the first write tells what is wrong
        case StoreLock::Result::kHeld:
            break;
    }
    const StoreScan scan = scan_store(data_folder, catalogued_paths(main));
    result.temporaries_removed = scan.temporaries_removed;
    result.orphans = static_cast<int>(scan.orphans.size());
    if (!scan.orphans.empty()) messenger.warning(orphan_report(data_folder, scan.orphans));
}

}  // namespace

CssImportResult import_css_folder(const std::string& folder, const StationTable& stations,
                                  const std::string& data_folder, Connection& main, Messenger& messenger) {
    CssImportResult result;
    StoreLock lock;
    try {
        prepare_store(data_folder, lock, main, messenger, result);
        for (const std::string& file_path : wfdisc_files(folder)) {
            std::ifstream file(file_path, std::ios::binary);
            if (!file) continue;
            std::string text;
            long long number = 0;
            while (std::getline(file, text)) {
                ++number;
                if (!text.empty() && text.back() == '\r') text.pop_back();
                const auto line = parse_wfdisc_line(text);
                if (!line) continue;
                const int station = stations.station_index(line->sta);
                if (station < 0 || stations.channel_slot(station, line->chan) < 0) continue;
                if (const auto fault = wfdisc_line_fault(*line))
                    throw ImportError{"The wfdisc line " + std::to_string(number) + " of " + file_path + " (" +
                                      quoted_name(line->sta) + " " + quoted_name(line->chan) +
                                      ") cannot be imported: " + *fault};
                import_line(file_path, *line, data_folder, main, result);
            }
        }
    } catch (const ImportError& e) {
        result.stopped_by_error = true;
        messenger.message_box(e.text, kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
    } catch (const DbError& e) {
        result.stopped_by_error = true;
        messenger.message_box(e.what(), kStandardCaption, MessageIcon::Error, MessageButtons::Ok);
    } catch (const std::bad_alloc&) {
        result.stopped_by_error = true;
        messenger.message_box("Not enough memory to import the data", kStandardCaption, MessageIcon::Error,
                              MessageButtons::Ok);
    }
    return result;
}

}  // namespace kro
