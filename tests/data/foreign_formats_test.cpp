// MiniSEED and SAC files of other data centres read against the reference
// samples published with them, and damaged copies of them refused or cut
// where the damage is.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "data/mseed_file.hpp"
#include "data/sac_file.hpp"

namespace kro {
namespace {

namespace fs = std::filesystem;

// The folder comes from the build through KRO_SHARED_DATA_DIR; the fixture below skips the tests
// when its subfolders are absent.
const fs::path kData = KRO_SHARED_DATA_DIR;

// Reads the whole file in binary mode into a string.
std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Expected trace from a reference text file: start is epoch seconds and samples are in file order.
struct Reference {
    std::string id;  // NET.STA.LOC.CHA
    double start = 0, sps = 0;
    std::vector<double> samples;
};

// "# NET.STA.LOC.CHA start=EPOCH sps=RATE npts=N", then one sample per line.
Reference read_reference(const fs::path& gz) {
    Reference r;
    // The reference files are gzip-compressed and decompressed through a gzip command, with the
    // path in single quotes.
    const std::string command = "gzip -dc '" + gz.string() + "'";
    FILE* pipe = popen(command.c_str(), "r");
    // If the pipe cannot be opened, the Reference stays empty and the size comparisons that follow
    // fail.
    if (!pipe) return r;
    std::string text;
    char buffer[65536];
    // Reads the command's output in 64 KiB chunks until fread returns 0.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // In a header line the first token is the id, then key=value fields; only start and sps
        // are kept, so npts is ignored.
        if (line.starts_with("#")) {
            std::istringstream head(line.substr(1));
            std::string field;
            head >> r.id;
            while (head >> field) {
                if (field.starts_with("start=")) r.start = std::stod(field.substr(6));
                if (field.starts_with("sps=")) r.sps = std::stod(field.substr(4));
            }
        } else if (!line.empty()) {
            // Each other non-blank line is one sample; stod throws on anything that is not a
            // number.
            r.samples.push_back(std::stod(line));
        }
    }
    return r;
}

void expect_run_matches(const WaveformSegment& run, const Reference& ref) {
    EXPECT_EQ(run.network + "." + run.station + "." + run.location + "." + run.channel, ref.id);
    // The start must agree to within 0.1 ms.
    EXPECT_NEAR(run.start, ref.start, 1e-4);
    EXPECT_DOUBLE_EQ(run.sps, ref.sps);
    ASSERT_EQ(run.samples.size(), ref.samples.size());
    std::size_t differing = 0;
    // Relative tolerance with a floor of 1: a reference of 5e6 allows a difference of 5, and one
    // of 0.3 allows 1e-6.
    for (std::size_t i = 0; i < ref.samples.size(); ++i)
        if (std::fabs(run.samples[i] - ref.samples[i]) > 1e-6 * std::max(1.0, std::fabs(ref.samples[i]))) ++differing;
    // Mismatches are counted rather than asserted one by one, so a bad run fails once instead of
    // once per sample.
    EXPECT_EQ(differing, 0U) << ref.id;
}

class ForeignFormats : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips when either the mseed or the sac folder is missing.
        if (!fs::is_directory(kData / "mseed") || !fs::is_directory(kData / "sac"))
            GTEST_SKIP() << "the outside data folder " << kData << " is absent: skipped";
    }
};

TEST_F(ForeignFormats, EveryMseedRunEqualsItsReference) {
    struct Case {
        const char* file;
        std::size_t runs;
    };
    // Each expected count is the number of runs read: gaps.mseed splits into 4 and
    // two_channels.mseed into 2, and run k is checked against FILE.k.txt.gz.
    for (const Case& c : {Case{"test.mseed", 1}, Case{"gaps.mseed", 4}, Case{"two_channels.mseed", 2}}) {
        SCOPED_TRACE(c.file);
        MseedContent content;
        ASSERT_TRUE(read_mseed(file_bytes(kData / "mseed" / c.file), content));
        // A good file reads with no problem reported.
        EXPECT_TRUE(content.problems.empty());
        ASSERT_EQ(content.runs.size(), c.runs);
        for (std::size_t k = 0; k < c.runs; ++k)
            expect_run_matches(content.runs[k],
                               read_reference(kData / "mseed" / (std::string(c.file) + "." + std::to_string(k) + ".txt.gz")));
    }
}

