/*
 * Tests the reading side of the file store: decoding of raw sample codes and CSS datatypes,
 * read_segment cutting one stored segment to a time window on the segment's own sample grid,
 * blocks_in_window doing the same in memory, and read_filelist_segments and read_wfdisc_segments
 * turning catalogue rows into blocks. Most tests use a store file of 100 float samples at 10 sps
 * from t = 1000 behind a 512-byte header; others point at a missing file and check only the sample
 * grid. Missing, short or undecoded files give zeros, while rows that cannot describe a segment
 * come back as refusal messages and the sound rows beside them are still read.
 */
#include "data/waveform_reader.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <cstring>
#include <fstream>

#include "../core/test_support.hpp"
#include "data/file_store.hpp"
#include "data/sample_encoding.hpp"
#include "data/wfdisc_line.hpp"

namespace kro {
namespace {

// Builds a byte string from values 0 to 255, so tests can spell out raw sample bytes.
std::string bytes(std::initializer_list<int> values) {
    std::string s;
    for (int v : values) s += static_cast<char>(v);
    return s;
}

// Worked examples: little-endian fe ff reads as -2 signed but 65534 unsigned; 24-bit big-endian ff
// ff fe is -2 and 01 00 00 is 65536; 00 00 c0 3f is the little-endian float 1.5.
TEST(DecodeSamples, EveryCode) {
    const struct {
        int code;
        std::string raw;
        std::vector<float> expected;
    } cases[] = {
        {kInt8, bytes({0xff, 0x05}), {-1, 5}},
        {kInt16LE, bytes({0xfe, 0xff, 0x00, 0x01}), {-2, 256}},
        {kUInt16LE, bytes({0xfe, 0xff}), {65534}},
        {kInt32LE, bytes({0xfe, 0xff, 0xff, 0xff}), {-2}},
        {kInt32BE, bytes({0xff, 0xff, 0xff, 0xfe}), {-2}},
        {kFloat32LE, bytes({0x00, 0x00, 0xc0, 0x3f}), {1.5f}},
        {kInt24BE, bytes({0xff, 0xff, 0xfe, 0x01, 0x00, 0x00}), {-2, 65536}},
    };
    for (const auto& c : cases) {
        // Filled with 99 so a sample the decoder leaves unwritten shows up in the comparison.
        std::vector<float> out(c.expected.size(), 99.0f);
        decode_samples(c.code, reinterpret_cast<const unsigned char*>(c.raw.data()), out.size(), out.data());
        EXPECT_EQ(out, c.expected) << "code " << c.code;
    }
}

// The CSS codes fix size and byte order: s2 and s4 are big-endian and i2 and i4 little-endian
// integers, t4 a big-endian and f4 a little-endian float, so each pair decodes its reversed bytes
// to the same value.
TEST(CssImportConversion, SixDatatypes) {
    const struct {
        const char* datatype;
        std::string raw;
        float expected;
    } cases[] = {
        {"s2", bytes({0xff, 0xfe}), -2.0f},         {"i2", bytes({0xfe, 0xff}), -2.0f},
        {"s4", bytes({0xff, 0xff, 0xff, 0xfe}), -2}, {"i4", bytes({0xfe, 0xff, 0xff, 0xff}), -2},
        {"t4", bytes({0x3f, 0xc0, 0x00, 0x00}), 1.5f}, {"f4", bytes({0x00, 0x00, 0xc0, 0x3f}), 1.5f},
    };
    for (const auto& c : cases) {
        const auto type = css_datatype(c.datatype);
        ASSERT_TRUE(type) << c.datatype;
        float out = 0;
        convert_css_samples(*type, reinterpret_cast<const unsigned char*>(c.raw.data()), 1, &out);
        EXPECT_EQ(out, c.expected) << c.datatype;
    }
    // An unknown datatype gives an empty result rather than a conversion.
    EXPECT_FALSE(css_datatype("g2"));
}

// A float file of 100 samples at 10 sps from t = 1000 (values 0..99) behind a 512-byte header.
class SegmentFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<float> samples(100);
        for (int i = 0; i < 100; ++i) samples[static_cast<std::size_t>(i)] = static_cast<float>(i);
        // Written in the store format, with the header made for STA BHZ starting at 1000.
        ASSERT_TRUE(write_store_file(dir.file("STA/seg.BHZ"), store_header("STA", "BHZ", 1000.0, 10.0, 10.0), samples));
    }
    // Path, header length, start, duration, rate and code, in that order; the path uses '\\' like
    // a catalogue row, and the offset of 512 skips the header.
    SegmentSource segment(double tbegin = 1000.0) const {
        return SegmentSource{"STA\\seg.BHZ", 512, tbegin, 10.0, 10.0, kFloat32LE};
    }
    test::TempFolder dir;
};

