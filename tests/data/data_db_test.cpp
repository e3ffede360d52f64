// The waveform-data functions on a real database: station table, channel
// reader, CSS 3.0 import and disk loop, on SQLite and PostgreSQL.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

#include "../core/test_support.hpp"
#include "data/channel_reader.hpp"
#include "data/css_import.hpp"
#include "data/disk_loop.hpp"
#include "data/file_store.hpp"
#include "data/station_loader.hpp"
#include "db/filelist.hpp"
#include "db/stations.hpp"
#include "db_test_support.hpp"
#include "data/store_upkeep.hpp"
#include "wfdisc_text.hpp"

namespace kro {
namespace {

// Gives each test a prepared main schema and a temporary data folder set as
// ctx.settings.data_folder. The css folder sits beside store, not inside it, so TearDown removes
// it itself.
class DataDb : public test::DbTest {
protected:
    void SetUp() override {
        DbTest::SetUp();
        // On a skipped backend the rest of the set-up is not run.
        if (IsSkipped()) return;
        prepare(SchemaKind::Main);
        ctx.settings.data_folder = store.path().string();
    }
    void add_site(const std::string& sta, double lat, double lon, double elev) {
        SiteRow s;
        s.sta = sta;
        s.lat = lat;
        s.lon = lon;
        s.elev = elev;
        s.ngroups = 1;
        insert_site(main, s);
    }
    // Sample rate, longitude and edeph are fixed. The latitude stays NULL unless given, which lets
    // a test see the station's coordinates fill in for the channel.
    void add_channel(const std::string& sta, const std::string& chan, int ngroup, int chanindex,
                     std::optional<double> lat = std::nullopt) {
        SiteChanRow c;
        c.sta = sta;
        c.chan = chan;
        c.ngroup = ngroup;
        c.chanindex = chanindex;
        c.sps = 80.0;
        c.lat = lat;
        c.lon = 1.0;
        c.edeph = 0.5;
        insert_sitechan(main, c);
    }
    // The shared CSS set's stations, and one more that is not in the data.
    void add_css_stations() {
        for (const char* sta : {"TESTbe", "TESTle"}) {
            add_site(sta, 48.0, 11.0, 0.5);
            add_channel(sta, "HHZ", 1, 0);
            add_channel(sta, "HHE", 1, 1);
        }
    }
    StationTable loaded() {
        StationTable table;
        // This start time is what window_start reads back in the slot test.
        load_station_table(main, table, messenger, 1296474900.0);
        return table;
    }
    std::string css_folder() const { return std::string(KRO_SHARED_DATA_DIR) + "/css"; }
    // The station ABC with channels BHZ and BHN, and a folder of wfdisc
    // lines for it over the s4 samples 1, 2, 3, 4 of abc.w.
    StationTable abc_station() {
        add_site("ABC", 0, 0, 0);
        add_channel("ABC", "BHZ", 1, 0);
        add_channel("ABC", "BHN", 1, 1);
        write_samples({1, 2, 3, 4});
        return loaded();
    }
    void write_samples(std::initializer_list<int> values) {
        std::string bytes;
        // Writes each value as four big-endian bytes, highest shift first, as the s4 data type
        // needs. For example, 1 becomes 00 00 00 01.
        for (int v : values)
            for (int shift : {24, 16, 8, 0}) bytes += static_cast<char>((v >> shift) & 0xff);
        test::write_file(css.file("abc.w"), bytes);
    }
    void write_wfdisc(const std::vector<test::WfdiscFields>& lines) {
        // Always replaces a.wfdisc, with one newline-ended line per field set.
        std::string text;
        for (const auto& f : lines) text += test::wfdisc_text(f) + "\n";
        test::write_file(css.file("a.wfdisc"), text);
    }
    CssImportResult import(const StationTable& table) {
        return import_css_folder(css.path.string(), table, ctx.settings.data_folder, main, messenger);
    }
    std::vector<std::string> stored_files() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::recursive_directory_iterator(store.path()))
            if (e.is_regular_file()) names.push_back(std::filesystem::relative(e.path(), store.path()).string());
        // Sorted so the comparisons do not depend on the order in which the directory is listed.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::vector<float> samples_of(const std::string& relative) {
        const std::string content = test::read_file(store.file(relative));
        // Skips the 512-byte header (the foff that the stored rows carry) and reads the rest as
        // native floats, 4 bytes each.
        std::vector<float> values((content.size() - 512) / 4);
        std::memcpy(values.data(), content.data() + 512, values.size() * 4);
        return values;
    }
    // Every insert into FILELIST fails, on either server.
    void refuse_filelist_inserts() {
        // SQLite can raise inside the trigger body. PostgreSQL needs a plpgsql function called by
        // a row trigger. The message text is what the row-failure test searches for.
        if (test::backend() == test::Backend::Sqlite) {
            main.execute("CREATE TRIGGER refuse_filelist BEFORE INSERT ON FILELIST "
                         "BEGIN SELECT RAISE(ABORT, 'FILELIST takes no rows'); END");
        } else {
            main.execute("CREATE OR REPLACE FUNCTION refuse_filelist() RETURNS trigger AS $$ "
                         "BEGIN RAISE EXCEPTION 'FILELIST takes no rows'; END $$ LANGUAGE plpgsql");
            main.execute("CREATE TRIGGER refuse_filelist BEFORE INSERT ON FILELIST FOR EACH ROW "
                         "EXECUTE FUNCTION refuse_filelist()");
        }
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(css.path, ec);
        DbTest::TearDown();
    }
    // The data folder, and a folder of wfdisc files beside it.
    test::TempFolder store;
    struct {
        std::filesystem::path path;
        std::string file(const std::string& name) const { return (path / name).string(); }
    } css{store.path().string() + "-css"};
};

