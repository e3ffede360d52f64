/*
 * Reads one station channel's samples over a time window from one of two catalogues. When
 * waveforms_from_wfdisc is set and the CSS connection is up, wfdisc rows are queried and handed to
 * read_wfdisc_segments. Otherwise FILELIST rows of the main database are turned into segment rows
 * for read_filelist_segments. Database errors are caught and returned with the readers' refusals
 * as user-worded strings, never thrown. select_channel_windows and read_selected_window split the
 * FILELIST path, so a caller can fetch the rows of many channels in one query and then read each
 * channel from its own rows.
 */
#include "data/channel_reader.hpp"

#include <algorithm>
#include <cctype>

#include "core/config.hpp"
#include "data/waveform_reader.hpp"
#include "db/database.hpp"
#include "db/filelist.hpp"
#include "db/odbc.hpp"
#include "db/time_window.hpp"

namespace kro {

namespace {

// Both conditions are needed: with the setting on but no CSS connection, every function here uses
// FILELIST instead.
bool wfdisc_source(Database& db, const AppSettings& settings) {
    return settings.waveforms_from_wfdisc && db.css_connected();
}

std::vector<std::string> read_from_filelist(Database& db, const AppSettings& settings, const std::string& sta,
                                            const std::string& chan, EpochTime t1, EpochTime t2,
                                            KRODataBlockArray& array) {
    std::vector<FileListRow> rows;
    try {
        rows = select_segments(db.main(), sta, chan, t1, t2);
    } catch (const DbError& e) {
        // On a failed query the array is emptied and named, so the caller still gets an array for
        // sta and chan with no blocks, and the driver's text is the only problem.
        array.clear();
        array.set_names(sta, chan);
        return {e.what()};
    }
    return read_selected_window(settings, rows, sta, chan, t1, t2, array);
}

std::vector<std::string> read_from_wfdisc(Database& db, const AppSettings& settings, const std::string& sta,
                                          const std::string& chan, EpochTime t1, EpochTime t2,
                                          KRODataBlockArray& array) {
    std::string lower = chan;
    // Only the channel given to the wfdisc filter is lowercased; sta goes in unchanged, and
    // read_wfdisc_segments still gets the original chan. The unsigned char cast keeps std::tolower
    // defined for bytes above 127.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    std::vector<WfdiscSegmentRow> rows;
    std::vector<std::string> problems;
    try {
        const SqlFilter window = wfdisc_overlapping(sta, lower, t1, t2);
        Statement st(db.css());
        // The column numbers passed to real, integer and text below (1 to 9) follow the order of
        // this select list; ordering by time gives the rows in ascending start time.
        st.execute("select time, samprate, nsamp, datatype, foff, dir, dfile, calib, calper from wfdisc" +
                       where_clause(window) + " order by time",
                   window.params);
        while (st.fetch()) {
            WfdiscSegmentRow row;
            row.time = st.real(1);
            row.samprate = st.real(2);
            row.nsamp = st.integer(3);
            // NULL text columns become empty strings rather than stopping the fetch.
            row.datatype = st.text(4).value_or("");
            row.foff = st.integer(5);
            row.dir = st.text(6).value_or("");
            row.dfile = st.text(7).value_or("");
            row.calib = st.real(8);
            row.calper = st.real(9);
            rows.push_back(std::move(row));
        }
    } catch (const DbError& e) {
        // What was fetched before the error is read.
        problems.emplace_back(e.what());
    }
    // Runs even after a query error, so rows fetched before it are still read, and the refused
    // rows are listed after the driver's text.
    for (std::string& refused :
         read_wfdisc_segments(rows, sta, chan, t1, t2, settings.data_folder, settings.dirs_map, array))
        problems.push_back(std::move(refused));
    return problems;
}

}  // namespace

std::optional<std::vector<std::vector<FileListRow>>> select_channel_windows(
    Database& db, const AppSettings& settings, const std::vector<std::pair<std::string, std::string>>& channels,
    EpochTime t1, EpochTime t2) {
    // nullopt tells the caller to fall back to read_channel_window for each channel.
    if (wfdisc_source(db, settings)) return std::nullopt;
    try {
        return select_segments_of_channels(db.main(), channels, t1, t2);
    } catch (const DbError&) {
        return std::nullopt;
    }
}

std::vector<std::string> read_selected_window(const AppSettings& settings, const std::vector<FileListRow>& rows,
                                              const std::string& sta, const std::string& chan, EpochTime t1,
                                              EpochTime t2, KRODataBlockArray& array) {
    std::vector<FileListSegmentRow> segments;
    segments.reserve(rows.size());
    for (const FileListRow& r : rows)
        segments.push_back({r.tbegin, r.sps, r.tqty, r.datatype, r.foff, r.cpath, r.calib, r.calper});
    return read_filelist_segments(segments, sta, chan, t1, t2, settings.data_folder, array);
}

std::vector<std::string> read_channel_window(Database& db, const AppSettings& settings, const std::string& sta,
                                             const std::string& chan, EpochTime t1, EpochTime t2,
                                             KRODataBlockArray& array) {
    if (wfdisc_source(db, settings)) return read_from_wfdisc(db, settings, sta, chan, t1, t2, array);
    return read_from_filelist(db, settings, sta, chan, t1, t2, array);
}

double channel_gain(Database& db, const AppSettings& settings, const std::string& sta, const std::string& chan,
                    EpochTime t) {
    if (wfdisc_source(db, settings)) return 1.0;
    try {
        const auto rows = read_filelist(db.main(), filelist_covering_second(sta, chan, t));
        // No row, a NULL GAIN or a gain of exactly 0 all give 1.0; when several rows cover the
        // second, only the first returned is used.
        if (rows.empty() || !rows.front().gain || *rows.front().gain == 0) return 1.0;
        return *rows.front().gain;
    } catch (const DbError&) {
        return 1.0;
    }
}

}  // namespace kro
