// kro-cli phases: the demo picks saved to, shown from and exported out of
// the main database.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/commands_phases.hpp"
#include "cli_db_test_support.hpp"

namespace kro::test {
namespace {

const std::string kDemo = std::string(KRO_SOURCE_DIR) + "/demo";

std::vector<std::string> lines_of(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class CliPhases : public CliDbTest {
protected:
    void SetUp() override {
        CliDbTest::SetUp();
        if (IsSkipped()) return;
        write_ini("[GODOGRAPH]\nN#=0\nDIR0=" + kDemo + "/tables\n[DATABASE]\nSAVETOCSSDB=0\n");
        std::ifstream in(kDemo + "/event/stations.txt");
        for (std::string line; std::getline(in, line);) {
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
    long count(const std::string& sql) {
        Statement s(main);
        s.execute(sql);
        return s.fetch() ? s.integer(1).value_or(-1) : -1;
    }
};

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
    for (std::size_t i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i].substr(0, 206), demo_lines[i].substr(0, 206)) << "all but the load date, line " << i;
}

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
    EXPECT_EQ(count("select count(*) from ORIGIN"), 0) << "a failed save writes nothing";
}

}  // namespace
}  // namespace kro::test