TEST_F(DataDb, StationTableSlotsAndCoordinates) {
    add_site("O'Neil", 10.0, 20.0, 0.3);
    add_channel("O'Neil", "  BHZ ", 1, 0, 11.0);
    // Both expected slots fit three slots per group: (2−1)×3+1 = 4, and for group 9 (9−1)×3+0 =
    // 24, one past the last slot.
    add_channel("O'Neil", "BHN", 2, 1);           // slot 4, NULL latitude: the station's coordinates
    add_channel("O'Neil", "XXX", 9, 0);           // outside the 24 slots
    // The BHE row replaces BHZ in slot 0 because it is inserted later.
    add_channel("O'Neil", "BHE", 1, 0, 12.0);     // a later row with slot 0 wins
    StationTable table = loaded();
    ASSERT_EQ(table.count(), 1);
    const CScreenFields& s = table.at(0);
    EXPECT_EQ(s.name, "O'Neil");
    EXPECT_EQ(s.slots[0].name, "BHE");
    EXPECT_EQ(s.slots[0].lat, 12.0f);
    EXPECT_EQ(s.slots[4].name, "BHN");
    EXPECT_EQ(s.slots[4].lat, 10.0f);
    EXPECT_EQ(s.slots[4].lon, 20.0f);
    EXPECT_EQ(s.slots[4].elev, 0.3f);
    EXPECT_EQ(window_start(s), 1296474900.0);
    EXPECT_EQ(window_length(s), 60.0);
    EXPECT_TRUE(messenger.boxes.empty());
}

TEST_F(DataDb, StationGroupsSkipRowsWithoutMembers) {
    // The trailing semicolon in the FUR list adds no empty member. The NETWORKS row added next has
    // no members and is left out, so two groups remain.
    write_network_lists(main, {{"North", "FUR;WET;"}, {"O'Neil's", "RJOB"}});
    main.execute("insert into NETWORKS (NETNAME) values ('empty')");
    StationTable table;
    load_station_groups(main, table, messenger);
    ASSERT_EQ(table.groups().size(), 2u);
    EXPECT_EQ(table.groups()[0].members, (std::vector<std::string>{"FUR", "WET"}));
    EXPECT_EQ(table.groups()[1].name, "O'Neil's");
}