TEST_F(SegmentFile, CutsToTheWindow) {
    const struct {
        const char* name;
        double t1, t2;
        bool produced;
        double start;
        int count;
        float first;
    } cases[] = {
        {"window inside the segment", 1002.05, 1003.0, true, 1002.0, 10, 20},
        {"segment starts inside the window", 995.0, 1005.0, true, 1000.0, 50, 0},
        {"segment runs to its end", 999.0, 2000.0, true, 1000.0, 100, 0},
        {"segment starts exactly at t2", 990.0, 1000.0, false, 0, 0, 0},
        {"window after the segment", 1010.0, 1020.0, false, 0, 0, 0},
        {"window before the segment", 900.0, 990.0, false, 0, 0, 0},
    };
    // The block starts at the last sample at or before t1 and stops before t2: a window from
    // 1002.05 to 1003.0 starts at sample 20 (1002.0) and holds 10, and 995 to 1005 holds samples 0
    // to 49. A segment starting exactly at t2 gives nothing, and then the block holds no samples.
    for (const auto& c : cases) {
        KRODataBlock block;
        EXPECT_EQ(read_segment(block, segment(), c.t1, c.t2, dir.path().string()), c.produced) << c.name;
        EXPECT_EQ(block.count(), c.count) << c.name;
        if (!c.produced) continue;
        EXPECT_DOUBLE_EQ(block.start, c.start) << c.name;
        EXPECT_EQ(block.samples.front(), c.first) << c.name;
        EXPECT_EQ(block.sps, 10.0);
    }
}

TEST_F(SegmentFile, MissingShortAndUndecodedFilesGiveZeros) {
    // A missing file still gives a block of the window's 10 samples, all zero.
    KRODataBlock block;
    SegmentSource missing = segment();
    missing.path = "STA\\nothing.BHZ";
    ASSERT_TRUE(read_segment(block, missing, 1000.0, 1001.0, dir.path().string()));
    EXPECT_EQ(block.samples, std::vector<float>(10, 0.0f));

    SegmentSource longer = segment();
    longer.duration = 20.0;  // the file holds only the first 10 s
    // The window from 1009.5 to 1010.5 takes samples 95 to 99 from the file and zeros for the five
    // past its end.
    ASSERT_TRUE(read_segment(block, longer, 1009.5, 1010.5, dir.path().string()));
    EXPECT_EQ(block.samples, (std::vector<float>{95, 96, 97, 98, 99, 0, 0, 0, 0, 0}));

    // A file cut inside its 51st sample: the torn sample and the rest are 0.
    const std::string torn_path = dir.file("STA/torn.BHZ");
    std::filesystem::copy_file(dir.file("STA/seg.BHZ"), torn_path);
    // 512 + 50 * 4 + 3 = 715 bytes: 50 whole floats and 3 bytes of the 51st.
    std::filesystem::resize_file(torn_path, 512 + 50 * 4 + 3);
    SegmentSource torn = segment();
    torn.path = "STA\\torn.BHZ";
    ASSERT_TRUE(read_segment(block, torn, 1004.5, 1005.5, dir.path().string()));
    EXPECT_EQ(block.samples, (std::vector<float>{45, 46, 47, 48, 49, 0, 0, 0, 0, 0}));

    SegmentSource undecoded = segment();
    // A code the reader does not decode gives zeros, not a refusal.
    undecoded.code = 4;
    ASSERT_TRUE(read_segment(block, undecoded, 1000.0, 1001.0, dir.path().string()));
    EXPECT_EQ(block.samples, std::vector<float>(10, 0.0f));

    SegmentSource broken = segment();
    broken.sps = 0.0;
    // A rate of 0 gives no block at all, unlike a missing or short file.
    EXPECT_FALSE(read_segment(block, broken, 1000.0, 1001.0, dir.path().string()));
}

