// kro-cli filter, simulate and detect on channel windows of a test
// database: the shared CSS 3.0 set imported into the file store, and
// synthetic channels stored there directly.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "cli/commands_data.hpp"
#include "cli/commands_dsp.hpp"
#include "cli_db_test_support.hpp"
#include "core/app_context.hpp"
#include "core/settings_tree.hpp"
#include "data/file_store.hpp"
#include "data/waveform_reader.hpp"
#include "data/wfdisc_line.hpp"
#include "db/filelist.hpp"
#include "dsp/pane_filter.hpp"

namespace kro::test {
namespace {

using cli::run_detect;
using cli::run_filter;
using cli::run_simulate;

// The shared set's folder; FilterWritesWhatAPaneWouldShow skips when the set cannot be imported
// from it.
const std::string kCssFolder = std::string(KRO_SHARED_DATA_DIR) + "/css";
// Each synthetic channel therefore holds 6000 samples, the samples=6000 that the detect output
// reports.
constexpr EpochTime kSynStart = 1300000000.0;  // synthetic channels: 60 s at 100 per second

// Reads only the first 4800 values, the HHZ channel of the reference, and closes the pipe without
// reading the rest.
std::vector<float> reference_hhz() {
    std::vector<float> values;
    FILE* text = popen(("gzip -dc '" + kCssFolder + "/201101311155.10.ascii.gz'").c_str(), "r");
    if (!text) return values;
    double v = 0;
    while (values.size() < 4800 && std::fscanf(text, "%lf", &v) == 1) values.push_back(static_cast<float>(v));
    pclose(text);
    return values;
}

// Prints with nine significant digits so that the expected strings match the commands' sample
// printout exactly.
std::string g9(float v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(v));
    return text;
}

// The blocks of one channel of a wfdisc file, read back as other tools would.
KRODataBlockArray read_wfdisc_file(const std::string& path, const std::string& chan) {
    // Keeps only the lines of the given channel, compared as written (the written files use
    // lower-case names such as 'hhz'); lines that parse_wfdisc_line rejects are skipped.
    std::vector<WfdiscSegmentRow> rows;
    std::ifstream in(path, std::ios::binary);
    for (std::string text; std::getline(in, text);) {
        const auto line = parse_wfdisc_line(text);
        if (!line || line->chan != chan) continue;
        rows.push_back(wfdisc_segment_row(*line));
    }
    KRODataBlockArray array;
    // Sample files are looked up in the wfdisc file's own folder.
    const std::string folder = path.substr(0, path.find_last_of('/'));
    // The range from 0 to 4e9 s covers every epoch time these tests write.
    read_wfdisc_segments(rows, "", chan, 0.0, 4e9, folder, {}, array);
    return array;
}

class CliDsp : public CliDbTest {
protected:
    void SetUp() override {
        CliDbTest::SetUp();
        if (IsSkipped()) return;
        // TESTle holds the imported shared set; SYN holds the synthetic channels, stored below at
        // 100 samples per second.
        add_station("TESTle", 49.144, 12.8782, 0.613, {"HHZ", "HHE", "HHN"}, 80.0);
        add_station("SYN", 48.0, 11.0, 0.5, {"SHZ", "SHE", "SHN"}, 100.0);

        // SHZ: noise of amplitude 1 with a burst 50 times as strong from 30 to 35 s.
        std::vector<float> noise(6000);
        // A fixed seed for the linear congruential step makes the noise identical in every run, so
        // the detection times are repeatable.
        std::uint32_t state = 12345;
        for (std::size_t i = 0; i < noise.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            // The top 24 bits scaled by 2^-24 lie in [0, 1) and are then mapped to [-1, 1).
            const float v = static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f;
            // Samples 3000 to 3499 are 30 to 35 s at 100 per second.
            noise[i] = (i >= 3000 && i < 3500) ? 50.0f * v : v;
        }
        store("SHZ", noise);
        // SHE: 1 Hz cosine of amplitude 100. SHN: constant.
        std::vector<float> wave(6000), flat(6000, 7.0f);
        // A period of 100 samples is 1 s at 100 per second.
        for (std::size_t i = 0; i < wave.size(); ++i)
            wave[i] = static_cast<float>(100.0 * std::cos(2.0 * M_PI * static_cast<double>(i) / 100.0));
        store("SHE", wave);
        store("SHN", flat);
    }

