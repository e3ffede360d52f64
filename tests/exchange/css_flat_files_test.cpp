// The result tables as CSS 3.0 flat files: every line against its column
// layout (positions, widths, no-value markers), the rules that differ
// between the event under processing and events of the database, the
// numbering across events, and the files of a set on disk.

#include "exchange/css_flat_files.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "../core/test_support.hpp"
#include "core/atomic_file.hpp"
#include "core/time.hpp"

namespace kro {
namespace {

// kLoad matches the clock and date of kT, so every line ends with these 17 characters.
constexpr const char* kLoad = "13:05:09 01.02.04";
const double kT = 1075640709.0;  // 2004-02-01 13:05:09

// The whitespace-separated fields of a line.
std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && line[i] == ' ') ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// The column of field `n` (from 1) in a layout of widths, as written.
std::string column(const std::string& line, const std::vector<int>& widths, int n) {
    std::size_t at = 0;
    for (int i = 0; i < n - 1; ++i) at += static_cast<std::size_t>(widths[static_cast<std::size_t>(i)]) + 1;
    return line.substr(at, static_cast<std::size_t>(widths[static_cast<std::size_t>(n - 1)]));
}

// Column widths of each table in file order. The last 17 is the load date.
const std::vector<int> kOrigin = {9, 9, 9, 17, 8, 8, 8, 4, 4, 4, 8, 8, 7, 9, 1, 7, 8, 7, 8, 7, 8, 15, 15, 8, 17};
const std::vector<int> kArrival = {6, 17, 8, 8, 8, 8, 8, 8, 1, 6, 7, 7, 7, 7, 7, 7, 10, 7, 7, 1, 2, 10, 1, 15, 8, 17};
const std::vector<int> kAssoc = {8, 8, 6, 8, 4, 8, 7, 7, 8, 1, 7, 1, 7, 1, 7, 6, 15, 8, 17};
const std::vector<int> kStamag = {8, 6, 8, 8, 8, 8, 6, 7, 7, 15, 8, 17};
const std::vector<int> kAmplitude = {8, 8, 8, 8, 11, 7, 10, 17, 17, 7, 7, 8, 15, 1, 1, 15, 17};

class CssFlatFixture : public ::testing::Test {
protected:
    void SetUp() override {
        // One station, ABC, with SHZ and SHN in its first two slots, at station index 0.
        CScreenFields& s = stations.add_station(0);
        s.name = "ABC";
        s.slots[0].name = "SHZ";
        s.slots[1].name = "SHN";
    }
    // Unlike the database tests, this helper leaves included and own at their defaults.
    SEISMIC_PHASE pick(const char* phase, double t, int channel = 0) const {
        SEISMIC_PHASE p;
        p.station_index = 0;
        p.channel_index = channel;
        p.phase_index = names.phase_index(phase);
        p.set_time(t);
        return p;
    }
    // Sets amplitude, period and amplitude time, and marks the amplitude as measured.
    static void measure(SEISMIC_PHASE& p, float amplitude_um, float period, double at) {
        p.amplitude_measured = 1;
        p.amplitude = amplitude_um;
        p.period = period;
        p.amplitude_time = at;
    }
    CssPickNames names_of(const SEISMIC_PHASE& p) const { return css_pick_names(p, stations, names); }