// Files longer than the reader's pieces (2^16 samples), in place as floats
// and decoded as big-endian integers, whole or cut inside a sample of the
// second piece: every sample the file holds, then zeros.
TEST(ReadSegment, LongFilesAreReadWholeOrUpToTheirCut) {
    test::TempFolder dir;
    // 150000 samples span two full pieces of 65536 and part of a third.
    constexpr std::size_t kSamples = 150000;
    // The last case keeps 65536 whole samples and 1 byte, so the cut falls at the first byte of
    // the second piece.
    const struct {
        const char* name;
        int code;
        std::size_t whole_samples;  // the file's last whole sample + 1
        std::size_t extra_bytes;    // of a torn sample behind them
    } cases[] = {
        {"floats, whole", kFloat32LE, kSamples, 0},
        {"floats, cut in the second piece", kFloat32LE, 70001, 2},
        {"s4, whole", kInt32BE, kSamples, 0},
        {"s4, cut in the second piece", kInt32BE, 70001, 3},
        {"s4, cut at the end of the first piece", kInt32BE, 65536, 1},
    };
    for (const auto& c : cases) {
        std::string bytes(512, '\0');
        // Sample i holds the value i, exact as a float since i stays below 2^24.
        for (std::size_t i = 0; i < c.whole_samples; ++i) {
            unsigned char b[4];
            if (c.code == kFloat32LE) {
                const float v = static_cast<float>(i);
                std::memcpy(b, &v, 4);
            } else {
                const auto v = static_cast<std::uint32_t>(i);
                // Big-endian: the most significant byte first.
                for (int k = 0; k < 4; ++k) b[k] = static_cast<unsigned char>(v >> (24 - 8 * k));
            }
            bytes.append(reinterpret_cast<const char*>(b), 4);
        }
        // The bytes of the torn sample, which must not become a value.
        bytes.append(c.extra_bytes, '\x7f');
        std::ofstream(dir.file("long.dat"), std::ios::binary | std::ios::trunc) << bytes;
        KRODataBlock block;
        // 150000 / 100 = 1500 s at 100 sps, with the window covering the whole segment.
        const SegmentSource segment{"long.dat", 512, 1000.0, kSamples / 100.0, 100.0, c.code};
        ASSERT_TRUE(read_segment(block, segment, 1000.0, 1000.0 + kSamples / 100.0, dir.path().string())) << c.name;
        ASSERT_EQ(block.samples.size(), kSamples) << c.name;
        for (std::size_t i = 0; i < kSamples; ++i)
            ASSERT_EQ(block.samples[i], i < c.whole_samples ? static_cast<float>(i) : 0.0f) << c.name << " sample " << i;
    }
}

// Blocks in memory cut to a window give what reading the window from the
// file gives.
TEST_F(SegmentFile, BlocksCutInMemoryEqualAReadOfTheWindow) {
    // A window wider than the segment loads all 100 samples into one block.
    KRODataBlock whole;
    ASSERT_TRUE(read_segment(whole, segment(), 990.0, 1020.0, dir.path().string()));
    KRODataBlockArray loaded("STA", "BHZ");
    loaded.append(whole);
    // Windows inside, overlapping, ending at the segment's end, holding only its last sample,
    // touching either end from outside, and with bounds off the 0.1 s grid.
    const std::pair<double, double> windows[] = {
        {1002.05, 1003.0}, {995.0, 1005.0}, {999.0, 2000.0}, {1000.0, 1010.0}, {1009.95, 1010.0},
        {990.0, 1000.0},   {1010.0, 1020.0}, {1003.333, 1007.777},
    };
    for (const auto& [t1, t2] : windows) {
        KRODataBlock read;
        const bool produced = read_segment(read, segment(), t1, t2, dir.path().string());
        const KRODataBlockArray cut = blocks_in_window(loaded, t1, t2);
        // Both must agree on whether anything is produced, then exactly on start and samples.
        ASSERT_EQ(cut.count(), produced ? 1u : 0u) << t1 << " " << t2;
        if (!produced) continue;
        EXPECT_EQ(cut.block(0).start, read.start) << t1 << " " << t2;
        EXPECT_EQ(cut.block(0).samples, read.samples) << t1 << " " << t2;
    }
}

