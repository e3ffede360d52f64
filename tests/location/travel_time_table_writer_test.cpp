// Table sets written from computed arrivals and read back as the
// workstation reads a travel-time folder. The arrivals come from a fake
// engine kept here: P at 10 + 2 d + 0.5 z s everywhere, Pn beyond 2
// degrees only, PKIKP (no phase of the built-in table) with two branches
// of which the second is 5 s earlier.

#include "location/travel_time_table_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "../core/test_support.hpp"
#include "core/atomic_file.hpp"
#include "location/travel_time_tables.hpp"

namespace kro {
namespace {

using test::TempFolder;

// Linear in depth and distance: at 10 km and 3 degrees it gives 10 + 6 + 5 = 21 s.
double fake_time(double depth, double distance) { return 10.0 + 2.0 * distance + 0.5 * depth; }

// Appends this phase's arrivals to out; any name other than P, Pn and PKIKP fails with "no phase
// <name>", the text the failure cases look for.
Status fake_arrivals(double depth, double distance, const std::string& phase, std::vector<Arrival>& out) {
    // Every arrival carries the same three trailing constants; only phase, distance, depth and
    // time vary.
    const auto arrival = [&](double time) { out.push_back(Arrival{phase, distance, depth, time, 8.0, 30.0, 25.0}); };
    if (phase == "P")
        arrival(fake_time(depth, distance));
    else if (phase == "Pn") {
        // Strictly beyond 2 degrees, so Pn has no arrival at 0, 1 and 2 degrees of the grid.
        if (distance > 2.0) arrival(fake_time(depth, distance) - 1.0);
    } else if (phase == "PKIKP") {
        // The later branch is pushed first, so the writer must choose by time, not by order: the
        // curve has to hold 995 + d.
        arrival(1000.0 + distance);
        arrival(995.0 + distance);
    } else {
        return Status::failure("no phase " + phase);
    }
    return {};
}

// Three depths by five distances; by default it asks for all three fake phases.
TableSetRequest small_request(std::vector<std::string> phases = {"P", "Pn", "PKIKP"}) {
    TableSetRequest r;
    r.model_name = "fake";
    r.phases = std::move(phases);
    r.depths = {0, 10, 20};
    r.distances = {0, 1, 2, 3, 4};
    return r;
}

// Records the steps and stops before the row `stop_before` when given.
class RecordingProgress final : public Progress {
public:
    // With the default of -1 no done count matches, so the writer is never stopped.
    explicit RecordingProgress(int stop_before = -1) : stop_before_(stop_before) {}
    bool step(std::int64_t done, std::int64_t total, std::string_view what) override {
        steps.push_back(std::to_string(done) + "/" + std::to_string(total) + " " + std::string(what));
        // Returning false stops the writer; stop_before 1 stops it at the report of one row done,
        // the one announcing 10 km.
        return done != stop_before_;
    }
    std::vector<std::string> steps;

private:
    int stop_before_;
};

// Sorted file names directly in the folder, compared before and after to show nothing was added or
// removed.
std::vector<std::string> entries(const TempFolder& folder) {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.path()))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// ---- Axes

TEST(TableAxis, GivesEveryPointFromToInclusive) {
    struct Case {
        AxisRange range;
        std::vector<double> values;
    };
    // EXPECT_EQ compares doubles exactly, so the values must equal these decimal literals, not the
    // sums of repeated steps.
    const Case cases[] = {
        {{0, 10, 2.5}, {0, 2.5, 5, 7.5, 10}},
        {{0, 0.3, 0.1}, {0, 0.1, 0.2, 0.3}},  // 3 * 0.1 is 0.30000000000000004 unrounded
        {{33, 35, 1}, {33, 34, 35}},
        {{0, 0.002, 0.001}, {0, 0.001, 0.002}},
    };
    for (const Case& c : cases) {
        std::vector<double> values;
        // 0 and 180 are the bounds the range must lie within.
        ASSERT_TRUE(axis_values(c.range, 0, 180, values)) << c.range.from << ":" << c.range.to << ":" << c.range.step;
        EXPECT_EQ(values, c.values) << c.range.from << ":" << c.range.to << ":" << c.range.step;
    }
    std::vector<double> fine;
    // 0 to 180 by 0.1 gives 180 / 0.1 + 1 = 1801 points.
    ASSERT_TRUE(axis_values({0, 180, 0.1}, 0, 180, fine));
    ASSERT_EQ(fine.size(), 1801u);
    // Points deep in the axis must still be the exact decimals 0.3 and 179.9, with no error
    // carried over from earlier steps.
    EXPECT_EQ(fine[3], 0.3);
    EXPECT_EQ(fine[1799], 179.9);
    EXPECT_EQ(fine.back(), 180.0);
}

TEST(TableAxis, RefusesRangesThatGiveNoTableWithTheReason) {
    struct Case {
        AxisRange range;
        const char* reason;
    };
    const Case cases[] = {
        {{0, 10, 0}, "STEP must be at least 0.001"},
        {{0, 10, -1}, "STEP must be at least 0.001"},
        {{0, 10, 0.0001}, "STEP must be at least 0.001"},
        {{10, 0, 1}, "TO must lie above FROM"},
        {{5, 5, 1}, "TO must lie above FROM"},
        {{0, 10, 3}, "TO - FROM must be a whole number of steps"},
        {{-5, 10, 5}, "The range must lie within 0 to 180"},
        {{0, 190, 10}, "The range must lie within 0 to 180"},
        {{0, 180, 0.01}, "more than 10000 points"},
        {{NAN, 10, 1}, "must be finite numbers"},
        {{0, INFINITY, 1}, "must be finite numbers"},
        {{0, 10, NAN}, "must be finite numbers"},
    };
    for (const Case& c : cases) {
        // Prefilled so that the refusal is seen to empty the output.
        std::vector<double> values{1.0};
        const Status s = axis_values(c.range, 0, 180, values);
        // A Status reads as false when it holds a failure.
        EXPECT_FALSE(s) << c.reason;
        EXPECT_NE(s.message().find(c.reason), std::string::npos) << s.message();
        EXPECT_TRUE(values.empty()) << c.reason;
    }
}

// ---- Writing and reading back

TEST(TableSetWriter, WritesCurvesThatTheTablesReadBack) {
    TempFolder folder;
    TableSetPlan plan;
    // The plan is optional; when given, it receives the curve names and the folder the set goes
    // to.
    ASSERT_TRUE(write_table_set(folder.path().string(), small_request(), fake_arrivals, nullptr, &plan));
    // Curve names follow the requested order; Pn gets the file name P_n.
    EXPECT_EQ(plan.curve_names, (std::vector<std::string>{"P", "P_n", "PKIKP"}));
    // The four entries are the three curves and the phaselist, sorted byte-wise.
    EXPECT_EQ(entries(folder), (std::vector<std::string>{"P", "PKIKP", "P_n", "phaselist"}));

    TravelTimeTables tables;
    tables.load(folder.path().string());
    EXPECT_TRUE(tables.problems.empty()) << tables.problems.front();
    const int p = tables.names.phase_index("P");
    const int pn = tables.names.phase_index("Pn");
    const int pkikp = tables.names.phase_index("PKIKP");
    ASSERT_GE(pkikp, 0);
    // All three requested phases are offered for inclusion by the loaded tables.
    for (const int i : {p, pn, pkikp}) EXPECT_TRUE(tables.names.may_include(i)) << tables.names.phase_name(i);
    for (const double z : {0.0, 10.0, 20.0})
        for (const double d : {0.0, 1.0, 2.0, 3.0, 4.0}) {
            // P reads back at every grid point within a millisecond.
            EXPECT_NEAR(tables.travel_time(p, z, d), fake_time(z, d), 1e-3) << z << " km " << d << " deg";
            // The earlier of the two branches.
            EXPECT_NEAR(tables.travel_time(pkikp, z, d), 995.0 + d, 1e-3) << z << " km " << d << " deg";
        }
    // Pn: -1 where it has no arrival, its times where it has.
    EXPECT_EQ(tables.travel_time(pn, 10, 1), -1.0);
    // Exactly at 2 degrees Pn still has none, since the fake engine requires more than 2.
    EXPECT_EQ(tables.travel_time(pn, 10, 2), -1.0);
    EXPECT_NEAR(tables.travel_time(pn, 10, 3), fake_time(10, 3) - 1.0, 1e-3);
    EXPECT_NEAR(tables.travel_time(pn, 20, 4), fake_time(20, 4) - 1.0, 1e-3);
    // The built-in phases stay nameable, without a curve.
    const int sg = tables.names.phase_index("Sg");
    ASSERT_GE(sg, 0);
    // Its curve name follows the same underscore form as P_n, though no file exists for it.
    EXPECT_EQ(tables.names.curve_name(sg), "S_g");
    EXPECT_FALSE(tables.names.curve_available(sg));
}

TEST(TableSetWriter, TitleLineNamesPhaseModelAndFirstArrival) {
    TempFolder folder;
    TableSetRequest request = small_request({"P"});
    // A line break in the model name must not split the title: it comes out as '?'.
    request.model_name = "two\nlines";
    ASSERT_TRUE(write_table_set(folder.path().string(), request, fake_arrivals, nullptr));
    const std::string text = test::read_file(folder.file("P"));
    EXPECT_EQ(
        text.substr(0, text.find('\n')),
        "P travel times (s) of the model two?lines: the first arrival (P or p) at each point, -1 where the phase has "
        "none");
}

TEST(TableSetWriter, CreatesAMissingFolderInAnExistingOne) {
    TempFolder folder;
    // The trailing slash is dropped: plan.folder names the folder without it.
    const std::string out = folder.file("set") + "/";
    TableSetPlan plan;
    ASSERT_TRUE(write_table_set(out, small_request({"P"}), fake_arrivals, nullptr, &plan));
    EXPECT_TRUE(plan.create_folder);
    EXPECT_EQ(plan.folder, folder.file("set"));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.file("set/P")));
    EXPECT_TRUE(std::filesystem::is_regular_file(folder.file("set/phaselist")));
}

