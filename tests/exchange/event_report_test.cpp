// The texts of the event report: pick rows, the fixed-column preview, the
// HTML page (escaping, empty cells, the pick tables) and the page file.

#include "exchange/event_report.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "../core/test_support.hpp"

namespace kro {
namespace {

constexpr double kOrigin = 1623467862.0;  // 2021-06-12 03:17:42 UTC

// A pick with only station, channel, phase and time set, every optional field left null.
ArrivalRow arrival(double itime) {
    ArrivalRow r;
    r.sta = "FUR";
    r.chan = "HHZ";
    r.iphase = "Pg";
    r.itime = itime;
    return r;
}

// getline yields no empty last piece, so a trailing newline adds no line.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(EventReport, PickTexts) {
    struct Case {
        const char* what;
        ArrivalRow row;
        ReportPick expected;
    };
    // with applies one change to a pick 20.25 s after kOrigin, and expect applies one to the plain
    // expected texts. Each case then states only what differs.
    auto with = [](auto change) {
        ArrivalRow r = arrival(kOrigin + 20.25);
        change(r);
        return r;
    };
    // 17:42 plus 20.25 s is 18:02.25. The optional texts are empty because their fields are null.
    ReportPick plain{"FUR", "HHZ", "Pg", "", "", "12/06/2021 03:18:02.25", "", "", "", "", "", ""};
    auto expect = [&plain](auto change) {
        ReportPick p = plain;
        change(p);
        return p;
    };
    // kOrigin + 25.5 gives second 07.50, zero padded. kOrigin + 17.9996 gives 59.9996 s, which
    // rounds to 60.00 and carries to 03:18:00.00.
    const Case cases[] = {
        {"nulls give empty texts", arrival(kOrigin + 20.25), plain},
        {"seconds below ten keep their leading zero", arrival(kOrigin + 25.5),
         expect([](ReportPick& p) { p.time = "12/06/2021 03:18:07.50"; })},
        {"rounding to the hundredth carries into the minute", arrival(kOrigin + 17.9996),
         expect([](ReportPick& p) { p.time = "12/06/2021 03:18:00.00"; })},
        {"the last present magnitude wins",
         with([](ArrivalRow& r) {
             // All three magnitudes are present and the mpsp one is taken. It shows as MPSP with
             // one decimal, so 2.96 becomes 3.0.
             r.ms = 3.14f;
             r.mb = 4.0f;
             r.mpsp = 2.96f;
         }),
         expect([](ReportPick& p) {
             p.magnitude_type = "MPSP";
             p.magnitude = "3.0";
         })},
        {"an amplitude without a period shows neither", with([](ArrivalRow& r) { r.ampl = 12.5; }), plain},
        {"a period without an amplitude shows neither", with([](ArrivalRow& r) { r.per = 0.8; }), plain},
        {"amplitude and period, deltim, residual, onset, first motion",
         with([](ArrivalRow& r) {
             // Amplitude and deltim get three decimals (0.0214 to 0.021, 0.05 to 0.050), the
             // period two (0.853 to 0.85) and the residual one (-0.42 to -0.4).
             r.ampl = 0.0214;
             r.per = 0.853;
             r.deltim = 0.05;
             r.residuals = -0.42;
             r.im_em = "i";
             r.fm = "U";
         }),
         expect([](ReportPick& p) {
             p.amplitude = "0.021";
             p.period = "0.85";
             p.deltim = "0.050";
             p.residual = "-0.4";
             p.quality = "i";
             p.first_motion = "U";
         })},
        {"a positive residual keeps a blank for the sign", with([](ArrivalRow& r) { r.residuals = 0.3; }),
         expect([](ReportPick& p) { p.residual = " 0.3"; })},
        {"a time out of the calendar is left empty", arrival(1e300), expect([](ReportPick& p) { p.time = ""; })},
    };
    // Fields are compared one by one, so a failure names the field that differs. SCOPED_TRACE
    // names the case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ReportPick p = report_pick(c.row);
        const ReportPick& e = c.expected;
        EXPECT_EQ(p.station, e.station);
        EXPECT_EQ(p.channel, e.channel);
        EXPECT_EQ(p.phase, e.phase);
        EXPECT_EQ(p.quality, e.quality);
        EXPECT_EQ(p.first_motion, e.first_motion);
        EXPECT_EQ(p.time, e.time);
        EXPECT_EQ(p.deltim, e.deltim);
        EXPECT_EQ(p.residual, e.residual);
        EXPECT_EQ(p.amplitude, e.amplitude);
        EXPECT_EQ(p.period, e.period);
        EXPECT_EQ(p.magnitude_type, e.magnitude_type);
        EXPECT_EQ(p.magnitude, e.magnitude);
    }
}

// The comment holds HTML characters so the page test can check escaping. The one pick has onset e,
// first motion D and a positive residual, and it has both amplitude and period, so every pick
// column is filled.
ReportEvent demo_event() {
    ReportEvent e{"20210612031742", "12/06/2021 03:17:42", "47.500", "11.000", "10.000", "<b>O'Brien & co</b>", {}};
    ArrivalRow r = arrival(kOrigin + 20.25);
    r.im_em = "e";
    r.fm = "D";
    r.deltim = 0.1;
    r.residuals = 0.3;
    r.ampl = 1.5;
    r.per = 0.5;
    e.picks.push_back(report_pick(r));
    return e;
}

