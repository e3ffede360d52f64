/*
 * Tests the wfdisc writer: the text line it formats for each segment, the byte encodings of its
 * sample files, and whole saves written with write_wfdisc and read back through parse_wfdisc_line
 * and read_wfdisc_segments. The round-trip fixture puts two channels of one station, SHZ with a
 * gap and SHE, into a temporary folder. Further tests check that a failing save leaves the folder
 * untouched and that a missing folder is reported, not created. They also check that station and
 * channel names cannot place sample files outside the folder and that a segment with zero rate is
 * refused.
 */
#include "exchange/wfdisc_writer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "../core/test_support.hpp"
#include "core/atomic_file.hpp"
#include "data/waveform_reader.hpp"
#include "data/wfdisc_line.hpp"

namespace kro {
namespace {

// Builds a byte string from values 0 to 255, each stored as one char, for comparing encoded
// samples.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s.push_back(static_cast<char>(v));
    return s;
}

// Calib and calper default to 1, so most tests need only the start, rate and samples.
KRODataBlock make_block(EpochTime start, double sps, std::vector<float> samples, double calib = 1.0,
                        double calper = 1.0) {
    KRODataBlock b;
    b.start = start;
    b.sps = sps;
    b.samples = std::move(samples);
    b.calib = calib;
    b.calper = calper;
    return b;
}

// Lines come back without their newline, since getline strips it.
std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The first segment of a save: every column where other tools look for it.
TEST(WfdiscLine, FirstSegmentOfASave) {
    const KRODataBlock block = make_block(1075640709.0, 100.0, std::vector<float>(3000), 0.5, 1.25);
    // The sample file name joins the segment index, the start as hhmmss ddmmyyyy, the station and
    // the lower-cased channel: 13:05:09 on 1 February 2004 gives 13050901022004.
    const std::string dfile = wfdisc_sample_file_name(0, "ABC", "SHZ", block.start);
    EXPECT_EQ(dfile, "0-13050901022004-ABC-shz.w");
    const auto line = format_wfdisc_line("ABC", "SHZ", block, WfdiscSampleFormat::F4, dfile);
    ASSERT_TRUE(line);
    // Every line is 283 characters; a written file adds a newline to each, hence 284 bytes per
    // segment in the round trips.
    ASSERT_EQ(line->size(), 283u);
    EXPECT_EQ(line->substr(0, 16), "ABC    shz      ");
    EXPECT_EQ(line->substr(16, 17), " 1075640709.00000");
    // -1 fills the two id columns, and 2004032 is the year and day of year of the start.
    EXPECT_EQ(line->substr(34, 26), "      -1       -1  2004032");
    // The end time is the start plus nsamp over rate: 3000 samples at 100 per second end 30 s
    // later, at 1075640739.
    EXPECT_EQ(line->substr(61, 17), " 1075640739.00000");
    EXPECT_EQ(line->substr(79, 8), "    3000");
    EXPECT_EQ(line->substr(88, 11), "100.0000000");
    EXPECT_EQ(line->substr(134, 14), "-      - f4 - ");
    EXPECT_EQ(line->substr(148, 1), ".");
    EXPECT_EQ(line->substr(213, 32), "0-13050901022004-ABC-shz.w      ");
    EXPECT_EQ(line->substr(246, 19), "         0       -1");
    EXPECT_EQ(line->substr(266), "2004:032-13:05:09");

    // Parsing the line back must return every value put in, with the channel in lower case.
    const auto parsed = parse_wfdisc_line(*line);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->sta, "ABC");
    EXPECT_EQ(parsed->chan, "shz");
    EXPECT_EQ(parsed->time, 1075640709.0);
    EXPECT_EQ(parsed->endtime, 1075640739.0);
    EXPECT_EQ(parsed->nsamp, 3000);
    EXPECT_EQ(parsed->samprate, 100.0f);
    EXPECT_EQ(parsed->calib, 0.5);
    EXPECT_EQ(parsed->calper, 1.25);
    EXPECT_EQ(parsed->datatype, "f4");
    EXPECT_EQ(parsed->dir, ".");
    EXPECT_EQ(parsed->dfile, dfile);
    EXPECT_EQ(parsed->foff, 0);
}

