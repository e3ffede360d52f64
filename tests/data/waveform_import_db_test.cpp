// MiniSEED and SAC files of other data centres imported into the file store
// and read back through the catalogue, on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>

#include "../core/test_progress.hpp"
#include "../core/test_support.hpp"
#include "data/channel_reader.hpp"
#include "data/station_loader.hpp"
#include "data/waveform_import.hpp"
#include "db/filelist.hpp"
#include "db/stations.hpp"
#include "db_test_support.hpp"

namespace kro {
namespace {

namespace fs = std::filesystem;

// The shared test data folder, fixed at build time; tests that need it skip when its mseed folder
// is missing.
const fs::path kData = KRO_SHARED_DATA_DIR;

// One reference run from a gzipped text copy: its start time, its sampling rate and its samples.
struct Reference {
    double start = 0, sps = 0;
    std::vector<double> samples;
};

// Decompresses through gzip and parses the text: a '#' line holds 'start=' and 'sps=' tokens, and
// every other non-empty line holds one sample; if gzip cannot be started, the Reference stays
// empty with a rate of 0.
Reference read_reference(const fs::path& gz) {
    Reference r;
    FILE* pipe = popen(("gzip -dc '" + gz.string() + "'").c_str(), "r");
    if (!pipe) return r;
    std::string text;
    char buffer[65536];
    // Reads the whole output in 64 KiB pieces until fread returns 0.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
    pclose(pipe);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.starts_with("#")) {
            std::istringstream head(line.substr(1));
            std::string field;
            while (head >> field) {
                if (field.starts_with("start=")) r.start = std::stod(field.substr(6));
                if (field.starts_with("sps=")) r.sps = std::stod(field.substr(4));
            }
        } else if (!line.empty()) {
            r.samples.push_back(std::stod(line));
        }
    }
    return r;
}

class WaveformImportDb : public test::DbTest {
protected:
    // The temporary store becomes the data folder, so imports write there and read_back finds the
    // files there.
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        // Skips rather than fails where the shared data is absent.
        if (!fs::is_directory(kData / "mseed")) GTEST_SKIP() << "the outside data folder " << kData << " is absent";
        prepare(SchemaKind::Main);
        ctx.settings.data_folder = store.path().string();
    }
    // Inserts one site row and one sitechan row per channel, with chanindex counting 0, 1, ... in
    // the order given.
    void add_station(const std::string& sta, std::initializer_list<const char*> channels) {
        SiteRow s;
        s.sta = sta;
        s.lat = 47.0;
        s.lon = 11.0;
        s.elev = 0.5;
        s.ngroups = 1;
        insert_site(main, s);
        int index = 0;
        for (const char* chan : channels) {
            SiteChanRow c;
            c.sta = sta;
            c.chan = chan;
            c.ngroup = 1;
            c.chanindex = index++;
            c.sps = 100.0;
            insert_sitechan(main, c);
        }
    }
    // Loads the station table afresh from the main database, so stations added in a test are seen
    // by the next import.
    StationTable loaded() {
        StationTable table;
        load_station_table(main, table, messenger, 0.0);
        return table;
    }
    // Imports into the store folder against the current station table; progress may be null.
    WaveformImportResult import(const std::vector<std::string>& paths, Progress* progress = nullptr) {
        return import_waveform_files(paths, loaded(), ctx.settings.data_folder, main, messenger, progress);
    }
    // The samples from the reference's start to one and a half sample
    // intervals after its last (no data follows there), as the waveform
    // window reads them.
    std::vector<float> read_back(const std::string& sta, const std::string& chan, const Reference& ref) {
        Database db(ctx);
        EXPECT_TRUE(db.connect_main());
        KRODataBlockArray blocks;
        // For example, 1000 samples at 100 sps from t = 0 give end = 1000.5 / 100 = 10.005 s, one
        // and a half intervals after the last sample at 9.99 s.
        const double end = ref.start + (static_cast<double>(ref.samples.size()) + 0.5) / ref.sps;
        read_channel_window(db, ctx.settings, sta, chan, ref.start, end, blocks);
        std::vector<float> samples;
        // Joins the blocks' samples in order, so a window that crossed a gap would come back with
        // the gap closed; each reference covers one gap-free run.
        for (std::size_t b = 0; b < blocks.count(); ++b)
            samples.insert(samples.end(), blocks.block(b).samples.begin(), blocks.block(b).samples.end());
        return samples;
    }
    test::TempFolder store;
};