TEST_F(ForeignFormats, DamagedMseedIsCutOrRefused) {
    MseedContent broken;
    ASSERT_TRUE(read_mseed(file_bytes(kData / "mseed" / "brokenlastrecord.mseed"), broken));
    // A file whose last record is cut still yields the runs of its complete records, plus exactly
    // one problem.
    EXPECT_FALSE(broken.runs.empty());
    ASSERT_EQ(broken.problems.size(), 1U);
    EXPECT_NE(broken.problems[0].find("is cut short"), std::string::npos) << broken.problems[0];

    // The complete records of a good file, cut in the middle of its last.
    const std::string whole = file_bytes(kData / "mseed" / "test.mseed");
    MseedContent cut;
    // Dropping 100 bytes cuts the record that starts at byte 4096, so one complete record is read
    // and the cut one is reported.
    ASSERT_TRUE(read_mseed(std::string_view(whole).substr(0, whole.size() - 100), cut));
    EXPECT_EQ(cut.records, 1);
    ASSERT_EQ(cut.problems.size(), 1U);
    EXPECT_NE(cut.problems[0].find("The record at byte 4096 is cut short"), std::string::npos) << cut.problems[0];

    // Non-MiniSEED data, empty input, 5000 zero bytes and a SAC file must each fail with "not
    // MiniSEED" rather than giving an empty result.
    for (const std::string& bytes : {file_bytes(kData / "mseed" / "not.mseed"), std::string(), std::string(5000, '\0'),
                                     file_bytes(kData / "sac" / "test.sac")}) {
        MseedContent none;
        const Status s = read_mseed(bytes, none);
        EXPECT_FALSE(s);
        EXPECT_NE(s.message().find("not MiniSEED"), std::string::npos) << s.message();
    }
}

TEST_F(ForeignFormats, SacOfBothByteOrdersGivesTheReferenceTrace) {
    struct Case {
        const char* file;
        bool big_endian;
        const char* station;
        double start, sps;
    };
    // test.sac.swap is checked to be read as big-endian; it must give the same station, start,
    // rate and reference samples as test.sac.
    for (const Case& c : {Case{"test.sac", false, "STA", 269596810.0, 1.0}, Case{"test.sac.swap", true, "STA", 269596810.0, 1.0},
                          Case{"seism.sac", false, "CDV", 354710303.46, 100.0}}) {
        SCOPED_TRACE(c.file);
        SacTrace trace;
        const Status s = parse_sac(file_bytes(kData / "sac" / c.file), trace);
        ASSERT_TRUE(s) << s.message();
        EXPECT_EQ(trace.big_endian, c.big_endian);
        EXPECT_EQ(trace.segment.station, c.station);
        EXPECT_EQ(trace.segment.channel, "Q");
        // The start must agree to within 1 ms, and the rate to within one part in a million.
        EXPECT_NEAR(trace.segment.start, c.start, 1e-3);
        EXPECT_NEAR(trace.segment.sps, c.sps, 1e-6 * c.sps);
        const Reference ref = read_reference(kData / "sac" / (std::string(c.file) + ".0.txt.gz"));
        ASSERT_EQ(trace.segment.samples.size(), ref.samples.size());
        for (std::size_t i = 0; i < ref.samples.size(); ++i)
            ASSERT_NEAR(trace.segment.samples[i], ref.samples[i], 1e-6 * std::max(1.0, std::fabs(ref.samples[i]))) << i;
    }
}

// A header word of a little-endian SAC file set to another value.
std::string with_word(std::string bytes, std::size_t word, std::uint32_t value) {
    // The word is written in native byte order, which the static_assert below requires to be
    // little-endian to match test.sac.
    std::memcpy(bytes.data() + 4 * word, &value, 4);
    return bytes;
}
// The IEEE bit pattern of f, ready to be stored in a header word.
std::uint32_t float_word(float f) { return std::bit_cast<std::uint32_t>(f); }