TEST(WfdiscLine, ValuesTooWideForTheirColumnsAreRefused) {
    // A rate of 10000 cannot fit the 11-character samprate column, which 100 already fills as
    // 100.0000000.
    EXPECT_FALSE(format_wfdisc_line("ABC", "SHZ", make_block(0.0, 10000.0, {1.0f}), WfdiscSampleFormat::F4, "x.w"));
    // 100000000 samples need nine digits, one more than the 8-character nsamp column holds.
    EXPECT_FALSE(
        format_wfdisc_line("ABC", "SHZ", make_block(0.0, 1.0, std::vector<float>(100000000)), WfdiscSampleFormat::F4,
                           "x.w"));
    // Long names are cut to their columns, the line keeps its length.
    const auto cut = format_wfdisc_line("LONGSTATION", "LONGCHANNEL", make_block(0.0, 1.0, {1.0f}),
                                        WfdiscSampleFormat::F4, std::string(40, 'f'));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->size(), 283u);
    // The station is cut to 6 characters and the channel to 8, with the channel lower-cased.
    EXPECT_EQ(cut->substr(0, 16), "LONGST longchan ");
}

TEST(WfdiscSamples, Encodings) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        WfdiscSampleFormat format;
        std::vector<float> in;
        std::string out;
    } cases[] = {
        {WfdiscSampleFormat::S4, {1.0f}, bytes({0, 0, 0, 1})},
        {WfdiscSampleFormat::S4, {-2.0f}, bytes({0xff, 0xff, 0xff, 0xfe})},
        {WfdiscSampleFormat::I4, {1.9f, -1.9f}, bytes({1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff})},
        {WfdiscSampleFormat::I4, {3e9f, -3e9f}, bytes({0xff, 0xff, 0xff, 0x7f, 0, 0, 0, 0x80})},
        {WfdiscSampleFormat::I4, {nan}, bytes({0, 0, 0, 0})},
        {WfdiscSampleFormat::F4, {1.5f}, bytes({0, 0, 0xc0, 0x3f})},
    };
    // S4 writes big-endian and I4 little-endian 32-bit integers. Both truncate toward zero, so 1.9
    // gives 1 and -1.9 gives -1. They clamp 3e9 and -3e9 to the largest and smallest int32 and
    // write NaN as 0. F4 writes little-endian IEEE floats.
    for (const auto& c : cases)
        EXPECT_EQ(encode_wfdisc_samples(c.in, c.format), c.out) << wfdisc_datatype(c.format) << " " << c.in.front();
    // Of the codes tried, 1 selects F4, while 3 and -1 select no format.
    EXPECT_EQ(wfdisc_sample_format(1), WfdiscSampleFormat::F4);
    EXPECT_FALSE(wfdisc_sample_format(3));
    EXPECT_FALSE(wfdisc_sample_format(-1));
}

// Two channels, the first with a gap (two segments), written and read back
// through the wfdisc line parser and the waveform reader. The reader counts
// the samples of a segment as trunc((end - start) * sps) on epoch times, so
// the spans here (5, 10 and 5 samples at 80 per second) are exact in binary.
class WfdiscRoundTrip : public ::testing::Test {
protected:
    // SHZ holds 5 samples from 1296474900.0 and, after a gap, 10 from .5; SHE holds 5 from .25.
    void SetUp() override {
        auto z = std::make_unique<KRODataBlockArray>("ABC", "SHZ");
        z->append(make_block(1296474900.0, 80.0, {0.25f, -1.5f, 3.75f, 1e-7f, -123456.789f}, 0.75, 2.0));
        z->append(make_block(1296474900.5, 80.0, {7.0f, 8.5f, -9.25f, 0.0f, -0.0f, 1.0f, 2.0f, 3.0f, 4.0f, 5.5f},
                             0.75, 2.0));
        auto e = std::make_unique<KRODataBlockArray>("ABC", "SHE");
        e->append(make_block(1296474900.25, 80.0, {-3.0f, 2.0f, 1.0f, 0.5f, 0.125f}));
        arrays.append(std::move(z));
        arrays.append(std::move(e));
    }

    // The blocks of `chan` read back for the whole written span.
    KRODataBlockArray read_back(const std::string& chan) const {
        std::vector<WfdiscSegmentRow> rows;
        for (const std::string& text : read_lines(dir.file("out.wfdisc"))) {
            const auto line = parse_wfdisc_line(text);
            EXPECT_TRUE(line) << text;
            // A line that fails to parse is reported and skipped; lines of the other channel are
            // skipped too.
            if (!line || line->chan != chan) continue;
            rows.push_back(wfdisc_segment_row(*line));
        }
        KRODataBlockArray array;
        // Reads one second from the first sample, which covers every segment of both channels;
        // sample files are looked up in the temporary folder.
        read_wfdisc_segments(rows, "ABC", chan, 1296474900.0, 1296474901.0, dir.path().string(), {}, array);
        return array;
    }

    test::TempFolder dir;
    XKRODataBlockArrays arrays;
};