    StationTable stations;
    PhaseNameTable names;
};

using css_flat_lines = CssFlatFixture;

TEST_F(css_flat_lines, EveryColumnOfAMeasuredPick) {
    SEISMIC_PHASE p = pick("P", kT + 0.25);
    p.onset = kOnsetImpulsive;
    p.first_motion = 6;
    p.deltim = 0.05;
    p.azimuth_valid = 1;
    p.azimuth = 250.0f;
    p.emergence_angle = 30.0f;
    p.distance = 12.5f;
    p.weight_class = 4;
    measure(p, 0.5f, 0.25f, kT + 1.0);
    p.mb = 4.5f;
    p.mplp = 5.1f;

    // Worked values: AMP is 0.5 × 1000 = 500 and LOGAT is log10(500 / 0.25) = log10(2000) ≈ 3.30.
    // AZIMUTH is 250 + 180 = 430. STAMAG takes MPLP 5.10 over mb 4.5, and JDATE 2004032 is day 32.
    const struct Expect {
        const char* table;
        const std::vector<int>* widths;
        std::size_t length;
        std::string line;
        std::vector<std::pair<int, std::string>> columns;  // field (from 1), its text
    } cases[] = {
        {"arrival", &kArrival, kCssArrivalLineLength,
         format_css_arrival_line(p, names_of(p), 7, CssResultSource::CurrentEvent, kLoad),
         {{1, "ABC   "}, {2, " 1075640709.25000"}, {3, "       7"}, {4, " 2004032"}, {5, "      -1"},
          {7, "shz     "}, {8, "P       "}, {9, "-"}, {10, " 0.050"}, {11, " 430.00"}, {12, "  -1.00"},
          {15, "  30.00"}, {16, " -1.000"}, {17, "     500.0"}, {18, "   0.25"}, {19, "   3.30"}, {20, "-"},
          {21, "d."}, {22, "     -1.00"}, {23, "i"}, {24, "KRO            "}, {25, "      -1"},
          {26, "13:05:09 01.02.04"}}},
        {"assoc", &kAssoc, kCssAssocLineLength, format_css_assoc_line(p, names_of(p), 7, 12, kLoad),
         {{1, "       7"}, {2, "      12"}, {3, "ABC   "}, {4, "P       "}, {5, "-1.0"}, {6, "  12.500"},
          {7, " 250.00"}, {8, "-999.00"}, {9, "-999.000"}, {10, "d"}, {11, " -999.0"}, {12, "-"}, {13, "-999.00"},
          {14, "-"}, {15, " -999.0"}, {16, " 0.200"}, {17, "-              "}, {18, "      -1"}}},
        {"stamag", &kStamag, kCssStamagLineLength, *format_css_stamag_line(p, names_of(p), 7, 12, kLoad),
         {{1, "      -1"}, {2, "ABC   "}, {3, "       7"}, {4, "      12"}, {5, "      -1"}, {6, "-       "},
          {7, "MPLP  "}, {8, "   5.10"}, {9, "  -1.00"}, {10, "KRO            "}}},
        {"amplitude", &kAmplitude, kCssAmplitudeLineLength,
         *format_css_amplitude_line(p, names_of(p), 7, 3, CssResultSource::CurrentEvent, kLoad),
         {{1, "      -1"}, {2, "       7"}, {3, "      -1"}, {4, "SHZ     "}, {5, "     500.00"}, {6, "   0.25"},
          {7, "     -1.00"}, {8, " 1075640710.00000"}, {9, "         -1.00000"}, {10, "-999.00"}, {11, " -1.000"},
          {12, "-       "}, {13, "nm             "}, {14, "-"}, {15, "y"}, {16, "KRO            "}}},
    };
    for (const Expect& c : cases) {
        EXPECT_EQ(c.line.size(), c.length) << c.table;
        // This count holds only because every column of these lines holds some text, so no column
        // vanishes between blanks.
        EXPECT_EQ(fields(c.line).size(), c.widths->size() + 1) << c.table << " (the load date holds a blank)";
        for (const auto& [n, text] : c.columns) EXPECT_EQ(column(c.line, *c.widths, n), text) << c.table << " " << n;
        EXPECT_EQ(c.line.substr(c.line.size() - 17), kLoad) << c.table;
    }
}

// The fields the two sources fill differently.
TEST_F(css_flat_lines, DatabaseRulesDifferFromTheCurrentEvent) {
    // An S pick on the second channel with a weak onset and a measured amplitude, written once for
    // each source.
    SEISMIC_PHASE p = pick("S", kT, 1);
    p.onset = kOnsetWeak;
    measure(p, 0.5f, 0.25f, kT + 1.0);
    const auto current = CssResultSource::CurrentEvent, database = CssResultSource::Database;

    // The weak onset is written "w" for the event under processing and "e" for an event of the
    // database.
    EXPECT_EQ(column(format_css_arrival_line(p, names_of(p), 1, current, kLoad), kArrival, 23), "w");
    EXPECT_EQ(column(format_css_arrival_line(p, names_of(p), 1, database, kLoad), kArrival, 23), "e");
    const std::string current_amp = *format_css_amplitude_line(p, names_of(p), 1, 9, current, kLoad);
    const std::string database_amp = *format_css_amplitude_line(p, names_of(p), 1, 9, database, kLoad);
    // The amplitude id is -1 for the current event and the given 9 for the database. The channel
    // is upper case for the current event and lower case for the database.
    EXPECT_EQ(column(current_amp, kAmplitude, 1), "      -1");
    EXPECT_EQ(column(database_amp, kAmplitude, 1), "       9");
    EXPECT_EQ(column(current_amp, kAmplitude, 4), "SHN     ");
    EXPECT_EQ(column(database_amp, kAmplitude, 4), "shn     ");

    // The database takes an amplitude only with amplitude and period above
    // 0, its amplitude line only with an amplitude time above 0 too.
    const struct {
        float amplitude, period;
        double at;
        bool arrival_amp, current_line, database_line;
    } amplitudes[] = {
        {0.5f, 0.25f, kT, true, true, true},
        {0.5f, 0.0f, kT, false, true, false},
        {0.0f, 0.25f, kT, false, true, false},
        {0.5f, 0.25f, 0.0, true, true, false},
    };
    for (const auto& a : amplitudes) {
        // A rejected database amplitude shows as the "-1.0" marker in Arrival column 17. The
        // current event always gets an amplitude line while the amplitude is measured. An
        // amplitude time of 0 keeps the database arrival's AMP but drops its amplitude line.
        measure(p, a.amplitude, a.period, a.at);
        const std::string arrival = format_css_arrival_line(p, names_of(p), 1, database, kLoad);
        EXPECT_EQ(column(arrival, kArrival, 17) != "      -1.0", a.arrival_amp) << a.amplitude << " " << a.period;
        EXPECT_EQ(format_css_amplitude_line(p, names_of(p), 1, 1, current, kLoad).has_value(), a.current_line);
        EXPECT_EQ(format_css_amplitude_line(p, names_of(p), 1, 1, database, kLoad).has_value(), a.database_line);
        EXPECT_EQ(format_css_arrival_line(p, names_of(p), 1, current, kLoad).size(), kCssArrivalLineLength);
    }
    // Once the amplitude is unmeasured, even the current event gets no amplitude line and the AMP
    // marker in its arrival.
    p.amplitude_measured = 0;
    EXPECT_FALSE(format_css_amplitude_line(p, names_of(p), 1, 1, current, kLoad));
    EXPECT_EQ(column(format_css_arrival_line(p, names_of(p), 1, current, kLoad), kArrival, 17), "      -1.0");
}

// The station magnitude is the last present one in the order mb, ms, mcoda, mpsp, mplp. A value of
// 0 or NaN counts as absent, like -1 (case 2 falls back to Mb), and with none present there is no
// line.
TEST_F(css_flat_lines, StamagTakesTheLastPresentMagnitude) {
    const struct {
        float mb, ms;
        double mcoda;
        float mpsp, mplp;
        const char* type;  // null: no line
        const char* value;
    } cases[] = {
        {4.5f, -1.0f, -1.0, -1.0f, 5.1f, "MPLP  ", "   5.10"},
        {4.5f, 0.0f, -1.0, -1.0f, -1.0f, "Mb    ", "   4.50"},
        {4.5f, 3.9f, -1.0, -1.0f, -1.0f, "Ms    ", "   3.90"},
        {-1.0f, -1.0f, 2.75, -1.0f, -1.0f, "Mcoda ", "   2.75"},
        {-1.0f, -1.0f, 2.75, 3.25f, -1.0f, "MPSP  ", "   3.25"},
        {-1.0f, -1.0f, -1.0, -1.0f, -1.0f, nullptr, ""},
        {0.0f, std::numeric_limits<float>::quiet_NaN(), 0.0, 0.0f, 0.0f, nullptr, ""},
    };
    for (const auto& c : cases) {
        SEISMIC_PHASE p = pick("P", kT);
        p.mb = c.mb;
        p.ms = c.ms;
        p.mcoda = c.mcoda;
        p.mpsp = c.mpsp;
        p.mplp = c.mplp;
        const auto line = format_css_stamag_line(p, names_of(p), 1, 1, kLoad);
        ASSERT_EQ(line.has_value(), c.type != nullptr) << c.mb << " " << c.mplp;
        if (!line) continue;
        // Column 7 holds the magnitude type padded to 6, and column 8 its value.
        EXPECT_EQ(column(*line, kStamag, 7), c.type);
        EXPECT_EQ(column(*line, kStamag, 8), c.value);
    }
}

TEST_F(css_flat_lines, OriginOfTheCurrentEventAndOfTheDatabase) {
    CurrentEvent event;
    // css_origin_of_event(event, 5, 3, 2) gives orid 5, nass 3 and ndef 2, the values in columns
    // 5, 8 and 9 below.
    const std::string undefined = format_css_origin_line(css_origin_of_event(event, 5, 3, 2), kLoad);
    // A CssOrigin with only orid and nass set stands for a database origin whose other columns are
    // null. Its markers differ from an undefined current event, for example -9999999999.999 for
    // the time and -999.00 for the magnitudes.
    CssOrigin database;  // every column null
    database.orid = 1;
    database.nass = 4;
    const std::string from_database = format_css_origin_line(database, kLoad);
    event.hypocentre = {47.5f, 8.25f, 10.0f, kT, true};
    event.mb = 4.5f;
    const std::string defined = format_css_origin_line(css_origin_of_event(event, 5, 3, 2), kLoad);

    const struct {
        const char* what;
        const std::string& line;
        std::vector<std::pair<int, std::string>> columns;
    } cases[] = {
        {"undefined", undefined,
         {{1, "-999.0000"}, {4, " -999999999.99900"}, {5, "       5"}, {6, "      -1"}, {7, "      -1"},
          {8, "   3"}, {9, "   2"}, {10, "   0"}, {13, "-      "}, {14, "-999.0000"}, {15, "-"}, {16, "  -1.00"},
          {18, "  -1.00"}, {20, "  -1.00"}, {22, "-              "}, {23, "KRO            "}}},
        {"defined", defined,
         {{1, "  47.5000"}, {2, "   8.2500"}, {3, "  10.0000"}, {4, " 1075640709.00000"}, {7, " 2004032"},
          {16, "   4.50"}, {18, "  -1.00"}, {22, "KRO            "}}},
        {"database", from_database,
         {{1, "-999.0000"}, {4, "-9999999999.99900"}, {7, "      -1"}, {8, "   4"}, {9, "  -1"},
          {16, "-999.00"}, {18, "-999.00"}, {22, "KRO            "}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.line.size(), kCssOriginLineLength) << c.what;
        for (const auto& [n, text] : c.columns) EXPECT_EQ(column(c.line, kOrigin, n), text) << c.what << " " << n;
    }
}

// Values no column can hold become the column's no-value marker; names
// are cut and control characters replaced, so the line keeps its layout.
TEST_F(css_flat_lines, OutsizedValuesKeepTheLayout) {
    // The name is cut to the 6-character column and its newline becomes "_", giving "LONG_S".
    stations.at(0).name = "LONG\nSTATION";
    SEISMIC_PHASE p = pick("P", kT);
    // An amplitude of 1e12 does not fit the AMP column, a period of 0 has no logarithm, and an
    // infinite amplitude time does not fit its column. Each becomes its column's marker.
    measure(p, 1e12f, 0.0f, std::numeric_limits<double>::infinity());
    p.deltim = std::numeric_limits<double>::quiet_NaN();
    p.distance = 1e9f;
    const std::string arrival = format_css_arrival_line(p, names_of(p), 1, CssResultSource::CurrentEvent, kLoad);
    EXPECT_EQ(arrival.size(), kCssArrivalLineLength);
    EXPECT_EQ(column(arrival, kArrival, 1), "LONG_S");
    EXPECT_EQ(column(arrival, kArrival, 10), "-1.000");
    EXPECT_EQ(column(arrival, kArrival, 17), "      -1.0");
    EXPECT_EQ(column(arrival, kArrival, 19), "  -1.00");  // log of a zero period
    const std::string assoc = format_css_assoc_line(p, names_of(p), 1, 1, kLoad);
    EXPECT_EQ(assoc.size(), kCssAssocLineLength);
    EXPECT_EQ(column(assoc, kAssoc, 6), "  -1.000");
    const auto amplitude = format_css_amplitude_line(p, names_of(p), 1, 1, CssResultSource::CurrentEvent, kLoad);
    ASSERT_TRUE(amplitude);
    EXPECT_EQ(amplitude->size(), kCssAmplitudeLineLength);
    EXPECT_EQ(column(*amplitude, kAmplitude, 8), "-9999999999.99900");
}

TEST(css_flat_names, LoadDateAndFileNames) {
    // The load date is hh:mm:ss dd.mm.yy. The range base name cuts 9.7 s to 09. The result path
    // trims trailing blanks from the folder, joins with one slash and turns slashes in the base
    // name into "_".
    EXPECT_EQ(css_load_date({2004, 2, 1, 13, 5, 9}), "13:05:09 01.02.04");
    EXPECT_EQ(css_range_base_name(calendar_to_time(2004, 2, 1, 0, 0, 0.0), calendar_to_time(2004, 2, 15, 13, 5, 9.7)),
              "20040201000000-20040215130509");
    EXPECT_EQ(css_result_path("/data/out  ", "12", "Origin"), "/data/out/12.Origin");
    EXPECT_EQ(css_result_path("/data/out/", "../x/y", "Arrival"), "/data/out/.._x_y.Arrival");
}

using css_flat_sets = CssFlatFixture;

// The predicted S (own = 0) is skipped, leaving 2 arrivals. Only the S on the second channel is
// included, so nass is 2 and ndef 1, and that S, as arrival 2, gets the Stamag and Amplitude
// lines.
TEST_F(css_flat_sets, CurrentEventNumbersItsOwnPicks) {
    CurrentEvent event;
    event.picks.insert_phase(pick("P", kT));
    SEISMIC_PHASE predicted = pick("S", kT + 5.0);
    predicted.own = 0;
    event.picks.insert_phase(predicted);
    SEISMIC_PHASE s = pick("S", kT + 6.0, 1);
    s.included = 1;
    s.mb = 4.0f;
    measure(s, 0.5f, 0.25f, kT + 6.5);
    event.picks.insert_phase(s);

    CssResultSet set;
    add_current_event(set, event, 0, stations, names, kLoad);  // identifier 0 is taken as 1
    EXPECT_TRUE(set.with_picks);
    // Every line of the set ends with CRLF, so it is stripped before the columns are read.
    const std::string origin = set.origin.substr(0, set.origin.size() - 2);
    EXPECT_EQ(column(origin, kOrigin, 5), "       1");
    EXPECT_EQ(column(origin, kOrigin, 8), "   2");
    EXPECT_EQ(column(origin, kOrigin, 9), "   1");
    EXPECT_EQ(set.arrival.size(), 2 * (kCssArrivalLineLength + 2));
    EXPECT_EQ(set.arrival.substr(kCssArrivalLineLength, 2), "\r\n");
    EXPECT_EQ(column(set.arrival.substr(kCssArrivalLineLength + 2), kArrival, 3), "       2");
    EXPECT_EQ(column(set.assoc, kAssoc, 2), "       1");
    EXPECT_EQ(set.stamag.size(), kCssStamagLineLength + 2);
    EXPECT_EQ(column(set.stamag, kStamag, 3), "       2");
    EXPECT_EQ(set.amplitude.size(), kCssAmplitudeLineLength + 2);

    // An event without picks sets with_picks false but still gets one Origin line.
    CssResultSet empty;
    add_current_event(empty, CurrentEvent{}, 3, stations, names, kLoad);
    EXPECT_FALSE(empty.with_picks);
    EXPECT_EQ(empty.origin.size(), kCssOriginLineLength + 2);
}

// The counters carry over between events, so ids continue. After two events with three arrivals
// and two amplitudes, the next ids are event 3, arrival 4 and amplitude 3.
TEST_F(css_flat_sets, DatabaseEventsCountAcrossTheExport) {
    KROPhases first, second;
    SEISMIC_PHASE a = pick("P", kT);
    measure(a, 0.5f, 0.25f, kT);
    first.insert_phase(a);
    first.insert_phase(pick("S", kT + 4.0));
    SEISMIC_PHASE b = pick("P", kT - 100.0);
    measure(b, 0.5f, 0.25f, kT - 99.0);
    second.insert_phase(b);

    CssResultSet set;
    CssExportCounters counters;
    add_database_event(set, CssOrigin{}, first, stations, names, counters, kLoad);
    add_database_event(set, CssOrigin{}, second, stations, names, counters, kLoad);
    EXPECT_EQ(counters.event, 3);
    EXPECT_EQ(counters.arrival, 4);
    EXPECT_EQ(counters.amplitude, 3);

    // Cuts a file of fixed-length lines, each followed by CRLF, back into its lines.
    const auto lines = [](const std::string& file, std::size_t length) {
        std::vector<std::string> out;
        for (std::size_t at = 0; at + length <= file.size(); at += length + 2) out.push_back(file.substr(at, length));
        return out;
    };
    const auto origins = lines(set.origin, kCssOriginLineLength);
    ASSERT_EQ(origins.size(), 2u);
    // The second event has orid 2 and nass 1.
    EXPECT_EQ(column(origins[1], kOrigin, 5), "       2");
    EXPECT_EQ(column(origins[1], kOrigin, 8), "   1");
    const auto assocs = lines(set.assoc, kCssAssocLineLength);
    ASSERT_EQ(assocs.size(), 3u);
    // The third Assoc line joins arid 3 to orid 2. The second Amplitude line has AMPID 2 for ARID
    // 3, the P of the second event.
    EXPECT_EQ(column(assocs[2], kAssoc, 1) + column(assocs[2], kAssoc, 2), "       3       2");
    const auto amplitudes = lines(set.amplitude, kCssAmplitudeLineLength);
    ASSERT_EQ(amplitudes.size(), 2u);
    EXPECT_EQ(column(amplitudes[1], kAmplitude, 1) + column(amplitudes[1], kAmplitude, 2), "       2       3");
}

using css_flat_files = CssFlatFixture;

TEST_F(css_flat_files, WritesTheSetIntoTheFolder) {
    test::TempFolder dir;
    CssResultSet set;
    set.origin = "o\r\n";
    set.arrival = "a\r\n";
    // Trailing blanks after the folder are ignored. All five files are written even when their
    // content is empty.
    ASSERT_TRUE(write_css_result_files(dir.path().string() + "  ", "12", set));
    std::string text;
    for (const char* word : {"Origin", "Assoc", "Arrival", "Stamag", "Amplitude"})
        EXPECT_TRUE(std::filesystem::exists(dir.file(std::string("12.") + word))) << word;
    ASSERT_TRUE(read_whole_file(dir.file("12.Arrival"), text));
    EXPECT_EQ(text, "a\r\n");

    // Without picks only the Origin file.
    set.with_picks = false;
    ASSERT_TRUE(write_css_result_files(dir.path().string(), "13", set));
    EXPECT_TRUE(std::filesystem::exists(dir.file("13.Origin")));
    EXPECT_FALSE(std::filesystem::exists(dir.file("13.Arrival")));
}

TEST_F(css_flat_files, RefusesBeforeWritingAnything) {
    test::TempFolder dir;
    CssResultSet set;
    set.origin = "new\r\n";
    // A folder that does not exist is refused.
    EXPECT_FALSE(write_css_result_files(dir.file("missing"), "1", set));

    // A target that is a folder, and one that exists but cannot be read:
    // nothing of the set is written, the file keeps its content.
    std::filesystem::create_directory(dir.file("2.Stamag"));
    const Status folder = write_css_result_files(dir.path().string(), "2", set);
    EXPECT_FALSE(folder);
    EXPECT_NE(folder.message().find("2.Stamag"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(dir.file("2.Origin")));

    // The check runs only for a non-root user, since root can read a file with mode 0.
    if (::geteuid() != 0) {
        ASSERT_TRUE(write_file_atomically(dir.file("3.Assoc"), "kept"));
        ::chmod(dir.file("3.Assoc").c_str(), 0);
        const Status unreadable = write_css_result_files(dir.path().string(), "3", set);
        EXPECT_FALSE(unreadable);
        EXPECT_NE(unreadable.message().find("cannot be read"), std::string::npos);
        EXPECT_FALSE(std::filesystem::exists(dir.file("3.Origin")));
        ::chmod(dir.file("3.Assoc").c_str(), 0644);
        std::string text;
        ASSERT_TRUE(read_whole_file(dir.file("3.Assoc"), text));
        EXPECT_EQ(text, "kept");
    }
}

}  // namespace
}  // namespace kro
