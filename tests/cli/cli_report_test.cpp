// kro-cli report: the page of an interval, with and without picks, and
// every failure ending with status 1 (2 for bad usage), a message and
// nothing on standard output.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "cli/commands_report.hpp"
#include "cli_db_test_support.hpp"
#include "db/events.hpp"

namespace kro::test {
namespace {

constexpr double kDay = 1623456000.0;  // 2021-06-12 00:00:00 UTC

// Returns an empty string when the file cannot be opened.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class CliReport : public CliDbTest {
protected:
    // One origin an hour after kDay, plus two Pg picks at FUR and BUG 20 s later, all on the same
    // event id, give the page one event with two picks.
    void SetUp() override {
        CliDbTest::SetUp();
        if (IsSkipped()) return;
        OriginRow o;
        o.eventid = "20210612010000";
        o.origintime = kDay + 3600.0;
        o.lat = 47.5;
        o.lon = 11.0;
        o.depth = 8.0;
        // Holds <, >, & and an apostrophe, so the page check can see each one escaped.
        o.comment = "<b>O'Brien & co</b>";
        insert_origin(main, CommentColumn::Comments, o);
        for (const char* sta : {"FUR", "BUG"}) {
            ArrivalRow r;
            r.eventid = o.eventid;
            r.sta = sta;
            r.chan = "HHZ";
            r.iphase = "Pg";
            r.itime = kDay + 3620.0;
            insert_arrival(main, r);
        }
    }
};

TEST_F(CliReport, WritesThePage) {
    const std::string page = folder.file("report.html");
    // T1 is given as epoch seconds and T2 as date text, so both forms are accepted. --picks adds a
    // "pick" row for each arrival.
    CliRun r = run(cli::run_report, {"1623456000", "2021-06-12T23:59:59", page, "--picks"});
    ASSERT_EQ(r.status, cli::kExitOk) << r.err;
    EXPECT_EQ(r.out, "1 event(s) with 2 pick(s) written to " + page + "\n");
    std::string html = read_file(page);
    EXPECT_NE(html.find("<td>&lt;b&gt;O&#39;Brien &amp; co&lt;/b&gt;</td>"), std::string::npos);
    EXPECT_NE(html.find("<tr class=\"pick\"><td>BUG</td>"), std::string::npos);

    // Written again over the old page, without picks; an empty interval gives an empty table.
    r = run(cli::run_report, {"1623542400", "1623628800", page});
    ASSERT_EQ(r.status, cli::kExitOk) << r.err;
    EXPECT_EQ(r.out, "0 event(s) written to " + page + "\n");
    html = read_file(page);
    EXPECT_EQ(html.find("class=\"event\""), std::string::npos);
    EXPECT_NE(html.find("</html>"), std::string::npos);
}

TEST_F(CliReport, Failures) {
    // A folder carrying the output name makes the write fail with "is no regular file".
    std::filesystem::create_directories(folder.file("a-folder.html"));
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"1623456000", "1623542400"}, cli::kExitUsage, "usage: kro-cli report"},
        {{"noon", "1623542400", folder.file("x.html")}, cli::kExitFailure, "A time is epoch seconds"},
        {{"1623542400", "1623456000", folder.file("x.html")}, cli::kExitFailure, "T2 must lie after T1"},
        {{"1623456000", "1623542400", folder.file("missing/x.html")}, cli::kExitFailure, "The report was not written"},
        {{"1623456000", "1623542400", folder.file("a-folder.html")}, cli::kExitFailure, "is no regular file"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(cli::run_report, c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
    }
    // None of the refused or failed runs creates x.html.
    EXPECT_FALSE(std::filesystem::exists(folder.file("x.html")));

    // With ARRIVAL gone the events cannot be read, and the run must fail before any page is
    // written.
    main.execute("drop table ARRIVAL");
    const CliRun r = run(cli::run_report, {"1623456000", "1623542400", folder.file("x.html")});
    EXPECT_EQ(r.status, cli::kExitFailure);
    EXPECT_NE(r.err.find("The events could not be read from the main database"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(folder.file("x.html")));
}

}  // namespace
}  // namespace kro::test