// The earlier phaselist already gives P the curve p_curve, so the writer reuses that name, appends
// only the new pair Pn P_n, and leaves SKS, its curve and unrelated files untouched.
TEST(TableSetWriter, ReplacesTheCurvesAndKeepsThePairsOfAnEarlierSet) {
    TempFolder folder;
    const std::string out = folder.path().string();
    test::write_file(folder.file("phaselist"), "P p_curve\nSKS SKS\n");
    test::write_file(folder.file("p_curve"), "old\n2\n0 10\n2\n0 1\n1 2\n3 4\n");
    test::write_file(folder.file("SKS"), "kept\n2\n0 10\n2\n0 1\n1 2\n3 4\n");
    test::write_file(folder.file("notes.txt"), "my notes\n");
    TableSetPlan plan;
    ASSERT_TRUE(write_table_set(out, small_request({"P", "Pn"}), fake_arrivals, nullptr, &plan));
    EXPECT_EQ(plan.curve_names, (std::vector<std::string>{"p_curve", "P_n"}));
    EXPECT_EQ(test::read_file(folder.file("phaselist")), "P p_curve\nSKS SKS\nPn P_n\n");
    EXPECT_EQ(test::read_file(folder.file("SKS")), "kept\n2\n0 10\n2\n0 1\n1 2\n3 4\n");
    EXPECT_EQ(test::read_file(folder.file("notes.txt")), "my notes\n");
    TravelTimeTables tables;
    tables.load(out);
    EXPECT_TRUE(tables.problems.empty());
    // P is read from the rewritten p_curve, not from the old one.
    EXPECT_NEAR(tables.travel_time(tables.names.phase_index("P"), 10, 3), fake_time(10, 3), 1e-3);
    // SKS stays usable from the kept file.
    EXPECT_TRUE(tables.names.may_include(tables.names.phase_index("SKS")));
}

