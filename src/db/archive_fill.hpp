#pragma once
// A synthetic archive in FILELIST for measuring the catalogue at scale:
// hourly file rows for a number of channels over a number of years.

#include <cstdint>
#include <string>

#include "core/status.hpp"
#include "db/odbc.hpp"

namespace kro {

struct ArchiveFill {
    int channels = 24;           // three per station: HHZ, HHN, HHE
    double years = 5.0;          // of 365 days; the hours are whole
    double start = 1577836800.0;  // epoch seconds of the first file (2020-01-01)
    int rows_per_transaction = 10'000;
};

inline constexpr int kMaxArchiveChannels = 3000;
inline constexpr double kMaxArchiveYears = 100.0;
inline constexpr std::int64_t kMaxArchiveRows = 20'000'000;

// How many hourly files each channel gets.
std::int64_t archive_hours(const ArchiveFill& fill);

// Refuses what the generator will not write: channels outside
// 1..kMaxArchiveChannels, years not in (0, kMaxArchiveYears], less than
// one hour, more than kMaxArchiveRows rows, a start or an end outside the
// calendar, less than one row per transaction.
Status check_archive_fill(const ArchiveFill& fill);

// Station "ARC01", "ARC02", ... of channel `index` (from 0), and its
// channel code.
std::string archive_station(int index);
std::string archive_channel(int index);

// Adds the rows, channel by channel in time order, a hundred to a
// statement, each batch of rows_per_transaction rows in a transaction of
// its own. Refuses a
// catalogue that already holds rows of the archive's stations. On failure
// the batch that failed is rolled back; `added` tells how many rows were
// committed before it (CREATER 'fill-archive').
Status fill_archive(Connection& connection, const ArchiveFill& fill, std::int64_t& added);

}  // namespace kro
