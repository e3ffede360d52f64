// kro-cli import-css, read and stations on a test database holding the
// shared CSS 3.0 set.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "cli/commands_data.hpp"
#include "cli_db_test_support.hpp"
#include "db/odbc.hpp"

namespace kro::test {
namespace {

using cli::run_import_css;
using cli::run_read;
using cli::run_stations;

// The shared set's folder; CliData skips its tests when test_css.wfdisc is missing there.
const std::string kCssFolder = std::string(KRO_SHARED_DATA_DIR) + "/css";

// The 14400 reference values of the shared set: HHZ, HHE, HHN in turn.
std::vector<float> reference_samples() {
    // Decompresses the reference text through a gzip pipe and parses it number by number; a pipe
    // that cannot be opened yields an empty vector, which then fails the callers' size check of
    // 14400.
    std::vector<float> values;
    FILE* text = popen(("gzip -dc '" + kCssFolder + "/201101311155.10.ascii.gz'").c_str(), "r");
    if (!text) return values;
    double v = 0;
    while (std::fscanf(text, "%lf", &v) == 1) values.push_back(static_cast<float>(v));
    pclose(text);
    return values;
}

class CliData : public CliDbTest {
protected:
    void SetUp() override {
        CliDbTest::SetUp();
        if (IsSkipped()) return;
        if (!std::ifstream(kCssFolder + "/test_css.wfdisc")) GTEST_SKIP() << "no shared data at " << kCssFolder;
        // Registers the two stations of the shared set, each with the same three channels at 80
        // samples per second; StationTable expects exactly these values back.
        add_station("TESTbe", 48.1629, 11.2752, 0.565, {"HHZ", "HHE", "HHN"}, 80.0);
        add_station("TESTle", 49.144, 12.8782, 0.613, {"HHZ", "HHE", "HHN"}, 80.0);
    }
};

TEST_F(CliData, ImportedSetReadsBackAsTheReference) {
    const CliRun imported = run(run_import_css, {kCssFolder});
    ASSERT_EQ(imported.status, cli::kExitOk) << imported.err;
    // Six segments, one per station and channel, each 60 s at 80 per second: 4800 samples starting
    // at 1296474900.
    EXPECT_EQ(imported.out,
              "TESTbe HHZ 1296474900.0000 1296474959.9880\n"
              "TESTbe HHE 1296474900.0000 1296474959.9880\n"
              "TESTbe HHN 1296474900.0000 1296474959.9880\n"
              "TESTle HHZ 1296474900.0000 1296474959.9880\n"
              "TESTle HHE 1296474900.0000 1296474959.9880\n"
              "TESTle HHN 1296474900.0000 1296474959.9880\n");

    const std::vector<float> reference = reference_samples();
    // 14400 = 3 channels × 4800 samples; both stations compare against the same reference values,
    // so the offsets below repeat.
    ASSERT_EQ(reference.size(), 14400u);
    const struct {
        const char* sta;
        const char* chan;
        std::size_t offset;  // of the channel in the reference
    } channels[] = {{"TESTbe", "HHZ", 0}, {"TESTbe", "HHE", 4800}, {"TESTbe", "HHN", 9600},
                    {"TESTle", "HHZ", 0}, {"TESTle", "HHE", 4800}, {"TESTle", "HHN", 9600}};
    for (const auto& c : channels) {
        // Calendar text and epoch seconds name the same window.
        const CliRun read = run(run_read, {c.sta, c.chan, "2011-01-31T11:55:00", "1296474960"});
        ASSERT_EQ(read.status, cli::kExitOk) << c.sta << " " << c.chan << ": " << read.err;
        // calib and calper print as 1 and sps as 80; only the first five samples are compared, at
        // nine significant digits, which is enough to print a float exactly.
        char expected[256];
        std::snprintf(expected, sizeof expected,
                      "start=1296474900.0000 sps=80 count=4800 calib=1 calper=1 first=%.9g %.9g %.9g %.9g %.9g\n",
                      reference[c.offset], reference[c.offset + 1], reference[c.offset + 2], reference[c.offset + 3],
                      reference[c.offset + 4]);
        EXPECT_EQ(read.out, expected) << c.sta << " " << c.chan;
    }

    // A window cut inside the data starts on the file's own sample grid.
    const CliRun cut = run(run_read, {"TESTle", "HHE", "1296474930.01", "1296474931"});
    ASSERT_EQ(cut.status, cli::kExitOk) << cut.err;
    char expected[256];
    std::snprintf(expected, sizeof expected,
                  "start=1296474930.0000 sps=80 count=80 calib=1 calper=1 first=%.9g %.9g %.9g %.9g %.9g\n",
                  reference[4800 + 2400], reference[4800 + 2401], reference[4800 + 2402], reference[4800 + 2403],
                  reference[4800 + 2404]);
    EXPECT_EQ(cut.out, expected);
}

// A second import of the same folder replaces the FILELIST rows instead of
// adding to them.
TEST_F(CliData, ReimportKeepsOneRowPerFile) {
    ASSERT_EQ(run(run_import_css, {kCssFolder}).status, cli::kExitOk);
    ASSERT_EQ(run(run_import_css, {kCssFolder}).status, cli::kExitOk);
    Statement st(main);
    st.execute("select count(*) from FILELIST");
    ASSERT_TRUE(st.fetch());
    // 6 = 2 stations × 3 channels; a second import that added rows would give 12.
    EXPECT_EQ(st.integer(1), 6);
    const CliRun read = run(run_read, {"TESTbe", "HHZ", "1296474900", "1296474960"});
    EXPECT_EQ(std::count(read.out.begin(), read.out.end(), '\n'), 1) << read.out;
}

TEST_F(CliData, StationTable) {
    const CliRun listed = run(run_stations, {});
    ASSERT_EQ(listed.status, cli::kExitOk) << listed.err;
    // Elevations print with four decimals, and each channel is listed in order as index:name:rate.
    EXPECT_EQ(listed.out,
              "TESTbe lat=48.1629 lon=11.2752 elev=0.5650 0:HHZ:80 1:HHE:80 2:HHN:80\n"
              "TESTle lat=49.1440 lon=12.8782 elev=0.6130 0:HHZ:80 1:HHE:80 2:HHN:80\n");
}

// Each case must fail before anything is stored, so the FILELIST count stays 0 after all four.
TEST_F(CliData, ImportProblems) {
    const struct {
        std::string name;
        std::vector<std::string> args;
        std::string ini_extra;  // appended to KRO.INI
        int status;
        std::string err;
    } cases[] = {
        {"no such folder", {folder.file("nowhere")}, "", cli::kExitFailure, "No such folder"},
        {"usage", {}, "", cli::kExitUsage, "usage: kro-cli import-css"},
        {"no wfdisc line matches", {folder.path().string()}, "", cli::kExitFailure, "No wfdisc line of"},
        {"unreachable database", {kCssFolder, "odbc=KRO_NO_SUCH_SOURCE"}, "", cli::kExitFailure,
         "Cannot open the main database (data source KRO_NO_SUCH_SOURCE)"},
    };
    // The expected error only has to appear somewhere in stderr, so the messages may carry more
    // detail around it.
    for (const auto& c : cases) {
        const CliRun r = run(run_import_css, c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
    }
    Statement st(main);
    st.execute("select count(*) from FILELIST");
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.integer(1), 0);
}

// A sample file shorter than its wfdisc line stops the import with the
// message; what was stored before stays readable.
TEST_F(CliData, TruncatedSampleFileStopsTheImportKeepingEarlierFiles) {
    // Builds a folder whose wfdisc holds the first two lines of the shared set and whose sample
    // file is cut short.
    std::ifstream lines(kCssFolder + "/test_css.wfdisc", std::ios::binary);
    std::string first, second;
    std::getline(lines, first);
    std::getline(lines, second);
    write_file(folder.file("set/a.wfdisc"), first + "\n" + second + "\n");
    std::ifstream data(kCssFolder + "/201101311155.10.be.w", std::ios::binary);
    // 19200 bytes are 4800 four-byte samples, the whole segment at offset 0; the 100 bytes after
    // them give the next segment only 25 of its samples.
    std::string bytes(19200 + 100, '\0');
    data.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    write_file(folder.file("set/201101311155.10.be.w"), bytes);

    const CliRun imported = run(run_import_css, {folder.file("set")});
    EXPECT_EQ(imported.status, cli::kExitFailure);
    // The failure shows as one message box, and stderr adds how many files were kept.
    ASSERT_EQ(imported.boxes.size(), 1u);
    EXPECT_NE(imported.boxes[0].text.find("File reading error"), std::string::npos) << imported.boxes[0].text;
    EXPECT_NE(imported.err.find("the 1 file(s) stored before it are kept"), std::string::npos) << imported.err;
    // The first segment, stored before the failure, still reads; the short one was never stored.
    EXPECT_EQ(run(run_read, {"TESTbe", "HHZ", "1296474900", "1296474960"}).status, cli::kExitOk);
    EXPECT_EQ(run(run_read, {"TESTbe", "HHE", "1296474900", "1296474960"}).status, cli::kExitFailure);
}

// Lines of the shared set spoiled in one field: the import refuses each with
// a message naming the line, stores nothing and fails.
TEST_F(CliData, ImportRefusesLinesItCannotStore) {
    std::ifstream lines(kCssFolder + "/test_css.wfdisc", std::ios::binary);
    std::string first;
    std::getline(lines, first);
    const struct {
        const char* name;
        std::size_t column;
        std::size_t width;
        std::string value;
        const char* fault;
    } cases[] = {
        {"time nan", 17, 17, "nan", "time nan is not a time between the years 1 and 9999"},
        {"time 1e19", 17, 17, "1e19", "time 1e+19 is not a time"},
        {"samprate inf", 89, 11, "inf", "samprate inf is not a sampling rate above 0 and at most 1000000"},
        {"samprate 3e38", 89, 11, "3e38", "is not a sampling rate above 0"},
        {"samprate 1e-30", 89, 11, "1e-30", "ends after the year 9999"},
        {"samprate 0", 89, 11, "0", "samprate 0 is not a sampling rate"},
        {"samprate nan", 89, 11, "nan", "samprate nan is not a sampling rate"},
        {"foff -19200", 247, 10, "-19200", "foff -19200 is not a byte offset"},
    };
    // At a samprate of 1e-30 the 4800 samples span about 4.8e33 s, so that line is refused for its
    // end time rather than for its rate; 1e19 comes back as 1e+19, in the import's own number
    // format.
    for (const auto& c : cases) {
        std::string line = first;
        // column is 1-based, and the value is padded with spaces to the field's width so the other
        // fields keep their places; for example, time at column 17, width 17 becomes 'nan'
        // followed by 14 spaces.
        line.replace(c.column - 1, c.width, c.value + std::string(c.width - c.value.size(), ' '));
        write_file(folder.file("set/a.wfdisc"), line + "\n");
        const CliRun r = run(run_import_css, {folder.file("set")});
        EXPECT_EQ(r.status, cli::kExitFailure) << c.name;
        EXPECT_EQ(r.out, "") << c.name;
        ASSERT_EQ(r.boxes.size(), 1u) << c.name << ": " << r.err;
        // rfind(..., 0) == 0 checks that the box text starts with the line number, the file, and
        // the station and channel.
        EXPECT_EQ(r.boxes[0].text.rfind("The wfdisc line 1 of " + folder.file("set/a.wfdisc") +
                                            " ('TESTbe' 'HHZ') cannot be imported: ", 0),
                  0u)
            << r.boxes[0].text;
        EXPECT_NE(r.boxes[0].text.find(c.fault), std::string::npos) << c.name << ": " << r.boxes[0].text;
        // The spoiled line is the only one, so nothing was stored before it.
        EXPECT_NE(r.err.find("the 0 file(s) stored before it are kept"), std::string::npos) << r.err;
    }
    Statement st(main);
    st.execute("select count(*) from FILELIST");
    ASSERT_TRUE(st.fetch());
    EXPECT_EQ(st.integer(1), 0);
}

// FILELIST rows that cannot describe a segment, or name a file outside the
// data folder, make read fail with the row named; nothing is printed.
TEST_F(CliData, ReadRefusesRowsItCannotRead) {
    ASSERT_EQ(run(run_import_css, {kCssFolder}).status, cli::kExitOk);
    // SPS and TQTY of 1e300 leave the HHE row describing no usable segment; the backslashed CPATH
    // of the HHN row climbs two folders above the data folder.
    main.execute("update FILELIST set SPS=1e300, TQTY=1e300 where upper(STA)='TESTBE' and CH='HHE'");
    main.execute("update FILELIST set CPATH='..\\..\\elsewhere.HHN' where upper(STA)='TESTBE' and CH='HHN'");
    const struct {
        const char* chan;
        std::string err;
    } cases[] = {
        {"HHE", "the sampling rate 1e+300 is not above 0 and at most 1000000"},
        {"HHN", "('..\\..\\elsewhere.HHN') names a file outside the data folder"},
    };
    for (const auto& c : cases) {
        const CliRun r = run(run_read, {"TESTbe", c.chan, "1296474900", "1296474960"});
        EXPECT_EQ(r.status, cli::kExitFailure) << c.chan;
        EXPECT_EQ(r.out, "") << c.chan;
        EXPECT_NE(r.err.find("The FILELIST row of TESTbe " + std::string(c.chan) + " starting at 1296474900"),
                  std::string::npos)
            << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.chan << ": " << r.err;
    }
    // The untouched HHZ row of the same station still reads, so a bad row fails only its own
    // channel.
    EXPECT_EQ(run(run_read, {"TESTbe", "HHZ", "1296474900", "1296474960"}).status, cli::kExitOk);
}

TEST_F(CliData, ReadProblems) {
    ASSERT_EQ(run(run_import_css, {kCssFolder}).status, cli::kExitOk);
    const struct {
        std::string name;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {"unknown station", {"NOSTA", "HHZ", "1296474900", "1296474960"}, cli::kExitFailure, "Unknown station NOSTA"},
        {"unknown channel", {"TESTbe", "BHZ", "1296474900", "1296474960"}, cli::kExitFailure,
         "Unknown channel TESTbe BHZ"},
        {"no data in the window", {"TESTbe", "HHZ", "1296475000", "1296475060"}, cli::kExitFailure,
         "No data of TESTbe HHZ between 1296475000.0000"},
        {"bad time", {"TESTbe", "HHZ", "noon", "1296474960"}, cli::kExitUsage, "A time is epoch seconds"},
        {"bad calendar", {"TESTbe", "HHZ", "2011-02-30T00:00:00", "1296474960"}, cli::kExitUsage,
         "A time is epoch seconds"},
        {"reversed window", {"TESTbe", "HHZ", "1296474960", "1296474900"}, cli::kExitUsage, "T2 must lie after T1"},
        {"too few arguments", {"TESTbe", "HHZ", "1296474960"}, cli::kExitUsage, "usage: kro-cli read"},
        {"unreachable database", {"TESTbe", "HHZ", "1296474900", "1296474960", "ODBC=KRO_NO_SUCH_SOURCE"},
         cli::kExitFailure, "Cannot open the main database"},
    };
    // A date that does not exist, such as 2011-02-30, is a usage error just like 'noon'; the
    // option key is accepted as ODBC here and as odbc in the import cases. Every case leaves
    // stdout empty.
    for (const auto& c : cases) {
        const CliRun r = run(run_read, c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

// With WFD=1 the waveforms come from the CSS 3.0 database's wfdisc table;
// without a connection to it the command says so instead of reading the
// main database's FILELIST.
TEST_F(CliData, WfdiscSourceNeedsTheCssDatabase) {
    // Replaces the profile with one that names only the main data source and sets WFD=1, so no CSS
    // 3.0 data source is configured.
    write_file(folder.file("KRO.INI"), "[DATABASE]\nODBC=" + main_dsn() + "\nWFD=1\n[DATA]\nDIR=" + data_folder() + "\n");
    const CliRun r = run(run_read, {"TESTbe", "HHZ", "1296474900", "1296474960"});
    EXPECT_EQ(r.status, cli::kExitFailure);
    EXPECT_NE(r.err.find("CSS 3.0 database is not connected"), std::string::npos) << r.err;
}

// The wfdisc source on the CSS 3.0 database: rows naming the shared set's
// files through a folder mapping read the same samples as the reference.
TEST_F(CliData, ReadFromWfdiscRows) {
    // FOFF 38400 = 2 × 4800 four-byte samples skips the file's first two segments and lands on the
    // third; the channel is stored as 'hhn' yet is read below as HHN.
    css.execute(
        "insert into WFDISC (STA, CHAN, TIME, ENDTIME, NSAMP, SAMPRATE, CALIB, CALPER, DATATYPE, DIR, DFILE, FOFF) "
        "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {"TESTbe", "hhn", 1296474900.0, 1296474959.9875, 4800, 80.0, 1.0, 1.0, "s4", "./", "201101311155.10.be.w",
         38400});
    // DIRSMAP with one entry (#=1) maps the row's DIR './' to the shared folder, where DFILE lies.
    write_file(folder.file("KRO.INI"), "[DATABASE]\nODBC=" + main_dsn() + "\nODBC_CSS=" + css_dsn() +
                                           "\nUSER_CSS=KRO\nWFD=1\n[DATA]\nDIR=" + data_folder() +
                                           "\n[DIRSMAP]\n#=1\nNAME0=./\nDIR0=" + kCssFolder + "\n");
    const CliRun r = run(run_read, {"TESTbe", "HHN", "1296474900", "1296474960"});
    ASSERT_EQ(r.status, cli::kExitOk) << r.err;
    const std::vector<float> reference = reference_samples();
    ASSERT_EQ(reference.size(), 14400u);
    char expected[256];
    // Offset 9600 is the reference's third channel, which matches the segment at FOFF 38400.
    std::snprintf(expected, sizeof expected,
                  "start=1296474900.0000 sps=80 count=4800 calib=1 calper=1 first=%.9g %.9g %.9g %.9g %.9g\n",
                  reference[9600], reference[9601], reference[9602], reference[9603], reference[9604]);
    EXPECT_EQ(r.out, expected);
}

}  // namespace
}  // namespace kro::test
