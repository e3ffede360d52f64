/*
 * Builds the display rows of the two origin pickers and creates or removes event records in the
 * main database. event_picker_rows reads every ORIGIN row, then sorts and limits them in memory,
 * while css_picker_rows lets the database order the rows and stops fetching at the limit. Both
 * format numbers, times and change dates through the shared text helpers, so null or invalid
 * values show as blanks.
 */
#include "phases/event_catalogue.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <tuple>

#include "core/time.hpp"
#include "db/css_origins.hpp"
#include "db/database.hpp"
#include "db/events.hpp"
#include "db/next_id.hpp"

namespace kro {

namespace {

// Prints the time first, then day/month/year; a null change date gives empty text.
std::string change_text(const std::optional<DbTimestamp>& d) {
    if (!d) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d %02d/%02d/%04d", d->hour, d->minute, d->second, d->day, d->month,
                  d->year);
    return text;
}

std::string cut(std::string s, std::size_t n) {
    if (s.size() > n) s.resize(n);
    return s;
}

// A null change date becomes the zero tuple, so in descending order it comes after every dated
// row.
auto as_tuple(const std::optional<DbTimestamp>& d) {
    return d ? std::make_tuple(d->year, d->month, d->day, d->hour, d->minute, d->second) : std::make_tuple(0, 0, 0, 0, 0, 0);
}

}  // namespace

std::string catalogue_number_text(const std::optional<double>& v, const char* none) {
    if (!v || !std::isfinite(*v)) return none;
    char text[64];
    std::snprintf(text, sizeof text, "%.3f", *v);
    return text;
}

std::string catalogue_time_text(const std::optional<double>& t) {
    if (!t || !is_valid_time(*t)) return {};
    // Rounded to the whole second before the calendar conversion, so that
    // 59.6 s gives the next minute rather than "60".
    const double whole = std::round(*t);
    // The rounded value is checked again, and either failed check gives empty text.
    if (!is_valid_time(whole)) return {};
    CalendarTime c;
    time_to_calendar(whole, c);
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%02.0f", c.day, c.month, c.year, c.hour, c.minute,
                  static_cast<double>(c.seconds));
    return text;
}

const std::array<const char*, kEventPickerColumns>& event_picker_titles() {
    static const std::array<const char*, kEventPickerColumns> titles = {
        "Index", "orid", "Comment", "Latitude", "Longitude", "Time in origin", "Depth", "Date of last change"};
    return titles;
}

const std::array<const char*, kCssPickerColumns>& css_picker_titles() {
    static const std::array<const char*, kCssPickerColumns> titles = {
        "ORID", "Comment", "Latitude", "Longitude", "Time in origin", "Depth", "Date of last change"};
    return titles;
}

std::vector<EventPickerRow> event_picker_rows(Database& db, std::optional<int> limit) {
    auto origins = read_origins(db.main(), db.comment_column());
    // stable_sort keeps the read order of rows with equal keys; a null origin time ranks as
    // -1e300, last among rows with the same change date.
    std::stable_sort(origins.begin(), origins.end(), [](const OriginRow& a, const OriginRow& b) {
        const auto ka = as_tuple(a.lddate), kb = as_tuple(b.lddate);
        if (ka != kb) return ka > kb;
        return a.origintime.value_or(-1e300) > b.origintime.value_or(-1e300);
    });
    std::vector<EventPickerRow> rows;
    for (const OriginRow& o : origins) {
        // The limit is tested before each row is added, so a limit of 0 or below yields no rows.
        if (limit && static_cast<int>(rows.size()) >= *limit) break;
        rows.push_back({o.eventid.value_or(""), o.orid ? std::to_string(*o.orid) : std::string(),
                        o.comment.value_or(""), catalogue_number_text(o.lat, " "), catalogue_number_text(o.lon),
                        catalogue_time_text(o.origintime), catalogue_number_text(o.depth), change_text(o.lddate)});
    }
    return rows;
}

std::vector<CssPickerRow> css_picker_rows(Database& db, std::optional<int> limit) {
    std::vector<CssPickerRow> rows;
    Statement s(db.css());
    s.execute("select ORID, LAT, LON, TIME, DEPTH, LDDATE from ORIGIN order by LDDATE desc, TIME desc");
    while (s.fetch()) {
        if (limit && static_cast<int>(rows.size()) >= *limit) break;
        const auto orid = s.integer(1);
        const auto lat = s.real(2), lon = s.real(3), time = s.real(4), depth = s.real(5);
        const auto lddate = s.timestamp(6);
        // The comment column stays empty because the CSS query reads no comment.
        rows.push_back({orid ? std::to_string(*orid) : std::string(), std::string(), catalogue_number_text(lat, " "),
                        catalogue_number_text(lon), catalogue_time_text(time), catalogue_number_text(depth), change_text(lddate)});
    }
    return rows;
}

std::optional<int> create_event_record(Database& db, const std::string& identifier, const std::string& comment,
                                       bool* exists) {
    // The existence check uses the cut identifier, so a longer identifier collides with any stored
    // one sharing its first 32 characters.
    const std::string id = cut(identifier, 32);
    const bool present = origin_exists(db.main(), id);
    if (exists) *exists = present;
    if (present) return std::nullopt;
    OriginRow row;
    row.eventid = id;
    row.comment = cut(comment, 128);
    row.lddate = local_now();
    // The orid is drawn from the counter only after the existence check, so a refused identifier
    // consumes none.
    row.orid = next_orid(db);
    insert_origin(db.main(), db.comment_column(), row);
    return *row.orid;
}

bool remove_event_record(Database& db, const std::string& eventid) {
    const auto origins = read_origins(db.main(), db.comment_column(), eventid);
    if (origins.empty()) return false;
    delete_origin(db.main(), eventid);
    // Only the first row's orid, when it has one, selects the CSS 3.0 origin to delete.
    const auto orid = origins.front().orid;
    if (orid) delete_css_origin(db, *orid);
    return true;
}

}  // namespace kro