// Rows whose numbers cannot describe a segment are refused before anything
// is allocated; each refusal names the row and what is wrong with it.
TEST_F(SegmentFile, RowsThatCannotDescribeASegmentAreRefused) {
    // A sound row: 10 s at 10 sps from 1000, floats from the fixture file.
    FileListSegmentRow good;
    good.tbegin = 1000.0;
    good.sps = 10.0;
    good.tqty = 10.0;
    good.datatype = kFloat32LE;
    good.cpath = "STA\\seg.BHZ";
    // Each case spoils the row in one way; for 'ends after 9999', 1e12 s at 1e-3 sps is 1e9
    // samples, under the count limit, so only the end check fails, and with both rate and length
    // at 1e300 the rate is the one named.
    const struct {
        const char* name;
        void (*spoil)(FileListSegmentRow&);
        const char* refusal;
    } cases[] = {
        {"huge rate and length", [](FileListSegmentRow& r) { r.sps = 1e300; r.tqty = 1e300; },
         "the sampling rate 1e+300 is not above 0 and at most 1000000"},
        {"infinite rate", [](FileListSegmentRow& r) { r.sps = HUGE_VAL; }, "the sampling rate inf"},
        {"no rate", [](FileListSegmentRow& r) { r.sps.reset(); }, "the sampling rate 0 is not above 0"},
        {"negative rate", [](FileListSegmentRow& r) { r.sps = -10.0; }, "the sampling rate -10 is not above 0"},
        {"length not a number", [](FileListSegmentRow& r) { r.tqty = std::nan(""); }, "the length nan s"},
        {"negative length", [](FileListSegmentRow& r) { r.tqty = -1.0; }, "the length -1 s is not 0 or more"},
        {"more samples than a count holds", [](FileListSegmentRow& r) { r.tqty = 1e300; },
         "holds more than 2147483647 samples"},
        {"ends after 9999", [](FileListSegmentRow& r) { r.sps = 1e-3; r.tqty = 1e12; }, "ends after the year 9999"},
        {"start not a number", [](FileListSegmentRow& r) { r.tbegin = std::nan(""); }, "the start time nan"},
        {"start 1e19", [](FileListSegmentRow& r) { r.tbegin = 1e19; }, "the start time 1e+19"},
        {"negative offset", [](FileListSegmentRow& r) { r.foff = -4; }, "the byte offset -4 is negative"},
        {"path out of the data folder", [](FileListSegmentRow& r) { r.cpath = "..\\..\\etc\\passwd"; },
         "('..\\..\\etc\\passwd') names a file outside the data folder"},
    };
    for (const auto& c : cases) {
        FileListSegmentRow bad = good;
        c.spoil(bad);
        KRODataBlockArray array;
        const std::vector<std::string> refused =
            read_filelist_segments({bad, good}, "STA", "BHZ", 1000.0, 1041.0, dir.path().string(), array);
        ASSERT_EQ(refused.size(), 1u) << c.name;
        // rfind at position 0 checks that the message begins with this prefix.
        EXPECT_EQ(refused[0].rfind("The FILELIST row of STA BHZ starting at ", 0), 0u) << refused[0];
        EXPECT_NE(refused[0].find(c.refusal), std::string::npos) << c.name << ": " << refused[0];
        ASSERT_EQ(array.count(), 1u) << c.name << ": the sound row is still read";
        EXPECT_EQ(array.block(0).count(), 100);
    }
}

// A pipe or a folder in place of a stored file gives zeros at once.
TEST_F(SegmentFile, OnlyRegularFilesAreRead) {
    // The STA folder exists from SetUp, so mkfifo can create the pipe there.
    ASSERT_EQ(::mkfifo(dir.file("STA/pipe.BHZ").c_str(), 0600), 0);
    std::filesystem::create_directories(dir.file("STA/folder.BHZ"));
    for (const char* path : {"STA\\pipe.BHZ", "STA\\folder.BHZ"}) {
        SegmentSource s = segment();
        s.path = path;
        KRODataBlock block;
        ASSERT_TRUE(read_segment(block, s, 1000.0, 1001.0, dir.path().string())) << path;
        EXPECT_EQ(block.samples, std::vector<float>(10, 0.0f)) << path;
    }
}

TEST(ReadSegment, GridOfTheFileAndOffsets) {
    // Starting 10.004 s after t1 at 100 sps, 60 s long, 30 s window: 1999 samples.
    KRODataBlock block;
    // 60 s at 100 sps from 10.004; the file is missing, so only start and count matter.
    SegmentSource late{"none", 0, 10.004, 60.0, 100.0, kInt32LE};
    ASSERT_TRUE(read_segment(block, late, 0.0, 30.0, std::string("/nonexistent")));
    // The block begins at the segment's own start, and 30 - 10.004 = 19.996 s at 100 sps holds
    // 1999 whole samples.
    EXPECT_EQ(block.count(), 1999);
    EXPECT_EQ(block.start, 10.004);
    // Began 5.0037 s before t1: skip 500 samples, start 0.0037 s before t1.
    SegmentSource early{"none", 0, 100.0 - 5.0037, 60.0, 100.0, kInt32LE};
    ASSERT_TRUE(read_segment(block, early, 100.0, 110.0, std::string("/nonexistent")));
    // (100 - 94.9963) * 100 = 500.37, so 500 samples are skipped and the block starts at 94.9963 +
    // 5.00 = 99.9963.
    EXPECT_NEAR(block.start, 100.0 - 0.0037, 1e-9);
}

