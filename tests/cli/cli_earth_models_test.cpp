// kro-cli tt --model, tables make and models, called in-process with a
// pretend executable in a private folder (its program folder, whose
// "models" folder holds the models).
//
// The suites EarthModelCommands* check arguments, folders and refusals that
// come before a model is read. The suite ModelTravelTimes needs the model
// reader and the tau-p engine: it computes on a model of constant P
// velocity 8 km/s down to the core at 2891 km, where P rays are straight
// chords: at distance D from a surface source the time is
// 2 R sin(D/2) / v, the ray parameter R cos(D/2) / v s/rad, and takeoff
// and incidence are both 90 - D/2 degrees from the vertical.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>

#include "../core/test_support.hpp"
#include "cli/cli.hpp"
#include "cli/commands_earth_models.hpp"
#include "core/messenger.hpp"
#include "location/travel_time_tables.hpp"

namespace kro::test {
namespace {

// Drives the earth-model commands in-process and checks exit status, stdout and stderr, which
// EarthModelCommands::run captures for each call. Each test gets a fresh TempFolder that acts as
// the program folder, so the models and KRO.INI written into it are what the commands see. The
// refusal tests feed a table of cases through one loop and check that stdout stays empty and that
// the output folder is not created, or that what already stood there is unchanged.
// ModelTravelTimes uses the same fixture and compares printed numbers with chord(), within
// tolerances of 0.5 s, 0.05 s/deg and 0.5 degrees. The constant below is a .tvel model: two header
// lines, then rows that start with a depth in km. The depths 2891 and 5150 each appear twice,
// which puts a step in the other columns while the second column stays at 8.
constexpr const char* kConstantModel =
    "constant P velocity over the core\n"
    "no crust\n"
    "0.0    8.0 4.5  3.3\n"
    "2891.0 8.0 4.5  3.3\n"
    "2891.0 8.0 0.0 10.0\n"
    "5150.0 8.0 0.0 10.0\n"
    "5150.0 8.0 3.5 12.0\n"
    "6371.0 8.0 3.5 12.0\n";
constexpr const char* kConstantNdModel =
    "0.0    8.0 4.5  3.3\n"
    "2891.0 8.0 4.5  3.3\n"
    "outer-core\n"
    "2891.0 8.0 0.0 10.0\n"
    "5150.0 8.0 0.0 10.0\n"
    "inner-core\n"
    "5150.0 8.0 3.5 12.0\n"
    "6371.0 8.0 3.5 12.0\n";

// Status starts at -1 and stays there when no command matches the name given to run.
struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

class EarthModelCommands : public ::testing::Test {
protected:
    // Fresh streams and a fresh messenger for each call keep one run's output out of the next. The
    // executable path points into the temp folder, so the command looks for its models in
    // folder/models.
    CliRun run(const std::string& command, const std::vector<std::string>& args) {
        std::ostringstream out, err;
        RecordingMessenger messages;
        cli::Env env{out, err, messages, folder.file("kro-cli")};
        CliRun result;
        // Every command is scanned, and status is set only inside a match, so a misspelled command
        // name shows up as status -1.
        for (const cli::Command& c : cli::commands())
            if (c.name == command) result.status = c.run(args, env);
        result.out = out.str();
        result.err = err.str();
        return result;
    }

    std::string models() const { return folder.file("models"); }
    // Writes the constant model under the given file name. The stem of that name is what --model
    // NAME matches.
    void add_model(const std::string& file) { write_file(models() + "/" + file, kConstantModel); }

