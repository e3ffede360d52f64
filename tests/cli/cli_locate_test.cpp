// kro-cli locate with the stations of the main database and the
// travel-time folder of the configuration.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>

#include "cli/commands_location.hpp"
#include "cli_db_test_support.hpp"

namespace kro::test {
namespace {

const std::string kDemo = std::string(KRO_SOURCE_DIR) + "/demo";

// The text after a label of the hypocentre block ("latitude      47.5 deg").
std::string value_of(const std::string& out, const std::string& label) {
    for (std::string::size_type at = 0; at < out.size();) {
        const std::string::size_type end = std::min(out.find('\n', at), out.size());
        const std::string line = out.substr(at, end - at);
        if (line.rfind(label + "  ", 0) == 0) return line.substr(line.find_first_not_of(' ', label.size()));
        at = end + 1;
    }
    return {};
}

class CliLocate : public CliDbTest {
protected:
    void SetUp() override {
        CliDbTest::SetUp();
        if (IsSkipped()) return;
        write_ini("[GODOGRAPH]\nN#=0\nDIR0=" + kDemo + "/tables\n");
    }

    // The demo stations (STA LAT LON ELEV_KM CHANNELS...) as SITE rows with
    // their channels, but for `left_out`; all at (`lat`, `lon`) when given.
    void add_demo_stations_but(const std::string& left_out, std::optional<double> lat = {},
                               std::optional<double> lon = {}) {
        std::ifstream in(kDemo + "/event/stations.txt");
        for (std::string line; std::getline(in, line);) {
            if (line.empty() || line[0] == '#') continue;
            std::istringstream fields(line);
            std::string sta;
            double sta_lat = 0, sta_lon = 0, elev = 0;
            fields >> sta >> sta_lat >> sta_lon >> elev;
            if (sta == left_out) continue;
            std::vector<std::string> channels;
            for (std::string chan; fields >> chan;) channels.push_back(chan);
            add_station(sta, lat.value_or(sta_lat), lon.value_or(sta_lon), elev, channels, 100.0);
        }
    }
    void add_demo_stations() { add_demo_stations_but(""); }
    void add_demo_stations_at(double lat, double lon) { add_demo_stations_but("", lat, lon); }
};

// The demo event lies at 47.50 N, 11.00 E, 10 km (kro-cli demo event); its
// picks are the first arrivals of the demo's layered crust (Pg near, Pn far).
TEST_F(CliLocate, DemoEventWithTheDatabaseStations) {
    add_demo_stations();
    for (const char* method : {"gradient", "svd"}) {
        const CliRun r = run(cli::run_locate, {kDemo + "/event/demo.arr", "--method", method});
        ASSERT_EQ(r.status, cli::kExitOk) << method << ": " << r.err;
        double lat = 0, lon = 0, depth = 0;
        ASSERT_EQ(std::sscanf(value_of(r.out, "latitude").c_str(), "%lf deg", &lat), 1) << r.out;
        ASSERT_EQ(std::sscanf(value_of(r.out, "longitude").c_str(), "%lf deg", &lon), 1) << r.out;
        ASSERT_EQ(std::sscanf(value_of(r.out, "depth").c_str(), "%lf km", &depth), 1) << r.out;
        EXPECT_EQ(value_of(r.out, "origin time").substr(0, 20), "2021-06-12 03:17:41.") << r.out;
        EXPECT_NE(value_of(r.out, "azimuthal gap").find(" deg (13 stations, 26 picks)"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("-0.0\n"), std::string::npos) << r.out;  // an azimuth due north
        EXPECT_NEAR(lat, 47.50, 0.027) << method;  // 3 km
        EXPECT_NEAR(lon, 11.00, 0.04) << method;   // 3 km at 47.5 N
        EXPECT_NEAR(depth, 10.0, 3.0) << method;
        // Residual, distance in degrees and km, azimuth from the epicentre.
        const std::string::size_type zugs = r.out.find("\nZUGS    Pg ");
        ASSERT_NE(zugs, std::string::npos) << r.out;
        double residual = 0, degrees = 0, km = 0, azimuth = 0;
        ASSERT_EQ(std::sscanf(r.out.c_str() + zugs, "\nZUGS Pg %lf %lf %lf %lf", &residual, &degrees, &km, &azimuth), 4);
        EXPECT_NEAR(km, degrees * 111.195, 0.1);
        EXPECT_NEAR(degrees, 0.080, 0.03);  // ZUGS at 47.42 N 10.98 E, 9 km south of the epicentre
        EXPECT_NEAR(azimuth, 190.0, 15.0);
        EXPECT_NE(r.out.find("\nBUG     Sn "), std::string::npos) << r.out;
    }
}

// Each failure exits with status 1, says why, and prints no hypocentre.
TEST_F(CliLocate, Problems) {
    const std::string arr = kDemo + "/event/demo.arr";
    const struct {
        std::string name;
        bool stations;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {"empty station table", false, {arr}, "The station table (SITE) of the main database is empty"},
        {"unreachable database", true, {arr, "ODBC=KRO_NO_SUCH_SOURCE"}, "Cannot open the main database"},
        {"no tables in the folder", true, {arr, "--tables", folder.file("none")}, "No included picks to locate"},
        {"picks of unknown stations", false, {arr},
         "line(s) name a station, channel or phase that is not known\nNothing was located"},
        {"one unknown station", false, {arr}, "2 line(s) name a station, channel or phase that is not known"},
        {"a station twice", false, {arr}, "Station FUR appears more than once in the station table"},
        {"a station at latitude 95", false, {arr}, "Station FUR has no valid coordinates (latitude 95.0000"},
        {"all stations at one place", false, {arr}, "The picks come from 1 distinct station position(s)"},
        {"start below the regional tables", true, {arr, "--start", "47", "11", "100"},
         "The start depth 100 km lies outside the depths the travel-time curves of the picked phases cover"},
    };
    for (const auto& c : cases) {
        prepare(SchemaKind::Main);
        if (c.stations) add_demo_stations();
        if (c.name == "picks of unknown stations") add_station("OTHER", 40.0, 20.0, 0.0, {"BHZ"}, 100.0);
        if (c.name == "one unknown station") add_demo_stations_but("BUG");
        if (c.name == "a station twice") {
            add_demo_stations();
            add_station("FUR", 48.0, 11.0, 0.5, {"HHZ", "HHN", "HHE"}, 100.0);
        }
        if (c.name == "a station at latitude 95") {
            add_demo_stations_but("FUR");
            add_station("FUR", 95.0, 11.0, 0.5, {"HHZ", "HHN", "HHE"}, 100.0);
        }
        if (c.name == "all stations at one place") add_demo_stations_at(47.0, 11.0);
        const CliRun r = run(cli::run_locate, c.args);
        EXPECT_EQ(r.status, cli::kExitFailure) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

}  // namespace
}  // namespace kro::test