// What stands under a name the set would write stops it before anything
// is written, and stays as it was.
TEST(TableSetWriter, RefusesToWriteOverWhatIsNoCurveOfTheSet) {
    struct Case {
        const char* name;
        void (*prepare)(const TempFolder&);
        const char* reason;
    };
    const Case cases[] = {
        {"a text file under a curve name", [](const TempFolder& f) { test::write_file(f.file("P_n"), "my notes\n"); },
         "is no travel-time curve file"},
        {"a folder under a curve name",
         [](const TempFolder& f) { std::filesystem::create_directories(f.file("P_n/inside")); }, "is no regular file"},
        {"a link to a curve",
         [](const TempFolder& f) {
             // A file with curve content behind a symlink is still refused, because the entry
             // itself is a link.
             test::write_file(f.file("elsewhere"), "t\n2\n0 1\n2\n0 1\n1 2\n3 4\n");
             std::filesystem::create_symlink(f.file("elsewhere"), f.file("P_n"));
         },
         "is no regular file"},
        {"a phaselist with a curve name outside the folder",
         [](const TempFolder& f) { test::write_file(f.file("phaselist"), "P ../P\n"); }, "no plain file name"},
        {"a phaselist that gives the curve to another phase",
         [](const TempFolder& f) { test::write_file(f.file("phaselist"), "Pn P_n\nPdiff P\n"); },
         "is also the curve of Pdiff"},
        {"a phaselist that is a folder",
         [](const TempFolder& f) { std::filesystem::create_directories(f.file("phaselist")); }, "is no regular file"},
    };
    // Each case gets a fresh folder so the cases cannot see each other's files.
    for (const Case& c : cases) {
        TempFolder folder;
        c.prepare(folder);
        const std::vector<std::string> before = entries(folder);
        bool asked = false;
        // Records whether any arrival was asked for, proving every check comes before the
        // computation.
        const PhaseArrivals watched = [&asked](double z, double d, const std::string& phase,
                                               std::vector<Arrival>& out) {
            asked = true;
            return fake_arrivals(z, d, phase, out);
        };
        const Status s = write_table_set(folder.path().string(), small_request({"P", "Pn"}), watched, nullptr);
        EXPECT_FALSE(s) << c.name;
        EXPECT_NE(s.message().find(c.reason), std::string::npos) << c.name << ": " << s.message();
        EXPECT_FALSE(asked) << c.name << ": the work began before the folder was checked";
        EXPECT_EQ(entries(folder), before) << c.name;
    }
}

