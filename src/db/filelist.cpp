/*
 * Builds and runs the FILELIST statements. Whole rows are written and read through one column list
 * whose order matches read_row's column numbers, while segment reads fetch a narrower list. The
 * filter builders return SqlFilter values whose condition text and positional parameters travel
 * together into where_clause and Statement::execute. The time-window filters combine an overlap
 * test with a lower bound on TBEGIN taken from the longest file's TQTY.
 * select_segments_of_channels joins a values list to that same condition to read many station
 * channels in one statement per 32.
 */
#include "db/filelist.hpp"

#include "db/sql_values.hpp"
#include "db/time_window.hpp"

namespace kro {

namespace {

// This order is the order of the inserted values and of read_row's column numbers 1 to 13.
// Reordering one without the others mixes up fields: swapping GAIN and CPATH here alone would read
// the path as an integer.
const std::vector<std::string_view> kColumns = {"STA",    "SPS",    "GAIN", "CPATH", "DATATYPE", "CH",  "CREATER",
                                                "LDDATE", "TBEGIN", "TQTY", "CALIB", "CALPER",   "FOFF"};

// Reads the columns of a row fetched by a select on kColumns, by 1-based position. Each getter
// gives an empty optional for a NULL column.
FileListRow read_row(Statement& s) {
    FileListRow r;
    r.sta = s.text(1);
    r.sps = s.real(2);
    r.gain = s.integer(3);
    r.cpath = s.text(4);
    r.datatype = s.integer(5);
    r.ch = s.text(6);
    r.creater = s.text(7);
    r.lddate = s.timestamp(8);
    r.tbegin = s.real(9);
    r.tqty = s.real(10);
    r.calib = s.real(11);
    r.calper = s.real(12);
    r.foff = s.integer(13);
    return r;
}

// The table and duration column from which window_start_bound takes the longest file, shared by
// every window filter in this file.
const DurationOfRows kLongestFile{"FILELIST", "TQTY"};

// The rows covering t1 or starting in [t1, t2] (the times to the
// millisecond), with TBEGIN bounded on both sides so that the
// station-channel-time index is searched over the window only.
SqlFilter overlapping(const std::string& sta, const std::string& ch, double t1, double t2) {
    // Both ends are converted with sql_millis before binding. The value a is bound three times:
    // twice for the coverage test TBEGIN<=a and TBEGIN+TQTY>=a, and once as the low end of the
    // start range [a, b]. For t1=120 and t2=200, a file from 100 to 160 matches the first branch,
    // and a file starting at 150 matches the second.
    const double a = sql_millis(t1), b = sql_millis(t2);
    SqlFilter filter{
        "upper(STA)=upper(?) and upper(CH)=upper(?) and ( TBEGIN<=? and TBEGIN+TQTY>=? or TBEGIN>=? and TBEGIN<=?)",
        {sta, ch, a, a, a, b}};
    // Adds the lower bound on TBEGIN. The overlap condition alone already picks the rows; the
    // bound only narrows the TBEGIN range the index is searched over.
    and_condition(filter, window_start_bound("TBEGIN", kLongestFile, a, b));
    return filter;
}

}  // namespace

// Values are passed in kColumns order, one per column, so this list must change together with
// kColumns.
void insert_filelist(Connection& connection, const FileListRow& r) {
    insert_row(connection, "FILELIST", kColumns,
               {r.sta, r.sps, r.gain, r.cpath, r.datatype, r.ch, r.creater, r.lddate, r.tbegin, r.tqty, r.calib,
                r.calper, r.foff});
}

// For FileListOrder::None the order text is empty, so rows come in whatever order the server
// gives.
std::vector<FileListRow> read_filelist(Connection& connection, const SqlFilter& filter, FileListOrder order) {
    Statement s(connection);
    s.execute(select_text("FILELIST", kColumns, filter,
                          order == FileListOrder::TimeDescChannelDesc ? "tbegin DESC, ch DESC" : ""),
              filter.params);
    std::vector<FileListRow> rows;
    while (s.fetch()) rows.push_back(read_row(s));
    return rows;
}

long delete_filelist(Connection& connection, const SqlFilter& filter) {
    Statement s(connection);
    // A delete that matches nothing can end with SQL_NO_DATA, so that case gives 0 without asking
    // the driver for a row count.
    if (s.execute("delete from FILELIST" + where_clause(filter), filter.params) == SqlOutcome::NoData) return 0;
    return s.row_count();
}

long delete_filelist_by_path(Connection& connection, const std::string& cpath) {
    // CPATH is matched exactly, with case, unlike the station and channel filters.
    return delete_filelist(connection, {"CPATH=?", {cpath}});
}

namespace {

// segment_row reads by offset from this order: TBEGIN at first, SPS at first+1, and so on to
// CALPER at first+7.
constexpr const char* kSegmentColumns = "TBEGIN, SPS, TQTY, DATATYPE, FOFF, CPATH, CALIB, CALPER";

// A segment row from the columns kSegmentColumns, the first at `first`.
FileListRow segment_row(Statement& s, int first) {
    FileListRow r;
    r.tbegin = s.real(first);
    r.sps = s.real(first + 1);
    r.tqty = s.real(first + 2);
    r.datatype = s.integer(first + 3);
    r.foff = s.integer(first + 4);
    r.cpath = s.text(first + 5);
    r.calib = s.real(first + 6);
    r.calper = s.real(first + 7);
    return r;
}

}  // namespace

std::vector<FileListRow> select_segments(Connection& connection, const std::string& sta, const std::string& ch,
                                         double t1, double t2) {
    // Uses the same overlap filter as filelist_overlapping, so both select the same rows for the
    // same arguments.
    const SqlFilter window = overlapping(sta, ch, t1, t2);
    Statement s(connection);
    s.execute(std::string("select ") + kSegmentColumns + " from FILELIST" + where_clause(window) + " order by TBEGIN",
              window.params);
    std::vector<FileListRow> rows;
    while (s.fetch()) rows.push_back(segment_row(s, 1));
    return rows;
}

std::vector<std::vector<FileListRow>> select_segments_of_channels(
    Connection& connection, const std::vector<std::pair<std::string, std::string>>& channels, double t1, double t2) {
    // The channels are a values list of their own (number, station,
    // channel) joined to FILELIST with select_segments' condition, so the
    // server plans one statement and probes the longest file once; the rows
    // are ordered by K, then by TBEGIN as each select would be.
    constexpr std::size_t kChannelsPerStatement = 32;
    // Both ends are converted once and reused in every batch.
    const double a = sql_millis(t1), b = sql_millis(t2);
    std::vector<std::vector<FileListRow>> rows(channels.size());
    // With 40 channels, the first statement covers indexes 0 to 31 and the second covers 32 to 39.
    for (std::size_t from = 0; from < channels.size(); from += kChannelsPerStatement) {
        const std::size_t to = std::min(channels.size(), from + kChannelsPerStatement);
        std::string wanted;
        DbParams params;
        for (std::size_t i = from; i < to; ++i) {
            // Each channel becomes (i, ?, ?) with i its index in channels, not in the batch, so
            // the first result column names the vector that receives the row. The second batch's
            // first tuple is (32, ?, ?).
            wanted += (i == from ? "(" : ", (") + std::to_string(i) + ", ?, ?)";
            params.emplace_back(channels[i].first);
            params.emplace_back(channels[i].second);
        }
        // Both servers name the columns of a values list column1, column2, ...
        SqlFilter window{
            "upper(STA)=upper(W.column2) and upper(CH)=upper(W.column3) and ( TBEGIN<=? and TBEGIN+TQTY>=? or "
            "TBEGIN>=? and TBEGIN<=?)",
            {a, a, a, b}};
        and_condition(window, window_start_bound("TBEGIN", kLongestFile, a, b));
        // Channel parameters go first because the values list comes before the WHERE clause in the
        // text, and placeholders are numbered by position.
        params.insert(params.end(), window.params.begin(), window.params.end());
        Statement s(connection);
        s.execute(std::string("select W.column1, ") + kSegmentColumns + " from (values " + wanted + ") W, FILELIST" +
                      where_clause(window) + " order by W.column1, TBEGIN",
                  params);
        while (s.fetch()) {
            const auto k = s.integer(1);
            // Rows whose number is NULL or outside this batch are skipped, so the index into rows
            // stays in range.
            if (!k || *k < static_cast<int>(from) || *k >= static_cast<int>(to)) continue;
            rows[static_cast<std::size_t>(*k)].push_back(segment_row(s, 2));
        }
    }
    return rows;
}

SqlFilter filelist_covering_second(const std::string& sta, const std::string& ch, double t) {
    // One whole-second value serves as both ends, so the filter finds the rows whose span contains
    // that second.
    const double second = sql_whole_seconds(t);
    SqlFilter filter{"upper(sta)=upper(?) and upper(ch)=upper(?) and ( tbegin<=? and tbegin+tqty>=?)",
                     {sta, ch, second, second}};
    and_condition(filter, window_start_bound("TBEGIN", kLongestFile, second, second));
    return filter;
}

SqlFilter filelist_overlapping(const std::string& sta, const std::string& ch, double t1, double t2) {
    return overlapping(sta, ch, t1, t2);
}

SqlFilter filelist_of_station(const std::string& sta) { return {"upper(STA)=upper(?)", {sta}}; }

SqlFilter filelist_of_station_starting_between(const std::string& sta, double t1, double t2) {
    // BETWEEN includes both ends, which are whole seconds after sql_whole_seconds.
    return {"upper(STA)=upper(?) and (TBEGIN between ? and ?)", {sta, sql_whole_seconds(t1), sql_whole_seconds(t2)}};
}

// Starts from 1=0 so each channel can be added with or. An empty list leaves and (1=0), which
// matches no rows.
void restrict_to_channels(SqlFilter& filter, const std::vector<std::string>& channels) {
    filter.condition += " and (  1=0 ";
    for (const std::string& channel : channels) {
        filter.condition += " or upper(CH)=upper(?) ";
        filter.params.emplace_back(channel);
    }
    filter.condition += "  ) ";
}

SqlFilter filelist_file(const std::string& sta, const std::string& ch, const std::string& cpath, double tbegin) {
    // TBEGIN is compared for equality after sql_micros, so only a row whose stored start equals
    // that converted value matches.
    return {"upper(sta)=upper(?) and upper(ch)=upper(?) and cpath=? and tbegin=?",
            {sta, ch, cpath, sql_micros(tbegin)}};
}

SqlFilter filelist_station_interval(double t1, double t2, const std::string& sta) {
    // A half-open interval: a row starting exactly at t2 is left out.
    return {"tbegin>=? and tbegin<? and upper(sta)=upper(?)", {sql_micros(t1), sql_micros(t2), sta}};
}

}  // namespace kro
