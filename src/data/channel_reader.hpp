#pragma once
// The samples of one station channel over a time window, read from the
// catalogue the configuration chooses: the main database's FILELIST, or the
// CSS 3.0 wfdisc table when WFD is set and the CSS database is connected.

#include <string>
#include <vector>

#include "data/data_block.hpp"

namespace kro {

class Database;
struct AppSettings;

// Empties `array` and fills it for [t1, t2]; files that cannot be read give
// zeros. Gives what went wrong, worded for the user (nothing is shown): the
// rows the readers refused (data/waveform_reader.hpp) and the driver's text
// of a query that could not run (the array then holds what was read before).
std::vector<std::string> read_channel_window(Database& db, const AppSettings& settings, const std::string& sta, const std::string& chan,
                         EpochTime t1, EpochTime t2, KRODataBlockArray& array);

// The GAIN of the FILELIST row of the station channel that covers the whole
// second of `t`; 1.0 for NULL, 0, no row, a failed query or the wfdisc source.
double channel_gain(Database& db, const AppSettings& settings, const std::string& sta, const std::string& chan,
                    EpochTime t);

}  // namespace kro
