#pragma once
// Index-friendly window queries of the waveform catalogues (FILELIST,
// wfdisc). A window query selects the rows that cover t1 (start<=t1 and
// end>=t1) or that start inside [t1, t2]. The covering half bounds the
// start only from above, so an index on (station, channel, start) walks
// every earlier row of the channel. The longest duration of the table
// bounds it from below as well: a row that ends at or after t1 starts at
// or after t1 minus that duration.

#include <string>
#include <string_view>

#include "db/sql_filter.hpp"

namespace kro {

// The longest row duration of a table, as an aggregate the server answers
// from an index: "max(<duration>)" over the rows with a positive duration.
struct DurationOfRows {
    std::string_view table;     // "FILELIST"
    std::string_view duration;  // "TQTY", "ENDTIME-TIME"
};

// The condition "start >= t1 - longest - 1 and start <= max(t1, t2)" with
// its values bound, to be ANDed with the window condition on the same t1,
// t2 (the values the window condition binds). It removes no row that the
// window condition selects: the second of slack absorbs the rounding of
// start+duration, a table without positive durations bounds at t1 - 1, and
// a longest duration that is not a finite number of sane size (infinite,
// NaN on PostgreSQL, over 10^12 s) lowers the bound to -infinity. Empty
// (every row) when t1 or t2 is no time of the calendar (is_valid_time),
// where the second of slack could be lost to rounding.
SqlFilter window_start_bound(std::string_view start, const DurationOfRows& longest, double t1, double t2);

// "condition and bound" (either may be empty).
void and_condition(SqlFilter& filter, const SqlFilter& bound);

// The wfdisc rows of a station channel (compared as stored) that the
// waveform reader loads for [t1, t2]: "time<=t1 and endtime>=t1 or time in
// [t1, t2]", bounded.
SqlFilter wfdisc_overlapping(const std::string& sta, const std::string& chan, double t1, double t2);

}  // namespace kro