// Spans that are not exact in binary must keep every sample of a segment
// that ends inside the window.
TEST(ReadSegment, KeepsTheLastSampleOfInexactSpans) {
    const struct {
        double tbegin;
        int nsamp;
        double sps;
    } cases[] = {{1296474900.0, 3, 80.0}, {1296474900.0, 1001, 100.0}, {1296474900.01, 4799, 80.0}, {0.1, 7, 10.0}};
    // The duration nsamp / sps, for example 3 / 80, is not exact in binary; a window an hour long
    // must still hold all nsamp samples, not one fewer from rounding down.
    for (const auto& c : cases) {
        KRODataBlock block;
        SegmentSource s{"none", 0, c.tbegin, c.nsamp / c.sps, c.sps, kInt32LE};
        ASSERT_TRUE(read_segment(block, s, c.tbegin, c.tbegin + 3600.0, std::string("/nonexistent")));
        EXPECT_EQ(block.count(), c.nsamp) << c.tbegin << " " << c.nsamp << " " << c.sps;
    }
}

TEST(JoinStoredPath, BackslashesBecomeSlashes) {
    // Backslashes become slashes, and exactly one separator joins folder and path.
    EXPECT_EQ(join_stored_path("/data", "ABC\\x.BHZ"), "/data/ABC/x.BHZ");
    EXPECT_EQ(join_stored_path("/data/", "ABC/x.BHZ"), "/data/ABC/x.BHZ");
    // A folder of '\\' alone becomes the root.
    EXPECT_EQ(join_stored_path("\\", "ABC\\x.BHZ"), "/ABC/x.BHZ");
}

TEST_F(SegmentFile, FileListRowsAndTheirCalibration) {
    // The good row, 10 s from 1000 at 10 sps; here the path uses '/' instead of '\\'.
    FileListSegmentRow good;
    good.tbegin = 1000.0;
    good.sps = 10.0;
    good.tqty = 10.0;
    good.datatype = kFloat32LE;
    good.cpath = "STA/seg.BHZ";
    good.calib = 2.0;
    good.calper = 1.0;
    FileListSegmentRow no_calper = good;
    no_calper.calper.reset();
    no_calper.foff.reset();  // 512
    FileListSegmentRow no_path = good;
    no_path.cpath.reset();
    FileListSegmentRow no_time = good;
    no_time.tbegin.reset();

    KRODataBlockArray array;
    read_filelist_segments({good, no_path, no_time, no_calper}, "STA", "BHZ", 1001.0, 1002.0, dir.path().string(),
                           array);
    // Only good and no_calper give blocks; rows without a path or a start time are dropped.
    ASSERT_EQ(array.count(), 2u);
    EXPECT_EQ(array.sta(), "STA");
    EXPECT_EQ(array.block(0).calib, 2.0);
    // Without calper, both calib and calper are set to -1, while the good row keeps its calib of
    // 2.
    EXPECT_EQ(array.block(1).calib, -1.0);
    EXPECT_EQ(array.block(1).calper, -1.0);
    // The window from 1001 to 1002 starts at sample 10, whose value is 10.
    EXPECT_EQ(array.block(1).samples.front(), 10.0f);
}

