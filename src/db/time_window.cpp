#include "db/time_window.hpp"

#include <algorithm>
#include <limits>
#include <string>

#include "core/time.hpp"

namespace kro {

namespace {

// Durations up to this many seconds (some 30,000 years) keep t1 - longest
// exact to well under the second of slack for any time of the calendar.
constexpr const char* kSaneDuration = "1e12";

}  // namespace

SqlFilter window_start_bound(std::string_view start, const DurationOfRows& longest, double t1, double t2) {
    if (!is_valid_time(t1) || !is_valid_time(t2)) return {};
    const std::string column(start), duration(longest.duration);
    // The aggregate stays bare in its own subquery so that both servers
    // answer it with one probe of the duration index.
    std::string condition = column + ">=(select case when coalesce(m,0)<=" + kSaneDuration +
                            " then ?-coalesce(m,0)-1 else ? end from (select max(" + duration + ") as m from " +
                            std::string(longest.table) + " where " + duration + ">0) longest) and " + column + "<=?";
    return {std::move(condition), {t1, -std::numeric_limits<double>::infinity(), std::max(t1, t2)}};
}

void and_condition(SqlFilter& filter, const SqlFilter& bound) {
    if (bound.condition.empty()) return;
    if (filter.condition.empty())
        filter.condition = bound.condition;
    else
        filter.condition = "(" + filter.condition + ") and " + bound.condition;
    filter.params.insert(filter.params.end(), bound.params.begin(), bound.params.end());
}

SqlFilter wfdisc_overlapping(const std::string& sta, const std::string& chan, double t1, double t2) {
    SqlFilter filter{"sta=? and chan=? and ( time<=? and endtime>=? or time>=? and time<=?)",
                     {sta, chan, t1, t1, t1, t2}};
    and_condition(filter, window_start_bound("time", {"wfdisc", "endtime-time"}, t1, t2));
    return filter;
}

}  // namespace kro