TEST(EventReport, PreviewPlacesTextsAtTheirColumns) {
    ReportEvent long_name = demo_event();
    long_name.identifier = "an-identifier-longer-than-its-column";
    long_name.picks.clear();
    // The preview has a header line, one line per event and one per pick, so two events and one
    // pick give four lines.
    const auto lines = lines_of(report_preview({demo_event(), long_name}));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "Index                 Time                  Lat        Lon        H           ");
    EXPECT_EQ(lines[1], "20210612031742        12/06/2021 03:17:42   47.500     11.000     10.000      ");
    // Onset and first motion share a column as "eD". After them come deltim 0.100, the time,
    // residual 0.3, amplitude 1.500 and period 0.50.
    EXPECT_EQ(lines[2], "  FUR   HHZ   Pg     eD 0.100 12/06/2021 03:18:02.25    0.3   1.500 0.50      ");
    // A text longer than its column pushes the rest to the right, one blank apart.
    EXPECT_EQ(lines[3].substr(0, 57), "an-identifier-longer-than-its-column 12/06/2021 03:17:42 ");
}

TEST(EventReport, PageEscapesDatabaseTextsAndFillsEmptyCells) {
    ReportEvent e = demo_event();
    e.depth.clear();
    ReportEvent no_comment = demo_event();
    no_comment.identifier = "a<b";
    no_comment.comment.clear();
    no_comment.picks.clear();
    // The second interval text contains angle brackets, so the interval texts are escaped too.
    // true asks for the pick tables.
    const std::string page = report_html({e, no_comment}, "00:00:00 01/06/2021", "12:00:00 <12/06/2021>", true);

    EXPECT_NE(page.find("<td>&lt;b&gt;O&#39;Brien &amp; co&lt;/b&gt;</td>"), std::string::npos);
    EXPECT_EQ(page.find("<b>O'Brien"), std::string::npos);
    EXPECT_NE(page.find("<td>a&lt;b</td>"), std::string::npos);
    EXPECT_NE(page.find("12:00:00 &lt;12/06/2021&gt;"), std::string::npos);
    // An empty depth holds a no-break space, an empty comment nothing.
    EXPECT_NE(page.find("<td class=\"number\">&nbsp;</td><td>&lt;b&gt;"), std::string::npos);
    EXPECT_NE(page.find("<td class=\"number\">10.000</td><td></td></tr>"), std::string::npos);
    // The picks: a table under the event with them, a note under the one without.
    EXPECT_NE(page.find("<tr class=\"pick\"><td>FUR</td><td>HHZ</td><td>Pg</td><td>e</td><td>D</td>"),
              std::string::npos);
    EXPECT_NE(page.find("<th>Amp (&micro;m)</th>"), std::string::npos);
    EXPECT_NE(page.find("No picks stored"), std::string::npos);

    // Without picks, no pick rows, pick table or no-picks note appear, but the event table keeps
    // its Depth column.
    const std::string without = report_html({e}, "a", "b", false);
    EXPECT_EQ(without.find("class=\"pick"), std::string::npos);
    EXPECT_NE(without.find("<th>Depth (km)</th>"), std::string::npos);
}

TEST(EventReport, HtmlEscape) {
    // ', ", <, > and & are escaped. Non-ASCII UTF-8 text passes through unchanged.
    EXPECT_EQ(html_escape(R"(<a href="x">'&'</a>)"), "&lt;a href=&quot;x&quot;&gt;&#39;&amp;&#39;&lt;/a&gt;");
    EXPECT_EQ(html_escape("Москва 5 км"), "Москва 5 км");
}

TEST(EventReport, PagesGetNewNamesInsideTheFolder) {
    test::TempFolder folder;
    std::string first, second;
    // Two pages written to one folder get different paths in that folder. Each name starts with
    // "kro" and ends in ".html", and the file holds exactly the text given.
    ASSERT_TRUE(write_report_page(folder.file(""), "<p>one</p>", first));
    ASSERT_TRUE(write_report_page(folder.file(""), "<p>two</p>", second));
    EXPECT_NE(first, second);
    for (const std::string& path : {first, second}) {
        const std::filesystem::path p(path);
        EXPECT_EQ(p.parent_path(), std::filesystem::path(folder.file("")).parent_path());
        EXPECT_EQ(p.filename().string().substr(0, 3), "kro");
        EXPECT_EQ(p.extension(), ".html");
    }
    std::ifstream in(first);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "<p>one</p>");

    std::ofstream(folder.file("plain")) << "x";
    std::string path;
    // A missing folder, a regular file and an empty path all fail with the same message. path
    // stays empty after every failure.
    for (const std::string& bad : {folder.file("missing"), folder.file("plain"), std::string()}) {
        const Status s = write_report_page(bad, "x", path);
        EXPECT_FALSE(s) << bad;
        EXPECT_NE(s.message().find("does not exist or is no folder"), std::string::npos);
    }
    EXPECT_TRUE(path.empty());
}

}  // namespace
}  // namespace kro
