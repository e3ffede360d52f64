#pragma once
// The system's own waveform file store: one file per segment, a 512-byte
// text header beginning "[KRO4.0]" followed by little-endian 32-bit float
// samples. FILELIST rows point to these files with DATATYPE 3 and FOFF 512.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/status.hpp"
#include "core/time.hpp"

namespace kro {

inline constexpr std::size_t kStoreHeaderSize = 512;

// The relative path "%s\%02d%02d%02d-%02d%02d%04d.%s": station, hour,
// minute, whole second, day, month, year of the first sample, channel
// (ABC\112456-15052004.BHZ). Copy 2, 3, ... of the name, for a segment of
// the same channel that starts within the same second, puts "_2", "_3", ...
// before the channel (ABC\112456-15052004_2.BHZ).
std::string store_relative_path(const std::string& sta, const std::string& chan, EpochTime first_sample,
                                int copy = 1);

// The 512-byte header: lines ended by CR LF, the rest zero. The duration is
// shown as a time of day (whole days are dropped), the rate truncated.
// Values outside what the lines can show (not finite, beyond the range of
// an int) are shown as 0; the import stores only values it checked.
std::string store_header(const std::string& sta, const std::string& chan, EpochTime first_sample, double duration,
                         double sps);

// The header lines as read back.
struct StoreHeader {
    int data_offset = 0;
    int hour = 0, minute = 0, second = 0;             // of the first sample
    int day = 0, month = 0, year = 0;                 // of the first sample
    int duration_hours = 0, duration_minutes = 0, duration_seconds = 0;
    std::string data_type;                            // "FLOAT"
    int sps = 0;                                      // truncated
    std::string station;
    std::string channel;                              // without its quotes
};

// Reads a header from the first bytes of a file (at most kStoreHeaderSize
// are looked at): the nine lines in the order store_header writes them,
// each ended by CR LF, numbers in their ranges (hour 0-23, day 1-31, month
// 1-12, year 1-9999, ...), a data offset from the end of the lines up to
// 1 MiB. Nothing when the bytes are no such header.
std::optional<StoreHeader> parse_store_header(std::string_view bytes);

// Writes one stored file in two steps, so that a file replaces an older one
// of the same name only once its catalogue row is in:
// - stage() writes header and samples to a hidden temporary file beside
//   `path` (".NAME.XXXXXX", flushed to disk), creating the folder;
// - publish() renames it over `path`; an older file there keeps its content
//   under a hidden name (".NAME.old-...") until keep() or the undo;
// - keep() drops the older content: the new file stays.
// Unless kept, the destructor undoes what was done: the temporary file is
// removed, the older file put back (or the new one removed when there was
// none). A failure leaves the files as they were and tells what failed.
class StoreFileWrite {
public:
    explicit StoreFileWrite(std::string path) : path_(std::move(path)) {}
    ~StoreFileWrite();
    StoreFileWrite(const StoreFileWrite&) = delete;
    StoreFileWrite& operator=(const StoreFileWrite&) = delete;

    Status stage(const std::string& header, const std::vector<float>& samples);
    Status publish();
    void keep();

private:
    enum class State { kEmpty, kStaged, kPublished, kKept };
    std::string path_;
    std::string temp_;
    std::string backup_;  // empty when no older file was replaced
    State state_ = State::kEmpty;
};

// True for the name of a temporary file that StoreFileWrite::stage leaves
// behind when the program is stopped before publish(): "." + a stored file
// name + "." + six characters.
bool is_store_temporary_name(std::string_view name);

// Writes header and samples to `path` (creating its folder) at once,
// through a temporary file renamed into place so a failed write leaves no
// half file.
Status write_store_file(const std::string& path, const std::string& header, const std::vector<float>& samples);

}  // namespace kro
