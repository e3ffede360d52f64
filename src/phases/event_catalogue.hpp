#pragma once
// The events the phase-list commands choose from: the rows of the event
// picker (main database ORIGIN), of the CSS 3.0 origin picker, the new
// event record and the removal of an event. Every function throws DbError
// with the driver's text.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "db/odbc.hpp"

namespace kro {

class Database;

// The texts of the catalogue lists and reports: a number "%.3f" (`none`
// when it is null or not finite), and an origin time as
// "%02d/%02d/%04d %02d:%02d:%02.0f" (day, month, year, hour, minute,
// second; the time rounded to the whole second first), empty when it is
// null or not a valid time.
std::string catalogue_number_text(const std::optional<double>& v, const char* none = "");
std::string catalogue_time_text(const std::optional<double>& t);

// "Index", "orid", "Comment", "Latitude", "Longitude", "Time in origin",
// "Depth", "Date of last change".
inline constexpr int kEventPickerColumns = 8;
using EventPickerRow = std::array<std::string, kEventPickerColumns>;
const std::array<const char*, kEventPickerColumns>& event_picker_titles();

// The ORIGIN rows, newest change first (LDDATE, then ORIGINTIME,
// descending); at most `limit` rows when given.
std::vector<EventPickerRow> event_picker_rows(Database& db, std::optional<int> limit);

// "ORID", "Comment" (always empty), "Latitude", "Longitude", "Time in
// origin", "Depth", "Date of last change" of the CSS 3.0 origin table.
inline constexpr int kCssPickerColumns = 7;
using CssPickerRow = std::array<std::string, kCssPickerColumns>;
const std::array<const char*, kCssPickerColumns>& css_picker_titles();
std::vector<CssPickerRow> css_picker_rows(Database& db, std::optional<int> limit);

// Adds the ORIGIN row of a new event (EVENTID, comment, LDDATE now, ORID
// from the counter) unless the identifier exists; gives the new orid, or
// nothing when the identifier exists. The identifier is cut to 32 and
// the comment to 128 characters.
std::optional<int> create_event_record(Database& db, const std::string& identifier, const std::string& comment,
                                       bool* exists = nullptr);

// Deletes the event's ORIGIN row, and the CSS 3.0 origin with its orid
// when that database is connected and the orid is not negative (an error
// there is shown and the event still counts as removed). Its ARRIVAL rows
// stay. False when there was no such row.
bool remove_event_record(Database& db, const std::string& eventid);

}  // namespace kro