TEST_F(WfdiscRoundTrip, FloatSamplesReadBackExactly) {
    const WfdiscWriteResult written = write_wfdisc(dir.file("out.wfdisc"), arrays, WfdiscSampleFormat::F4);
    ASSERT_TRUE(written.status) << written.status.message();
    // One segment per block: two for SHZ and one for SHE.
    EXPECT_EQ(written.segments, 3);
    std::string raw;
    ASSERT_TRUE(read_whole_file(dir.file("out.wfdisc"), raw));
    // Three lines of 283 characters, each followed by a newline.
    EXPECT_EQ(raw.size(), 3u * 284u);

    for (const auto& [chan, source] : {std::pair{"shz", 0}, std::pair{"she", 1}}) {
        const KRODataBlockArray& original = arrays.at(static_cast<std::size_t>(source));
        const KRODataBlockArray back = read_back(chan);
        ASSERT_EQ(back.count(), original.count()) << chan;
        for (std::size_t i = 0; i < back.count(); ++i) {
            EXPECT_EQ(back.block(i).samples, original.block(i).samples) << chan << " segment " << i;
            // Starts agree only to 1e-5 s because the time column keeps five decimals.
            EXPECT_NEAR(back.block(i).start, original.block(i).start, 1e-5) << chan;
            EXPECT_EQ(back.block(i).sps, original.block(i).sps);
            EXPECT_EQ(back.block(i).calib, original.block(i).calib);
            EXPECT_EQ(back.block(i).calper, original.block(i).calper);
        }
    }
    // The writer leaves the arrays as they were.
    EXPECT_EQ(arrays.at(0).count(), 2u);
    EXPECT_EQ(arrays.at(0).block(1).samples.size(), 10u);
}

TEST_F(WfdiscRoundTrip, IntegerFormatsReadBackTruncated) {
    for (WfdiscSampleFormat format : {WfdiscSampleFormat::I4, WfdiscSampleFormat::S4}) {
        // Each format overwrites the same output in turn.
        ASSERT_TRUE(write_wfdisc(dir.file("out.wfdisc"), arrays, format).status);
        const KRODataBlockArray back = read_back("shz");
        ASSERT_EQ(back.count(), 2u);
        // Integer formats truncate toward zero: -1.5 reads back as -1, 3.75 as 3, -123456.789 as
        // -123456 and 1e-7 as 0.
        EXPECT_EQ(back.block(0).samples, (std::vector<float>{0.0f, -1.0f, 3.0f, 0.0f, -123456.0f}))
            << wfdisc_datatype(format);
        EXPECT_EQ(back.block(1).samples, (std::vector<float>{7, 8, -9, 0, 0, 1, 2, 3, 4, 5})) << wfdisc_datatype(format);
    }
}

// The names in a folder, sorted, hidden ones included.
std::vector<std::string> names_in(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    // Paths are made relative to the folder, so nested entries read as inner/name and listings
    // compare by name alone.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder))
        names.push_back(std::filesystem::relative(entry.path(), folder).string());
    std::sort(names.begin(), names.end());
    return names;
}

// A save that cannot be completed leaves the folder as it was: the earlier
// wfdisc file and its sample file keep their content, no sample file of
// the new save is left without its wfdisc line, no temporary file remains.
TEST_F(WfdiscRoundTrip, FailureLeavesTheFolderAsItWas) {
    // The earlier sample file carries the name the new save gives SHZ's first segment, so any
    // overwrite before the save completes would show in its content.
    const std::string earlier_sample = wfdisc_sample_file_name(0, "ABC", "SHZ", 1296474900.0);
    struct Case {
        const char* name;
        std::function<void()> spoil;
        std::string message_part;
    } cases[] = {
        {"a sample file name taken by a folder",
         [&] { std::filesystem::create_directories(dir.file(wfdisc_sample_file_name(1, "ABC", "SHZ", 1296474900.5))); },
         "exists and is not a regular file"},
        {"a segment too wide for its line, after two good ones",
         [&] { arrays.at(1).append(make_block(1296474901.0, 10000.0, {1.0f})); }, "ABC SHE segment 3"},
        {"a start that is no time", [&] { arrays.at(1).append(make_block(std::nan(""), 80.0, {1.0f})); },
         "ABC SHE segment 3: the start time is not a valid time"},
        {"a segment name too long for the dfile column",
         [&] {
             // ABCDEF and LONGCHANNEL, as the fourth array, give a 37-character sample file name,
             // past the 32 of the dfile column.
             auto long_named = std::make_unique<KRODataBlockArray>("ABCDEF", "LONGCHANNEL");
             long_named->append(make_block(1296474901.0, 80.0, {1.0f}));
             arrays.append(std::move(long_named));
         },
         "longer than the 32 characters of the dfile column"},
    };
    for (const auto& c : cases) {
        // Each case recreates the folder with an earlier wfdisc file and that sample file before
        // applying its spoil.
        arrays.empty();
        SetUp();
        std::filesystem::remove_all(dir.path());
        std::filesystem::create_directories(dir.path());
        test::write_file(dir.file("out.wfdisc"), "earlier save\n");
        test::write_file(dir.file(earlier_sample), "earlier samples");
        c.spoil();
        // The listing is taken after spoiling, so a folder made by the spoil counts as already
        // there.
        const auto before = names_in(dir.path());

        const WfdiscWriteResult written = write_wfdisc(dir.file("out.wfdisc"), arrays, WfdiscSampleFormat::F4);
        EXPECT_FALSE(written.status) << c.name;
        // Every failure message starts with the same prefix and then names the cause. Segment
        // numbers count across channels, so a block added to SHE is segment 3.
        EXPECT_EQ(written.status.message().rfind("wfdisc file(s) write error: ", 0), 0u) << written.status.message();
        EXPECT_NE(written.status.message().find(c.message_part), std::string::npos) << written.status.message();
        // A failed save reports no segments written.
        EXPECT_EQ(written.segments, 0) << c.name;
        EXPECT_EQ(names_in(dir.path()), before) << c.name;
        EXPECT_EQ(test::read_file(dir.file("out.wfdisc")), "earlier save\n") << c.name;
        EXPECT_EQ(test::read_file(dir.file(earlier_sample)), "earlier samples") << c.name;
    }
}