    TempFolder folder;
};

// The text of `run` shown when a check fails.
std::string shown(const CliRun& r) {
    // Puts status, stdout and stderr into one text, so a failed expectation shows the whole run.
    return "status " + std::to_string(r.status) + "\nout:\n" + r.out + "err:\n" + r.err;
}

// ---- Arguments: status 2, the reason on stderr, nothing on stdout.

TEST_F(EarthModelCommands, TtModelRefusesArgumentsWithTheReason) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    const std::vector<std::string> m{"--model", "constant"};
    const auto with = [&m](std::vector<std::string> more) {
        more.insert(more.begin(), m.begin(), m.end());
        return more;
    };
    // The model "constant" is never added in this test. A usage status of 2, rather than the
    // failure status that a missing model gives, therefore shows that arguments are checked before
    // any model is looked up. The match is a substring search: the first case checks the whole
    // usage line, the later ones only its start.
    const Case cases[] = {
        {with({"--depth", "10"}), "usage: kro-cli tt --model NAME --depth KM --distance DEG"},
        {with({"--distance", "30"}), "usage: kro-cli tt --model"},
        {with({"--depth", "ten", "--distance", "30"}), "usage: kro-cli tt --model"},
        {with({"--depth", "10", "--distance", "30", "P"}), "usage: kro-cli tt --model"},
        {with({"--depth", "10", "--distance", "30", "--tables", "t"}), "usage: kro-cli tt --model"},
        {with({"--depth", "10", "--distance", "30", "--phases"}), "usage: kro-cli tt --model"},
        {with({"--depth", "-1", "--distance", "30"}), "--depth takes a depth of 0 km or more"},
        {with({"--depth", "nan", "--distance", "30"}), "--depth takes a depth of 0 km or more"},
        {with({"--depth", "10", "--distance", "181"}), "--distance takes degrees from 0 to 180"},
        {with({"--depth", "10", "--distance", "-0.5"}), "--distance takes degrees from 0 to 180"},
        {with({"--depth", "10", "--distance", "nan"}), "--distance takes degrees from 0 to 180"},
        {with({"--depth", "10", "--distance", "30", "--phases", "P,,S"}), "'P,,S' holds an empty one"},
        {with({"--depth", "10", "--distance", "30", "--phases", "P,"}), "'P,' holds an empty one"},
        {with({"--depth", "10", "--distance", "30", "--phases", "P,S,P"}), "--phases names P twice"},
    };
    for (const Case& c : cases) {
        const CliRun r = run("tt", c.args);
        // The reason printed first makes it clear which case in the table failed.
        EXPECT_EQ(r.status, cli::kExitUsage) << c.reason << "\n" << shown(r);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << shown(r);
        EXPECT_EQ(r.out, "") << c.reason;
    }
}

TEST_F(EarthModelCommands, TablesMakeRefusesArgumentsAndWritesNothing) {
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // This folder is never created, so the existence check after each case shows that a refusal
    // happens before anything is written.
    const std::string out = folder.file("set");
    const auto make = [&out](std::vector<std::string> more) {
        std::vector<std::string> args{"make", "--model", "constant", "--out", out};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    // The first two cases lack the make subcommand or misspell it. Later ones cover ranges such as
    // 0:10:3, where 10 is not a whole number of steps of 3, and 0:180:0.001, which gives 180000
    // steps.
    const Case cases[] = {
        {{"--model", "constant", "--out", out}, "usage: kro-cli tables make"},
        {{"build", "--model", "constant", "--out", out}, "usage: kro-cli tables make"},
        {{"make", "--model", "constant"}, "usage: kro-cli tables make"},
        {{"make", "--out", out}, "usage: kro-cli tables make"},
        {make({"--depths"}), "usage: kro-cli tables make"},
        {make({"extra"}), "usage: kro-cli tables make"},
        {make({"--depths", "0:700"}), "--depths takes FROM:TO:STEP, three numbers (as 0:700:5), not '0:700'"},
        {make({"--depths", "0:700:5:1"}), "--depths takes FROM:TO:STEP"},
        {make({"--depths", "a:700:5"}), "--depths takes FROM:TO:STEP"},
        {make({"--distances", "0:180:"}), "--distances takes FROM:TO:STEP, three numbers (as 0:180:0.5)"},
        {make({"--depths", "0:700:0"}), "--depths 0:700:0: STEP must be at least 0.001"},
        {make({"--depths", "700:0:5"}), "--depths 700:0:5: TO must lie above FROM"},
        {make({"--depths", "-10:100:10"}), "--depths -10:100:10: The range must lie within 0 to 6371"},
        {make({"--distances", "0:190:1"}), "--distances 0:190:1: The range must lie within 0 to 180"},
        {make({"--distances", "0:10:3"}), "--distances 0:10:3: TO - FROM must be a whole number of steps"},
        {make({"--distances", "0:180:0.001"}), "--distances 0:180:0.001: The range holds more than"},
        {make({"--distances", "0:nan:1"}), "must be finite numbers"},
        {make({"--phases", "P,,S"}), "'P,,S' holds an empty one"},
        {make({"--phases", "S,S"}), "--phases names S twice"},
    };
    for (const Case& c : cases) {
        const CliRun r = run("tables", c.args);
        EXPECT_EQ(r.status, cli::kExitUsage) << c.reason << "\n" << shown(r);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << shown(r);
        EXPECT_EQ(r.out, "") << c.reason;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.reason;
    }
}

// ---- The output folder is checked before the model is read: status 1,
// and what stood there stays.

TEST_F(EarthModelCommands, TablesMakeRefusesAnOutputItMayNotWrite) {
    // The captureless lambdas in the table convert to the plain function pointer in prepare.
    struct Case {
        const char* name;
        const char* out;
        void (*prepare)(const TempFolder&);
        const char* reason;
    };
    // The cases are: a plain file in place of the folder, a parent folder that does not exist, a
    // folder holding a user file under a curve's name, and a phaselist whose entry is a relative
    // path.
    const Case cases[] = {
        {"a file", "file", [](const TempFolder& f) { write_file(f.file("file"), "data\n"); },
         "exists and is not a folder"},
        {"in a missing folder", "missing/set", [](const TempFolder&) {}, "does not exist"},
        {"notes under a curve name", "set", [](const TempFolder& f) { write_file(f.file("set/P"), "my notes\n"); },
         "is no travel-time curve file"},
        {"a phaselist leading out of the folder", "set",
         [](const TempFolder& f) { write_file(f.file("set/phaselist"), "P ../P\n"); }, "no plain file name"},
    };
    for (const Case& c : cases) {
        // Each case gets its own scratch folder, so the files prepared for one case cannot affect
        // the next.
        TempFolder scratch;
        c.prepare(scratch);
        // Lists every entry under scratch, with each regular file's contents appended, and sorts
        // the list because directory iteration order is unspecified. Equal lists before and after
        // the run show that nothing was added, changed or removed.
        const auto before = [&scratch] {
            std::vector<std::string> found;
            for (const auto& e : std::filesystem::recursive_directory_iterator(scratch.path()))
                found.push_back(e.path().string() + (e.is_regular_file() ? "=" + read_file(e.path().string()) : ""));
            std::sort(found.begin(), found.end());
            return found;
        };
        const auto kept = before();
        // No model file exists here, so a failure that names the folder problem, and not the
        // missing model, shows the folder is checked first.
        const CliRun r = run("tables", {"make", "--model", "constant", "--phases", "P", "--out", scratch.file(c.out)});
        EXPECT_EQ(r.status, cli::kExitFailure) << c.name << "\n" << shown(r);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << c.name << "\n" << shown(r);
        EXPECT_EQ(r.out, "") << c.name;
        EXPECT_EQ(before(), kept) << c.name;
    }
}

// A missing model gives failure status for both commands, the error names the model, and tables
// make leaves no output folder behind.
TEST_F(EarthModelCommands, AModelThatIsNotThereGivesNoResult) {
    const CliRun tt = run("tt", {"--model", "nosuch", "--depth", "10", "--distance", "30"});
    EXPECT_EQ(tt.status, cli::kExitFailure) << shown(tt);
    EXPECT_NE(tt.err.find("nosuch"), std::string::npos) << shown(tt);
    EXPECT_EQ(tt.out, "");

    const std::string out = folder.file("set");
    const CliRun make = run("tables", {"make", "--model", "nosuch", "--out", out, "--phases", "P"});
    EXPECT_EQ(make.status, cli::kExitFailure) << shown(make);
    EXPECT_NE(make.err.find("nosuch"), std::string::npos) << shown(make);
    EXPECT_EQ(make.out, "");
    EXPECT_FALSE(std::filesystem::exists(out));
}

// Three states: no models folder is a failure, an empty folder is success with a note on stderr,
// and an extra argument is a usage error whose stderr is exactly the usage line.
TEST_F(EarthModelCommands, ModelsTellsAMissingOrEmptyFolder) {
    const CliRun missing = run("models", {});
    EXPECT_EQ(missing.status, cli::kExitFailure) << shown(missing);
    EXPECT_NE(missing.err.find("models\" does not exist"), std::string::npos) << shown(missing);
    EXPECT_EQ(missing.out, "");

    std::filesystem::create_directories(models());
    const CliRun empty = run("models", {});
    EXPECT_EQ(empty.status, cli::kExitOk) << shown(empty);
    EXPECT_NE(empty.err.find("holds no model"), std::string::npos) << shown(empty);
    EXPECT_EQ(empty.out, "");

    const CliRun usage = run("models", {"extra"});
    EXPECT_EQ(usage.status, cli::kExitUsage) << shown(usage);
    EXPECT_EQ(usage.err, "usage: kro-cli models\n");
}

// ---- With the model reader and the tau-p engine.

class ModelTravelTimes : public EarthModelCommands {};

// Expected values for a straight P ray from a surface source. angle stands for both takeoff and
// incidence, which are equal on a chord.
struct Chord {
    double time, ray_parameter, angle;
};
// The ray parameter is converted to seconds per degree. For 30 degrees: half is 0.2618 rad, time
// is 2 * 6371 * 0.2588 / 8 = 412.2 s, p is 6371 * 0.9659 / 8 = 769.2 s/rad, or 13.43 s/deg, and
// angle is 75.
Chord chord(double distance_deg) {
    const double half = distance_deg / 2.0 * std::numbers::pi / 180.0;
    return {2.0 * 6371.0 * std::sin(half) / 8.0, 6371.0 * std::cos(half) / 8.0 * std::numbers::pi / 180.0,
            90.0 - distance_deg / 2.0};
}

// The numbers of the first output line after the two header lines that
// names `phase`; empty when there is none.
std::vector<double> line_of(const std::string& out, const std::string& phase) {
    // Lines that do not parse as distance, depth, name and four numbers are passed over. The phase
    // name is dropped from the result, so index 2 is the travel time.
    std::istringstream lines(out);
    std::string line;
    for (int i = 0; std::getline(lines, line); ++i) {
        if (i < 2) continue;
        std::istringstream words(line);
        double distance = 0, depth = 0, time = 0, p = 0, takeoff = 0, incidence = 0;
        std::string name;
        if (words >> distance >> depth >> name >> time >> p >> takeoff >> incidence && name == phase)
            return {distance, depth, time, p, takeoff, incidence};
    }
    return {};
}

// The same model is reached once by its file path and once by its bare name, and both must give
// the same arrival.
TEST_F(ModelTravelTimes, TtPrintsTheArrivalOfAModelFileAndOfAModelByName) {
    add_model("constant.tvel");
    const Chord expected = chord(30.0);
    for (const std::string& model : {models() + "/constant.tvel", std::string("constant")}) {
        const CliRun r = run("tt", {"--model", model, "--depth", "0", "--distance", "30", "--phases", "P"});
        ASSERT_EQ(r.status, cli::kExitOk) << model << "\n" << shown(r);
        EXPECT_EQ(r.out.substr(0, r.out.find('\n')),
                  "Distance   Depth   Phase        Travel  Ray Param  Takeoff  Incident");
        const std::vector<double> v = line_of(r.out, "P");
        ASSERT_EQ(v.size(), 6u) << shown(r);
        // Exact equality holds because the printed 30 and 0 parse back to exactly those doubles.
        EXPECT_EQ(v[0], 30.0);
        EXPECT_EQ(v[1], 0.0);
        EXPECT_NEAR(v[2], expected.time, 0.5) << shown(r);
        EXPECT_NEAR(v[3], expected.ray_parameter, 0.05) << shown(r);
        EXPECT_NEAR(v[4], expected.angle, 0.5) << shown(r);
        EXPECT_NEAR(v[5], expected.angle, 0.5) << shown(r);
    }
}

// With no --phases, P must be among the standard phases printed. If it is not, .at throws on the
// empty result and the test fails.
TEST_F(ModelTravelTimes, TtWithoutPhasesListsTheStandardOnes) {
    add_model("constant.tvel");
    const CliRun r = run("tt", {"--model", "constant", "--depth", "0", "--distance", "30"});
    ASSERT_EQ(r.status, cli::kExitOk) << shown(r);
    EXPECT_NEAR(line_of(r.out, "P").at(2), chord(30.0).time, 0.5) << shown(r);
}

// Cases: a distance inside the core shadow, an unknown phase name, and a source at 3000 km, which
// is below the core boundary at 2891 km.
TEST_F(ModelTravelTimes, TtRefusesWhatGivesNoArrival) {
    add_model("constant.tvel");
    struct Case {
        std::vector<std::string> args;
        const char* reason;
    };
    // P rays of a surface source graze the core at 2 acos(3480 / 6371) = 113.8 degrees.
    const Case cases[] = {
        {{"--depth", "0", "--distance", "120", "--phases", "P"},
         "None of the phases P arrives at 120 degrees from 0 km depth in the model constant"},
        {{"--depth", "0", "--distance", "30", "--phases", "Xyz"}, "Xyz"},
        {{"--depth", "3000", "--distance", "30", "--phases", "P"}, ""},
    };
    // The empty reason of the third case matches any stderr. The emptiness check below is what
    // makes that case demand a message.
    for (const Case& c : cases) {
        std::vector<std::string> args{"--model", "constant"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CliRun r = run("tt", args);
        EXPECT_EQ(r.status, cli::kExitFailure) << c.reason << "\n" << shown(r);
        EXPECT_NE(r.err.find(c.reason), std::string::npos) << shown(r);
        EXPECT_FALSE(r.err.empty());
        EXPECT_EQ(r.out, "") << c.reason;
    }
}

// 0:100:50 gives depths 0, 50 and 100, and 0:60:30 gives distances 0, 30 and 60, which is why the
// summary reports three of each.
TEST_F(ModelTravelTimes, TablesMakeWritesASetThatTtReads) {
    add_model("constant.tvel");
    const std::string out = folder.file("set");
    const CliRun r = run("tables", {"make", "--model", "constant", "--phases", "P,S", "--depths", "0:100:50",
                                    "--distances", "0:60:30", "--out", out});
    ASSERT_EQ(r.status, cli::kExitOk) << shown(r);
    EXPECT_EQ(r.out, "wrote the travel-time table set of the model constant to " + out +
                         "\nphases     2: P (P), S (S), listed in phaselist\n"
                         "depths     3 from 0 to 100 km\ndistances  3 from 0 to 60 degrees\n");
    TravelTimeTables tables;
    // travel_time takes the phase index, then depth, then distance.
    tables.load(out);
    EXPECT_TRUE(tables.problems.empty()) << tables.problems.front();
    EXPECT_NEAR(tables.travel_time(tables.names.phase_index("P"), 0, 30), chord(30.0).time, 0.5);
    // Above its source the P curve holds the wave that leaves upward.
    EXPECT_NEAR(tables.travel_time(tables.names.phase_index("P"), 100, 0), 100.0 / 8.0, 0.01);
    EXPECT_TRUE(tables.names.curve_available(tables.names.phase_index("S")));

    // Reading the written set back through tt at 30 degrees from depth 0 should give the chord
    // time of 412.2 s, hence the expected prefix.
    const CliRun tt = run("tt", {"--tables", out, "P", "30", "0"});
    EXPECT_EQ(tt.status, cli::kExitOk) << shown(tt);
    EXPECT_EQ(tt.out.rfind("412.", 0), 0u) << shown(tt);
}

TEST_F(ModelTravelTimes, TablesMakeRefusesSourcesInTheCore) {
    add_model("constant.tvel");
    const std::string out = folder.file("set");
    // The range 0:3000:100 reaches past 2891 km, so the whole request is refused and no folder is
    // written.
    const CliRun r = run("tables", {"make", "--model", "constant", "--phases", "P", "--depths", "0:3000:100",
                                    "--distances", "0:60:30", "--out", out});
    EXPECT_EQ(r.status, cli::kExitFailure) << shown(r);
    EXPECT_NE(r.err.find("must lie above its core-mantle boundary at 2891 km"), std::string::npos) << shown(r);
    EXPECT_EQ(r.out, "");
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The listing shows model names without their extensions, skips files that are not models, and
// prints a before b even though b was added first.
TEST_F(ModelTravelTimes, ModelsListsTheModelFilesByName) {
    add_model("b.tvel");
    write_file(models() + "/a.nd", kConstantNdModel);
    write_file(models() + "/readme.txt", "not a model\n");
    const CliRun r = run("models", {});
    EXPECT_EQ(r.status, cli::kExitOk) << shown(r);
    EXPECT_EQ(r.out, "a\nb\n");
}

// The starting KRO.INI has CRLF line ends and one entry, numbered 0. Registering adds entry 1,
// raises Total# to 2 and keeps the existing lines.
TEST_F(EarthModelCommands, TablesRegisterAddsASetToKroIniOnce) {
    const std::string ini = folder.file("KRO.INI");
    write_file(ini, "[GODOGRAPH]\r\nTotal#=1\r\nN#=0\r\nNAME0=Demo tables\r\nDIR0=/demo/tables\r\n");
    const std::string set = folder.file("iasp91");
    // A set folder holding only a phaselist is enough for register to accept it.
    write_file(set + "/phaselist", "P P\n");
    const CliRun first = run("tables", {"register", "iasp91 (tau-p)", set});
    ASSERT_EQ(first.status, cli::kExitOk) << shown(first);
    EXPECT_EQ(first.out, "travel-time set 1: iasp91 (tau-p) (" + set + "), written into " + ini + "\n");
    const std::string written = read_file(ini);
    for (const std::string& line :
         std::vector<std::string>{"Total#=2", "N#=0", "NAME0=Demo tables", "NAME1=iasp91 (tau-p)", "DIR1=" + set})
        EXPECT_NE(written.find(line), std::string::npos) << line << " in\n" << written;

    // Registering the same folder again reports the entry that already holds it and leaves the
    // file byte for byte as it was.
    const CliRun again = run("tables", {"register", "iasp91 (tau-p)", set});
    ASSERT_EQ(again.status, cli::kExitOk) << shown(again);
    EXPECT_EQ(again.out, "travel-time set 1 already holds " + set + "\n");
    EXPECT_EQ(read_file(ini), written);

    // Refused cases: a folder that does not exist, an empty name, and a name containing a line
    // break. Each fails, prints nothing and leaves KRO.INI unchanged.
    for (const std::vector<std::string>& refused : {std::vector<std::string>{"register", "none", folder.file("none")},
                                                   {"register", "", set},
                                                   {"register", "two\nlines", set}}) {
        const CliRun r = run("tables", refused);
        EXPECT_EQ(r.status, cli::kExitFailure) << shown(r);
        EXPECT_TRUE(r.out.empty()) << shown(r);
        EXPECT_EQ(read_file(ini), written);
    }
}

}  // namespace
}  // namespace kro::test
