#pragma once
// Import of MiniSEED and SAC files into the file store, through the same
// store and catalogue as the CSS 3.0 import, so every window and command
// reads them alike.
//
// Station and channel names. A run of NET.STA.LOC.CHA is stored under the
// station STA of the station table and, of that station's channels:
//   1. the channel named LOC followed by CHA (for example "10BHZ", within
//      the five characters of a channel name), when the run has a location
//      code and the station table has such a channel: so two location codes
//      of one station can be kept apart;
//   2. otherwise the channel CHA.
// Runs of a station or channel the station table does not hold are not
// imported; they are named in the result so they can be added.

#include <string>
#include <string_view>
#include <vector>

#include "core/progress.hpp"
#include "data/data_block.hpp"
#include "data/station_table.hpp"
#include "data/waveform_segment.hpp"

namespace kro {

class Connection;
class Messenger;

enum class WaveformFormat { kUnknown, kMiniSeed, kSac };

// The format of a file from its first bytes.
WaveformFormat detect_waveform_format(std::string_view head);

// Largest waveform file read: samples and their floats are held at once.
inline constexpr std::size_t kMaxWaveformFileBytes = std::size_t{1} << 30;

// Where a run goes in the station table; false when the station or the
// channel is not there.
struct StationChannel {
    std::string sta, chan;
};
bool map_to_station_table(const StationTable& stations, const WaveformSegment& run, StationChannel& out);

struct WaveformImportResult {
    CXChanArray inventory;                 // every imported station channel with its span
    int files_read = 0;                    // source files whose runs are all stored
    int files_written = 0;                 // stored files whose FILELIST row is committed
    std::vector<std::string> refused;      // source files not imported, with the reason
    std::vector<std::string> warnings;     // damage inside imported files (cut records ...)
    std::vector<std::string> not_in_table; // NET.STA.LOC.CHA of runs left out, each once
    bool stopped_by_error = false;         // the error was shown; what came before stays
    bool cancelled = false;                // stopped when asked, between two files
    int temporaries_removed = 0;
    int orphans = 0;
};

// Imports the given files, and the regular files right inside the given
// folders (in name order), each by its content. A file that is neither
// MiniSEED nor SAC, cannot be read, or is refused by its reader is named in
// `refused` and the import goes on with the next; the runs of one file are
// stored in one transaction, so a file is in the catalogue whole or not at
// all. A database error or a stored file that cannot be written is shown
// with the error icon and stops the import; the files stored before it
// stay.
//
// With `progress` the import reports each file before it starts on it and
// stops there when asked (`cancelled`): every file stored before is whole,
// with its rows.
WaveformImportResult import_waveform_files(const std::vector<std::string>& paths, const StationTable& stations,
                                           const std::string& data_folder, Connection& main, Messenger& messenger,
                                           Progress* progress = nullptr);

}  // namespace kro