// A folder that is not there is not created, however deep: the save says so.
TEST_F(WfdiscRoundTrip, MissingFolderIsNotCreated) {
    for (const std::string& path :
         {dir.file("no/such/folder/out.wfdisc"), std::string("/nonexistent-kro/dir/x.wfdisc")}) {
        // Neither a nested missing path inside the temporary folder nor an absolute path at the
        // root may be created.
        const WfdiscWriteResult written = write_wfdisc(path, arrays, WfdiscSampleFormat::F4);
        EXPECT_FALSE(written.status) << path;
        EXPECT_NE(written.status.message().find("does not exist"), std::string::npos) << written.status.message();
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("no")));
    EXPECT_FALSE(std::filesystem::exists("/nonexistent-kro"));
    // Nothing at all is written into the temporary folder.
    EXPECT_TRUE(names_in(dir.path()).empty());
}

// Station and channel names become part of the sample file names; whatever
// they hold, every file lands in the wfdisc file's folder.
TEST_F(WfdiscRoundTrip, NamesStayInsideTheFolder) {
    // Slashes, backslashes and newlines become underscores while dots stay, so no name holds a
    // separator; a start of 0 gives 00000001011970.
    EXPECT_EQ(wfdisc_sample_file_name(0, "../x", "a/b\\c", 0.0), "0-00000001011970-.._x-a_b_c.w");
    test::TempFolder outer;
    const std::filesystem::path inner = outer.path() / "inner";
    std::filesystem::create_directories(inner);
    XKRODataBlockArrays named;
    // Each of these station names would point outside inner, or break a line, if used as it
    // stands.
    for (const char* sta : {"..", "../..", "/", "a\nb"}) {
        auto array = std::make_unique<KRODataBlockArray>(sta, "z/");
        array->append(make_block(0.0, 1.0, {1.0f}));
        named.append(std::move(array));
    }
    const WfdiscWriteResult written = write_wfdisc((inner / "out.wfdisc").string(), named, WfdiscSampleFormat::F4);
    ASSERT_TRUE(written.status) << written.status.message();
    // All four sample files lie directly in inner, numbered by segment, beside the wfdisc file;
    // nothing else appears under outer.
    EXPECT_EQ(names_in(outer.path()),
              (std::vector<std::string>{"inner", "inner/0-00000001011970-..-z_.w", "inner/1-00000001011970-.._..-z_.w",
                                        "inner/2-00000001011970-_-z_.w", "inner/3-00000001011970-a_b-z_.w",
                                        "inner/out.wfdisc"}));
    EXPECT_EQ(test::read_file((inner / "out.wfdisc").string()).size(), 4u * 284u) << "one line per segment";
}

TEST_F(WfdiscRoundTrip, SegmentWithoutRateIsRefused) {
    // A block with rate 0 becomes segment 3 and must make the save fail.
    arrays.at(1).append(make_block(1296474901.0, 0.0, {1.0f}));
    const WfdiscWriteResult written = write_wfdisc(dir.file("out.wfdisc"), arrays, WfdiscSampleFormat::F4);
    EXPECT_FALSE(written.status);
    EXPECT_NE(written.status.message().find("ABC SHE segment 3"), std::string::npos) << written.status.message();
    // The refused save creates no wfdisc file, since this folder held none before.
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.wfdisc")));
}

}  // namespace
}  // namespace kro