TEST(WfdiscRows, FolderMappingDatatypesAndCalibration) {
    test::TempFolder dir;
    test::write_file(dir.file("mapped/abc.w"), bytes({0xff, 0xff, 0xfe}));                      // s3: -2
    test::write_file(dir.file("data/data/css/abc.w"), bytes({0x00, 0x00, 0x00, 0x07}));         // s4: 7
    test::write_file(dir.file("data/data/css/abc.f"), bytes({0x00, 0x00, 0xc0, 0xbf}));         // f4: -1.5
    WfdiscSegmentRow row;
    row.time = 0.0;
    row.samprate = 1.0;
    row.nsamp = 1;
    row.datatype = "s3";
    // '/data/css' is named in the mapping below, so this row reads mapped/abc.w.
    row.dir = "/data/css";
    row.dfile = "abc.w";
    WfdiscSegmentRow unmapped = row;
    unmapped.datatype = "s4";
    // 'data/css' is not mapped, so it is taken under the data folder, reaching
    // data/data/css/abc.w.
    unmapped.dir = "data/css";
    unmapped.calib = 5.0;  // without calper: both become 1
    WfdiscSegmentRow little_float = unmapped;
    little_float.datatype = "f4";
    little_float.dfile = "abc.f";
    WfdiscSegmentRow skipped = row;
    // This row gives neither a block nor a refusal in the counts below.
    skipped.datatype = "t4";

    WfdiscSegmentRow mapped_out = row;  // the mapping names the folder: dir is not used
    mapped_out.dir = "../..";
    mapped_out.datatype = "s4";
    mapped_out.dfile = "../abc.w";
    WfdiscSegmentRow dir_out = unmapped;
    dir_out.dir = "data/../../..";
    WfdiscSegmentRow no_rate = unmapped;
    no_rate.samprate = 0.0;

    KRODataBlockArray array;
    // The mapping turns a row's dir into a folder; a dir not in it is joined to the data folder
    // and must stay inside it.
    const std::vector<std::string> refused =
        read_wfdisc_segments({row, skipped, unmapped, mapped_out, dir_out, no_rate, little_float}, "ABC", "bhz", 0.0,
                             1.0, dir.file("data"), {{"/data/css", dir.file("mapped")}, {"../..", dir.file("mapped")}},
                             array);
    // Refused in row order: mapped_out for its dfile, dir_out for its dir, no_rate for its rate.
    ASSERT_EQ(refused.size(), 3u);
    EXPECT_NE(refused[0].find("('../..', '../abc.w'): dfile is not a file name"), std::string::npos) << refused[0];
    EXPECT_NE(refused[1].find("dir leads out of the data folder"), std::string::npos) << refused[1];
    EXPECT_NE(refused[2].find("the sampling rate 0 is not above 0"), std::string::npos) << refused[2];
    // Blocks come from row, unmapped and little_float, in that order.
    ASSERT_EQ(array.count(), 3u);
    EXPECT_EQ(array.block(0).samples, std::vector<float>{-2.0f});
    EXPECT_EQ(array.block(1).samples, std::vector<float>{7.0f});
    EXPECT_EQ(array.block(1).calib, 1.0);
    EXPECT_EQ(array.block(2).samples, std::vector<float>{-1.5f});
    // The channel name is kept as given, in lower case.
    EXPECT_EQ(array.chan(), "bhz");
}

// The shared CSS 3.0 set: both byte orders decode to the published values.
TEST(WfdiscRows, RealDataAgreesWithItsTextCopy) {
    const std::string folder = std::string(KRO_SHARED_DATA_DIR) + "/css";
    std::ifstream wfdisc(folder + "/test_css.wfdisc");
    if (!wfdisc) GTEST_SKIP() << "no shared data at " << folder;
    std::vector<float> reference;
    FILE* text = popen(("gzip -dc '" + folder + "/201101311155.10.ascii.gz'").c_str(), "r");
    ASSERT_NE(text, nullptr);
    double v = 0;
    while (std::fscanf(text, "%lf", &v) == 1) reference.push_back(static_cast<float>(v));
    pclose(text);
    ASSERT_EQ(reference.size(), 14400u);

    std::string line;
    int lines = 0;
    while (std::getline(wfdisc, line)) {
        const auto w = parse_wfdisc_line(line);
        ASSERT_TRUE(w) << "line of " << line.size() << " characters";
        ++lines;
        KRODataBlockArray array;
        // With no folder mapping, each wfdisc dir is taken under the css folder, and 60 s from the
        // line's start gives all 4800 samples.
        read_wfdisc_segments({wfdisc_segment_row(*w)}, w->sta, w->chan, w->time, w->time + 60.0, folder, {}, array);
        ASSERT_EQ(array.count(), 1u) << w->sta << " " << w->chan;
        const KRODataBlock& b = array.block(0);
        ASSERT_EQ(b.count(), 4800);
        // A line's byte offset in 4-byte samples is where its run starts in the text copy, so
        // lines stored at the same offset in either byte order compare with the same values.
        const std::size_t first = static_cast<std::size_t>(w->foff / 4);
        for (std::size_t i = 0; i < 4800; ++i)
            ASSERT_EQ(b.samples[i], reference[first + i]) << w->sta << " " << w->chan << " sample " << i;
    }
    EXPECT_EQ(lines, 6);
}

}  // namespace
}  // namespace kro