TEST_F(DataDb, ImportThenReadBackAndImportAgain) {
    // The shared CSS set is optional, so the test is skipped when it is absent.
    if (!std::filesystem::exists(css_folder())) GTEST_SKIP() << "no shared data at " << css_folder();
    add_css_stations();
    const StationTable table = loaded();
    const CssImportResult first = import_css_folder(css_folder(), table, ctx.settings.data_folder, main, messenger);
    EXPECT_FALSE(first.stopped_by_error);
    EXPECT_TRUE(messenger.boxes.empty()) << messenger.boxes.front().text;
    // HHN is not in the station table: four channels, four files.
    ASSERT_EQ(first.inventory.count(), 4u);
    EXPECT_EQ(first.files_written, 4);
    EXPECT_EQ(first.inventory.at(0).sta, "TESTbe");
    EXPECT_EQ(first.inventory.at(0).tmin, 1296474900.0);

    // Importing again writes all four files anew, yet the row count below stays four, so the
    // earlier rows are replaced.
    const CssImportResult again = import_css_folder(css_folder(), table, ctx.settings.data_folder, main, messenger);
    EXPECT_EQ(again.files_written, 4);
    const auto rows = read_filelist(main, {});
    ASSERT_EQ(rows.size(), 4u) << "a second import replaces the rows";
    for (const FileListRow& r : rows) {
        // Station names are stored in upper case: TESTbe becomes TESTBE.
        EXPECT_TRUE(r.sta == "TESTBE" || r.sta == "TESTLE") << r.sta.value_or("NULL");
        EXPECT_EQ(r.datatype, 3);
        EXPECT_EQ(r.foff, 512);
        EXPECT_EQ(r.creater, "CSS2KRO");
        EXPECT_DOUBLE_EQ(r.tqty.value_or(0), 60.0);
    }

    // Both byte orders come back the same through the file store.
    KRODataBlockArray be, le;
    Database db(ctx);
    ASSERT_TRUE(db.connect_main());
    read_channel_window(db, ctx.settings, "TESTBE", "HHZ", 1296474910.0, 1296474920.0, be);
    read_channel_window(db, ctx.settings, "TESTLE", "HHZ", 1296474910.0, 1296474920.0, le);
    ASSERT_EQ(be.count(), 1u);
    ASSERT_EQ(le.count(), 1u);
    // A 10-second window at 80 samples per second holds 800 samples.
    EXPECT_EQ(be.block(0).count(), 800);
    EXPECT_EQ(be.block(0).start, 1296474910.0);
    // The big-endian and little-endian sources must give identical samples.
    EXPECT_EQ(be.block(0).samples, le.block(0).samples);
    EXPECT_EQ(channel_gain(db, ctx.settings, "TESTBE", "HHZ", 1296474915.0), 1.0);
}

TEST_F(DataDb, ImportStopsAtTheFirstError) {
    add_site("ABC", 0, 0, 0);
    add_channel("ABC", "BHZ", 1, 0);
    const StationTable table = loaded();
    auto line = [](const std::string& datatype, const std::string& dfile) {
        test::WfdiscFields f;
        f.datatype = datatype;
        f.dfile = dfile;
        return test::wfdisc_text(f) + "\n";
    };
    // The g2 line fails first, so the import never reaches missing.w, and only one message
    // appears.
    test::write_file(css.file("a.wfdisc"), line("g2", "abc.w") + line("s4", "missing.w"));
    test::write_file(css.file("abc.w"), std::string(8, '\0'));
    const CssImportResult r = import_css_folder(css.path.string(), table, ctx.settings.data_folder, main, messenger);
    EXPECT_TRUE(r.stopped_by_error);
    ASSERT_EQ(messenger.boxes.size(), 1u);
    EXPECT_EQ(messenger.boxes[0].text, "Can't convert data of type g2");
    EXPECT_EQ(messenger.boxes[0].icon, MessageIcon::Error);

    // A data folder that cannot hold files: 745 names the full output path.
    messenger.boxes.clear();
    test::write_file(css.file("a.wfdisc"), line("s4", "abc.w"));
    // A regular file where the data folder should be means no folder can be made beneath it.
    test::write_file(store.file("occupied"), "a file where the data folder should be");
    const CssImportResult unwritable =
        import_css_folder(css.path.string(), table, store.file("occupied"), main, messenger);
    EXPECT_EQ(unwritable.files_written, 0);
    ASSERT_EQ(messenger.boxes.size(), 1u);
    // The stored name comes from the start time: 1000 s is 00:16:40 on 01/01/1970.
    EXPECT_EQ(messenger.boxes[0].text, "Can't open file '" + store.file("occupied") + "/ABC/001640-01011970.BHZ'");

    messenger.boxes.clear();
    test::write_file(css.file("a.wfdisc"), line("s4", "missing.w"));
    import_css_folder(css.path.string(), table, ctx.settings.data_folder, main, messenger);
    ASSERT_EQ(messenger.boxes.size(), 1u);
    EXPECT_EQ(messenger.boxes[0].text, "File opening error " + (css.path / "missing.w").string());
    // A data file that cannot be opened leaves no FILELIST row.
    EXPECT_TRUE(read_filelist(main, {}).empty());
}

