// kro-cli phases: the demo picks saved to, shown from and exported out of
// the main database, and stored in the CSS 3.0 database.

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "cli/commands_phases.hpp"
#include "cli_db_test_support.hpp"

namespace kro::test {
namespace {

// Root of the demo material: the travel-time tables, stations.txt and demo.arr used by every test
// below.
const std::string kDemo = std::string(KRO_SOURCE_DIR) + "/demo";

// Splits on '\n' with getline, so a text that ends in a newline gives no empty last element and an
// empty text gives no lines; the counts below therefore equal the number of lines of the demo
// file.
std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class CliPhases : public CliDbTest {
protected:
    // SAVETOCSSDB=0 keeps `save` writing to the main database only; the CSS test later rewrites
    // the ini to switch that on. Each demo station then becomes a SITE row at 100 samples per
    // second.
    void SetUp() override {
        CliDbTest::SetUp();
        if (IsSkipped()) return;
        write_ini("[GODOGRAPH]\nN#=0\nDIR0=" + kDemo + "/tables\n[DATABASE]\nSAVETOCSSDB=0\n");
        std::ifstream in(kDemo + "/event/stations.txt");
        for (std::string line; std::getline(in, line);) {
            // Blank lines and '#' lines are skipped; the fields are STA LAT LON ELEV followed by
            // any number of channels.
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string sta;
            double lat = 0, lon = 0, elev = 0;
            fields >> sta >> lat >> lon >> elev;
            std::vector<std::string> channels;
            for (std::string chan; fields >> chan;) channels.push_back(chan);
            add_station(sta, lat, lon, elev, channels, 100.0);
        }
    }
    // Runs the query on the main connection, or on `on` when given, and returns column 1 of the
    // first row, or -1 when there is no row or the value is null. It also reads single values, as
    // in "select ORID from ORIGIN".
    long count(const std::string& sql, Connection* on = nullptr) {
        Statement s(on ? *on : main);
        s.execute(sql);
        return s.fetch() ? s.integer(1).value_or(-1) : -1;
    }
};

// The event name holds an apostrophe, so it must survive quoting in SQL. Saving twice must replace
// the picks rather than add to them: ARRIVAL ends with one row per demo line and ORIGIN with one
// row.
TEST_F(CliPhases, SaveTwiceThenShowAndExport) {
    const std::string arr = kDemo + "/event/demo.arr";
    std::ifstream demo(arr);
    const auto demo_lines = lines_of(std::string(std::istreambuf_iterator<char>(demo), {}));
    ASSERT_FALSE(demo_lines.empty());
    for (int round = 0; round < 2; ++round) {
        const CliRun r = run(cli::run_phases, {"save", arr, "--event", "demo'1"});
        ASSERT_EQ(r.status, cli::kExitOk) << r.err;
        EXPECT_NE(r.out.find("saved " + std::to_string(demo_lines.size()) + " pick(s) of event demo'1"), std::string::npos)
            << r.out;
    }
    EXPECT_EQ(count("select count(*) from ARRIVAL"), static_cast<long>(demo_lines.size()));
    EXPECT_EQ(count("select count(*) from ORIGIN"), 1);

    // `show` prints a tab-separated header row followed by one row per pick, hence the size of
    // demo_lines plus 1.
    const CliRun shown = run(cli::run_phases, {"show", "demo'1"});
    ASSERT_EQ(shown.status, cli::kExitOk) << shown.err;
    const auto rows = lines_of(shown.out);
    ASSERT_EQ(rows.size(), demo_lines.size() + 1);
    EXPECT_EQ(rows[0].substr(0, 30), "State\tStation\tChannel\tPhase\tAr");
    EXPECT_EQ(rows[1].substr(0, 22), "included\tZUGS\tHHZ\tPg\tI") << "the nearest station's P first";

    const std::string out = folder.file("export.arr");
    const CliRun exported = run(cli::run_phases, {"export", "demo'1", out});
    ASSERT_EQ(exported.status, cli::kExitOk) << exported.err;
    std::ifstream written(out);
    const auto back = lines_of(std::string(std::istreambuf_iterator<char>(written), {}));
    ASSERT_EQ(back.size(), demo_lines.size());
    // Only the first 206 characters of each line must come back unchanged; the rest differs
    // because of the load date.
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i].substr(0, 206), demo_lines[i].substr(0, 206)) << "all but the load date, line " << i;
}

// Missing or surplus arguments give kExitUsage, while a missing event or an unreadable file gives
// kExitFailure. No case prints to standard output.
TEST_F(CliPhases, Failures) {
    const struct {
        std::vector<std::string> args;
        int status;
        const char* message;
    } cases[] = {
        {{"show"}, cli::kExitUsage, "usage: kro-cli phases"},
        {{"save", "x.arr"}, cli::kExitUsage, "usage: kro-cli phases"},
        {{"export", "E"}, cli::kExitUsage, "usage: kro-cli phases"},
        {{"drop", "E"}, cli::kExitUsage, "usage: kro-cli phases"},
        {{"save-css"}, cli::kExitUsage, "usage: kro-cli phases"},
        {{"save-css", "E", "--event", "E"}, cli::kExitUsage, "usage: kro-cli phases"},
        {{"show", "nothing"}, cli::kExitFailure, "Event 'nothing' is not in the main database"},
        {{"export", "nothing", "/tmp/x.arr"}, cli::kExitFailure, "Event 'nothing' is not in the main database"},
        {{"save", "/nonexistent/x.arr", "--event", "E"}, cli::kExitFailure, "/nonexistent/x.arr"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(cli::run_phases, c.args);
        EXPECT_EQ(r.status, c.status) << c.args[0];
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "") << c.args[0];
    }
    // The save of the missing file is among the cases, so ORIGIN stays empty.
    EXPECT_EQ(count("select count(*) from ORIGIN"), 0) << "a failed save writes nothing";
}

