/*
 * Tests for the station file store: the relative name built from station, channel and start time;
 * the fixed 512-byte text header, written and then parsed back; and the bytes written to disk.
 * Headers are made with store_header and fed to parse_store_header, either intact or with one line
 * edited, so the tests pin down which variations the parser refuses. StoreFileWrite is driven
 * through stage, publish and keep in that order. Directory counts then show which temporary or
 * older copies are left behind at each step.
 */
#include "data/file_store.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>

#include "../core/test_support.hpp"

namespace kro {
namespace {

namespace fs = std::filesystem;

TEST(FileStore, RelativePathFromTheFirstSample) {
    // The 0.7 s fraction is dropped rather than rounded, so the name shows 56 seconds, not 57.
    const EpochTime t = calendar_to_time(2004, 5, 15, 11, 24, 56.7);
    // The station is a folder joined by a backslash, the name is HHMMSS-DDMMYYYY of the first
    // sample, and the channel is the extension.
    EXPECT_EQ(store_relative_path("ABC", "BHZ", t), "ABC\\112456-15052004.BHZ");
    // The fourth argument adds "_2" before the extension, so two files starting in the same second
    // get different names.
    EXPECT_EQ(store_relative_path("ABC", "BHZ", t, 2), "ABC\\112456-15052004_2.BHZ");
}

TEST(FileStore, HeaderLines) {
    const EpochTime t = calendar_to_time(2004, 5, 15, 11, 24, 56.7);
    // 90061 s is one day plus 3661 s, so the day is dropped and the duration reads 01 01 01; the
    // rate 19.99 is truncated to 19.
    const std::string header = store_header("ABC", "BHZ", t, 90061.0, 19.99);
    ASSERT_EQ(header.size(), 512u);
    // c_str() stops at the first NUL, so text holds only the header lines and not the padding.
    const std::string text = header.c_str();
    EXPECT_EQ(text,
              "[KRO4.0]\r\nData offset=512\r\nStart time=11 24 56\r\nStart date=15 05 2004\r\n"
              "Time duration=01 01 01\r\nData Type=FLOAT\r\nSpS=19\r\nStation=ABC\r\nChannels=\"BHZ\"\r\n");
    // Everything after the lines, up to byte 512, must be NUL bytes.
    EXPECT_EQ(header.find_first_not_of('\0', text.size()), std::string::npos) << "the rest is zero";
}

// Values the lines cannot show are shown as 0 instead of overflowing (a
// finite duration still drops its whole days).
TEST(FileStore, HeaderOfValuesOutOfRange) {
    const double inf = std::numeric_limits<double>::infinity();
    // 3e38 and 1e300 are finite but too large for the fields, unlike the infinities and NaN.
    for (const double bad : {inf, -inf, std::nan(""), 3e38, 1e300}) {
        const std::string header = store_header("ABC", "BHZ", bad, bad, bad);
        ASSERT_EQ(header.size(), 512u) << bad;
        const std::string text = header.c_str();
        // Only non-finite durations must read all zeros; for a finite one the whole days are
        // dropped first, which leaves some hours, minutes and seconds.
        if (!std::isfinite(bad)) {
            EXPECT_NE(text.find("Time duration=00 00 00\r\n"), std::string::npos) << bad << ": " << text;
        }
        EXPECT_NE(text.find("SpS=0\r\n"), std::string::npos) << bad << ": " << text;
    }
}

TEST(FileStore, HeaderReadsBack) {
    const EpochTime t = calendar_to_time(2004, 5, 15, 11, 24, 56.7);
    // Bytes after the header are appended to show that the parser reads only the header and
    // ignores what follows it.
    const auto h = parse_store_header(store_header("ABC", "BHZ", t, 90061.0, 19.99) + "samples follow");
    ASSERT_TRUE(h);
    EXPECT_EQ(h->data_offset, 512);
    EXPECT_EQ(std::vector<int>({h->hour, h->minute, h->second, h->day, h->month, h->year}),
              std::vector<int>({11, 24, 56, 15, 5, 2004}));
    EXPECT_EQ(std::vector<int>({h->duration_hours, h->duration_minutes, h->duration_seconds}),
              std::vector<int>({1, 1, 1}));
    EXPECT_EQ(h->data_type, "FLOAT");
    EXPECT_EQ(h->sps, 19);
    EXPECT_EQ(h->station, "ABC");
    EXPECT_EQ(h->channel, "BHZ");
}

TEST(FileStore, HeaderRefusals) {
    // Start 0 gives "Start time=00 00 00" and "Start date=01 01 1970", and rate 2.0 gives "SpS=2";
    // the cases below edit these exact strings.
    const std::string good = store_header("ABC", "BHZ", 0.0, 1.0, 2.0);
    // Replaces the first occurrence of from; each from must occur in good, or replace is passed
    // npos and throws.
    auto with = [&](const std::string& from, const std::string& to) {
        std::string h = good;
        h.replace(h.find(from), from.size(), to);
        return h;
    };
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"cut inside the lines", good.substr(0, 60)},
        {"another format", with("[KRO4.0]", "[KRO3.0]")},
        {"line end without CR", with("SpS=2\r\n", "SpS=2\n")},
        {"hour 24", with("Start time=00", "Start time=24")},
        {"month 13", with("01 01 1970", "01 13 1970")},
        {"negative rate", with("SpS=2", "SpS=-2")},
        {"rate beyond an int", with("SpS=2", "SpS=99999999999")},
        {"offset inside the lines", with("Data offset=512", "Data offset=100")},
        {"offset beyond 1 MiB", with("Data offset=512", "Data offset=9999999")},
        {"two blanks", with("Start time=00 00", "Start time=00  0")},
        {"channel without quotes", with("\"BHZ\"", "BHZ")},
        {"lines out of order", with("Data Type=FLOAT\r\nSpS=2", "SpS=2\r\nData Type=FLOAT")},
    };
    // Every edited header must be refused as a whole, not parsed in part.
    for (const auto& c : cases) EXPECT_FALSE(parse_store_header(c.bytes)) << c.name;
}

