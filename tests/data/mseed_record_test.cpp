// The MiniSEED record reader against libmseed, which reads the same records
// as the reference: real files, records libmseed and write_mseed pack in
// every encoding and both byte orders, and damaged records.

#include <gtest/gtest.h>
#include <libmseed.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "data/mseed_file.hpp"
#include "data/mseed_record.hpp"

namespace kro {
namespace {

namespace fs = std::filesystem;

// Log sink that discards libmseed's messages so that the test output stays clean.
void silent(char*) {}

std::string file_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// What libmseed reads from a record.
struct Reference {
    bool ok = false;
    std::string network, station, location, channel;
    std::int64_t start_us = 0;
    double sps = 0;
    std::int64_t count = 0;
    int encoding = 0;
    std::vector<float> samples;
};

// Parses one record with libmseed and unpacks its samples as floats, giving a reference to compare
// our reader against.
Reference libmseed_reads(std::string_view record) {
    ms_loginit(silent, nullptr, silent, nullptr);
    Reference r;
    // msr_parse takes a non-const buffer, so it is given a copy of the record.
    std::vector<char> copy(record.begin(), record.end());
    MSRecord* msr = nullptr;
    if (msr_parse(copy.data(), static_cast<int>(copy.size()), &msr, static_cast<int>(copy.size()), 1, 0) != MS_NOERROR ||
        !msr) {
        // The record is freed on failure as well, because msr_parse may have allocated it.
        msr_free(&msr);
        return r;
    }
    // The reference counts only if every sample the header claims was decoded.
    r.ok = msr->numsamples == msr->samplecnt;
    r.network = msr->network;
    r.station = msr->station;
    r.location = msr->location;
    r.channel = msr->channel;
    r.start_us = msr->starttime;
    r.sps = msr_samprate(msr);
    r.count = msr->samplecnt;
    r.encoding = msr->encoding;
    for (std::int64_t i = 0; i < msr->numsamples; ++i) {
        switch (msr->sampletype) {
            case 'i': r.samples.push_back(static_cast<float>(static_cast<const std::int32_t*>(msr->datasamples)[i])); break;
            case 'f': r.samples.push_back(static_cast<const float*>(msr->datasamples)[i]); break;
            case 'd': r.samples.push_back(static_cast<float>(static_cast<const double*>(msr->datasamples)[i])); break;
            // Any other sample type makes the reference unusable, and the comparison then stops at
            // its ASSERT.
            default: r.ok = false;
        }
    }
    msr_free(&msr);
    return r;
}

// What our reader reads from a record: a problem, or its header and samples.
struct Ours {
    std::string problem;
    MseedHeader header;
    std::vector<float> samples;
    bool xn_differs = false;
};

// Runs our reader in stages: header, then data-section faults, then decoding. It returns at the
// first problem, so the samples are filled only for a record that passes both checks.
Ours we_read(std::string_view record) {
    Ours o;
    o.problem = read_mseed_header(record, o.header);
    if (o.problem.empty()) o.problem = mseed_data_fault(record, o.header);
    if (!o.problem.empty()) return o;
    // The buffer is sized by the header's sample count, which mseed_data_fault has already checked
    // against the data section.
    o.samples.resize(o.header.samples);
    const MseedDecoding d = decode_mseed_samples(record, o.header, o.samples.data());
    o.problem = d.problem;
    // Set when the last decoded sample differs from the reverse integration constant; the Steim
    // case below expects it after that constant is altered.
    o.xn_differs = d.xn_differs;
    return o;
}

// Requires libmseed to read the record fully, then our reader to read it with no problem and to
// match every header field and every sample exactly.
void expect_same_as_libmseed(std::string_view record) {
    const Reference ref = libmseed_reads(record);
    ASSERT_TRUE(ref.ok) << "libmseed does not read the record";
    const Ours ours = we_read(record);
    ASSERT_EQ(ours.problem, "");
    const MseedHeader& h = ours.header;
    EXPECT_EQ(h.network, ref.network);
    EXPECT_EQ(h.station, ref.station);
    EXPECT_EQ(h.location, ref.location);
    EXPECT_EQ(h.channel, ref.channel);
    EXPECT_EQ(h.start_us, ref.start_us);
    EXPECT_EQ(h.sps, ref.sps);
    EXPECT_EQ(h.samples, ref.count);
    EXPECT_EQ(h.encoding, ref.encoding);
    ASSERT_EQ(ours.samples.size(), ref.samples.size());
    for (std::size_t i = 0; i < ref.samples.size(); ++i) ASSERT_EQ(ours.samples[i], ref.samples[i]) << "sample " << i;
}

// The records of a file, split where our reader finds them.
std::vector<std::string_view> records_of(std::string_view bytes) {
    std::vector<std::string_view> records;
    for (std::size_t at = 0; at < bytes.size();) {
        const long length = mseed_record_length(bytes.substr(at));
        // Stops at the first length that is unknown or not a record, or that runs past the end, so
        // a cut last record is left out.
        if (length <= 0 || static_cast<std::size_t>(length) > bytes.size() - at) break;
        records.push_back(bytes.substr(at, static_cast<std::size_t>(length)));
        at += static_cast<std::size_t>(length);
    }
    return records;
}

TEST(MseedRecord, RealFilesReadAsLibmseedReadsThem) {
    const fs::path folder = fs::path(KRO_SHARED_DATA_DIR) / "mseed";
    if (!fs::is_directory(folder)) GTEST_SKIP() << "the outside data folder " << folder << " is absent: skipped";
    // This also covers brokenlastrecord.mseed, whose complete records must still be found and read
    // as libmseed reads them.
    for (const char* file : {"test.mseed", "gaps.mseed", "two_channels.mseed", "brokenlastrecord.mseed"}) {
        SCOPED_TRACE(file);
        const std::string bytes = file_bytes(folder / file);
        const std::vector<std::string_view> records = records_of(bytes);
        ASSERT_FALSE(records.empty());
        for (std::size_t k = 0; k < records.size(); ++k) {
            SCOPED_TRACE("record " + std::to_string(k));
            expect_same_as_libmseed(records[k]);
        }
    }
}

// How libmseed packs the test records; the blockette flags add blockettes 1001 and 100 to each
// record.
struct Packing {
    int encoding;
    int byteorder;  // 1 big-endian, 0 little-endian
    int reclen;
    bool blockette_1001 = false;
    bool blockette_100 = false;
};

// msr_pack callback: appends each finished record to the string passed as out.
void append_record(char* record, int length, void* out) { static_cast<std::string*>(out)->append(record, length); }

// Records libmseed packs of `count` samples that exercise every difference
// width of the encoding.
std::string libmseed_packs(const Packing& p, std::size_t count) {
    ms_loginit(silent, nullptr, silent, nullptr);
    MSRecord* msr = msr_init(nullptr);
    std::strcpy(msr->network, "XX");
    // The station code has an inner space, which both readers must keep.
    std::strcpy(msr->station, "AB C");
    std::strcpy(msr->location, "00");
    std::strcpy(msr->channel, "HHZ");
    msr->dataquality = 'D';
    // Day 163 of 2021 at 03:17:42 and 123456 microseconds.
    msr->starttime = ms_time2hptime(2021, 163, 3, 17, 42, 123456);
    msr->samprate = 40.0;
    msr->reclen = p.reclen;
    msr->byteorder = static_cast<flag>(p.byteorder);
    msr->encoding = static_cast<flag>(p.encoding);
    if (p.blockette_1001) {
        blkt_1001_s b{};
        msr_addblockette(msr, reinterpret_cast<char*>(&b), sizeof b, 1001, 0);
    }
    if (p.blockette_100) {
        blkt_100_s b{};
        // The rate in blockette 100 differs from samprate 40, so the tests check which rate each
        // reader takes.
        b.samprate = 39.9871F;
        msr_addblockette(msr, reinterpret_cast<char*>(&b), sizeof b, 100, 0);
    }
    // Differences of every width: 4, 5, 6, 8, 10, 15, 16 and 30 bits.
    static const std::int32_t steps[] = {3, -7, 12, -30, 100, -400, 9000, -16000, 30000, -300000000, 280000000};
    std::vector<std::int32_t> ints(count);
    std::vector<float> floats(count);
    std::vector<double> doubles(count);
    for (std::size_t i = 0; i < count; ++i) {
        // Each step is held for 9 samples, and values alternate between step and -step/2. For step
        // 3 they are -1, 3, -1 and so on, giving differences of 4, and each later step gives a
        // larger width.
        const std::int32_t step = steps[(i / 9) % std::size(steps)];
        const std::int32_t value = i % 2 ? step : -step / 2;
        // For 16-bit integers the value is divided by 16 and truncated to int16.
        ints[i] = p.encoding == DE_INT16 ? static_cast<std::int16_t>(value / 16) : value;
        floats[i] = static_cast<float>(std::sin(static_cast<double>(i) * 0.1) * 1e-3 + static_cast<double>(value));
        doubles[i] = static_cast<double>(floats[i]) * 0.5;
    }
    switch (p.encoding) {
        case DE_FLOAT32: msr->sampletype = 'f'; msr->datasamples = floats.data(); break;
        case DE_FLOAT64: msr->sampletype = 'd'; msr->datasamples = doubles.data(); break;
        // The Steim and integer encodings pack the int32 values.
        default: msr->sampletype = 'i'; msr->datasamples = ints.data();
    }
    msr->numsamples = static_cast<std::int64_t>(count);
    std::string out;
    std::int64_t packed = 0;
    msr_pack(msr, append_record, &out, &packed, 1, 0);
    // datasamples points into a local vector, so it is cleared before msr_free, which would
    // otherwise free it.
    msr->datasamples = nullptr;
    msr_free(&msr);
    // All samples must be packed; the flush flag passed to msr_pack packs the last partial record
    // as well.
    EXPECT_EQ(packed, static_cast<std::int64_t>(count));
    return out;
}

TEST(MseedRecord, EveryEncodingByteOrderAndLengthReadsAsLibmseedReadsIt) {
    for (const int encoding : {DE_STEIM1, DE_STEIM2, DE_INT16, DE_INT32, DE_FLOAT32, DE_FLOAT64})
        for (const int byteorder : {1, 0})
            for (const int reclen : {512, 4096})
                for (const bool blockettes : {false, true}) {
                    // 6 encodings, 2 byte orders, 2 lengths and 2 blockette choices give 48
                    // packings of 3000 samples each.
                    const Packing p{encoding, byteorder, reclen, blockettes, blockettes};
                    SCOPED_TRACE("encoding " + std::to_string(encoding) + (byteorder ? " big" : " little") +
                                 "-endian, " + std::to_string(reclen) + " bytes" +
                                 (blockettes ? ", blockettes 100 and 1001" : ""));
                    const std::string bytes = libmseed_packs(p, 3000);
                    const std::vector<std::string_view> records = records_of(bytes);
                    // The records found must cover the bytes exactly, with no gap and no leftover.
                    ASSERT_EQ(records.size() * static_cast<std::size_t>(reclen), bytes.size());
                    for (std::size_t k = 0; k < records.size(); ++k) {
                        SCOPED_TRACE("record " + std::to_string(k));
                        expect_same_as_libmseed(records[k]);
                        const MseedHeader h = we_read(records[k]).header;
                        EXPECT_EQ(h.big_endian_header, byteorder == 1);
                        EXPECT_EQ(h.big_endian_data, byteorder == 1);
                        // Records packed by libmseed end on their reverse integration constant.
                        EXPECT_FALSE(we_read(records[k]).xn_differs);
                    }
                    MseedContent content;
                    ASSERT_TRUE(read_mseed(bytes, content));
                    EXPECT_TRUE(content.problems.empty());
                    // All records of one channel join into a single run of all 3000 samples.
                    ASSERT_EQ(content.runs.size(), 1U);
                    EXPECT_EQ(content.runs[0].samples.size(), 3000U);
                    EXPECT_EQ(content.runs[0].station, "AB C");
                }
}

TEST(MseedRecord, WrittenRunsReadAsLibmseedReadsThem) {
    WaveformSegment run;
    run.network = "XX";
    run.station = "ABC";
    run.channel = "HHZ";
    run.start = 1623467862.125;
    run.sps = 100.0;
    for (int i = 0; i < 5000; ++i) run.samples.push_back(std::round(1e5F * std::sin(static_cast<float>(i) * 0.37F)));
    std::string counts, values;
    ASSERT_TRUE(write_mseed(run, counts));
    // One non-integral sample means the second write covers non-integral samples while the first
    // covers integral counts.
    run.samples[7] = 0.25F;
    ASSERT_TRUE(write_mseed(run, values));
    for (const std::string* bytes : {&counts, &values})
        for (const std::string_view record : records_of(*bytes)) expect_same_as_libmseed(record);
}

// A big-endian header field of a record set to another value.
void put16(std::string& record, std::size_t at, unsigned value) {
    // Stores the value big-endian, high byte first, as in a big-endian fixed header.
    record[at] = static_cast<char>(value >> 8);
    record[at + 1] = static_cast<char>(value & 0xff);
}
void put32(std::string& record, std::size_t at, std::uint32_t value) {
    // High 16 bits first, then low, so the whole 32-bit value is big-endian.
    put16(record, at, value >> 16);
    put16(record, at + 2, value & 0xffff);
}

TEST(MseedRecord, HeaderFieldsReadAsLibmseedReadsThem) {
    // Blockette 1001 at byte 48, then blockette 1000 at 56.
    const std::string good = libmseed_packs({DE_STEIM1, 1, 512, true, false}, 200).substr(0, 512);
    struct Case {
        const char* what;
        void (*edit)(std::string&);
    };
    const Case cases[] = {
        {"rate as factor and multiplier", [](std::string& r) { put16(r, 32, 20), put16(r, 34, 3); }},
        {"negative factor: seconds per sample", [](std::string& r) { put16(r, 32, static_cast<unsigned>(-10)), put16(r, 34, 1); }},
        {"negative multiplier divides", [](std::string& r) { put16(r, 32, 1), put16(r, 34, static_cast<unsigned>(-8)); }},
        {"both negative", [](std::string& r) { put16(r, 32, static_cast<unsigned>(-4)), put16(r, 34, static_cast<unsigned>(-3)); }},
        {"time correction not yet applied", [](std::string& r) { put32(r, 40, 12345), r[36] = 0; }},
        {"time correction already applied", [](std::string& r) { put32(r, 40, 12345), r[36] = 2; }},
        {"negative time correction", [](std::string& r) { put32(r, 40, static_cast<std::uint32_t>(-777)); }},
        {"codes padded with spaces inside", [](std::string& r) { std::memcpy(r.data() + 8, " A B C", 5); }},
        {"codes ending in NULs", [](std::string& r) { std::memset(r.data() + 13, 0, 2), r[17] = 0; }},
        {"leap second, last day of a leap year", [](std::string& r) { put16(r, 20, 2016), put16(r, 22, 366), r[24] = 23, r[25] = 59, r[26] = 60; }},
        {"ten-thousandths of a second", [](std::string& r) { put16(r, 28, 9999); }},
        {"quality M", [](std::string& r) { r[6] = 'M'; }},
        {"no encoding named (255): Steim-1", [](std::string& r) { r[60] = static_cast<char>(0xff); }},
        {"no encoding nor word order named: big-endian Steim-1",
         [](std::string& r) { r[60] = static_cast<char>(0xff), r[61] = static_cast<char>(0xff); }},
        {"word order 2 is big-endian as 1", [](std::string& r) { r[61] = 2; }},
        {"blockette 1000 not reached: Steim-1 in the header's order", [](std::string& r) { put16(r, 50, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string record = good;
        c.edit(record);
        expect_same_as_libmseed(record);
    }
}

TEST(MseedRecord, RecordLengthsAreFoundAsLibmseedFindsThem) {
    // Three records with blockette 1000, whose first blockette offset is at bytes 46-47.
    const std::string records = libmseed_packs({DE_STEIM2, 1, 512}, 1000).substr(0, 3 * 512);
    std::string unmarked = records;  // no blockette 1000: measured to the next header
    // Zeroing each record's first blockette offset removes blockette 1000, so the length must be
    // found from where the next header starts.
    for (std::size_t at : {46U, 46U + 512, 46U + 1024}) put16(unmarked, at, 0);
    std::string blank_at_256 = unmarked;
    // A header of a sequence number followed only by spaces counts as a blank record that starts
    // at byte 256.
    std::memcpy(blank_at_256.data() + 256, "000002", 6);
    std::memset(blank_at_256.data() + 256 + 6, ' ', 42);
    // The copy is cut to 261 bytes so that the only header after the first is the one pasted at
    // byte 192.
    std::string header_at_192 = unmarked.substr(0, 261);  // not where a record may begin
    header_at_192.replace(192, 48, records.substr(0, 48));
    std::string backwards = records;  // a chain turning back before blockette 1000
    // The chain goes from 46 to a blockette 1001 at 56, whose next pointer 48 turns back.
    put16(backwards, 46, 56);
    put16(backwards, 56, 1001);
    put16(backwards, 58, 48);
    std::string long_record = libmseed_packs({DE_STEIM1, 0, 4096}, 3000).substr(0, 4096);
    std::string not_a_record = records;
    not_a_record[6] = 'X';
    struct Case {
        const char* what;
        std::string bytes;
        long length;
    };
    // Lengths: positive when found, 0 when no end can be found within the bytes, -1 when the bytes
    // are not a record.
    const Case cases[] = {
        {"blockette 1000", records, 512},
        {"blockette 1000, little-endian, 4096 bytes", long_record, 4096},
        {"the next header", unmarked, 512},
        {"the next header just in reach", unmarked.substr(0, 561), 512},
        {"the next header out of reach", unmarked.substr(0, 560), 0},
        {"a blank record", blank_at_256, 256},
        {"a header at no multiple of 128 bytes", header_at_192, 0},
        {"a chain turning back", backwards, -1},
        {"no quality indicator", not_a_record, -1},
        {"shorter than a fixed header", records.substr(0, 47), -1},
    };
    ms_loginit(silent, nullptr, silent, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(mseed_record_length(c.bytes), c.length);
        std::vector<char> copy(c.bytes.begin(), c.bytes.end());
        // libmseed's detection must give the same value for every case.
        EXPECT_EQ(ms_detect(copy.data(), static_cast<int>(copy.size())), c.length) << "libmseed";
    }
}

// A file of three records of one channel whose middle one is damaged: the
// middle record is skipped with a message naming its fault, and the third
// is still read unless the damage hides where it begins.
struct Damage {
    const char* what;
    int encoding;
    // Edits the middle record: with no blockette 1001, the data starts at byte 64 and blockette
    // 1000 at 48, so its encoding is at byte 52 and its length exponent at byte 54.
    void (*edit)(std::string&);  // the middle record
    const char* problem;         // "" when the record is still read
    // False when the damage hides the length of the middle record, so the reader cannot find where
    // the third begins.
    bool rest_read;              // whether the third record is still read
};

TEST(MseedRecord, DamagedRecordsAreSkippedWithTheirFault) {
    const Damage cases[] = {
        {"more samples than the Steim frames hold", DE_STEIM2, [](std::string& r) { put16(r, 30, 2000); },
         "holds only", true},
        {"more samples than fixed-size samples fit", DE_INT32, [](std::string& r) { put16(r, 30, 2000); },
         "claims 2000 samples, more than its", true},
        {"undefined Steim-2 code", DE_STEIM2,
         [](std::string& r) {
             // Frame 0's word 0 holds 2-bit codes, and bits 24-25 belong to word 3.
             put32(r, 64, 2u << 24);  // word 3 holds differences of code 10...
             put32(r, 76, 0);         // ...whose own two bits say 00
         },
         "undefined Steim-2 difference code in word 3 of data frame 1", true},
        {"data section shorter than a frame", DE_STEIM1, [](std::string& r) { put16(r, 44, 480); },
         "in a data section shorter than a Steim frame", true},
        {"data section outside the record", DE_STEIM1, [](std::string& r) { put16(r, 44, 600); },
         "has its data outside the record", true},
        {"unknown encoding", DE_STEIM2, [](std::string& r) { r[52] = 30; }, "has the data encoding 30, which is not read",
         true},
        {"text", DE_STEIM2, [](std::string& r) { r[52] = 0; }, "holds text, not samples", true},
        {"a float that is not a number", DE_FLOAT32, [](std::string& r) { put32(r, 64 + 8, 0x7fc00000); },
         "not a finite number", true},
        {"a double beyond a float", DE_FLOAT64, [](std::string& r) { put32(r, 64, 0x7fefffff); },
         "not a finite number within the range of a float", true},
        {"record length below the least", DE_STEIM2, [](std::string& r) { r[54] = 6; }, "has a length of 64 bytes", false},
        {"blockette chain looping back before blockette 1000", DE_STEIM2,
         [](std::string& r) { put16(r, 46, 56), put16(r, 56, 1001), put16(r, 58, 48); }, "is not a MiniSEED record",
         false},
        {"last sample not the reverse integration constant", DE_STEIM2, [](std::string& r) { r[75] ^= 1; }, "", true},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.what);
        // 1000 samples fill at least three 512-byte records, checked by the ASSERT; only the first
        // three are used.
        const std::string bytes = libmseed_packs({c.encoding, 1, 512}, 1000);
        ASSERT_GE(bytes.size(), 3U * 512);
        std::string file = bytes.substr(0, 3 * 512);
        std::string middle = file.substr(512, 512);
        c.edit(middle);
        file.replace(512, 512, middle);

        // The record must still be read exactly as libmseed reads it, and the changed constant
        // must be flagged.
        if (*c.problem == 0) {  // as libmseed does, the record is read and its samples kept
            expect_same_as_libmseed(middle);
            EXPECT_TRUE(we_read(middle).xn_differs);
        }

        MseedContent content;
        ASSERT_TRUE(read_mseed(file, content));
        if (*c.problem == 0) {
            EXPECT_TRUE(content.problems.empty());
            EXPECT_EQ(content.records, 3);
            continue;
        }
        ASSERT_FALSE(content.problems.empty());
        EXPECT_NE(content.problems[0].find("The record at byte 512"), std::string::npos) << content.problems[0];
        EXPECT_NE(content.problems[0].find(c.problem), std::string::npos) << content.problems[0];
        // Damage that hides the length leaves only the first record read; otherwise the third
        // record is read as well.
        EXPECT_EQ(content.records, c.rest_read ? 2 : 1) << content.problems[0];
    }
}

}  // namespace
}  // namespace kro