// The steps build on each other and must keep their order: a save with no CSS database, save-css
// twice, a save to both, then a broken CSS schema.
TEST_F(CliPhases, SaveCssStoresTheEventOnceWithTheMainIdentifiers) {
    // Builds an ini that connects the CSS 3.0 database; the argument becomes the SAVETOCSSDB
    // value.
    const auto css_ini = [](const char* save_to_css) {
        return "[GODOGRAPH]\nN#=0\nDIR0=" + kDemo + "/tables\n[DATABASE]\nODBC_CSS=" + css_dsn() +
               "\nUSER_CSS=KRO\nPASSWORD_CSS=ZTQ\nSAVETOCSSDB=" + save_to_css + "\n";
    };
    // The fixture's ini names no CSS database, so save-css fails before any event is looked up.
    const CliRun unconfigured = run(cli::run_phases, {"save-css", "demo'1"});
    EXPECT_EQ(unconfigured.status, cli::kExitFailure);
    EXPECT_NE(unconfigured.err.find("The CSS 3.0 database is not connected"), std::string::npos) << unconfigured.err;

    // Saved while no CSS 3.0 database was there: no counters, no identifiers.
    const std::string arr = kDemo + "/event/demo.arr";
    ASSERT_EQ(run(cli::run_phases, {"save", arr, "--event", "demo'1"}).status, cli::kExitOk);
    const long picks = count("select count(*) from ARRIVAL");
    ASSERT_GT(picks, 0);
    // A save with no CSS database draws no ARIDs, so every ARRIVAL row has a null or negative
    // ARID.
    EXPECT_EQ(count("select count(*) from ARRIVAL where ARID is null or ARID < 0"), picks);

    write_ini(css_ini("0"));
    const CliRun missing = run(cli::run_phases, {"save-css", "nothing"});
    EXPECT_EQ(missing.status, cli::kExitFailure);
    EXPECT_NE(missing.err.find("Event 'nothing' is not in the main database"), std::string::npos) << missing.err;
    // Storing the same event twice still leaves one ORIGIN and one ARRIVAL and ASSOC row per pick
    // in the CSS database.
    for (int round = 0; round < 2; ++round) {
        const CliRun r = run(cli::run_phases, {"save-css", "demo'1"});
        ASSERT_EQ(r.status, cli::kExitOk) << r.err;
        EXPECT_NE(r.out.find("stored event demo'1 as orid "), std::string::npos) << r.out;
        EXPECT_NE(r.out.find(" with " + std::to_string(picks) + " pick(s) in the CSS 3.0 database"), std::string::npos)
            << r.out;
    }
    EXPECT_EQ(count("select count(*) from ARRIVAL", &css), picks);
    EXPECT_EQ(count("select count(*) from ASSOC", &css), picks);
    EXPECT_EQ(count("select count(*) from ORIGIN", &css), 1);
    // The ORID the main database holds must be the one stored in the CSS copy. The cursor is
    // closed before the main connection is queried again.
    Statement orid(main);
    orid.execute("select ORID from ORIGIN");
    ASSERT_TRUE(orid.fetch());
    const auto main_orid = orid.integer(1);
    orid.close_cursor();
    ASSERT_TRUE(main_orid);
    EXPECT_EQ(count("select ORID from ORIGIN", &css), *main_orid);
    EXPECT_EQ(count("select count(*) from ASSOC where ARID not in (select ARID from ARRIVAL)", &css), 0);
    // Null ARIDs map to -1, so a pick without an identifier shows up in the set. Because a set
    // drops duplicates, a size equal to `picks` also shows that the ARIDs differ.
    const auto arids = [](Connection& c) {
        std::set<int> out;
        Statement s(c);
        s.execute("select ARID from ARRIVAL");
        while (s.fetch()) out.insert(s.integer(1).value_or(-1));
        return out;
    };
    const std::set<int> main_arids = arids(main);
    EXPECT_EQ(main_arids.size(), static_cast<std::size_t>(picks));
    EXPECT_EQ(main_arids.count(-1), 0u) << "the arids drawn for the CSS 3.0 copy are recorded in the main database";
    EXPECT_EQ(main_arids, arids(css));

    // With SAVETOCSSDB=1 a plain save also writes the CSS copy, and that copy is replaced, not
    // added to, since the ARRIVAL count stays at `picks`.
    write_ini(css_ini("1"));
    const CliRun both = run(cli::run_phases, {"save", arr, "--event", "demo'1"});
    ASSERT_EQ(both.status, cli::kExitOk) << both.err;
    EXPECT_NE(both.out.find("in the main database and in the CSS 3.0 database"), std::string::npos) << both.out;
    EXPECT_EQ(count("select count(*) from ARRIVAL", &css), picks);

    // Without ASSOC every CSS write fails. save-css then reports that the event was not stored,
    // and a save with SAVETOCSSDB=1 fails as a whole with a CSS write error.
    css.execute("drop table ASSOC");
    const CliRun broken = run(cli::run_phases, {"save-css", "demo'1"});
    EXPECT_EQ(broken.status, cli::kExitFailure);
    EXPECT_EQ(broken.out, "");
    EXPECT_NE(broken.err.find("was not stored in the CSS 3.0 database"), std::string::npos) << broken.err;
    const CliRun broken_save = run(cli::run_phases, {"save", arr, "--event", "demo'1"});
    EXPECT_EQ(broken_save.status, cli::kExitFailure);
    EXPECT_NE(broken_save.err.find("DB write error CSS 3.0"), std::string::npos) << broken_save.err;
    EXPECT_EQ(broken_save.out, "");
}

}  // namespace
}  // namespace kro::test
