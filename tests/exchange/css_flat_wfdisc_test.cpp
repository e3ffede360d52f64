// Waveform segments for a wfdisc save: blocks joined into gap-free
// segments, then written in each sample format and read back through the
// wfdisc reader sample for sample.

#include "exchange/wfdisc_segments.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../core/test_support.hpp"
#include "data/waveform_reader.hpp"
#include "data/wfdisc_line.hpp"
#include "exchange/wfdisc_writer.hpp"

namespace kro {
namespace {

constexpr double kStart = 1296474900.0;

// Builds a block from a start, a rate and samples. The calibration defaults to 1.0, so only the
// calibration case passes one.
KRODataBlock block(double start, double sps, std::vector<float> samples, double calib = 1.0) {
    KRODataBlock b;
    b.start = start;
    b.sps = sps;
    b.samples = std::move(samples);
    b.calib = calib;
    return b;
}

// Each case follows a first block at kStart with 8 samples per second and four samples. That block
// spans 4 / 8 = 0.5 s, so a block continues it at kStart + 0.5. The 0.06 s offset is under half of
// the 0.125 s sample interval and still joins. A 0.5 s gap, a 0.25 s overlap, another rate or
// another calib each split.
TEST(css_flat_segments, JoinOnlyWhereOneBlockContinuesTheOther) {
    const struct {
        const char* what;
        KRODataBlock second;
        std::size_t segments;
    } cases[] = {
        {"continues", block(kStart + 0.5, 8.0, {3, 4}), 1},
        {"within half a sample", block(kStart + 0.5 + 0.06, 8.0, {3, 4}), 1},
        {"gap", block(kStart + 1.0, 8.0, {3, 4}), 2},
        {"overlap", block(kStart + 0.25, 8.0, {3, 4}), 2},
        {"other rate", block(kStart + 0.5, 16.0, {3, 4}), 2},
        {"other calib", block(kStart + 0.5, 8.0, {3, 4}, 2.0), 2},
        {"empty", block(kStart + 0.5, 8.0, {}), 1},
    };
    for (const auto& c : cases) {
        KRODataBlockArray array("ABC", "SHZ");
        array.append(block(kStart, 8.0, {1, 2, 0, 0}));
        array.append(c.second);
        // The joined array keeps the input's station and channel, and its first segment starts
        // where the first block starts.
        const KRODataBlockArray joined = gap_free_segments(array);
        ASSERT_EQ(joined.count(), c.segments) << c.what;
        EXPECT_EQ(joined.sta(), "ABC");
        EXPECT_EQ(joined.chan(), "SHZ");
        EXPECT_EQ(joined.block(0).start, kStart) << c.what;
        // An empty second block still gives one segment, but its samples are not compared, so only
        // the count and the start are checked for it.
        if (c.segments == 1 && !c.second.samples.empty()) {
            EXPECT_EQ(joined.block(0).samples, (std::vector<float>{1, 2, 0, 0, 3, 4})) << c.what;
        }
        // When split, the second segment keeps the second block's own start rather than one
        // derived from the first block.
        if (c.segments == 2) {
            EXPECT_EQ(joined.block(1).start, c.second.start) << c.what;
        }
    }
}

// Three blocks of one channel, the first two continuous, then a gap: two
// segments, two sample files, and every sample read back as written (the
// integer formats truncated toward zero).
TEST(css_flat_wfdisc, EachDatatypeReadsBackSampleForSample) {
    KRODataBlockArray read("ABC", "SHZ");
    read.append(block(kStart, 80.0, {0.25f, -1.5f, 3.75f, 1e-7f, -123456.789f}));
    // At 80 samples per second, five samples last 5/80 s. The second block therefore starts
    // exactly where the first ends and joins it. The third starts at +0.5 s and leaves a gap, so
    // two segments come out.
    read.append(block(kStart + 5.0 / 80.0, 80.0, {7.0f, 8.5f, -9.25f, 0.0f, -1.9f}));
    read.append(block(kStart + 0.5, 80.0, {1.9f, 2.0f, 3.0f, 4.0f, 5.5f}));
    XKRODataBlockArrays arrays;
    arrays.append(std::make_unique<KRODataBlockArray>(gap_free_segments(read)));
    ASSERT_EQ(arrays.at(0).count(), 2u);

    // F4 reads back the floats as written. I4 and S4 truncate toward zero, so -1.9 becomes -1,
    // 1e-7 becomes 0 and 5.5 becomes 5.
    const struct {
        WfdiscSampleFormat format;
        std::vector<float> first, second;
    } cases[] = {
        {WfdiscSampleFormat::F4,
         {0.25f, -1.5f, 3.75f, 1e-7f, -123456.789f, 7.0f, 8.5f, -9.25f, 0.0f, -1.9f},
         {1.9f, 2.0f, 3.0f, 4.0f, 5.5f}},
        {WfdiscSampleFormat::I4, {0, -1, 3, 0, -123456, 7, 8, -9, 0, -1}, {1, 2, 3, 4, 5}},
        {WfdiscSampleFormat::S4, {0, -1, 3, 0, -123456, 7, 8, -9, 0, -1}, {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        test::TempFolder dir;
        // Each format gets a fresh temporary folder, so one case's sample files are not mixed with
        // another's.
        const WfdiscWriteResult written = write_wfdisc(dir.file("out.wfdisc"), arrays, c.format);
        ASSERT_TRUE(written.status) << written.status.message();
        EXPECT_EQ(written.segments, 2);

        std::ifstream in(dir.file("out.wfdisc"), std::ios::binary);
        std::vector<WfdiscSegmentRow> rows;
        // Every wfdisc line must parse and carry the datatype text of the chosen format. Each
        // parsed line becomes a segment row for the reader.
        for (std::string text; std::getline(in, text);) {
            const auto line = parse_wfdisc_line(text);
            ASSERT_TRUE(line) << text;
            EXPECT_EQ(line->datatype, wfdisc_datatype(c.format));
            rows.push_back(wfdisc_segment_row(*line));
        }
        ASSERT_EQ(rows.size(), 2u);
        KRODataBlockArray back;
        // The rows were written for "SHZ" but are asked for as "shz" over the second from kStart.
        // The test expects both segments to be found anyway.
        read_wfdisc_segments(rows, "ABC", "shz", kStart, kStart + 1.0, dir.path().string(), {}, back);
        ASSERT_EQ(back.count(), 2u) << wfdisc_datatype(c.format);
        EXPECT_EQ(back.block(0).samples, c.first) << wfdisc_datatype(c.format);
        EXPECT_EQ(back.block(1).samples, c.second) << wfdisc_datatype(c.format);
        // The second segment's start is compared within 1e-5 s rather than exactly.
        EXPECT_NEAR(back.block(1).start, kStart + 0.5, 1e-5);
    }
}

}  // namespace
}  // namespace kro
