// kro-cli spectrogram on a synthetic channel of a test database: the table
// holds every window and frequency with the tone's peak where it belongs;
// refused arguments and failed reads or writes leave no file behind.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <sstream>

#include "cli/commands_spectrogram.hpp"
#include "cli_db_test_support.hpp"
#include "data/file_store.hpp"
#include "data/waveform_reader.hpp"
#include "db/filelist.hpp"

namespace kro::test {
namespace {

// 6000 samples of a 5 Hz sine starting here fill the store file that the fixture registers.
constexpr EpochTime kStart = 1300000000.0;  // 60 s at 100 samples per second
constexpr double kToneHz = 5.0;

class CliSpectrogram : public CliDbTest {
protected:
    // The fixture writes the tone to a store file under the data folder and lists it in FILELIST
    // with the same start, length and rate, so spectrogram finds the channel through the file
    // list. The file list row also records calibration, data type 3 and an offset of 512.
    void SetUp() override {
        CliDbTest::SetUp();
        if (IsSkipped()) return;
        add_station("SYN", 48.0, 11.0, 0.5, {"SHZ"}, 100.0);
        std::vector<float> tone(6000);
        for (std::size_t i = 0; i < tone.size(); ++i)
            tone[i] = static_cast<float>(100.0 * std::sin(2.0 * std::numbers::pi * kToneHz * static_cast<double>(i) / 100.0));
        // The stored path uses a backslash; join_stored_path joins it to the data folder, and the
        // same relative text goes into cpath.
        const std::string relative = "SYN\\SHZ.dat";
        ASSERT_TRUE(write_store_file(join_stored_path(data_folder(), relative), store_header("SYN", "SHZ", kStart, 60.0, 100.0),
                                     tone));
        FileListRow row;
        row.sta = "SYN";
        row.ch = "SHZ";
        row.cpath = relative;
        row.tbegin = kStart;
        row.tqty = 60.0;
        row.sps = 100.0;
        row.calib = 1.0;
        row.calper = 1.0;
        row.datatype = 3;
        row.foff = 512;
        insert_filelist(main, row);
    }
};

struct Row {
    double time, frequency, db;
};

// Reads the first line into `header`, then parses each "time,frequency,db" line. A line that fails
// to parse flags a test failure but is still appended.
std::vector<Row> read_table(const std::string& path, std::string& header) {
    std::ifstream in(path);
    std::getline(in, header);
    std::vector<Row> rows;
    for (std::string line; std::getline(in, line);) {
        Row r{};
        char comma1 = 0, comma2 = 0;
        std::istringstream fields(line);
        fields >> r.time >> comma1 >> r.frequency >> comma2 >> r.db;
        EXPECT_TRUE(fields && comma1 == ',' && comma2 == ',') << line;
        rows.push_back(r);
    }
    return rows;
}

TEST_F(CliSpectrogram, WritesEveryWindowAndFrequencyWithTheTonePeak) {
    const std::string out = folder.file("tone.csv");
    // 1.28 s at 100 samples per second is 128 samples, and 50 % overlap gives a hop of 64. (6000 −
    // 128) / 64 = 91.75, floored to 91, plus the first window gives 92; 128 / 2 + 1 = 65
    // frequencies.
    const CliRun r = run(cli::run_spectrogram, {"SYN", "SHZ", "1300000000", "1300000060", out, "--window", "1.28",
                                                "--overlap", "50"});
    ASSERT_EQ(r.status, cli::kExitOk) << r.err;
    // 6000 samples in windows of 128 every 64: 92 windows of 65 frequencies.
    EXPECT_NE(r.out.find("samples=6000 windows=92 window=128 hop=64 frequencies=65\n"), std::string::npos) << r.out;
    std::string header;
    const std::vector<Row> rows = read_table(out, header);
    EXPECT_EQ(header, "time,frequency,db");
    ASSERT_EQ(rows.size(), 92u * 65u);
    // A window's time is its centre: samples 0 to 127 centre at 63.5, which is 0.635 s after the
    // start.
    EXPECT_NEAR(rows.front().time, kStart + 63.5 / 100.0, 1e-4);
    // Row 64 is the last frequency of the first window: 100 / 2 = 50 Hz.
    EXPECT_EQ(rows[64].frequency, 50.0);
    // Rows come window by window, 65 consecutive rows each, all with the window's time.
    for (std::size_t f = 0; f < 92; ++f) {
        const auto first = rows.begin() + static_cast<std::ptrdiff_t>(f * 65);
        const auto peak = std::max_element(first, first + 65, [](const Row& a, const Row& b) { return a.db < b.db; });
        // Bins are 100 / 128 ≈ 0.78 Hz apart; 5 Hz falls between 4.69 and 5.47 Hz, so the loudest
        // row must lie within one bin of the tone.
        ASSERT_LE(std::abs(peak->frequency - kToneHz), 100.0 / 128.0) << "window " << f;
        ASSERT_EQ(peak->time, first->time);
    }
}

TEST_F(CliSpectrogram, RefusalsAndFailuresWriteNothing) {
    // A folder taking the name taken.csv makes the write fail.
    std::filesystem::create_directories(folder.file("taken.csv"));
    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        const char* message;
    };
    const std::string out = folder.file("out.csv");
    // The longest window, 100 s, is 10000 samples, more than the 6000 held. An overlap of 100 %
    // leaves a hop of zero.
    const Case cases[] = {
        {"a picture", {"SYN", "SHZ", "1300000000", "1300000060", folder.file("out.png")}, cli::kExitUsage, ".csv"},
        {"no file", {"SYN", "SHZ", "1300000000", "1300000060"}, cli::kExitUsage, "usage"},
        {"window not a number", {"SYN", "SHZ", "1300000000", "1300000060", out, "--window", "wide"}, cli::kExitUsage,
         "--window"},
        {"window longer than the data", {"SYN", "SHZ", "1300000000", "1300000060", out, "--window", "100"},
         cli::kExitFailure, "longer than the series"},
        {"overlap of 100 %", {"SYN", "SHZ", "1300000000", "1300000060", out, "--overlap", "100"}, cli::kExitFailure,
         "overlap"},
        {"unknown station", {"NONE", "SHZ", "1300000000", "1300000060", out}, cli::kExitFailure, "NONE"},
        {"a folder in the way", {"SYN", "SHZ", "1300000000", "1300000060", folder.file("taken.csv")},
         cli::kExitFailure, "taken.csv"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun r = run(cli::run_spectrogram, c.args);
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_EQ(r.out, "");
        // out.csv must not appear, even for the cases that fail only after the data were read.
        EXPECT_FALSE(std::filesystem::exists(out));
        EXPECT_FALSE(std::filesystem::exists(folder.file("out.png")));
    }
}

}  // namespace
}  // namespace kro::test