// A line whose values cannot be stored stops the import with a message
// naming the line; nothing of it is stored, inside or outside the store.
TEST_F(DataDb, ImportRefusesLinesItCannotStore) {
    // The station "../.." exists in the table, so its refusal comes from the name check and not
    // from an unknown station.
    add_site("../..", 0, 0, 0);
    add_channel("../..", "BHZ", 1, 0);
    const StationTable table = abc_station();
    const struct {
        const char* name;
        std::function<void(test::WfdiscFields&)> spoil;
        const char* fault;
    } cases[] = {
        {"time nan", [](auto& f) { f.time = "nan"; }, "time nan is not a time between the years 1 and 9999"},
        {"time inf", [](auto& f) { f.time = "inf"; }, "time inf is not a time"},
        {"time 1e19", [](auto& f) { f.time = "1e19"; }, "time 1e+19 is not a time"},
        {"samprate inf", [](auto& f) { f.samprate = "inf"; }, "samprate inf is not a sampling rate"},
        {"samprate 3e38", [](auto& f) { f.samprate = "3e38"; }, "is not a sampling rate above 0"},
        {"samprate 1e-30", [](auto& f) { f.samprate = "1e-30"; }, "ends after the year 9999"},
        {"samprate 0", [](auto& f) { f.samprate = "0"; }, "samprate 0 is not a sampling rate"},
        {"samprate -2", [](auto& f) { f.samprate = "-2"; }, "samprate -2 is not a sampling rate"},
        {"samprate nan", [](auto& f) { f.samprate = "nan"; }, "samprate nan is not a sampling rate"},
        {"nsamp 0", [](auto& f) { f.nsamp = "0"; }, "nsamp 0 is not a sample count"},
        {"foff -8", [](auto& f) { f.foff = "-8"; }, "foff -8 is not a byte offset"},
        {"station ../..", [](auto& f) { f.sta = "../.."; }, "the station '../..' cannot name a folder"},
        {"dfile out of the folder", [](auto& f) { f.dfile = "../abc.w"; }, "dfile '../abc.w' is not a file name"},
    };
    for (const auto& c : cases) {
        messenger.boxes.clear();
        test::WfdiscFields f;
        c.spoil(f);
        write_wfdisc({f});
        const CssImportResult r = import(table);
        EXPECT_TRUE(r.stopped_by_error) << c.name;
        EXPECT_EQ(r.files_written, 0) << c.name;
        ASSERT_EQ(messenger.boxes.size(), 1u) << c.name;
        const std::string& text = messenger.boxes[0].text;
        // An rfind at position 0 works as a starts-with check on the message.
        EXPECT_EQ(text.rfind("The wfdisc line 1 of " + css.file("a.wfdisc") + " ('" + f.sta + "' 'BHZ') cannot be "
                             "imported: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.fault), std::string::npos) << c.name << ": " << text;
        EXPECT_EQ(messenger.boxes[0].icon, MessageIcon::Error);
    }
    EXPECT_TRUE(read_filelist(main, {}).empty());
    EXPECT_TRUE(stored_files().empty());
    // Nothing may have been written two folders above the store, which is where a station folder
    // named "../.." would point.
    EXPECT_FALSE(std::filesystem::exists(store.path().parent_path().parent_path() / "001640-01011970.BHZ"));
}

// A foff + nsamp beyond the end of the data file is refused before any
// sample is allocated, with the usual message.
TEST_F(DataDb, ImportRefusesLinesBeyondTheirDataFile) {
    const StationTable table = abc_station();
    test::WfdiscFields f;
    // The refused line's message names 2 samples, and 2 × 4 bytes are needed from byte 12, but
    // only 4 bytes remain.
    f.foff = "12";  // two samples from byte 12 of a 16-byte file
    write_wfdisc({f});
    EXPECT_TRUE(import(table).stopped_by_error);
    ASSERT_EQ(messenger.boxes.size(), 1u);
    EXPECT_EQ(messenger.boxes[0].text,
              "File reading error " + css.file("abc.w") + ": it holds fewer than 2 samples");
}

// Two segments of one channel starting within the same second keep their
// own files and samples, and a second import still replaces both.
TEST_F(DataDb, SegmentsStartingInTheSameSecond) {
    const StationTable table = abc_station();
    test::WfdiscFields first, second;
    // Both segments start in second 1000, so they share a base name and the second one gets the _2
    // suffix. foff 8 makes it read samples 3 and 4.
    second.time = "1000.50000";
    second.foff = "8";
    write_wfdisc({first, second});
    // Running twice checks that a repeated import replaces both rows and files instead of adding
    // more.
    for (int round = 0; round < 2; ++round) {
        const CssImportResult r = import(table);
        EXPECT_FALSE(r.stopped_by_error) << messenger.boxes.front().text;
        EXPECT_EQ(r.files_written, 2);
        const auto rows = read_filelist(main, {});
        ASSERT_EQ(rows.size(), 2u) << "round " << round;
        EXPECT_EQ(stored_files(), (std::vector<std::string>{"ABC/001640-01011970.BHZ", "ABC/001640-01011970_2.BHZ"}));
        EXPECT_EQ(samples_of("ABC/001640-01011970.BHZ"), (std::vector<float>{1, 2}));
        EXPECT_EQ(samples_of("ABC/001640-01011970_2.BHZ"), (std::vector<float>{3, 4}));
    }
    Database db(ctx);
    ASSERT_TRUE(db.connect_main());
    KRODataBlockArray array;
    // The returned list holds read problems, and empty means there were none.
    EXPECT_TRUE(read_channel_window(db, ctx.settings, "ABC", "BHZ", 999.0, 1010.0, array).empty());
    ASSERT_EQ(array.count(), 2u);
    EXPECT_EQ(array.block(0).samples, (std::vector<float>{1, 2}));
    EXPECT_EQ(array.block(1).samples, (std::vector<float>{3, 4}));
}

// A row that cannot be written leaves no file, keeps the older file of the
// same name whole, and is not counted.
TEST_F(DataDb, RowThatCannotBeWrittenLeavesNoFile) {
    const StationTable table = abc_station();
    test::WfdiscFields f;
    write_wfdisc({f});
    ASSERT_EQ(import(table).files_written, 1);
    const auto before = read_filelist(main, {});

    // New samples and a refused insert: if the failed import overwrote the stored file, it would
    // read 9s instead of 1 and 2.
    write_samples({9, 9, 9, 9});
    test::WfdiscFields later;
    later.time = "2000.00000";
    write_wfdisc({f, later});
    refuse_filelist_inserts();
    const CssImportResult r = import(table);
    EXPECT_TRUE(r.stopped_by_error);
    EXPECT_EQ(r.files_written, 0);
    ASSERT_EQ(messenger.boxes.size(), 1u);
    EXPECT_NE(messenger.boxes[0].text.find("FILELIST takes no rows"), std::string::npos) << messenger.boxes[0].text;
    EXPECT_EQ(samples_of("ABC/001640-01011970.BHZ"), (std::vector<float>{1, 2})) << "the older file is whole";
    EXPECT_EQ(read_filelist(main, {}), before) << "and so is its row";
    EXPECT_EQ(stored_files(), std::vector<std::string>{"ABC/001640-01011970.BHZ"}) << "no temporary is left";

    write_wfdisc({later});
    messenger.boxes.clear();
    // The trigger is still in place, so the new segment's file is written, its row is refused, and
    // the file is removed.
    EXPECT_EQ(import(table).files_written, 0);
    EXPECT_EQ(stored_files(), std::vector<std::string>{"ABC/001640-01011970.BHZ"}) << "a new file without row goes";
}

// What a stopped import left: its temporary files go, stored files without
// a row are reported and kept, and a new segment does not take their name.
TEST_F(DataDb, ImportTidiesWhatAStoppedImportLeft) {
    const StationTable table = abc_station();
    const std::string header = store_header("ABC", "BHZ", 1000.0, 1.0, 2.0);
    // A partial temporary file: a leading dot, a suffix, and only 100 bytes of header.
    test::write_file(store.file("ABC/.001640-01011970.BHZ.Qw12Er"), header.substr(0, 100));
    // A stored file with no FILELIST row, holding 7 and 7, which the import must report as an
    // orphan and keep.
    ASSERT_TRUE(write_store_file(store.file("ABC/001640-01011970.BHZ"), header, {7, 7}));
    test::WfdiscFields f;
    write_wfdisc({f});

    const CssImportResult r = import(table);
    EXPECT_FALSE(r.stopped_by_error);
    EXPECT_EQ(r.files_written, 1);
    EXPECT_EQ(r.temporaries_removed, 1);
    EXPECT_EQ(r.orphans, 1);
    ASSERT_EQ(messenger.boxes.size(), 1u);
    EXPECT_EQ(messenger.boxes[0].icon, MessageIcon::Warning);
    EXPECT_NE(messenger.boxes[0].text.find("1 stored file(s) in the data folder " + ctx.settings.data_folder +
                                           " are named by no FILELIST row"),
              std::string::npos)
        << messenger.boxes[0].text;
    EXPECT_NE(messenger.boxes[0].text.find("\nABC\\001640-01011970.BHZ (ABC BHZ from 01/01/1970 00:16:40)"),
              std::string::npos)
        << messenger.boxes[0].text;
    // The orphan keeps its name, so the new segment takes the _2 suffix.
    EXPECT_EQ(stored_files(), (std::vector<std::string>{"ABC/001640-01011970.BHZ", "ABC/001640-01011970_2.BHZ"}));
    EXPECT_EQ(samples_of("ABC/001640-01011970.BHZ"), (std::vector<float>{7, 7})) << "the orphan is kept";
    const auto rows = read_filelist(main, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cpath, "ABC\\001640-01011970_2.BHZ");

    // Another import holding the data folder: this one waits for nothing.
    StoreLock other;
    // While another lock holds the folder, the import fails at once with a message instead of
    // waiting.
    ASSERT_EQ(other.acquire(ctx.settings.data_folder), StoreLock::Result::kHeld);
    messenger.boxes.clear();
    EXPECT_TRUE(import(table).stopped_by_error);
    ASSERT_EQ(messenger.boxes.size(), 1u);
    EXPECT_EQ(messenger.boxes[0].text, "Another import is storing files in the data folder " +
                                           ctx.settings.data_folder + "; try again when it has finished");
}

// A FILELIST row whose path leads out of the data folder is neither read
// nor deleted.
TEST_F(DataDb, RowsNamingFilesOutsideTheDataFolder) {
    // With the data folder one level down, "..\\outside.BHZ" points at store/outside.BHZ, a real
    // file with a valid header.
    ctx.settings.data_folder = store.file("data");
    test::write_file(store.file("outside.BHZ"), store_header("ABC", "BHZ", 1000.0, 1.0, 2.0) + std::string(8, '\1'));
    FileListRow row;
    row.sta = "ABC";
    row.ch = "BHZ";
    row.tbegin = 1000.0;
    row.tqty = 1.0;
    row.sps = 2.0;
    row.datatype = 3;
    row.foff = 512;
    row.cpath = "..\\outside.BHZ";
    insert_filelist(main, row);

    Database db(ctx);
    ASSERT_TRUE(db.connect_main());
    KRODataBlockArray array;
    const auto problems = read_channel_window(db, ctx.settings, "ABC", "BHZ", 999.0, 1010.0, array);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("('..\\outside.BHZ') names a file outside the data folder"), std::string::npos)
        << problems[0];
    EXPECT_EQ(array.count(), 0u);

    // Both removal calls refuse the row, and each adds one message, hence the two message boxes
    // checked below.
    EXPECT_FALSE(remove_stored_file(main, ctx.settings.data_folder, "..\\outside.BHZ", messenger));
    EXPECT_EQ(remove_station_files(main, ctx.settings.data_folder, "ABC", 0.0, 2000.0, messenger), 0);
    EXPECT_TRUE(std::filesystem::exists(store.file("outside.BHZ")));
    EXPECT_EQ(read_filelist(main, {}).size(), 1u);
    ASSERT_EQ(messenger.boxes.size(), 2u);
    EXPECT_EQ(messenger.boxes[0].text,
              "The FILELIST row names the file '..\\outside.BHZ' outside the data folder; it is not deleted");
}

TEST_F(DataDb, DiskLoopRemovesFilesAndRows) {
    FileListRow row;
    row.sta = "FUR";
    row.ch = "BHZ";
    row.tbegin = 1000.0;
    row.tqty = 60.0;
    // The rows start at 1000, 1100 and 1200. present.BHZ has a file, gone.BHZ has none, and
    // stuck.BHZ is made a folder so deleting it as a file fails.
    for (const char* path : {"FUR\\present.BHZ", "FUR\\gone.BHZ", "FUR\\stuck.BHZ"}) {
        row.cpath = path;
        insert_filelist(main, row);
        row.tbegin = *row.tbegin + 100.0;
    }
    test::write_file(store.file("FUR/present.BHZ"), "samples");
    test::write_file(store.file("FUR/stuck.BHZ/inside"), "a folder cannot be removed as a file");

    EXPECT_TRUE(remove_stored_file(main, ctx.settings.data_folder, "FUR\\present.BHZ", messenger));
    EXPECT_FALSE(std::filesystem::exists(store.file("FUR/present.BHZ")));
    EXPECT_TRUE(remove_stored_file(main, ctx.settings.data_folder, "FUR\\gone.BHZ", messenger));
    EXPECT_TRUE(messenger.boxes.empty()) << "a file already gone only loses its row";
    // The failed deletion keeps the row, warns once with a beep, and clears the status text.
    EXPECT_FALSE(remove_stored_file(main, ctx.settings.data_folder, "FUR\\stuck.BHZ", messenger));
    ASSERT_EQ(messenger.boxes.size(), 1u);
    EXPECT_EQ(messenger.boxes[0].text, "Error deleting file  " + store.file("FUR/stuck.BHZ"));
    EXPECT_EQ(messenger.boxes[0].icon, MessageIcon::Warning);
    EXPECT_EQ(messenger.beeps, 1);
    EXPECT_EQ(messenger.status_texts.back(), "");
    const auto rows = read_filelist(main, {});
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].cpath, "FUR\\stuck.BHZ");

    std::filesystem::remove_all(store.file("FUR/stuck.BHZ"));
    // Only the stuck row, starting at 1200, falls in 1200–1201. With its folder gone, it is
    // deleted and counted as 1.
    EXPECT_EQ(remove_station_files(main, ctx.settings.data_folder, "FUR", 1200.0, 1201.0, messenger), 1);
    EXPECT_TRUE(read_filelist(main, {}).empty());
}

}  // namespace
}  // namespace kro