TEST(TableSetWriter, RefusesAnOutputFolderThatIsAFileOrHasNoParent) {
    TempFolder folder;
    test::write_file(folder.file("file"), "data\n");
    // A regular file as the target is refused, and its content survives.
    const Status on_file = write_table_set(folder.file("file"), small_request(), fake_arrivals, nullptr);
    EXPECT_FALSE(on_file);
    EXPECT_NE(on_file.message().find("exists and is not a folder"), std::string::npos) << on_file.message();
    EXPECT_EQ(test::read_file(folder.file("file")), "data\n");

    // A single missing level is created, but not two: here the parent is missing and is not made
    // either.
    const Status no_parent = write_table_set(folder.file("missing/set"), small_request(), fake_arrivals, nullptr);
    EXPECT_FALSE(no_parent);
    EXPECT_NE(no_parent.message().find("does not exist"), std::string::npos) << no_parent.message();
    EXPECT_FALSE(std::filesystem::exists(folder.file("missing")));
}

TEST(TableSetWriter, RefusesRequestsThatGiveNoSet) {
    struct Case {
        const char* name;
        TableSetRequest request;
        const char* reason;
    };
    // One depth and an unordered distance axis cannot form a table.
    TableSetRequest one_depth = small_request();
    one_depth.depths = {0};
    TableSetRequest descending = small_request();
    descending.distances = {0, 2, 1};
    // "tx" is a mark of the pick list, "phaselist" collides with the list file, and "P_n" would
    // write over the curve that Pn is given.
    const Case cases[] = {
        {"no phase", small_request({}), "No phase"},
        {"an empty name", small_request({"P", ""}), "empty"},
        {"a blank in a name", small_request({"P P"}), "blank"},
        {"a name twice", small_request({"P", "Pn", "P"}), "asked for twice"},
        {"a mark", small_request({"tx"}), "mark of the pick list"},
        {"the phaselist's name", small_request({"phaselist"}), "no plain file name of a curve"},
        {"the curve name of another phase", small_request({"P_n"}), "is also the curve of Pn"},
        {"one depth", one_depth, "at least two depths"},
        {"descending distances", descending, "must ascend"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const Status s = write_table_set(folder.path().string(), c.request, fake_arrivals, nullptr);
        EXPECT_FALSE(s) << c.name;
        EXPECT_NE(s.message().find(c.reason), std::string::npos) << c.name << ": " << s.message();
        // Even in an existing folder a refused request leaves no file.
        EXPECT_TRUE(entries(folder).empty()) << c.name;
    }
}

TEST(TableSetWriter, RefusesASetTooLargeToHold) {
    TableSetRequest request = small_request({"P", "Pn"});
    // Two phases over kMaxAxisPoints depths and distances, ascending by 0.01; the refusal counts
    // the values, 200000000 here.
    request.depths.resize(kMaxAxisPoints);
    request.distances.resize(kMaxAxisPoints);
    for (int i = 0; i < kMaxAxisPoints; ++i)
        request.depths[static_cast<std::size_t>(i)] = request.distances[static_cast<std::size_t>(i)] = i * 0.01;
    TempFolder folder;
    const Status s = write_table_set(folder.path().string(), request, fake_arrivals, nullptr);
    EXPECT_FALSE(s);
    EXPECT_NE(s.message().find("200000000 values"), std::string::npos) << s.message();
}

// A failure of the engine, a time no curve can hold and a stop all leave
// the folder as it was, and say where.
TEST(TableSetWriter, WritesNothingWhenTheWorkFailsOrStops) {
    // Fails at one point only, after earlier points succeeded, so a failure in the middle of the
    // work must still leave nothing.
    const PhaseArrivals failing = [](double z, double d, const std::string& phase, std::vector<Arrival>& out) {
        if (z == 10 && d == 3) return Status::failure("the engine broke");
        return fake_arrivals(z, d, phase, out);
    };
    // Every point at 20 km gets a NaN time.
    const PhaseArrivals not_a_time = [](double z, double d, const std::string& phase, std::vector<Arrival>& out) {
        out.push_back(Arrival{phase, d, z, z == 20 ? NAN : 5.0, 8.0, 30.0, 25.0});
        return Status{};
    };
    // -1 is what a curve holds where a phase has none; a computed -1 at 4 degrees is refused as
    // well.
    const PhaseArrivals negative = [](double z, double d, const std::string& phase, std::vector<Arrival>& out) {
        out.push_back(Arrival{phase, d, z, d == 4 ? -1.0 : 5.0, 8.0, 30.0, 25.0});
        return Status{};
    };
    struct Case {
        const char* name;
        // A reference: the callables above outlive the case array.
        const PhaseArrivals& arrivals;
        std::vector<std::string> phases;
        const char* reason;
    };
    // Wrapped in a PhaseArrivals object so the reference member has one to bind to.
    const PhaseArrivals fake = fake_arrivals;
    const Case cases[] = {
        {"the engine fails", failing, {"P"}, "P at 10 km depth and 3 degrees: the engine broke; nothing was written"},
        {"an unknown phase", fake, {"P", "Xyz"}, "Xyz at 0 km depth and 0 degrees: no phase Xyz"},
        {"a time that is no number", not_a_time, {"P"}, "P at 20 km depth and 0 degrees: the travel time nan s"},
        {"a negative time", negative, {"P"}, "P at 0 km depth and 4 degrees: the travel time -1 s"},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        // The folder does not exist yet, and the check afterwards requires that a failure does not
        // create it either.
        const std::string out = folder.file("set");
        const Status s = write_table_set(out, small_request(c.phases), c.arrivals, nullptr);
        EXPECT_FALSE(s) << c.name;
        EXPECT_NE(s.message().find(c.reason), std::string::npos) << c.name << ": " << s.message();
        EXPECT_FALSE(std::filesystem::exists(out)) << c.name;
    }

    TempFolder folder;
    // Stops at the report of one row done, before the row at 10 km.
    RecordingProgress stop(1);
    const Status stopped = write_table_set(folder.path().string(), small_request(), fake_arrivals, &stop);
    EXPECT_FALSE(stopped);
    EXPECT_NE(stopped.message().find("Stopped at 10 km depth; nothing was written"), std::string::npos)
        << stopped.message();
    EXPECT_TRUE(entries(folder).empty());
}

TEST(TableSetWriter, TellsProgressOncePerDepth) {
    TempFolder folder;
    RecordingProgress progress;
    ASSERT_TRUE(write_table_set(folder.path().string(), small_request(), fake_arrivals, &progress));
    // One report per depth before its row, then a final one with done equal to total and no text.
    EXPECT_EQ(progress.steps,
              (std::vector<std::string>{"0/3 depth 0 km", "1/3 depth 10 km", "2/3 depth 20 km", "3/3 "}));
}

}  // namespace
}  // namespace kro