TEST_F(ForeignFormats, ImpossibleSacHeadersAreRefusedWithTheField) {
    static_assert(std::endian::native == std::endian::little);
    const std::string good = file_bytes(kData / "sac" / "test.sac");
    struct Case {
        const char* what;
        std::string bytes;
        const char* message;
    };
    const Case cases[] = {
        {"short", good.substr(0, 600), "shorter than a SAC header"},
        {"no version", with_word(good, 76, 99), "not SAC"},
        {"delta 0", with_word(good, 0, float_word(0.0F)), "DELTA"},
        {"delta nan", with_word(good, 0, float_word(std::nanf(""))), "DELTA"},
        {"npts beyond the file", with_word(good, 79, 101), "NPTS 101"},
        {"npts negative", with_word(good, 79, static_cast<std::uint32_t>(-5)), "NPTS -5"},
        {"npts huge", with_word(good, 79, 0x7fffffff), "NPTS 2147483647"},
        {"day 400", with_word(good, 71, 400), "reference time"},
        {"year undefined", with_word(good, 70, static_cast<std::uint32_t>(-12345)), "reference time"},
        {"begin infinite", with_word(good, 5, float_word(INFINITY)), "begin time B"},
        {"spectral file", with_word(good, 85, 2), "not an evenly sampled time series"},
        {"nan sample", with_word(good, 158 + 10, float_word(std::nanf(""))), "sample 11"},
    };
    for (const Case& c : cases) {
        SacTrace trace;
        const Status s = parse_sac(c.bytes, trace);
        EXPECT_FALSE(s) << c.what;
        EXPECT_NE(s.message().find(c.message), std::string::npos) << c.what << ": " << s.message();
    }
}

TEST(MseedWriting, RunsReadBackExactly) {
    struct Case {
        const char* what;
        std::vector<float> samples;
    };
    std::vector<float> counts(10000), processed(3000);
    for (std::size_t i = 0; i < counts.size(); ++i)
        counts[i] = static_cast<float>((static_cast<long>(i) * 7919 % 200001) - 100000);
    // Non-integral values of at most 1e-3 in size, which cannot be stored as integer counts.
    for (std::size_t i = 0; i < processed.size(); ++i) processed[i] = std::sin(static_cast<float>(i) * 0.01F) * 1e-3F;
    for (const Case& c : {Case{"counts (Steim-2)", counts}, Case{"processed (floats)", processed},
                          Case{"one sample", {42.0F}}}) {
        SCOPED_TRACE(c.what);
        WaveformSegment run;
        run.network = "XX";
        run.station = "ABC";
        run.location = "00";
        run.channel = "HHZ";
        run.start = 1623467862.125;
        run.sps = 100.0;
        run.samples = c.samples;
        std::string bytes;
        ASSERT_TRUE(write_mseed(run, bytes));
        // The writer emits whole 4096-byte records only.
        EXPECT_EQ(bytes.size() % 4096, 0U);
        MseedContent back;
        ASSERT_TRUE(read_mseed(bytes, back));
        EXPECT_TRUE(back.problems.empty());
        ASSERT_EQ(back.runs.size(), 1U);
        EXPECT_EQ(back.runs[0].network + back.runs[0].station + back.runs[0].location + back.runs[0].channel,
                  "XXABC00HHZ");
        EXPECT_DOUBLE_EQ(back.runs[0].start, run.start);
        // Samples are compared exactly: in every case the round trip loses nothing.
        EXPECT_EQ(back.runs[0].samples, run.samples);
    }
    // A record that claims more samples than its data section holds is
    // skipped, never decoded past its end.
    WaveformSegment floats;
    floats.station = "ABC";
    floats.channel = "HHZ";
    floats.start = 1623467862.0;
    floats.sps = 100.0;
    floats.samples = {0.5F, 1.5F, 2.5F};
    std::string record;
    ASSERT_TRUE(write_mseed(floats, record));
    // Bytes 30-31 of the fixed header are the sample count; a 3-sample float record is made to
    // claim 2000.
    record[30] = static_cast<char>(2000 >> 8);  // number of samples, big-endian
    record[31] = static_cast<char>(2000 & 0xff);
    MseedContent claimed;
    // With the same bad record twice, nothing is read, so the call fails and one problem is
    // reported for each copy.
    const Status refused = read_mseed(record + record, claimed);
    EXPECT_FALSE(refused);
    EXPECT_NE(refused.message().find("The record at byte 0 claims 2000 samples, more than its"), std::string::npos)
        << refused.message();
    EXPECT_EQ(claimed.problems.size(), 2U);

    WaveformSegment long_name;
    long_name.station = "TOOLONG";
    long_name.channel = "HHZ";
    long_name.sps = 1;
    long_name.samples = {1};
    std::string bytes;
    const Status s = write_mseed(long_name, bytes);
    EXPECT_FALSE(s);
    // TOOLONG has 7 characters, more than the 5-byte station field, so writing is refused and the
    // message names the code.
    EXPECT_NE(s.message().find("station code 'TOOLONG'"), std::string::npos) << s.message();
}

}  // namespace
}  // namespace kro