    // Writes the samples as a store file under the data folder and adds a FILELIST row that
    // repeats the header's start, length and rate.
    void store(const std::string& chan, const std::vector<float>& samples, const std::string& sta = "SYN") {
        // The stored path uses a backslash separator, for example SYN\SHZ.dat, and
        // join_stored_path joins it to the data folder.
        const std::string relative = sta + "\\" + chan + ".dat";
        ASSERT_TRUE(write_store_file(join_stored_path(data_folder(), relative),
                                     store_header(sta, chan, kSynStart, 60.0, 100.0), samples));
        FileListRow row;
        row.sta = sta;
        row.ch = chan;
        row.cpath = relative;
        row.tbegin = kSynStart;
        row.tqty = 60.0;
        row.sps = 100.0;
        row.calib = 1.0;
        row.calper = 1.0;
        row.datatype = 3;
        row.foff = 512;
        insert_filelist(main, row);
    }

    // Returns false when the shared set is missing so the caller can skip; a failed import also
    // counts as a test failure.
    bool import_shared_set() {
        if (!std::ifstream(kCssFolder + "/test_css.wfdisc")) return false;
        const CliRun r = run(cli::run_import_css, {kCssFolder});
        EXPECT_EQ(r.status, cli::kExitOk) << r.err;
        return r.status == cli::kExitOk;
    }
};

// The real HHZ trace band-passed: the window of 60 s at 80 per second
// places its 4800 samples (the 4801st position lies past the data and is
// dropped), filtered as a pane filters them; the printout and the written
// file hold that series.
TEST_F(CliDsp, FilterWritesWhatAPaneWouldShow) {
    // The TESTle HHZ window below exists only after the shared set has been imported.
    if (!import_shared_set()) GTEST_SKIP() << "no shared data at " << kCssFolder;
    // The expected series is the HHZ reference run through filter_pane with the same record as the
    // command options below: band-pass 1 to 10 Hz, order 4, zero phase.
    std::vector<float> expected = reference_hhz();
    ASSERT_EQ(expected.size(), 4800u);
    FilterRecord record;
    record.type = kBandPass;
    record.low = 1.0f;
    record.high = 10.0f;
    record.order = 4;
    record.zero_phase = true;
    ASSERT_TRUE(filter_pane(expected, 80.0, record));

    std::filesystem::create_directories(folder.file("out"));
    const std::string out = folder.file("out/filtered.wfdisc");
    // The filter type is accepted in lower case ('bp') here and in upper case in the problem
    // cases.
    const CliRun r = run(run_filter, {"TESTle", "HHZ", "1296474900", "1296474960", "--type", "bp", "--low", "1",
                                      "--high", "10", "--order", "4", "--zero-phase", "--out", out});
    ASSERT_EQ(r.status, cli::kExitOk) << r.err;
    std::string first = "first=";
    // The printout's first= line carries the first ten filtered values.
    for (std::size_t i = 0; i < 10; ++i) first += (i ? " " : "") + g9(expected[i]);
    // min and max are compared by value only; their times are not checked.
    const auto [lo, hi] = std::minmax_element(expected.begin(), expected.end());
    EXPECT_NE(r.out.find("filter 1.0000 10.0000 4 B 0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("sps=80.0000 samples=4800\n" + first + "\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("min=" + g9(*lo) + " at "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("max=" + g9(*hi) + " at "), std::string::npos) << r.out;

    // The written file is read back through its own wfdisc line, apart from the command, under the
    // lower-case channel name.
    const KRODataBlockArray back = read_wfdisc_file(out, "hhz");
    ASSERT_EQ(back.count(), 1u);
    EXPECT_EQ(back.block(0).start, 1296474900.0);
    EXPECT_EQ(back.block(0).sps, 80.0);
    // The samples must match exactly, so the file holds the filtered floats unchanged.
    EXPECT_EQ(back.block(0).samples, expected);
}

// Each case appends its options to the same SYN SHZ window; at 100 samples per second the Nyquist
// frequency is 50 Hz, and the limits the messages name are 0.05 and 49.95 Hz.
TEST_F(CliDsp, FilterArgumentProblems) {
    const std::vector<std::string> window{"SYN", "SHZ", "1300000000", "1300000060"};
    const struct {
        std::string name;
        std::vector<std::string> options;
        int status;
        std::string err;
    } cases[] = {
        {"no type", {"--low", "1", "--high", "2"}, cli::kExitUsage, "usage: kro-cli filter"},
        {"unknown type", {"--type", "XX", "--low", "1", "--high", "2"}, cli::kExitUsage, "Unknown filter type XX"},
        {"band without high", {"--type", "BP", "--low", "1"}, cli::kExitUsage, "BP needs --high"},
        {"high-pass without low", {"--type", "HP", "--high", "1"}, cli::kExitUsage, "HP needs --low"},
        {"low above high", {"--type", "BR", "--low", "5", "--high", "2"}, cli::kExitUsage, "--low must lie below"},
        {"order too high", {"--type", "LP", "--high", "2", "--order", "11"}, cli::kExitUsage, "order must be"},
        {"fractional order", {"--type", "LP", "--high", "2", "--order", "2.5"}, cli::kExitUsage, "order must be"},
        {"negative cut-off", {"--type", "LP", "--high", "-2"}, cli::kExitUsage, "A cut-off must be"},
        {"NaN cut-off", {"--type", "LP", "--high", "nan"}, cli::kExitUsage, "A cut-off must be a finite frequency"},
        {"cut-off beyond single precision", {"--type", "HP", "--low", "1e39"}, cli::kExitUsage,
         "A cut-off must be a finite frequency"},
        {"NaN order", {"--type", "LP", "--high", "2", "--order", "nan"}, cli::kExitUsage, "order must be"},
        {"huge order", {"--type", "LP", "--high", "2", "--order", "1e300"}, cli::kExitUsage, "order must be"},
        {"zero high-pass", {"--type", "HP", "--low", "0"}, cli::kExitUsage, "must be above 0"},
        {"option without value", {"--type", "LP", "--high"}, cli::kExitUsage, "usage: kro-cli filter"},
        {"stray argument", {"--type", "LP", "--high", "2", "extra"}, cli::kExitUsage, "usage: kro-cli filter"},
        // Every type holds its cut-offs to the range the design can represent at the data's rate.
        {"high-pass beyond Nyquist", {"--type", "HP", "--low", "60"}, cli::kExitFailure,
         "The lower cut-off 60 Hz does not lie below the Nyquist frequency of the data (50 Hz)"},
        {"low-pass beyond Nyquist", {"--type", "LP", "--high", "60"}, cli::kExitFailure,
         "The upper cut-off 60 Hz does not lie below the Nyquist frequency of the data (50 Hz)"},
        {"band top at Nyquist", {"--type", "BP", "--low", "1", "--high", "50"}, cli::kExitFailure,
         "The upper cut-off 50 Hz does not lie below the Nyquist"},
        {"band top next to Nyquist", {"--type", "BR", "--low", "1", "--high", "49.99"}, cli::kExitFailure,
         "lies above 49.95 Hz, the highest a filter can hold at 100 samples per second"},
        {"tiny low-pass", {"--type", "LP", "--high", "1e-30"}, cli::kExitFailure,
         "The upper cut-off 1e-30 Hz lies below 0.05 Hz, the lowest a filter can hold at 100 samples per second"},
        {"tiny high-pass", {"--type", "HP", "--low", "1e-30"}, cli::kExitFailure,
         "The lower cut-off 1e-30 Hz lies below 0.05 Hz"},
        {"tiny band edge", {"--type", "BP", "--low", "1e-30", "--high", "5"}, cli::kExitFailure,
         "0 opens the band down to 0 Hz"},
        {"output folder missing", {"--type", "LP", "--high", "2", "--out", folder.file("no/such/x.wfdisc")},
         cli::kExitFailure, "The folder \"" + folder.file("no/such") + "\" does not exist"},
        {"output folder is a file", {"--type", "LP", "--high", "2", "--out", folder.file("KRO.INI") + "/x.wfdisc"},
         cli::kExitFailure, "wfdisc file(s) write error: "},
    };
    // Usage errors and failures found once the data's rate is known both leave stdout empty.
    for (const auto& c : cases) {
        std::vector<std::string> args = window;
        args.insert(args.end(), c.options.begin(), c.options.end());
        const CliRun r = run(run_filter, args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name << ": a failure prints no result";
    }
    EXPECT_FALSE(std::filesystem::exists(folder.file("no"))) << "no folder is created for --out";

    // The band may open down to 0 Hz, and the cut-offs at the ends of the
    // range are accepted: every filtered value is a number.
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--type", "BP", "--low", "0", "--high", "5"},
          std::vector<std::string>{"--type", "LP", "--high", "0.05"},
          std::vector<std::string>{"--type", "HP", "--low", "49.95", "--order", "10"}}) {
        // Each accepted case reuses the window: a band from 0 Hz, the lowest low-pass of 0.05 Hz,
        // and order 10 at a high-pass of 49.95 Hz.
        std::vector<std::string> args = window;
        args.insert(args.end(), options.begin(), options.end());
        const CliRun r = run(run_filter, args);
        EXPECT_EQ(r.status, cli::kExitOk) << options[1] << ": " << r.err;
        // The printout is searched for 'nan' and 'inf' as text, so any non-finite value would show
        // up.
        EXPECT_EQ(r.out.find("nan"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("inf"), std::string::npos) << r.out;
    }
}

// One detection at the burst on the noise, none on a constant trace, for
// both detectors.
TEST_F(CliDsp, DetectorsFindTheBurst) {
    // The burst starts at sample 3000, 30 s after kSynStart, so the KRO detector reports
    // 1300000030.0; the Velmora case checks only the whole second.
    const struct {
        std::vector<std::string> args;
        std::string header;
        std::vector<std::string> detections;  // "detection <epoch>" prefixes
    } cases[] = {
        {{"SYN", "SHZ", "1300000000", "1300000060", "--sta", "0.5", "--lta", "10", "--k", "4"},
         "detector=KRO tsta=0.5 tlta=10 k=4 filter=off samples=6000\n",
         {"detection 1300000030.0"}},
        {{"SYN", "SHZ", "1300000000", "1300000060", "--velmora", "--sta", "0.5", "--lta", "10", "--k", "4"},
         "detector=Velmora tsta=0.5 tlta=10 k=4 filter=off samples=6000\n",
         {"detection 1300000030."}},
        {{"SYN", "SHN", "1300000000", "1300000060", "--sta", "0.5", "--lta", "10", "--k", "4"},
         "detector=KRO tsta=0.5 tlta=10 k=4 filter=off samples=6000\n",
         {}},
    };
    for (const auto& c : cases) {
        const CliRun r = run(run_detect, c.args);
        ASSERT_EQ(r.status, cli::kExitOk) << c.args[1] << ": " << r.err;
        // Only the header at the start and the detections= count at the end are compared exactly;
        // the lines in between are searched by prefix.
        std::string expected_tail = "detections=" + std::to_string(c.detections.size()) + "\n";
        EXPECT_EQ(r.out.substr(0, c.header.size()), c.header) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - expected_tail.size()), expected_tail) << r.out;
        for (const std::string& d : c.detections) EXPECT_NE(r.out.find(d), std::string::npos) << r.out;
    }
}

TEST_F(CliDsp, DetectDefaultsAndProblems) {
    // Without options the channel's stored settings apply: 10 s, 1 s, K 4.
    const CliRun defaults = run(run_detect, {"SYN", "SHN", "1300000000", "1300000060"});
    ASSERT_EQ(defaults.status, cli::kExitOk) << defaults.err;
    // rfind(..., 0) == 0 checks that the output starts with this header.
    EXPECT_EQ(defaults.out.rfind("detector=KRO tsta=1 tlta=10 k=4 filter=off samples=6000\n", 0), 0u) << defaults.out;

    const struct {
        std::string name;
        std::vector<std::string> args;
        int status;
        std::string err;
    } cases[] = {
        {"zero window", {"SYN", "SHZ", "1300000000", "1300000060", "--sta", "0"}, cli::kExitUsage, "above 0"},
        {"short not shorter", {"SYN", "SHZ", "1300000000", "1300000060", "--sta", "20"}, cli::kExitUsage,
         "must be shorter than the long-term one"},
        {"window under one sample", {"SYN", "SHZ", "1300000000", "1300000060", "--sta", "0.001"}, cli::kExitFailure,
         "The detector cannot run"},
        {"NaN level", {"SYN", "SHZ", "1300000000", "1300000060", "--k", "nan"}, cli::kExitUsage, "above 0"},
        {"infinite window", {"SYN", "SHZ", "1300000000", "1300000060", "--lta", "inf"}, cli::kExitUsage, "above 0"},
        {"huge window", {"SYN", "SHZ", "1300000000", "1300000060", "--lta", "1e300"}, cli::kExitFailure,
         "The detector cannot run with these settings on 6000 samples"},
        {"window longer than the data", {"SYN", "SHZ", "1300000000", "1300000060", "--lta", "100"},
         cli::kExitFailure, "The detector cannot run"},
        {"no data", {"SYN", "SHZ", "1300001000", "1300001060"}, cli::kExitFailure, "No data of SYN SHZ"},
        {"unknown channel", {"SYN", "BHZ", "1300000000", "1300000060"}, cli::kExitFailure, "Unknown channel SYN BHZ"},
        {"unreachable database", {"SYN", "SHZ", "1300000000", "1300000060", "odbc=KRO_NO_SUCH_SOURCE"},
         cli::kExitFailure, "Cannot open the main database"},
    };
    // Options refused on their own are usage errors. Settings that pass those checks but leave the
    // detector unable to run are failures: 0.001 s (0.1 samples at 100 per second), a 100 s window
    // over 60 s of data, or an LTA of 1e300 s.
    for (const auto& c : cases) {
        const CliRun r = run(run_detect, c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
    }
}

// Stored settings that are no positive numbers stop the command with the
// key to mend, unless options take their place.
TEST_F(CliDsp, DetectRefusesUnusableStoredSettings) {
    // The detector settings key of the SYN SHZ channel in the user settings file.
    const std::string key = "KRO\\Detector\\SYN\\SHZ";
    // Each K value here is refused: not a number, negative, infinite and zero.
    for (const char* value : {"nan", "-1", "inf", "0"}) {
        SettingsTree settings;
        // Reloaded from the user settings file each round, after the previous round has deleted
        // the key.
        ASSERT_TRUE(settings.load(user_settings_path()));
        ASSERT_TRUE(settings.set_text(key, "K", value));
        const CliRun stored = run(run_detect, {"SYN", "SHZ", "1300000000", "1300000060"});
        EXPECT_EQ(stored.status, cli::kExitFailure) << value;
        EXPECT_NE(stored.err.find("The stored detector settings of SYN SHZ (KRO\\Detector\\SYN\\SHZ"),
                  std::string::npos)
            << stored.err;
        EXPECT_EQ(stored.out, "");
        // --k 4 takes the place of the stored K, so the same channel then runs.
        const CliRun given = run(run_detect, {"SYN", "SHZ", "1300000000", "1300000060", "--k", "4"});
        EXPECT_EQ(given.status, cli::kExitOk) << value << ": " << given.err;
        // Deleting the key returns the channel to its defaults for the next value.
        ASSERT_TRUE(settings.delete_key(key));
    }
}

// The detector's filter flag (stored, or --filter / --raw) decides what the
// KRO detector reads: a weak 2 Hz burst at 30 s over a steady floor, under
// strong noise at the Nyquist frequency, is found only on the trace
// filtered with the channel's record (band-pass 0-5 Hz), the way a
// filtered pane shows it.
TEST_F(CliDsp, DetectHonoursTheDetectorsFilterFlag) {
    // A station of its own keeps these detector settings apart from SYN's.
    add_station("FLT", 48.5, 11.5, 0.5, {"SHZ"}, 100.0);
    // x alternates +10 and −10, the Nyquist frequency of 50 Hz at 100 per second, which is far
    // stronger than the floor of 0.2 and the burst of 3 from 30 to 35 s.
    std::vector<float> x(6000);
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double t = static_cast<double>(i) / 100.0;
        double v = i % 2 ? 10.0 : -10.0;
        for (const double f : {1.0, 2.7, 3.9}) v += 0.2 * std::sin(2.0 * M_PI * f * t);  // a steady floor in the band
        if (t >= 30.0 && t < 35.0) v += 3.0 * std::sin(2.0 * M_PI * 2.0 * t);
        x[i] = static_cast<float>(v);
    }
    store("SHZ", x, "FLT");
    const std::string key = "KRO\\Detector\\FLT\\SHZ";
    const std::vector<std::string> window = {"FLT", "SHZ", "1300000000", "1300000060"};
    // with returns the window with the extra options appended.
    const auto with = [&](std::vector<std::string> extra) {
        std::vector<std::string> args = window;
        args.insert(args.end(), extra.begin(), extra.end());
        return args;
    };
    // The text the command prints after filter= when it filters with the default record.
    const std::string filtered = "filter=" + filter_description(default_filter_record(), true);
    const struct {
        std::string name, stored_filter;
        std::vector<std::string> args;
        std::string filter;
        std::size_t detections;
    } cases[] = {
        {"stored off", "0", window, "filter=off", 0},
        {"stored on", "1", window, filtered, 1},
        {"--raw over stored on", "1", with({"--raw"}), "filter=off", 0},
        {"--filter over stored off", "0", with({"--filter"}), filtered, 1},
        {"Velmora never filters", "1", with({"--velmora"}), "filter=off", 0},
    };
    // Each case stores Filter for the channel, then checks the reported filter and the number of
    // detections; only on the filtered trace does the burst stand out from the Nyquist noise.
    for (const auto& c : cases) {
        SettingsTree settings;
        ASSERT_TRUE(settings.load(user_settings_path()));
        ASSERT_TRUE(settings.set_text(key, "Filter", c.stored_filter));
        const CliRun r = run(run_detect, c.args);
        ASSERT_EQ(r.status, cli::kExitOk) << c.name << ": " << r.err;
        EXPECT_NE(r.out.find(" " + c.filter + " samples=6000\n"), std::string::npos) << c.name << ": " << r.out;
        EXPECT_NE(r.out.find("detections=" + std::to_string(c.detections) + "\n"), std::string::npos)
            << c.name << ": " << r.out;
        // The one detection must lie within 0.5 s of the burst's start at 30 s.
        if (const auto at = r.out.find("detection "); c.detections == 1 && at != std::string::npos) {
            EXPECT_NEAR(std::stod(r.out.substr(at + 10)), kSynStart + 30.0, 0.5) << r.out;  // zero phase rings ahead
        }
    }
    // --filter with --raw, and --velmora with --filter, contradict each other and are usage
    // errors.
    for (const auto& args : {with({"--filter", "--raw"}), with({"--velmora", "--filter"})}) {
        const CliRun r = run(run_detect, args);
        EXPECT_EQ(r.status, cli::kExitUsage) << args.back();
        EXPECT_EQ(r.out, "");
    }
}

// A flat recording of gain 1e9 turns the cosine into a displacement of
// about the input's size (the conversion itself is tested with the dsp
// code); the written file holds what was printed.
TEST_F(CliDsp, SimulateWithThePolesAndZerosOfTheDatabase) {
    // SAC text with no zeros or poles and a constant of 1e9 is a flat response; STARTDATE in 2000
    // with no ENDDATE makes the row cover the window.
    main.execute("insert into CALIBRATION (NETWORK, STA, LOCATION, CHAN, STARTDATE, ENDDATE, SAC) "
                 "values (?, ?, ?, ?, ?, ?, ?)",
                 {"", "SYN", "00", "SHE", DbTimestamp{2000, 1, 1, 0, 0, 0}, std::optional<DbTimestamp>{},
                  "ZEROS 0\nPOLES 0\nCONSTANT 1e9\n"});
    const std::string out = folder.file("sim.wfdisc");
    // 10 s at 100 per second gives the 1000 samples checked below.
    const CliRun r = run(run_simulate, {"SYN", "SHE", "1300000000", "1300000010", "DIS", "--out", out});
    ASSERT_EQ(r.status, cli::kExitOk) << r.err;
    EXPECT_TRUE(r.boxes.empty());
    EXPECT_EQ(r.out.rfind("simulate DIS\n", 0), 0u) << r.out;
    const KRODataBlockArray back = read_wfdisc_file(out, "she");
    ASSERT_EQ(back.count(), 1u);
    ASSERT_EQ(back.block(0).samples.size(), 1000u);
    // Sample 500 lies 5 s in, where cos(2π·500/100) = 1 puts the cosine at its peak of 100; the
    // displacement must stay within 5 of that.
    EXPECT_NEAR(back.block(0).samples[500], 100.0f, 5.0f);
    // The printed max is the largest value in the written file, so the printout and the file
    // agree.
    EXPECT_NE(r.out.find("max=" + g9(*std::max_element(back.block(0).samples.begin(), back.block(0).samples.end()))),
              std::string::npos)
        << r.out;
}

TEST_F(CliDsp, SimulateProblems) {
    // SHN: a response so small that its inverse leaves the number range.
    main.execute("insert into CALIBRATION (NETWORK, STA, LOCATION, CHAN, STARTDATE, ENDDATE, SAC) "
                 "values (?, ?, ?, ?, ?, ?, ?)",
                 {"", "SYN", "00", "SHN", DbTimestamp{2000, 1, 1, 0, 0, 0}, std::optional<DbTimestamp>{},
                  "ZEROS 0\nPOLES 0\nCONSTANT 1e-300\n"});
    const struct {
        std::string name;
        std::vector<std::string> args;
        int status;
        std::string err;
        std::string box;  // the message shown, if any
    } cases[] = {
        {"no calibration row", {"SYN", "SHE", "1300000000", "1300000010", "1000"}, cli::kExitFailure,
         "The conversion DIS gave no result", "Error opening calibration table for channel SHEstation SYN"},
        {"no AFR file", {"SYN", "SHE", "1300000000", "1300000010", "WA_A"}, cli::kExitFailure, "has no AFR file", ""},
        {"unknown code", {"SYN", "SHE", "1300000000", "1300000010", "1007"}, cli::kExitUsage,
         "Unknown or unusable conversion 1007", ""},
        {"unnamed route", {"SYN", "SHE", "1300000000", "1300000010", "VEL_A"}, cli::kExitUsage,
         "Unknown or unusable conversion VEL_A", ""},
        {"missing code", {"SYN", "SHE", "1300000000", "1300000010"}, cli::kExitUsage, "usage: kro-cli simulate", ""},
        {"response beyond the number range", {"SYN", "SHN", "1300000000", "1300000010", "DIS"}, cli::kExitFailure,
         "The conversion DIS gave no result",
         "Cannot convert: the response gives values that are not finite numbers (a gain of 0 or beyond the number "
         "range at some frequency)."},
    };
    // Each case checks stderr by substring and the message box by exact text; cases with an empty
    // box expect no box at all. Code 1000 is reported as the conversion DIS.
    for (const auto& c : cases) {
        const CliRun r = run(run_simulate, c.args);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
        if (c.box.empty()) {
            EXPECT_TRUE(r.boxes.empty()) << c.name;
        } else {
            ASSERT_EQ(r.boxes.size(), 1u) << c.name;
            EXPECT_EQ(r.boxes[0].text, c.box) << c.name;
        }
    }
}

}  // namespace
}  // namespace kro::test
