/*
 * Imports CSS 3.0 waveform data into the file store. prepare_store first takes the store lock and
 * cleans the data folder. Then every *.wfdisc file of the folder is read line by line, and only
 * lines whose station and channel the StationTable knows go on. Each such line is checked, its
 * samples are read from the data file it names, converted to floats, and stored through
 * store_segments. With a progress sink, a first pass counts the lines before a second pass imports
 * them. ImportError, DbError and bad_alloc all reach one handler in import_css_folder that shows
 * the message and marks the result; work done before stays.
 */
#include "data/css_import.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <new>

#include "core/config.hpp"
#include "core/messenger.hpp"
#include "core/profile_file.hpp"
#include "data/path_names.hpp"
#include "data/regular_file.hpp"
#include "data/sample_encoding.hpp"
#include "data/segment_store.hpp"
#include "data/store_upkeep.hpp"
#include "data/waveform_reader.hpp"
#include "data/wfdisc_line.hpp"
#include "db/odbc.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;


// Stops the import with a message already worded for the user.
struct ImportError {
    // Shown as it stands in the error box.
    std::string text;
};

// Lists regular files whose name ends in ".wfdisc" in any letter case and is longer than that
// suffix, so a file named just ".wfdisc" is skipped. A folder that cannot be opened leaves ec set
// and gives an empty list.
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
    // Keeps everything up to and including the last '/'; a path with no '/' gives npos, npos + 1
    // wraps to 0, and the folder is empty.
    std::string folder = wfdisc_file.substr(0, wfdisc_file.find_last_of('/') + 1);
    std::string dir = line.dir;
    // Every blank in dir is removed, not only the outer ones, before it is compared with ".".
    std::erase(dir, ' ');
    std::string path = folder;
    // The dir is joined with a backslash; native_path then turns the whole path into one of this
    // system.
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
    // Both counts are widened to 64 bits before multiplying; for example, 2,000,000,000 samples of
    // 4 bytes need 8,000,000,000 bytes, which would not fit in 32 bits.
    const std::uint64_t bytes_needed = count * type->size;
    const std::string too_short =
        "File reading error " + path + ": it holds fewer than " + std::to_string(line.nsamp) + " samples";
    // Tests first against the size before subtracting, so first + bytes_needed is never computed
    // and cannot wrap; a 1000-byte file with foff 1200 fails the first test.
    if (first > file.size() || file.size() - first < bytes_needed) throw ImportError{too_short};
    std::vector<unsigned char> bytes(static_cast<std::size_t>(bytes_needed));
    // A short read is reported with the same text as a file that is too short.
    if (file.read_at(first, bytes.data(), bytes.size()) != bytes.size()) throw ImportError{too_short};
    std::vector<float> samples(static_cast<std::size_t>(count));
    convert_css_samples(*type, bytes.data(), samples.size(), samples.data());
    return samples;
}

void import_line(const std::string& wfdisc_file, const WfdiscLine& line, const std::string& data_folder,
                 Connection& main, CssImportResult& result) {
    const std::string source = data_path(wfdisc_file, line);
    // The span is recorded before the samples are read, so a line whose read then fails still
    // appears in the inventory.
    result.inventory.add_span(line.sta, line.chan, line.time, line.endtime);
    const std::vector<float> samples = read_css_samples(source, line);
    // The segment points at samples, which lives until store_segments returns.
    SegmentToStore segment{line.sta, line.chan, line.time, static_cast<double>(line.samprate), &samples,
                           line.calib, line.calper};
    if (Status stored = store_segments({segment}, "CSS2KRO", data_folder, main); !stored)
        throw ImportError{stored.message()};
    ++result.files_written;
}

// Calls fn(file, line number, line) for every line of `files` that names
// a station channel of `stations`, until fn answers false. A file that
// cannot be opened is skipped.
template <typename Fn>
void for_each_line(const std::vector<std::string>& files, const StationTable& stations, Fn fn) {
    for (const std::string& file_path : files) {
        std::ifstream file(file_path, std::ios::binary);
        if (!file) continue;
        std::string text;
        // Numbers count every line of the file from 1, including skipped ones, so messages name
        // the line as it stands in the file.
        long long number = 0;
        while (std::getline(file, text)) {
            ++number;
            // A trailing CR is dropped so files with CR LF endings parse like LF ones.
            if (!text.empty() && text.back() == '\r') text.pop_back();
            const auto line = parse_wfdisc_line(text);
            if (!line) continue;
            const int station = stations.station_index(line->sta);
            // A line passes only when its station is in the table and its channel has a slot under
            // that station.
            if (station < 0 || stations.channel_slot(station, line->chan) < 0) continue;
            // A false answer stops the whole walk, including the files not yet opened.
            if (!fn(file_path, number, *line)) return;
        }
    }
}

// "a.wfdisc line 12: ABC BHZ", as the progress names a line.
std::string line_name(const std::string& file_path, long long number, const WfdiscLine& line) {
    return fs::path(file_path).filename().string() + " line " + std::to_string(number) + ": " + line.sta + " " +
           line.chan;
}

}  // namespace

CssImportResult import_css_folder(const std::string& folder, const StationTable& stations,
                                  const std::string& data_folder, Connection& main, Messenger& messenger,
                                  Progress* progress) {
    CssImportResult result;
    // Declared outside the try so the store stays locked until the function returns, including
    // while the error box is shown.
    StoreLock lock;
    try {
        StorePreparation prepared;
        if (Status ready = prepare_store(data_folder, lock, main, messenger, prepared); !ready)
            throw ImportError{ready.message()};
        result.temporaries_removed = prepared.temporaries_removed;
        result.orphans = prepared.orphans;
        const std::vector<std::string> files = wfdisc_files(folder);
        std::int64_t total = 0;
        // The counting pass runs only with a progress sink; without one, total stays 0 and is
        // raised line by line below.
        if (progress)
            for_each_line(files, stations, [&total](const std::string&, long long, const WfdiscLine&) {
                ++total;
                return true;
            });
        std::int64_t done = 0;
        for_each_line(files, stations, [&](const std::string& file_path, long long number, const WfdiscLine& line) {
            // The folder may have grown since it was counted.
            total = std::max(total, done + 1);
            // Progress is reported before the line is imported, so a cancel leaves every earlier
            // line fully stored and this one untouched.
            if (progress && !progress->step(done, total, line_name(file_path, number, line))) {
                result.cancelled = true;
                return false;
            }
            // Checked before any file is read, so a bad line stops the import with its file and
            // line number.
            if (const auto fault = wfdisc_line_fault(line))
                throw ImportError{"The wfdisc line " + std::to_string(number) + " of " + file_path + " (" +
                                  quoted_name(line.sta) + " " + quoted_name(line.chan) +
                                  ") cannot be imported: " + *fault};
            import_line(file_path, line, data_folder, main, result);
            // Counted only after import_line returns, since it throws on any failure.
            ++done;
            return true;
        });
        // A last step of done out of done shows completion; it is skipped on cancel.
        if (progress && !result.cancelled) progress->step(done, done, {});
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
