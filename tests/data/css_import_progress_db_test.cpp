// Progress and stopping of the CSS 3.0 folder import, on SQLite and
// PostgreSQL: a stopped import keeps whole lines, each with its stored file
// and its row, and nothing of the lines after.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "../core/test_progress.hpp"
#include "../core/test_support.hpp"
#include "data/css_import.hpp"
#include "data/station_loader.hpp"
#include "db/filelist.hpp"
#include "db/stations.hpp"
#include "db_test_support.hpp"
#include "wfdisc_text.hpp"

namespace kro {
namespace {

namespace fs = std::filesystem;

using test::StopAfter;

using Steps = std::vector<std::pair<std::int64_t, std::int64_t>>;

class CssImportProgress : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        if (IsSkipped()) return;
        prepare(SchemaKind::Main);
        SiteRow site;
        site.sta = "ABC";
        site.ngroups = 1;
        insert_site(main, site);
        for (const char* chan : {"BHZ", "BHN"}) {
            SiteChanRow c;
            c.sta = "ABC";
            c.chan = chan;
            c.ngroup = 1;
            c.chanindex = chan[2] == 'Z' ? 0 : 1;
            c.sps = 2.0;
            insert_sitechan(main, c);
        }
        load_station_table(main, table, messenger, 1000.0);
        fs::create_directories(css);
        // Four samples (s4, big-endian) that every line reads.
        test::write_file((css / "abc.w").string(), std::string("\0\0\0\1\0\0\0\2\0\0\0\3\0\0\0\4", 16));
        // Three lines to import over two files, with a line of an unknown
        // station between them that is neither counted nor imported.
        auto line = [](const char* chan, const char* time) {
            test::WfdiscFields f;
            f.chan = chan;
            f.time = time;
            return test::wfdisc_text(f) + "\n";
        };
        test::WfdiscFields unknown;
        unknown.sta = "XYZ";
        test::write_file((css / "a.wfdisc").string(),
                         line("BHZ", "1000.00000") + test::wfdisc_text(unknown) + "\n" + line("BHN", "1000.00000"));
        test::write_file((css / "b.wfdisc").string(), line("BHZ", "2000.00000"));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(css, ec);
        DbTest::TearDown();
    }
    CssImportResult import(Progress* progress) {
        return import_css_folder(css.string(), table, store.path().string(), main, messenger, progress);
    }
    std::size_t stored_files() const {
        std::size_t n = 0;
        for (const auto& entry : fs::recursive_directory_iterator(store.path()))
            if (entry.is_regular_file() && entry.path().extension() != ".lock") ++n;
        return n;
    }

    StationTable table;
    test::TempFolder store;
    fs::path css = store.path().string() + "-css";
};

// Lines are imported in the order the file system lists the wfdisc files:
// the test looks at counts, not at which line came first.
TEST_F(CssImportProgress, StoppingKeepsWholeLinesWithTheirRowsOnly) {
    const struct {
        const char* name;
        std::int64_t stop_after;
        Steps steps;
        bool cancelled;
        int files;
    } cases[] = {
        {"stopped before the first line", 0, {{0, 3}}, true, 0},
        {"stopped after two lines", 2, {{0, 3}, {1, 3}, {2, 3}}, true, 2},
        {"not stopped", 10, {{0, 3}, {1, 3}, {2, 3}, {3, 3}}, false, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        main.execute("DELETE FROM FILELIST");
        fs::remove_all(store.path());
        fs::create_directories(store.path());
        StopAfter stop(c.stop_after);
        const CssImportResult result = import(&stop);
        EXPECT_EQ(result.cancelled, c.cancelled);
        EXPECT_FALSE(result.stopped_by_error);
        EXPECT_TRUE(messenger.boxes.empty());
        EXPECT_EQ(stop.seen, c.steps);
        EXPECT_EQ(result.files_written, c.files);
        EXPECT_EQ(read_filelist(main, {}).size(), static_cast<std::size_t>(c.files));
        EXPECT_EQ(stored_files(), static_cast<std::size_t>(c.files)) << "one stored file per row, no temporary";
        for (std::size_t i = 0; i + 1 < stop.names.size(); ++i)
            EXPECT_NE(stop.names[i].find(": ABC BH"), std::string::npos) << stop.names[i];
    }
}

// A stopped import leaves a store the next import completes: the lines
// already in are replaced, not doubled.
TEST_F(CssImportProgress, AnImportAfterAStopCompletesTheStore) {
    StopAfter stop(1);
    ASSERT_TRUE(import(&stop).cancelled);
    const CssImportResult rest = import(nullptr);
    EXPECT_FALSE(rest.cancelled);
    EXPECT_EQ(rest.files_written, 3);
    EXPECT_EQ(read_filelist(main, {}).size(), 3U);
    EXPECT_EQ(stored_files(), 3U);
    EXPECT_EQ(rest.temporaries_removed, 0);
    EXPECT_EQ(rest.orphans, 0);
}

// An error stops the import as before; the progress saw the lines up to it.
TEST_F(CssImportProgress, AnErrorStopsWithoutCancelling) {
    fs::remove(css / "abc.w");
    StopAfter stop(10);
    const CssImportResult result = import(&stop);
    EXPECT_TRUE(result.stopped_by_error);
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(result.files_written, 0);
    EXPECT_EQ(stop.seen, (Steps{{0, 3}}));
    ASSERT_EQ(messenger.boxes.size(), 1U);
    EXPECT_NE(messenger.boxes[0].text.find("File opening error"), std::string::npos) << messenger.boxes[0].text;
}

}  // namespace
}  // namespace kro
