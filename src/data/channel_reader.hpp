#pragma once
// The samples of one station channel over a time window, read from the
// catalogue the configuration chooses: the main database's FILELIST, or the
// CSS 3.0 wfdisc table when WFD is set and the CSS database is connected.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/data_block.hpp"
#include "db/filelist.hpp"

namespace kro {

class Database;
struct AppSettings;

// Empties `array` and fills it for [t1, t2]; files that cannot be read give
// zeros. Gives what went wrong, worded for the user (nothing is shown): the
// rows the readers refused (data/waveform_reader.hpp) and the driver's text
// of a query that could not run (the array then holds what was read before).
std::vector<std::string> read_channel_window(Database& db, const AppSettings& settings, const std::string& sta, const std::string& chan,
                         EpochTime t1, EpochTime t2, KRODataBlockArray& array);

// The FILELIST rows that read_channel_window reads for each station channel
// (station, channel) over [t1, t2], selected at once; nothing when the
// waveforms come from wfdisc or the query fails (each channel is then read
// by itself).
std::optional<std::vector<std::vector<FileListRow>>> select_channel_windows(
    Database& db, const AppSettings& settings, const std::vector<std::pair<std::string, std::string>>& channels,
    EpochTime t1, EpochTime t2);
// read_channel_window from the rows select_channel_windows gave for the channel.
std::vector<std::string> read_selected_window(const AppSettings& settings, const std::vector<FileListRow>& rows,
                                              const std::string& sta, const std::string& chan, EpochTime t1,
                                              EpochTime t2, KRODataBlockArray& array);

// The GAIN of the FILELIST row of the station channel that covers the whole
// second of `t`; 1.0 for NULL, 0, no row, a failed query or the wfdisc source.
double channel_gain(Database& db, const AppSettings& settings, const std::string& sta, const std::string& chan,
                    EpochTime t);

}  // namespace kro
