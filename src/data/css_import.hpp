#pragma once
// Import of a folder of CSS 3.0 waveform data into the file store: every
// wfdisc line of a station channel known to the station table becomes one
// stored float file with its FILELIST row.

#include <string>

#include "core/progress.hpp"
#include "data/data_block.hpp"
#include "data/station_table.hpp"

namespace kro {

class Connection;
class Messenger;

struct CssImportResult {
    CXChanArray inventory;  // every imported station channel with its span
    int files_written = 0;  // stored files whose FILELIST row is committed
    bool stopped_by_error = false;  // the error was shown; what came before stays
    bool cancelled = false;         // stopped when asked, between two lines
    int temporaries_removed = 0;    // left in the store by a stopped import
    int orphans = 0;                // stored files no FILELIST row names (reported, kept)
};

// Imports every "*.wfdisc" file of `folder` (in the order the file system
// lists them; a file that cannot be opened is skipped) into the file store
// of `data_folder`.
//
// First the import takes the data folder for itself (a second import into
// it stops with a message), removes the temporary files a stopped import
// left there, and reports with the warning icon the stored files that no
// FILELIST row names; those are kept.
//
// Lines that are not exactly 283 characters, or whose station or channel is
// not in `stations`, are skipped silently. The first error (a line whose
// values cannot be stored, see wfdisc_line_fault; a data file that cannot be
// opened or is too short, an output file that cannot be written, an unknown
// datatype, a database error) is shown with the error icon and stops the
// import; the files and rows stored before it stay.
//
// Each stored file's FILELIST rows are replaced in one transaction, and the
// file takes its name only once its row is in: a row that cannot be written
// leaves no file behind and an older file of the same name as it was. A
// segment that starts within the same second as another segment of its
// channel gets a copy of the usual name (store_relative_path).
//
// With `progress` the import counts the lines it will import (those of a
// known station channel), reports each before it starts on it and stops
// there when asked (`cancelled`): every line imported before has its
// stored file and its row.
CssImportResult import_css_folder(const std::string& folder, const StationTable& stations,
                                  const std::string& data_folder, Connection& main, Messenger& messenger,
                                  Progress* progress = nullptr);

}  // namespace kro
