/*
 * Writes a synthetic hourly archive into FILELIST and checks its size first. Row index `next` runs
 * from 0 to hours × channels; next / hours picks the channel and next % hours the hour, so rows go
 * channel by channel in time order. Station, channel, path and TBEGIN of each row follow from that
 * index alone. fill_archive refuses a catalogue already holding an archive station, then sends
 * rows a hundred to a prepared insert, committing every rows_per_transaction rows.
 */
#include "db/archive_fill.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/time.hpp"

namespace kro {

namespace {

constexpr double kHour = 3600.0;
// 365 days of 24 hours: 8760.
constexpr double kHoursPerYear = 365.0 * 24.0;
constexpr const char* kCreater = "fill-archive";
constexpr const char* kChannelCodes[] = {"HHZ", "HHN", "HHE"};
// Each row binds four parameters, so a full statement binds 400.
constexpr int kRowsPerStatement = 100;

bool archive_present(Connection& connection, int channels) {
    Statement s(connection);
    s.prepare("select 1 from FILELIST where upper(STA)=upper(?)");
    // Channels c, c+1 and c+2 share one station, so only every third index is looked up.
    for (int c = 0; c < channels; c += 3) {
        s.bind({archive_station(c)});
        s.execute_prepared();
        const bool found = s.fetch();
        // The cursor is closed before the statement is bound and run again for the next station.
        s.close_cursor();
        if (found) return true;
    }
    return false;
}

std::string insert_text(int rows) {
    std::string text =
        "insert into FILELIST (STA, CH, SPS, GAIN, CPATH, DATATYPE, CREATER, TBEGIN, TQTY, CALIB, CALPER, FOFF) "
        "values ";
    for (int r = 0; r < rows; ++r)
        text += std::string(r ? ", " : "") + "(?, ?, 100, 1, ?, 3, '" + kCreater + "', ?, 3600, 1, 1, 0)";
    return text;
}

}  // namespace

std::int64_t archive_hours(const ArchiveFill& fill) {
    return std::isfinite(fill.years) && fill.years > 0 && fill.years <= kMaxArchiveYears
               ? static_cast<std::int64_t>(std::floor(fill.years * kHoursPerYear + 1e-6))
               : 0;
}

Status check_archive_fill(const ArchiveFill& fill) {
    if (fill.channels < 1 || fill.channels > kMaxArchiveChannels)
        return Status::failure("The number of channels must be 1 to " + std::to_string(kMaxArchiveChannels));
    // The negated tests also refuse a NaN year count.
    if (!(fill.years > 0) || !(fill.years <= kMaxArchiveYears))
        return Status::failure("The number of years must be above 0 and at most " +
                               std::to_string(static_cast<int>(kMaxArchiveYears)));
    const std::int64_t hours = archive_hours(fill);
    if (hours < 1) return Status::failure("The archive must span at least one hour");
    // At most 3000 channels × 876000 hours, about 2.6e9, so the product cannot overflow.
    if (hours * fill.channels > kMaxArchiveRows)
        return Status::failure(std::to_string(hours * fill.channels) + " rows asked for; the generator writes at most " +
                               std::to_string(kMaxArchiveRows));
    if (!is_valid_time(fill.start) || !is_valid_time(fill.start + static_cast<double>(hours) * kHour))
        return Status::failure("The archive must start and end within the years 1 to 9999");
    if (fill.rows_per_transaction < 1) return Status::failure("A transaction must hold at least one row");
    return {};
}

std::string archive_station(int index) {
    char name[16];
    // Index 0 to 2 give "ARC01", 3 gives "ARC02"; index 2999 gives "ARC1000", still inside the
    // buffer.
    std::snprintf(name, sizeof name, "ARC%02d", index / 3 + 1);
    return name;
}

std::string archive_channel(int index) { return kChannelCodes[index % 3]; }

Status fill_archive(Connection& connection, const ArchiveFill& fill, std::int64_t& added) {
    // Reset first so a refusal reports no rows added.
    added = 0;
    if (Status checked = check_archive_fill(fill); !checked) return checked;
    const std::int64_t hours = archive_hours(fill);
    const std::int64_t total = hours * fill.channels;
    try {
        if (archive_present(connection, fill.channels))
            return Status::failure("FILELIST already holds files of the archive's stations (" + archive_station(0) +
                                   " ...); remove them first");
        Statement full(connection);
        full.prepare(insert_text(kRowsPerStatement));
        std::int64_t next = 0;
        while (next < total) {
            Transaction batch(connection);
            const std::int64_t batch_end = std::min(total, next + fill.rows_per_transaction);
            while (next < batch_end) {
                const int rows = static_cast<int>(std::min<std::int64_t>(kRowsPerStatement, batch_end - next));
                DbParams params;
                for (int r = 0; r < rows; ++r, ++next) {
                    // With 43800 hours, row 43800 is channel 1 (ARC01, HHN) at the start time, and
                    // row 43801 one hour later.
                    const int channel = static_cast<int>(next / hours);
                    const std::string sta = archive_station(channel), ch = archive_channel(channel);
                    const double tbegin = fill.start + static_cast<double>(next % hours) * kHour;
                    char path[96];
                    // TBEGIN with no decimals names the file: archive/ARC01/HHZ/1577836800.dat.
                    std::snprintf(path, sizeof path, "archive/%s/%s/%.0f.dat", sta.c_str(), ch.c_str(), tbegin);
                    params.insert(params.end(), {sta, ch, std::string(path), tbegin});
                }
                // Only a run of exactly a hundred rows uses the prepared statement; the tail of a
                // batch or of the archive gets a statement built for its own row count, e.g. 100,
                // 100, 50 for 250 rows per transaction.
                if (rows == kRowsPerStatement) {
                    full.bind(std::move(params));
                    full.execute_prepared();
                } else {
                    Statement(connection).execute(insert_text(rows), std::move(params));
                }
            }
            batch.commit();
            // Updated only after the commit, so after a failure it counts committed rows alone.
            added = next;
        }
    } catch (const DbError& e) {
        return Status::failure(std::string(e.what()) + "\n" + std::to_string(added) +
                               " rows had been added before the failure (CREATER '" + kCreater + "')");
    }
    return {};
}

}  // namespace kro