TEST(FileStore, WritesHeaderThenLittleEndianFloats) {
    test::TempFolder dir;
    const std::string path = dir.file("ABC/x.BHZ");
    ASSERT_TRUE(write_store_file(path, store_header("ABC", "BHZ", 0.0, 1.0, 2.0), {1.5f, -2.0f}));
    const std::string content = test::read_file(path);
    // 512 header bytes plus two 4-byte floats.
    ASSERT_EQ(content.size(), 520u);
    // 1.5f is 0x3FC00000 and -2.0f is 0xC0000000, each stored lowest byte first.
    EXPECT_EQ(content.substr(512), std::string("\x00\x00\xc0\x3f\x00\x00\x00\xc0", 8));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.file("ABC")), fs::directory_iterator()), 1)
        << "no temporary or older copy is left";
}

// The two-step write: the older file of the name comes back unless the new
// one is kept, and nothing of an unfinished write stays.
TEST(FileStore, TwoStepWriteUndoesUnlessKept) {
    test::TempFolder dir;
    const std::string path = dir.file("ABC/x.BHZ");
    const std::string header = store_header("ABC", "BHZ", 0.0, 1.0, 2.0);
    auto files = [&] { return std::distance(fs::directory_iterator(dir.file("ABC")), fs::directory_iterator()); };

    {
        // A write that is staged but never published leaves no file under the name.
        StoreFileWrite staged(path);
        ASSERT_TRUE(staged.stage(header, {1.0f}));
        EXPECT_FALSE(fs::exists(path)) << "the name is taken only by publish()";
        // The one entry in the folder is the staged temporary file.
        EXPECT_EQ(files(), 1);
    }
    EXPECT_EQ(files(), 0) << "the temporary file is removed";

    {
        // Published with no older file of the name and not kept, so the destructor removes the new
        // file.
        StoreFileWrite first(path);
        ASSERT_TRUE(first.stage(header, {1.0f}));
        ASSERT_TRUE(first.publish());
    }
    EXPECT_FALSE(fs::exists(path)) << "a new file not kept is removed";

    // Creates an older file so that publish() has something to set aside and restore.
    ASSERT_TRUE(write_store_file(path, header, {1.0f}));
    const std::string older = test::read_file(path);
    {
        StoreFileWrite replacing(path);
        ASSERT_TRUE(replacing.stage(header, {2.0f, 3.0f}));
        ASSERT_TRUE(replacing.publish());
        // While the write is still alive, the path holds the new two-sample content.
        EXPECT_EQ(test::read_file(path).size(), 520u);
    }
    EXPECT_EQ(test::read_file(path), older) << "the older file comes back";
    EXPECT_EQ(files(), 1);

    {
        StoreFileWrite replacing(path);
        ASSERT_TRUE(replacing.stage(header, {2.0f, 3.0f}));
        ASSERT_TRUE(replacing.publish());
        // keep() makes the published file final, so the destructor neither restores nor leaves the
        // older copy.
        replacing.keep();
    }
    EXPECT_EQ(test::read_file(path).size(), 520u);
    EXPECT_EQ(files(), 1) << "the older content is dropped";

    fs::create_directories(dir.file("ABC/folder.BHZ"));
    StoreFileWrite onto_folder(dir.file("ABC/folder.BHZ"));
    ASSERT_TRUE(onto_folder.stage(header, {1.0f}));
    // Publishing onto an existing directory fails and leaves the directory in place.
    EXPECT_FALSE(onto_folder.publish());
    EXPECT_TRUE(fs::is_directory(dir.file("ABC/folder.BHZ")));
}

TEST(FileStore, TemporaryNames) {
    const struct {
        const char* name;
        bool temporary;
    } cases[] = {
        {".112456-15052004.BHZ.a1B2c3", true},
        {".112456-15052004_12.BHZ.a1B2c3", true},
        {".112456-15052004.BHZ.old-123-0", false},  // an older copy kept by publish(): data
        {"112456-15052004.BHZ", false},
        {".112456-15052004.BHZ", false},
        {".notes.txt.a1B2c3", false},
        {".112456-15052004_.BHZ.a1B2c3", false},
        {".112456-15052004.a1B2c3", false},
    };
    // A temporary name is a leading dot, a store file name with an optional _digits, the channel
    // extension, then one more suffix; the other patterns listed here are not temporary.
    for (const auto& c : cases) EXPECT_EQ(is_store_temporary_name(c.name), c.temporary) << c.name;
}

}  // namespace
}  // namespace kro