TEST_F(WaveformImportDb, EveryRunReadsBackAsItsReference) {
    // Each station and channel named here matches one in the imported files; a channel missing
    // from the table would be listed in not_in_table instead of stored.
    add_station("HGN", {"BHZ"});
    add_station("BGLD", {"EHE"});
    add_station("UH3", {"EHE", "EHZ"});
    add_station("STA", {"Q"});
    add_station("CDV", {"Q"});
    const std::vector<std::string> files = {
        (kData / "mseed/test.mseed").string(), (kData / "mseed/gaps.mseed").string(),
        (kData / "mseed/two_channels.mseed").string(), (kData / "sac/test.sac.swap").string(),
        (kData / "sac/seism.sac").string()};
    // Importing the same files twice must give the same result both times.
    for (int pass = 0; pass < 2; ++pass) {
        const WaveformImportResult result = import(files);
        EXPECT_FALSE(result.stopped_by_error);
        EXPECT_TRUE(result.refused.empty()) << result.refused.front();
        EXPECT_TRUE(result.not_in_table.empty());
        EXPECT_EQ(result.files_read, 5);
        // Nine stored files from five read: one run each from test.mseed and the two SAC files,
        // four gap-free runs from gaps.mseed and one per channel of two_channels.mseed.
        EXPECT_EQ(result.files_written, 9);
    }
    EXPECT_EQ(read_filelist(main, {}).size(), 9U) << "a second import replaces the rows";
    EXPECT_EQ(read_filelist(main, filelist_of_station("BGLD")).size(), 4U) << "each gap-free run has its row";

    struct Case {
        const char* sta;
        const char* chan;
        const char* reference;
    };
    // One case per stored run, each with the text copy of its samples; the four runs of gaps.mseed
    // each have their own.
    const Case cases[] = {
        {"HGN", "BHZ", "mseed/test.mseed.0.txt.gz"},     {"BGLD", "EHE", "mseed/gaps.mseed.0.txt.gz"},
        {"BGLD", "EHE", "mseed/gaps.mseed.1.txt.gz"},    {"BGLD", "EHE", "mseed/gaps.mseed.2.txt.gz"},
        {"BGLD", "EHE", "mseed/gaps.mseed.3.txt.gz"},    {"UH3", "EHE", "mseed/two_channels.mseed.0.txt.gz"},
        {"UH3", "EHZ", "mseed/two_channels.mseed.1.txt.gz"}, {"STA", "Q", "sac/test.sac.swap.0.txt.gz"},
        {"CDV", "Q", "sac/seism.sac.0.txt.gz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        const Reference ref = read_reference(kData / c.reference);
        const std::vector<float> samples = read_back(c.sta, c.chan, ref);
        ASSERT_EQ(samples.size(), ref.samples.size());
        for (std::size_t i = 0; i < samples.size(); ++i)
            ASSERT_NEAR(samples[i], ref.samples[i], 1e-6 * std::max(1.0, std::fabs(ref.samples[i]))) << i;
    }
}

TEST_F(WaveformImportDb, BadFilesLeaveTheCatalogueAsItWas) {
    // Only HGN and STA are in the table, so the UH3 channels of two_channels.mseed cannot be
    // stored.
    add_station("HGN", {"BHZ"});
    add_station("STA", {"Q"});
    // A SAC file whose header promises more samples than it holds.
    const std::string bad_sac = store.path().string() + "-bad.sac";
    {
        std::string bytes = test::read_file((kData / "sac/test.sac").string());
        const std::int32_t npts = 1000;
        // Writes 1000 into the 4-byte header word at index 79, in host byte order, the NPTS the
        // refusal below names, without adding any samples.
        std::memcpy(bytes.data() + 4 * 79, &npts, 4);
        test::write_file(bad_sac, bytes);
    }
    // The refusals below are checked in the order of these files.
    const WaveformImportResult result = import({(kData / "mseed/not.mseed").string(), bad_sac,
                                                (kData / "mseed/brokenlastrecord.mseed").string(),
                                                (kData / "mseed/two_channels.mseed").string()});
    // The bad copy lies beside the store folder, not in it, and is removed once read.
    fs::remove(bad_sac);
    EXPECT_FALSE(result.stopped_by_error);
    // Neither a refusal nor the cut file stops the import; the later files are still read.
    ASSERT_EQ(result.refused.size(), 2U);
    EXPECT_NE(result.refused[0].find("not.mseed: neither MiniSEED nor SAC"), std::string::npos) << result.refused[0];
    EXPECT_NE(result.refused[1].find("NPTS 1000"), std::string::npos) << result.refused[1];
    // The complete records of the cut file are kept, and the cut is told.
    ASSERT_EQ(result.warnings.size(), 1U);
    EXPECT_NE(result.warnings[0].find("brokenlastrecord.mseed: The record at byte 4096 is cut short"),
              std::string::npos)
        << result.warnings[0];
    // Channels the station table lacks are named once each, not stored.
    EXPECT_EQ(result.not_in_table, (std::vector<std::string>{"BW.UH3..EHE", "BW.UH3..EHZ"}));
    const auto rows = read_filelist(main, {});
    // The only row is HGN's, from the complete records of brokenlastrecord.mseed; nothing is
    // written for the refused files or the unknown channels.
    ASSERT_EQ(rows.size(), 1U);
    EXPECT_EQ(rows[0].sta, "HGN");
    EXPECT_EQ(rows[0].creater, "MSEED2KRO");
}

// Stopping an import between files keeps exactly the files finished before
// it, each with all its rows, and leaves no file of the next behind.
TEST_F(WaveformImportDb, CancelKeepsWholeFilesAndTheirRowsOnly) {
    add_station("HGN", {"BHZ"});
    add_station("BGLD", {"EHE"});
    add_station("STA", {"Q"});
    const std::vector<std::string> files = {(kData / "mseed/test.mseed").string(),
                                            (kData / "mseed/gaps.mseed").string(),
                                            (kData / "sac/test.sac.swap").string()};
    // stop records each progress report as a (done, total) pair and asks for the stop once two
    // files are done.
    test::StopAfter stop(2);
    const WaveformImportResult result = import(files, &stop);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.stopped_by_error);
    EXPECT_EQ(result.files_read, 2);
    // A report before each file and after each finished one: (0,3), (1,3), (2,3), and the third
    // file is never started.
    EXPECT_EQ(stop.seen, (std::vector<std::pair<std::int64_t, std::int64_t>>{{0, 3}, {1, 3}, {2, 3}}));
    EXPECT_EQ(read_filelist(main, {}).size(), 5U) << "test.mseed's run and gaps.mseed's four";
    EXPECT_TRUE(read_filelist(main, filelist_of_station("STA")).empty());
    std::size_t stored = 0;
    // Counts regular files under the store except the lock file, so a leftover temporary of the
    // third file would raise the count.
    for (const auto& entry : fs::recursive_directory_iterator(store.path()))
        if (entry.is_regular_file() && entry.path().extension() != ".lock") ++stored;
    EXPECT_EQ(stored, 5U) << "one stored file per row, no temporary left";

    // A second import with a limit above the file count runs to the end, reimporting the two
    // finished files as well as the third.
    test::StopAfter all(10);
    const WaveformImportResult rest = import(files, &all);
    EXPECT_FALSE(rest.cancelled);
    EXPECT_EQ(rest.files_read, 3);
    // The last report is (3, 3), all three files done.
    EXPECT_EQ(all.seen.back(), (std::pair<std::int64_t, std::int64_t>{3, 3}));
}

}  // namespace
}  // namespace kro
