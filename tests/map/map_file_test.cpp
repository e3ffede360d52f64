// The coastline file map.pnt and its conversion from gmt text.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "core/atomic_file.hpp"
#include "map/gmt_text.hpp"
#include "map/map_file.hpp"

namespace kro {
namespace {

namespace fs = std::filesystem;

// Each record takes 6 bytes: a 16-bit code, then latitude and longitude as 16-bit arc-minute
// counts, all little-endian, so three records give 18 bytes.
TEST(MapFile, RecordsRoundTripLittleEndian) {
    const std::vector<MapRecord> records = {{kMapCoastStart, 2880, 600}, {kMapContinue, -5400, -10800},
                                            {kMapBorderStart, 5400, 10800}};
    const std::string bytes = encode_map_records(records);
    ASSERT_EQ(bytes.size(), 18u);
    // 1001 = 0x03E9, 2880 = 0x0B40, 600 = 0x0258, -5400 = 0xEAE8.
    EXPECT_EQ(bytes.substr(0, 6), std::string("\xE9\x03\x40\x0B\x58\x02", 6));
    // The second record starts at byte 6, so its latitude -5400 sits at bytes 8 and 9 in two's
    // complement.
    EXPECT_EQ(bytes.substr(8, 2), std::string("\xE8\xEA", 2));
    std::vector<MapRecord> back;
    ASSERT_TRUE(parse_map_records(bytes, back)) << "round trip";
    EXPECT_EQ(back, records);
    // The stored values are arc minutes: 2880 / 60 = 48 degrees latitude and 600 / 60 = 10 degrees
    // longitude.
    EXPECT_DOUBLE_EQ(back[0].latitude(), 48.0);
    EXPECT_DOUBLE_EQ(back[0].longitude(), 10.0);
    // Only the start codes (coast or border) begin a line; kMapContinue extends the previous one.
    EXPECT_TRUE(back[0].starts_line());
    EXPECT_FALSE(back[1].starts_line());
}

TEST(MapFile, RefusesBrokenBytesAndKeepsWhatItHad) {
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"a partial record", std::string("\xE9\x03\x40\x0B\x58\x02\x01", 7), "no whole number of 6-byte records"},
        {"latitude beyond the pole", std::string("\x01\x00\x19\x15\x00\x00", 6), "outside the globe"},
        {"longitude beyond 180", std::string("\x01\x00\x00\x00\xC1\x2A", 6), "outside the globe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The vector starts with one record so that the check below proves a refused input leaves
        // it untouched rather than cleared or partly filled.
        std::vector<MapRecord> records = {{kMapCoastStart, 1, 1}};
        const Status s = parse_map_records(c.bytes, records);
        ASSERT_FALSE(s);
        EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
        EXPECT_EQ(records.size(), 1u);
    }
    std::vector<MapRecord> records;
    // Reading fails both for a path that does not exist and for a folder in place of a file.
    EXPECT_FALSE(read_map_file("/nonexistent/map.pnt", records));
    EXPECT_FALSE(read_map_file("/", records));  // a folder
}

// A few lines as gmt prints them: shorelines and borders, tab-separated,
// longitudes beyond 180 in some segments.
constexpr const char* kGmtFixture =
    "# gmt coast -W -M\n"
    "> Shore Bin # 1, Level 1\n"
    "20\t80.4023804074\n"
    "19.6249332418\t80.5053788052\n"
    "19.6249\t80.5054\n"
    "> Shore Bin # 2, Level 1\n"
    "350.5\t-10\n"
    "\n"
    "-9.25 -10.5\n"
    "> Border Bin # 38, Level 1\n"
    "28.0108339055\t70.0672922866\n"
    "27.5733577478\t70.0688181888\n";

TEST(MapGmtText, ConvertsSegmentsToLinesOfArcMinutes) {
    // The process id keeps the folder apart from other test runs on the same machine.
    const fs::path folder = fs::temp_directory_path() / ("kro-map-gmt-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    {
        std::ofstream(folder / "coast.txt") << kGmtFixture;
    }
    std::string text;
    ASSERT_TRUE(read_whole_file((folder / "coast.txt").string(), text));
    std::vector<MapRecord> records;
    // Degrees are rounded to the nearest arc minute: 28.0108339055 * 60 = 1680.65 becomes 1681,
    // and 19.6249332418 * 60 = 1177.496 becomes 1177, the same as for the next point 19.6249,
    // which is why that point is dropped.
    ASSERT_TRUE(convert_gmt_text(text, records));
    // The repeated point (same arc minute) is left out.
    const std::vector<MapRecord> want = {
        {kMapCoastStart, 4824, 1200}, {kMapContinue, 4830, 1177},  // 80.402 N 20 E; 80.505 N 19.625 E
        {kMapCoastStart, -600, -570}, {kMapContinue, -630, -555},  // 350.5 E becomes 9.5 W
        {kMapBorderStart, 4204, 1681}, {kMapContinue, 4204, 1654},
    };
    EXPECT_EQ(records, want);
    // Written and read back as map.pnt.
    const std::string pnt = (folder / "map.pnt").string();
    // This checks that conversion, encoding, the atomic write and the file reader agree end to
    // end.
    ASSERT_TRUE(write_file_atomically(pnt, encode_map_records(records)));
    std::vector<MapRecord> back;
    ASSERT_TRUE(read_map_file(pnt, back));
    EXPECT_EQ(back, want);
    // If an ASSERT above fails the test returns early and the folder is left in the temporary
    // directory.
    fs::remove_all(folder);
}

TEST(MapGmtText, RefusesBadPointsNamingTheLine) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"> Shore\n10 20\nabc 20\n", "line 3: expected longitude and latitude"},
        {"> Shore\n10\n", "line 2: expected longitude and latitude"},
        {"> Shore\n10 91\n", "line 2: the point lies off the globe"},
        {"> Shore\n400 10\n", "line 2: the point lies off the globe"},
        {"> Shore\nnan 10\n", "line 2: expected"},
        {"> Shore\n1e999 10\n", "line 2: expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A prefilled vector shows that a failed conversion adds nothing to it.
        std::vector<MapRecord> records = {{kMapCoastStart, 1, 1}};
        const Status s = convert_gmt_text(c.text, records);
        ASSERT_FALSE(s);
        EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
        EXPECT_EQ(records.size(), 1u);
    }
}

}  // namespace
}  // namespace kro
