/*
 * Tests the Earth model readers and the folder lookup. Shipped models are loaded by name, .tvel
 * text (two header lines, then rows of depth, Vp, Vs and density) and .nd text (the same rows plus
 * comment and region-name lines) are parsed, and the Moho, core-mantle and inner-core boundaries
 * are found. Bad text is refused with the number of the offending line. Small models are assembled
 * from the string pieces below, and every refused read leaves the target EarthModel as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "../core/test_support.hpp"
#include "location/earth_model.hpp"

namespace kro {
namespace {

// The shipped models are read from the models folder under KRO_SOURCE_DIR.
const std::string kModels = std::string(KRO_SOURCE_DIR) + "/models";

// A small model with a crust over a mantle, a fluid outer core and a solid
// inner core: Moho at 20 km, core-mantle boundary at 2900 km, inner-core
// boundary at 5150 km.
const std::string kSurface = "0 5.8 3.4 2.7\n";
// A boundary is written as the same depth twice; here Vp jumps from 5.8 to 8.0 km/s at 20 km.
const std::string kMoho = "20 5.8 3.4 2.7\n20 8.0 4.5 3.3\n";
const std::string kLowerMantle = "2900 13.7 7.3 5.5\n";
const std::string kMantle = kSurface + kMoho + kLowerMantle;
const std::string kCore =
    "2900 8.0 0 9.9\n"
    "5150 10.3 0 12.2\n"
    "5150 11.0 3.5 12.8\n"
    "6371 11.3 3.7 13.1\n";
const std::string kHeader = "small model\nsecond header line\n";

// A boundary that is not found is NaN, and NaN never equals itself, so it has to be compared with
// isnan.
bool same_depth(double found, double expected) {
    return std::isnan(expected) ? std::isnan(found) : found == expected;
}

TEST(EarthModel, ReadsTheShippedModels) {
    struct Case {
        const char* name;
        std::size_t points;
        double moho, cmb, icb;
        ModelPoint below_cmb;
    };
    const Case cases[] = {
        {"iasp91", 138, 35.0, 2889.0, 5153.9, {2889.0, 8.0088, 0.0, 9.9145}},
        {"ak135", 136, 35.0, 2891.5, 5153.5, {2891.5, 8.0, 0.0, 9.9145}},
        {"prem", 88, 24.4, 2891.0, 5149.5, {2891.0, 8.06482, 0.0, 9.90349}},
    };
    for (const Case& k : cases) {
        EarthModel m;
        const Status s = load_earth_model(kModels, k.name, m);
        ASSERT_TRUE(s) << s.message();
        EXPECT_EQ(m.name, k.name);
        ASSERT_EQ(m.points.size(), k.points) << k.name;
        EXPECT_EQ(m.points.front().depth, 0.0) << k.name;
        EXPECT_EQ(m.radius, 6371.0) << k.name;
        EXPECT_EQ(m.moho, k.moho) << k.name;
        EXPECT_EQ(m.cmb, k.cmb) << k.name;
        EXPECT_EQ(m.icb, k.icb) << k.name;
        // The point just below the core-mantle boundary is the one at that depth with Vs 0, the
        // fluid side of the repeated depth.
        const auto below = std::find_if(m.points.begin(), m.points.end(),
                                        [&](const ModelPoint& p) { return p.depth == k.cmb && p.vs == 0.0; });
        ASSERT_NE(below, m.points.end()) << k.name;
        EXPECT_EQ(below->vp, k.below_cmb.vp) << k.name;
        EXPECT_EQ(below->density, k.below_cmb.density) << k.name;
    }
    // Names are listed in sorted order without their extensions.
    EXPECT_EQ(earth_model_names(kModels), (std::vector<std::string>{"ak135", "iasp91", "prem"}));
}

// Without names an .nd file's boundaries come from the velocities, as in
// .tvel; the velocities decide the edge cases of the Moho and inner core.
TEST(EarthModel, FindsTheBoundariesFromTheVelocities) {
    const double none = std::nan("");
    struct Case {
        const char* what;
        std::string points;
        double moho, cmb, icb;
    };
    // The rules these cases cover: a fluid layer at the surface is not the outer core; without a
    // velocity jump the Moho is NaN; a jump that stays below 7.6 km/s is passed over for the one
    // at 20 km that reaches 8.0; and without a solid layer under the fluid core the inner-core
    // boundary is NaN.
    const Case cases[] = {
        {"crust, mantle and core", kMantle + kCore, 20.0, 2900.0, 5150.0},
        {"an ocean's fluid is no core", "0 1.5 0 1.0\n3 1.5 0 1.0\n3 5.8 3.4 2.7\n" + kMoho + kLowerMantle + kCore,
         20.0, 2900.0, 5150.0},
        {"no crust", "0 8.0 4.5 3.3\n" + kLowerMantle + kCore, none, 2900.0, 5150.0},
        {"a crust grading into the mantle", "0 6.0 3.4 2.7\n40 8.0 4.5 3.3\n" + kLowerMantle + kCore, none, 2900.0,
         5150.0},
        {"a first jump short of 7.6 km/s",
         "0 5.8 3.4 2.7\n10 5.8 3.4 2.7\n10 6.5 3.7 2.9\n" + kMoho + kLowerMantle + kCore, 20.0, 2900.0, 5150.0},
        {"no inner core", kMantle + "2900 8.0 0 9.9\n6371 11.3 0 13.1\n", 20.0, 2900.0, none},
    };
    for (const Case& k : cases)
        for (const bool nd : {false, true}) {
            EarthModel m;
            const Status s = nd ? read_nd_model(k.points, "v", m) : read_tvel_model(kHeader + k.points, "v", m);
            ASSERT_TRUE(s) << k.what << ": " << s.message();
            EXPECT_TRUE(same_depth(m.moho, k.moho)) << k.what << ": " << m.moho;
            EXPECT_EQ(m.cmb, k.cmb) << k.what;
            EXPECT_TRUE(same_depth(m.icb, k.icb)) << k.what << ": " << m.icb;
        }
}

// The names of an .nd file win over the velocities: here the named Moho
// lies where Vp stays below 7.6 km/s.
TEST(EarthModel, NdNamesMarkTheBoundaries) {
    // The text covers a comment line, a row without density, region names in any letter case, a
    // CRLF ending, a "+10" depth, a blank line, a trailing comment and rows with two extra
    // columns.
    const std::string text =
        "# depth vp vs density\n"
        "0 5.8 3.4 2.7\n"
        "10 5.8 3.4\n"
        "MANTLE\r\n"
        "+10 7.0 4.0 3.0   # below the Moho\n"
        "\n"
        "2900 13.7 7.3 5.5 1000 300\n"
        "cmb\n"
        "2900 8.0 0 9.9 57822 0\n"
        "5150 10.3 0 12.2\n"
        "Inner-Core\n"
        "5150 11.0 3.5 12.8\n"
        "6371 11.3 3.7 13.1\n";
    EarthModel m;
    const Status s = read_nd_model(text, "named", m);
    ASSERT_TRUE(s) << s.message();
    EXPECT_EQ(m.name, "named");
    // Only the eight numeric rows become points; comment, blank and name lines do not.
    ASSERT_EQ(m.points.size(), 8u);
    EXPECT_EQ(m.points[1].density, 0.0);  // missing column
    EXPECT_EQ(m.points[2].vp, 7.0);
    // The named Moho is taken at 10 km even though Vp there is only 7.0.
    EXPECT_EQ(m.moho, 10.0);
    EXPECT_EQ(m.cmb, 2900.0);
    EXPECT_EQ(m.icb, 5150.0);
    EXPECT_EQ(m.radius, 6371.0);
}

TEST(EarthModel, BadTextIsRefusedWithItsLine) {
    const std::string& mantle = kMantle;
    const std::string& core = kCore;
    struct Case {
        bool nd;
        std::string text;  // after kHeader when not nd: its lines count from 3
        const char* message;
    };
    // The cases are arranged so that each one trips the check its message names.
    const Case cases[] = {
        {false, "0 5.8 3.4 2.7\n20 5.8 3.4 2.7\n10 8.0 4.5 3.3\n",
         "line 5: depth 10 km lies above the depth 20 km of line 4"},
        {false, "0 5.8 3.4 2.7\n20 5.8 3.4 2.7\n20 6.8 3.4 2.7\n20 8.0 4.5 3.3\n",
         "line 6: depth 20 km is given a third time"},
        {false, "0 -5.8 3.4 2.7\n", "line 3: Vp '-5.8' km/s is negative"},
        {false, "0 5.8 -0.1 2.7\n", "line 3: Vs '-0.1' km/s is negative"},
        {false, "0 5.8 3.4 -2.7\n", "line 3: density '-2.7' g/cm3 is negative"},
        {false, "0 0 3.4 2.7\n", "line 3: Vp is 0"},
        {false, "0 nan 3.4 2.7\n", "line 3: Vp 'nan' is not a finite number within +-50 km/s"},
        {false, "0 5.8 -inf 2.7\n", "line 3: Vs '-inf' is not a finite number"},
        {false, "0 1e400 3.4 2.7\n", "line 3: Vp '1e400' is not a finite number"},
        {false, "0 5.8 3.4 2.7\n1e9 5.8 3.4 2.7\n", "line 4: depth '1e9' is not a finite number within +-10000 km"},
        {true, "0 5.8 3.4 2.7 1e300 0\n", "line 1: Qp '1e300' is not a finite number"},
        {false, "0 5.8 3.4 2.7\n10 5.8 3,4 2.7\n", "line 4: Vs '3,4' is not a number"},
        {false, "0 5.8 3.4 2.7\n\n0x10 5.8 3.4 2.7\n", "line 5: depth '0x10' is not a number"},
        {false, "0 5.8\n", "line 3: expected depth, Vp, Vs and density"},
        {false, "0 5.8 3.4 2.7 1 2 3\n", "line 3: expected depth, Vp, Vs and density"},
        {false, "mantle\n", "line 3: expected depth, Vp, Vs and density (km, km/s, km/s, g/cm3)"},
        {true, "0 5.8 3.4 2.7\ncrust\n",
         "line 2: expected depth, Vp, Vs and density (km, km/s, km/s, g/cm3) or a region's name"},
        {false, "# no surface\n5 5.8 3.4 2.7\n", "line 4: the first depth is 5 km, not 0 (the surface)"},
        {false, mantle, "line 6: the last depth 2900 km is not the centre (deeper than 6000 km)"},
        {false, "0 5.8 3.4 2.7\n6371 11.3 3.7 13.1\n", "line 4: the model has no core-mantle boundary"},
        {true, "0 5.8 3.4 2.7\n6371 11.3 3.7 13.1\n", "line 2: the model has no core-mantle boundary (no discontinuity "
                                                      "below which Vs is 0 and no 'outer-core' line)"},
        {false, "", "line 3: the model ends before its first depth"},
        {true, "# nothing\n\n", "line 3: the model ends before its first depth"},
        {true, "mantle\n" + mantle + core, "line 1: 'mantle' stands above the first depth"},
        {true, "0 5.8 3.4 2.7\n10 5.8 3.4 2.7\nmantle\n20 8.0 4.5 3.3\n2900 13.7 7.3 5.5\n" + core,
         "line 3: the Moho is not named at a discontinuity (the depth 10 km above it is not given again below it)"},
        {true, mantle + core + "mantle\n", "line 9: the Moho is not named at a discontinuity"},
        {true,
         "0 5.8 3.4 2.7\n10 5.8 3.4 2.7\nmoho\n10 6.0 3.4 2.7\n20 6.0 3.4 2.7\nmantle\n20 8.0 4.5 3.3\n" + kLowerMantle +
             core,
         "line 6: the Moho is named again (first on line 3)"},
        {true, "0 5.8 3.4 2.7\n20 5.8 3.4 2.7\nouter-core\n20 8.0 4.5 3.3\n2900 13.7 7.3 5.5\nmantle\n" + core,
         "line 6: the Moho lies at or below the core-mantle boundary"},
        {true, "0 5.8 3.4 2.7\n20 5.8 3.4 2.7\ninner-core\n20 8.0 4.5 3.3\n" + kLowerMantle + core,
         "line 3: the inner-core boundary lies at or above the core-mantle boundary"},
    };
    for (const Case& k : cases) {
        EarthModel m;
        // Seeding the name lets the loop check that a refused read changes neither the name nor
        // the points.
        m.name = "kept";
        const Status s = k.nd ? read_nd_model(k.text, "bad", m) : read_tvel_model(kHeader + k.text, "bad", m);
        ASSERT_FALSE(s) << k.text;
        // Messages are compared as prefixes, so a case may give just the start of a longer
        // message, as in the .tvel core-mantle case.
        EXPECT_EQ(s.message().rfind(k.message, 0), 0u) << k.text << "\n" << s.message();
        EXPECT_EQ(m.name, "kept");
        EXPECT_TRUE(m.points.empty());
    }
}

TEST(EarthModel, FilesThatCannotBeReadAreRefusedWithTheirPath) {
    test::TempFolder dir;
    // Each kind in test::unreadable_entries is made at a .tvel path with kMaxEarthModelBytes
    // passed to make, and every kind must be refused with a message that starts with its path.
    for (const test::UnreadableEntry& entry : test::unreadable_entries()) {
        const std::string path = dir.file(std::string(entry.kind) + ".tvel");
        entry.make(path, kMaxEarthModelBytes);
        EarthModel m;
        const Status s = read_earth_model_file(path, m);
        ASSERT_FALSE(s) << entry.kind;
        EXPECT_EQ(s.message().rfind("Cannot read the Earth model '" + path + "': ", 0), 0u) << s.message();
    }
    EarthModel m;
    const std::string other = dir.file("model.txt");
    test::write_file(other, kHeader + kMantle + kCore);
    Status s = read_earth_model_file(other, m);
    // The extension picks the reader, and any name not ending in .tvel or .nd is refused.
    EXPECT_EQ(s.message(), "Cannot read the Earth model '" + other + "': the name ends neither in .tvel nor in .nd");

    const std::string bad = dir.file("bad.tvel");
    test::write_file(bad, kHeader + "0 5.8 3.4 2.7\n0 5.8 3.4 x\n");
    s = read_earth_model_file(bad, m);
    EXPECT_EQ(s.message(), "Earth model '" + bad + "', line 4: density 'x' is not a number");
}

TEST(EarthModel, FolderIsModelsInTheProgramFolder) {
    // A trailing slash or backslash is dropped before "models" is appended, and an empty folder
    // gives the relative "models".
    EXPECT_EQ(earth_model_folder("/opt/kro/"), "/opt/kro/models");
    EXPECT_EQ(earth_model_folder("/opt/kro"), "/opt/kro/models");
    EXPECT_EQ(earth_model_folder("/opt/kro\\"), "/opt/kro/models");  // KRO DIR with its backslash
    EXPECT_EQ(earth_model_folder(""), "models");
}

TEST(EarthModel, NamesAndLoadsStayInTheFolder) {
    test::TempFolder dir;
    const std::string folder = dir.file("models");
    const std::string tvel = kHeader + kMantle + kCore;
    const std::string nd = "0 6.0 3.4 2.7\n" + kMoho + kLowerMantle + kCore;
    test::write_file(folder + "/a.tvel", tvel);
    test::write_file(folder + "/a.nd", nd);
    test::write_file(folder + "/b-2.nd", nd);
    // The folder also holds entries that must be ignored: a .txt file, a hidden file, a name with
    // a space and a directory named like a model; outside.tvel sits outside the folder. Only a and
    // b-2 are listed, with a listed once despite having two files.
    test::write_file(folder + "/readme.txt", "models\n");
    test::write_file(folder + "/.hidden.tvel", tvel);
    test::write_file(folder + "/two words.tvel", tvel);
    std::filesystem::create_directories(folder + "/folder.tvel");
    test::write_file(dir.file("outside.tvel"), tvel);
    EXPECT_EQ(earth_model_names(folder), (std::vector<std::string>{"a", "b-2"}));
    EXPECT_TRUE(earth_model_names(dir.file("none")).empty());

    EarthModel m;
    ASSERT_TRUE(load_earth_model(folder, "a", m));
    // When both files exist the .tvel is read: its first Vp is 5.8, while the .nd starts at 6.0.
    EXPECT_EQ(m.points.front().vp, 5.8);  // .tvel before .nd
    ASSERT_TRUE(load_earth_model(folder, "b-2", m));
    EXPECT_EQ(m.name, "b-2");
    // A path to an existing file is loaded as given, and the model's name becomes the file's stem.
    ASSERT_TRUE(load_earth_model(folder, dir.file("outside.tvel"), m));  // a path
    EXPECT_EQ(m.name, "outside");

    // Empty names, dots, relative paths in either slash style, hidden names, spaces and a
    // directory are all refused.
    for (const char* name : {"", ".", "..", "../outside", ".hidden", "two words", "a\\..\\outside", "folder"}) {
        m.name = "kept";
        const Status s = load_earth_model(folder, name, m);
        ASSERT_FALSE(s) << name;
        EXPECT_EQ(m.name, "kept") << name;
    }
    EXPECT_EQ(load_earth_model(folder, "..", m).message(),
              "'..' is not an Earth model's name (letters, digits, '_' and '-')");
    // The message lists the names the folder does hold, or "none".
    EXPECT_EQ(load_earth_model(folder, "c", m).message(), "No Earth model 'c' in '" + folder + "' (it holds a, b-2)");
    EXPECT_EQ(load_earth_model(dir.file("none"), "c", m).message(),
              "No Earth model 'c' in '" + dir.file("none") + "' (it holds none)");
}

}  // namespace
}  // namespace kro
