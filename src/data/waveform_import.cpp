/*
 * Imports MiniSEED and SAC files into the file store. import_waveform_files takes the store lock
 * through prepare_store, expands folders into their files and calls import_file for each one.
 * import_file reads the runs by their detected format, maps each run to a station-table channel,
 * hands the mapped runs to store_segments as one batch, and then records their spans in the result
 * inventory. Problems with one file go into the result and the loop goes on; a store failure is
 * thrown as ImportStop and caught, with DbError and bad_alloc, in one place that ends the import
 * with a message box.
 */
#include "data/waveform_import.hpp"

#include <algorithm>
#include <filesystem>
#include <new>
#include <set>

#include "core/atomic_file.hpp"
#include "core/config.hpp"
#include "core/messenger.hpp"
#include "data/mseed_file.hpp"
#include "data/path_names.hpp"
#include "data/sac_file.hpp"
#include "data/segment_store.hpp"
#include "data/store_upkeep.hpp"
#include "db/odbc.hpp"

namespace kro {

namespace {

namespace fs = std::filesystem;

std::string run_id(const WaveformSegment& run) {
    return run.network + "." + run.station + "." + run.location + "." + run.channel;
}

// The files named, folders replaced by their regular files in name order.
std::vector<std::string> expand(const std::vector<std::string>& paths, WaveformImportResult& result) {
    std::vector<std::string> files;
    for (const std::string& path : paths) {
        std::error_code ec;
        // A path that cannot be checked, or is not a folder, is passed on as a file; reading it
        // later decides whether it is refused.
        if (!fs::is_directory(native_path(path), ec)) {
            files.push_back(path);
            continue;
        }
        std::vector<std::string> inside;
        for (const auto& entry : fs::directory_iterator(native_path(path), ec))
            if (entry.is_regular_file(ec)) inside.push_back(entry.path().string());
        // A folder whose listing fails part way still adds the entries listed before the error.
        if (ec) result.refused.push_back(path + ": the folder cannot be listed (" + ec.message() + ")");
        std::sort(inside.begin(), inside.end());
        files.insert(files.end(), inside.begin(), inside.end());
    }
    return files;
}

// The runs of one file; a message in `why` when there are none to import.
std::vector<WaveformSegment> read_runs(const std::string& path, WaveformImportResult& result, std::string& why,
                                       WaveformFormat& format) {
    std::string bytes;
    // The cap kMaxWaveformFileBytes goes to read_whole_file, and its failure message becomes the
    // reason the file is refused.
    if (Status read = read_whole_file(path, bytes, kMaxWaveformFileBytes); !read) {
        why = read.message();
        return {};
    }
    format = detect_waveform_format(bytes);
    switch (format) {
        case WaveformFormat::kMiniSeed: {
            MseedContent content;
            if (Status s = read_mseed(bytes, content); !s) {
                why = s.message();
                return {};
            }
            // Damage reported by the MiniSEED reader does not refuse the file: its runs are still
            // stored, and each problem becomes a warning.
            for (const std::string& problem : content.problems) result.warnings.push_back(path + ": " + problem);
            return std::move(content.runs);
        }
        case WaveformFormat::kSac: {
            SacTrace trace;
            if (Status s = parse_sac(bytes, trace); !s) {
                why = s.message();
                return {};
            }
            std::vector<WaveformSegment> runs;
            runs.push_back(std::move(trace.segment));
            return runs;
        }
        case WaveformFormat::kUnknown:
            break;
    }
    // Reached only for kUnknown, because both known formats return inside the switch.
    why = "neither MiniSEED nor SAC";
    return {};
}

// Carries a message up to import_waveform_files, which ends the whole import rather than refusing
// just one file.
struct ImportStop {
    std::string text;
};

void import_file(const std::string& path, const StationTable& stations, const std::string& data_folder,
                 Connection& main, WaveformImportResult& result, std::set<std::string>& left_out) {
    std::string why;
    WaveformFormat format = WaveformFormat::kUnknown;
    // The runs must outlive the segments, because each SegmentToStore points at its run's samples.
    const std::vector<WaveformSegment> runs = read_runs(path, result, why, format);
    if (!why.empty()) {
        result.refused.push_back(path + ": " + why);
        return;
    }
    std::vector<SegmentToStore> segments;
    std::vector<StationChannel> names;
    names.reserve(runs.size());
    for (const WaveformSegment& run : runs) {
        StationChannel name;
        if (!map_to_station_table(stations, run, name)) {
            // left_out spans all files, so a NET.STA.LOC.CHA missing from the table is listed once
            // however many files hold it.
            if (left_out.insert(run_id(run)).second) result.not_in_table.push_back(run_id(run));
            continue;
        }
        names.push_back(name);
        segments.push_back({name.sta, name.chan, run.start, run.sps, &run.samples, 1.0, 1.0});
    }
    // A file with no mapped runs is counted neither as read nor as refused.
    if (segments.empty()) return;
    const std::string creater = format == WaveformFormat::kSac ? "SAC2KRO" : "MSEED2KRO";
    // store_segments writes all of this file's runs in one transaction, so a failure leaves none
    // of its rows, and throwing skips the remaining files.
    if (Status stored = store_segments(segments, creater, data_folder, main); !stored) throw ImportStop{stored.message()};
    for (const SegmentToStore& s : segments) {
        // The span ends at the last sample's time, not one interval later: 100 samples at 100 sps
        // starting at t end at t + 0.99.
        const double last = s.start + static_cast<double>(s.samples->size() - 1) / s.sps;
        result.inventory.add_span(s.sta, s.chan, s.start, last);
    }
    result.files_written += static_cast<int>(segments.size());
    ++result.files_read;
}

}  // namespace

WaveformFormat detect_waveform_format(std::string_view head) {
    if (looks_like_sac(head)) return WaveformFormat::kSac;
    if (looks_like_mseed(head)) return WaveformFormat::kMiniSeed;
    return WaveformFormat::kUnknown;
}

bool map_to_station_table(const StationTable& stations, const WaveformSegment& run, StationChannel& out) {
    // A station or channel that is not a plain name is treated like one missing from the table.
    if (!is_plain_name(run.station) || !is_plain_name(run.channel)) return false;
    const int station = stations.station_index(run.station);
    if (station < 0) return false;
    // The LOC+CHA channel is tried first, so location "10" with channel "BHZ" looks for "10BHZ";
    // without a location code or such a slot, CHA alone is tried.
    int slot = run.location.empty() ? -1 : stations.channel_slot(station, run.location + run.channel);
    if (slot < 0) slot = stations.channel_slot(station, run.channel);
    if (slot < 0) return false;
    // The table's own spelling of the names is stored, because the lookups ignore case.
    out.sta = stations.at(station).name;
    out.chan = stations.at(station).slots[static_cast<std::size_t>(slot)].name;
    return true;
}

WaveformImportResult import_waveform_files(const std::vector<std::string>& paths, const StationTable& stations,
                                           const std::string& data_folder, Connection& main, Messenger& messenger,
                                           Progress* progress) {
    WaveformImportResult result;
    StoreLock lock;
    std::set<std::string> left_out;
    try {
        StorePreparation prepared;
        // The lock lives until this function returns, so the folder stays held for every file.
        if (Status ready = prepare_store(data_folder, lock, main, messenger, prepared); !ready)
            throw ImportStop{ready.message()};
        result.temporaries_removed = prepared.temporaries_removed;
        result.orphans = prepared.orphans;
        const std::vector<std::string> files = expand(paths, result);
        const auto total = static_cast<std::int64_t>(files.size());
        for (std::int64_t i = 0; i < total; ++i) {
            const std::string& file = files[static_cast<std::size_t>(i)];
            // Progress is asked before each file, so a cancel never interrupts a store; the files
            // before it stay fully stored.
            if (progress && !progress->step(i, total, file)) {
                result.cancelled = true;
                break;
            }
            import_file(file, stations, data_folder, main, result, left_out);
        }
        // The final total/total step is reported only when the loop ran to the end.
        if (progress && !result.cancelled) progress->step(total, total, {});
    } catch (const ImportStop& e) {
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
