/*
 * Builds an event report from the main database. One SQL statement selects ORIGIN rows whose
 * earliest pick or origin time lies in the interval, and each row becomes a ReportEvent of
 * ready-made texts. When picks are asked for, each event's ARRIVAL rows are read next, sorted and
 * turned into ReportPick texts. The same event vector then feeds a fixed-column text preview and a
 * self-contained HTML page, where every database text passes through html_escape.
 * write_report_page stores that page under a unique name in an existing folder.
 */
#include "exchange/event_report.hpp"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "core/atomic_file.hpp"
#include "db/database.hpp"

namespace kro {

namespace {

// snprintf cuts off output longer than 63 characters and always ends the buffer with a terminator,
// so the returned string is built from at most 63 characters.
std::string printf_text(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Absent, NaN and infinite values all give an empty text, which the preview skips and the page
// shows as an empty cell.
std::string value_text(const std::optional<double>& v, const char* format) {
    return v && std::isfinite(*v) ? printf_text(format, *v) : std::string();
}

// The float is widened to double so both overloads share one finiteness check and one formatter.
std::string value_text(const std::optional<float>& v, const char* format) {
    return value_text(v ? std::optional<double>(*v) : std::nullopt, format);
}

// "dd/mm/yyyy hh:mm:ss.ss", the time rounded to the hundredth first so that
// the seconds never read "60.00".
std::string pick_time_text(const std::optional<double>& t) {
    // Example: a time ending in 59.996 s rounds to the next whole minute, so floor gives that
    // minute's second and the fraction is 0.00.
    if (!t || !is_valid_time(*t)) return {};
    const double rounded = std::round(*t * 100.0) / 100.0;
    // Rounding up can carry a time just below the valid limit past it, so the rounded value is
    // checked again.
    if (!is_valid_time(rounded)) return {};
    const double whole = std::floor(rounded);
    CalendarTime c;
    time_to_calendar(whole, c);
    char text[64];
    std::snprintf(text, sizeof text, "%02d/%02d/%04d %02d:%02d:%05.2f", c.day, c.month, c.year, c.hour, c.minute,
                  static_cast<double>(c.seconds) + (rounded - whole));
    return text;
}

// The comment column name goes into the SQL text as given, while the interval is bound to the four
// '?' in from, to, from, to order. The select order (comment, EVENTID, LON, LAT, DEPTH,
// ORIGINTIME) fixes the fetch indices that read_report_events uses. In the comma-join dialect,
// events without any ARRIVAL row drop out. The left join keeps them with a null ITIME, so coalesce
// sorts them by origin time. The secondary EVENTID order keeps ties in a fixed sequence in both
// directions.
std::string report_statement(CatalogueDialect dialect, std::string_view comment, bool ascending) {
    const std::string c(comment);
    const std::string direction = ascending ? " asc" : " desc";
    const std::string columns = "select ORIGIN." + c +
                                " as ORREMARK, ORIGIN.EVENTID as EVENTID, ORIGIN.LON as LON, ORIGIN.LAT as LAT, "
                                "ORIGIN.DEPTH as DEPTH, ORIGIN.ORIGINTIME as ORIGINTIME, min(ARRIVAL.ITIME) as ITIME";
    const std::string join = dialect == CatalogueDialect::CommaJoin
                                 ? " from ORIGIN, ARRIVAL where ORIGIN.EVENTID = ARRIVAL.EVENTID and "
                                 : " from ORIGIN left join ARRIVAL on ARRIVAL.EVENTID = ORIGIN.EVENTID where ";
    // Events without picks sort by their origin time.
    return columns + join +
           "((ARRIVAL.ITIME >= ? and ARRIVAL.ITIME <= ?) or (ORIGIN.ORIGINTIME >= ? and ORIGIN.ORIGINTIME <= ?))"
           " group by ORIGIN." +
           c +
           ", ORIGIN.EVENTID, ORIGIN.LON, ORIGIN.LAT, ORIGIN.DEPTH, ORIGIN.ORIGINTIME"
           " order by coalesce(min(ARRIVAL.ITIME), ORIGIN.ORIGINTIME)" +
           direction + ", ORIGIN.EVENTID" + direction;
}

// The comparator puts timed rows before untimed ones, timed rows by ascending time, and ties and
// untimed rows by channel (null as ""). stable_sort keeps the read order of rows equal in all
// three.
std::vector<ReportPick> event_picks(Database& db, const std::string& eventid) {
    std::vector<ArrivalRow> rows = read_arrivals(db.main(), eventid);
    std::stable_sort(rows.begin(), rows.end(), [](const ArrivalRow& a, const ArrivalRow& b) {
        if (a.itime.has_value() != b.itime.has_value()) return a.itime.has_value();
        if (a.itime && *a.itime != *b.itime) return *a.itime < *b.itime;
        return a.chan.value_or("") < b.chan.value_or("");
    });
    std::vector<ReportPick> picks;
    picks.reserve(rows.size());
    for (const ArrivalRow& row : rows) picks.push_back(report_pick(row));
    return picks;
}

// A preview line: texts placed at their columns on 78 blanks.
class PreviewLine {
public:
    // A text starts at its column, unless the previous text ended at or past that column. It then
    // starts one blank after that end. Example: quality at 21 ends at 22, so first motion put at
    // 22 follows directly. A 25-character identifier pushes "Time" from 22 to 26. Empty texts are
    // skipped and do not move the end. The line grows beyond 78 when needed.
    PreviewLine& put(std::size_t column, std::string_view text) {
        if (text.empty()) return *this;
        const std::size_t at = column >= end_ ? column : end_ + 1;
        if (line_.size() < at + text.size()) line_.resize(at + text.size(), ' ');
        line_.replace(at, text.size(), text);
        end_ = at + text.size();
        return *this;
    }
    // Trailing blanks are kept, so every line is at least 78 characters before the newline.
    std::string text() const { return line_ + '\n'; }

private:
    std::string line_ = std::string(78, ' ');
    std::size_t end_ = 0;
};

// An empty string gives an empty result, which put then skips.
std::string first_letter(const std::string& s) { return s.substr(0, 1); }

// A cell's content: the escaped text, or a no-break space when it is empty.
std::string cell(const std::string& text) { return text.empty() ? "&nbsp;" : html_escape(text); }

// Class names here match those report_html writes (catalogue, event, picks, number, time, none,
// interval). Renaming one on either side loses its styling.
constexpr const char* kStyle =
    "body{font-family:'DejaVu Sans',Arial,sans-serif;margin:24px;color:#1a1a1a}"
    "h1{font-size:20px;margin:0 0 4px}"
    "p.interval{margin:0 0 14px;color:#444}"
    "table{border-collapse:collapse}"
    "table.catalogue>thead>tr>th,table.catalogue>tbody>tr.event>td{border:1px solid #8c8c8c;padding:3px 9px}"
    "table.catalogue>thead>tr>th{background:#dfe6ee;text-align:left;white-space:nowrap}"
    "tr.event>td{background:#f4f7fa}"
    "td.number{text-align:right;font-family:'DejaVu Sans Mono',monospace;white-space:nowrap}"
    "td.time{font-family:'DejaVu Sans Mono',monospace;white-space:nowrap}"
    "tr.picks>td{border:1px solid #8c8c8c;padding:2px 9px 8px 28px}"
    "table.picks{font-size:13px}"
    "table.picks th{font-weight:normal;color:#333;background:#eeeeee;border-bottom:1px solid #8c8c8c;"
    "text-align:left;padding:2px 8px;white-space:nowrap}"
    "table.picks td{padding:1px 8px;border-bottom:1px solid #e2e2e2}"
    "td.none{color:#777;font-style:italic}";

}  // namespace

// Null database fields become empty texts. Amplitude and period are set only as a pair. In the
// magnitude loop each present value overwrites the previous one: with Ms 4.2 and Mb 4.5 stored,
// the pick shows "Mb" and "4.5". The residual format's space flag gives " 1.3" for 1.27 and "-1.3"
// for -1.27.
ReportPick report_pick(const ArrivalRow& row) {
    ReportPick p;
    p.station = row.sta.value_or("");
    p.channel = row.chan.value_or("");
    p.phase = row.iphase.value_or("");
    p.quality = row.im_em.value_or("");
    p.first_motion = row.fm.value_or("");
    p.time = pick_time_text(row.itime);
    p.deltim = value_text(row.deltim, "%.3f");
    p.residual = value_text(row.residuals, "% 3.1f");
    const std::string amplitude = value_text(row.ampl, "%.3f"), period = value_text(row.per, "%.2f");
    if (!amplitude.empty() && !period.empty()) {
        p.amplitude = amplitude;
        p.period = period;
    }
    const std::pair<const std::optional<float>*, const char*> magnitudes[] = {
        {&row.ms, "Ms"}, {&row.mb, "Mb"}, {&row.mplp, "MPLP"}, {&row.mpsp, "MPSP"}};
    for (const auto& [value, type] : magnitudes) {
        const std::string text = value_text(*value, "%.1f");
        if (text.empty()) continue;
        p.magnitude_type = type;
        p.magnitude = text;
    }
    return p;
}

std::vector<ReportEvent> read_report_events(Database& db, const EventReportRequest& request) {
    const TimeInterval& in = request.interval;
    Statement s(db.main());
    // The four bound values must stay in the order of the placeholders in report_statement.
    s.execute(report_statement(catalogue_dialect(db.main().dbms_name()), column_name(db.comment_column()),
                               request.ascending),
              {in.from, in.to, in.from, in.to});
    std::vector<ReportEvent> events;
    while (s.fetch()) {
        const auto comment = s.text(1);
        const auto eventid = s.text(2);
        const auto lon = s.real(3), lat = s.real(4), depth = s.real(5), origintime = s.real(6);
        // Rows without an event identifier are skipped, so the result can be shorter than the
        // fetched rows.
        if (!eventid) continue;
        // The aggregate follows ReportEvent's member order: latitude comes from column 4 and
        // longitude from column 3, although the select lists LON first.
        events.push_back({*eventid, catalogue_time_text(origintime), catalogue_number_text(lat),
                          catalogue_number_text(lon), catalogue_number_text(depth), comment.value_or(""), {}});
    }
    // The cursor is closed before event_picks runs its own reads on the same connection.
    s.close_cursor();
    // Picks are read with one arrival read per event, after all events are collected.
    if (request.with_picks)
        for (ReportEvent& e : events) e.picks = event_picks(db, e.identifier);
    return events;
}

std::string report_preview(const std::vector<ReportEvent>& events) {
    // The header columns 0, 22, 44, 55 and 66 are the same ones each event line uses. Pick lines
    // are indented from column 2.
    std::string text = PreviewLine().put(0, "Index").put(22, "Time").put(44, "Lat").put(55, "Lon").put(66, "H").text();
    for (const ReportEvent& e : events) {
        text += PreviewLine()
                    .put(0, e.identifier)
                    .put(22, e.origin_time)
                    .put(44, e.latitude)
                    .put(55, e.longitude)
                    .put(66, e.depth)
                    .text();
        for (const ReportPick& p : e.picks)
            text += PreviewLine()
                        .put(2, p.station)
                        .put(8, p.channel)
                        .put(14, p.phase)
                        .put(21, first_letter(p.quality))
                        .put(22, first_letter(p.first_motion))
                        .put(24, p.deltim)
                        .put(30, p.time)
                        .put(55, p.residual)
                        .put(62, p.amplitude)
                        .put(68, p.period)
                        .text();
    }
    return text;
}

std::string report_html(const std::vector<ReportEvent>& events, std::string_view from_text, std::string_view to_text,
                        bool with_picks) {
    // Both interval texts are escaped once and reused in the title and the summary paragraph.
    const std::string from = html_escape(from_text), to = html_escape(to_text);
    std::string page = "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Event report " +
                       from + " &ndash; " + to + "</title>\n<style>" + kStyle + "</style>\n</head>\n<body>\n";
    page += "<h1>Event report</h1>\n<p class=\"interval\">Events from " + from + " to " + to + " (UTC): " +
            std::to_string(events.size()) + (events.size() == 1 ? " event" : " events") + "</p>\n";
    page +=
        "<table class=\"catalogue\">\n<thead><tr><th>Event</th><th>Origin time (UTC)</th><th>Latitude (&deg;)</th>"
        "<th>Longitude (&deg;)</th><th>Depth (km)</th><th>Comment</th></tr></thead>\n<tbody>\n";
    for (const ReportEvent& e : events) {
        page += "<tr class=\"event\"><td>" + cell(e.identifier) + "</td><td class=\"time\">" + cell(e.origin_time) +
                "</td><td class=\"number\">" + cell(e.latitude) + "</td><td class=\"number\">" + cell(e.longitude) +
                "</td><td class=\"number\">" + cell(e.depth) + "</td><td>" + html_escape(e.comment) + "</td></tr>\n";
        // Without picks only event rows are written. With picks, each event gets one extra row
        // spanning all six columns, holding either a note or a nested pick table.
        if (!with_picks) continue;
        if (e.picks.empty()) {
            page += "<tr class=\"picks\"><td colspan=\"6\" class=\"none\">No picks stored</td></tr>\n";
            continue;
        }
        page +=
            "<tr class=\"picks\"><td colspan=\"6\"><table class=\"picks\">\n<thead><tr><th>Sta</th><th>Chan</th>"
            "<th>Phase</th><th>Onset</th><th>FM</th><th>Arrival time (UTC)</th><th>Deltim (s)</th>"
            "<th>Residual (s)</th><th>Amp (&micro;m)</th><th>Per (s)</th><th>Mag type</th><th>Mag</th></tr></thead>\n"
            "<tbody>\n";
        for (const ReportPick& p : e.picks)
            page += "<tr class=\"pick\"><td>" + cell(p.station) + "</td><td>" + cell(p.channel) + "</td><td>" +
                    cell(p.phase) + "</td><td>" + cell(p.quality) + "</td><td>" + cell(p.first_motion) +
                    "</td><td class=\"time\">" + cell(p.time) + "</td><td class=\"number\">" + cell(p.deltim) +
                    "</td><td class=\"number\">" + cell(p.residual) + "</td><td class=\"number\">" +
                    cell(p.amplitude) + "</td><td class=\"number\">" + cell(p.period) + "</td><td>" +
                    cell(p.magnitude_type) + "</td><td class=\"number\">" + cell(p.magnitude) + "</td></tr>\n";
        page += "</tbody></table></td></tr>\n";
    }
    page += "</tbody>\n</table>\n</body>\n</html>\n";
    return page;
}

// Works byte by byte. UTF-8 sequences pass through unchanged because none of their bytes equals
// these ASCII characters. The reserve is only a lower bound, since each replacement lengthens the
// text.
std::string html_escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        switch (ch) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += ch;
        }
    }
    return out;
}

Status write_report_page(const std::string& folder, const std::string& html, std::string& path) {
    struct stat st{};
    // An empty name, a path stat cannot reach and a non-directory are all refused before any file
    // is made.
    if (folder.empty() || ::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Status::failure("The report folder '" + folder + "' does not exist or is no folder");
    std::string name = folder;
    // folder is known to be non-empty here, so back() is valid.
    if (name.back() != '/') name += '/';
    name += "kroXXXXXX.html";
    // mkstemps reserves the unique name; the page then replaces the empty file.
    const int fd = ::mkstemps(name.data(), 5);
    if (fd < 0)
        return Status::failure("The report could not be created in '" + folder + "': " + std::strerror(errno));
    ::close(fd);
    if (Status s = write_file_atomically(name, html); !s) {
        ::unlink(name.c_str());
        return s;
    }
    path = name;
    return {};
}

}  // namespace kro
