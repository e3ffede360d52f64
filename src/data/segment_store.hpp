#pragma once
// Stores runs of samples in the file store with their FILELIST rows: the
// step every waveform import ends with, whatever format it read.

#include <string>
#include <vector>

#include "core/status.hpp"
#include "core/time.hpp"

namespace kro {

class Connection;
class Messenger;
class StoreLock;

struct StorePreparation {
    int temporaries_removed = 0;  // left in the store by a stopped import
    int orphans = 0;              // stored files no FILELIST row names (reported, kept)
};

// Takes the data folder for one import (a second import into it is refused
// with a message) and tidies what a stopped import left there: removes its
// temporary files and reports, with the warning icon, the stored files that
// no FILELIST row names; those are kept.
Status prepare_store(const std::string& data_folder, StoreLock& lock, Connection& main, Messenger& messenger,
                     StorePreparation& out);

struct SegmentToStore {
    std::string sta;  // as the station table names it
    std::string chan;
    EpochTime start = 0;
    double sps = 0;
    const std::vector<float>* samples = nullptr;
    double calib = 1;
    double calper = 1;
};

// Stores the segments of one source in one go: each gets a stored file
// (usual name, or the first free copy of it when another segment's file or
// a file no row names holds the name; a name whose row is the segment's own
// is taken again, so a re-import replaces) and its FILELIST row, with
// upper-case names, DATATYPE float and `creater`. The rows are replaced in
// ONE transaction and the files take their names only once the rows are in:
// when anything fails, no row is added and every file is as it was.
// A file that cannot be written, or a segment without a free name, gives
// the message; database errors are thrown as DbError.
Status store_segments(const std::vector<SegmentToStore>& segments, const std::string& creater,
                      const std::string& data_folder, Connection& main);

}  // namespace kro
