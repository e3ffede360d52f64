/*
 * Checks the magnitude functions (Ms, Mb, MPLP, MPSP, coda MKT and MWA), the Vegik and nomogram
 * energy classes, and the storing of results on picks. Each magnitude function returns a
 * MagnitudeResult with ok, value, message and caption. The tests check which message wins when
 * several inputs are bad, the values against formulas written out in full, and that unusable
 * inputs fail instead of giving NaN or infinity. Calibration tables use the curve text format. The
 * energy-class tests add a station and picks step by step, checking the message for each missing
 * input in turn.
 */
#include "location/magnitudes.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "../core/test_support.hpp"
#include "location/energy_class.hpp"

namespace kro {
namespace {

// Q = 3 + 0.01 depth + 0.02 distance over depths 0-100 and distances 1-100:
// linear, so the spline reproduces it exactly.
std::optional<TravelTimeCurve> linear_calibration() {
    TravelTimeCurve c;
    // The format is name, 2 depths (0 and 100), 3 distances (1, 50 and 100), then one row per
    // depth. The depth-0 row 3.02, 4.0, 5.0 is 3 + 0.02·distance. A failed parse returns nullopt,
    // which the tests' ASSERT_TRUE(q) then catches.
    if (!parse_curve_text("calibration\n2\n0 100\n3\n1 50 100\n3.02 4.0 5.0\n4.02 5.0 6.0\n", c)) return std::nullopt;
    return c;
}

TEST(Magnitudes, ChecksComeInTheirOrder) {
    // An empty optional stands for a calibration file that could not be loaded.
    const std::optional<TravelTimeCurve> none;
    struct Case {
        const char* name;
        MagnitudeResult result;
        const char* message;
    };
    // The order of checks shows here: Mb tests the amplitude before the file, MPLP the file before
    // the amplitude, and MPSP the period before both.
    const Case cases[] = {
        {"Ms period", magnitude_ms(0, 0, 10), "Period = 0"},
        {"Ms amplitude", magnitude_ms(0, 1, 10), "Amplitude = 0"},
        {"Mb amplitude before file", magnitude_mb(0, 1, 10, 0, none), "Amplitude = 0"},
        {"Mb file", magnitude_mb(1, 1, 10, 0, none), "Download error for Mb calibration file"},
        {"MPLP file before amplitude", magnitude_mplp(0, 1, 10, 0, none), "Download error for MPLP calibration file"},
        {"MPSP period first", magnitude_mpsp(0, 0, 10, 0, none), "Period = 0"},
        {"MPSP amplitude", magnitude_mpsp(0, 1, 10, 0, linear_calibration()), "Amplitude = 0"},
        {"MKT period", magnitude_coda(1, 0), "Period = 0"},
        {"MWA range", magnitude_mwa(1, 0.01, 2), "Hypocentral distance is out of acceptable range (5-800 km.)"},
        {"MWA far", magnitude_mwa(1, 7.3, 0), "Hypocentral distance is out of acceptable range (5-800 km.)"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result.ok) << c.name;
        EXPECT_EQ(c.result.message, c.message) << c.name;
    }
    // A failed result carries the caption "Error".
    EXPECT_EQ(magnitude_coda(1, 0).caption, "Error");
}

TEST(Magnitudes, Formulas) {
    const auto q = linear_calibration();
    ASSERT_TRUE(q);
    struct Case {
        const char* name;
        MagnitudeResult result;
        double expected;
    };
    // The arguments run amplitude, period, distance and then depth. Mb at depth 100 and distance
    // 50 reads Q = 3 + 1 + 1 = 5.0, and depth -5 reads the depth-0 value of 4.0. Distances off the
    // table (120, or 0 below the first distance of 1) use -1. Ms at distance 0 uses 0.001 instead.
    // For MWA, 1 degree and 10 km give hypot(111.1953, 10) ≈ 111.6 km, while 0 degrees and 206 km
    // give 206 km and a different coefficient pair. The amplitude -2 there yields log10(2).
    const Case cases[] = {
        {"Ms", magnitude_ms(10, 2, 30), std::log10(5.0) + 1.66 * std::log10(30.0) + 3.3},
        {"Ms at distance 0", magnitude_ms(10, 2, 0), std::log10(5.0) + 1.66 * std::log10(0.001) + 3.3},
        {"Mb", magnitude_mb(3, 2, 50, 100, q), std::log10(3.0) + 5.0},
        {"Mb negative depth", magnitude_mb(3, 2, 50, -5, q), std::log10(3.0) + 4.0},
        {"Mb outside the table subtracts 1", magnitude_mb(3, 2, 120, 10, q), std::log10(3.0) - 1.0},
        {"MPLP", magnitude_mplp(4, 2, 1, 0, q), std::log10(2.0) + 3.02},
        {"MPSP distance 0", magnitude_mpsp(4, 2, 0, 0, q), std::log10(2.0) - 1.0},
        {"MWA near", magnitude_mwa(2, 1, 10), std::log10(2.0) + 1.43 * std::log10(std::hypot(111.1953, 10.0)) + 0.61},
        {"MWA at 206 km", magnitude_mwa(-2, 0, 206), std::log10(2.0) + 2.51 * std::log10(206.0) - 1.89},
        {"MKT", magnitude_coda(1, 30), 2.46267 * std::log10(30.0) - 0.36967},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(c.result.ok) << c.name;
        EXPECT_NEAR(c.result.value, c.expected, 1e-5) << c.name;
    }
    // Ms: 1 + 1.66·log10(30) + 3.3 ≈ 6.752, shown with two decimals; MWA: 0.301 + 1.43·2.048 +
    // 0.61 ≈ 3.839, shown with one.
    EXPECT_EQ(magnitude_ms(10, 1, 30).text(), "6.75");
    EXPECT_EQ(magnitude_mwa(2, 1, 10).text(), "3.8");
}

// Inputs that give no magnitude (negative or non-finite amplitudes and
// periods, distances outside [0, 180], non-finite depths, values too far
// apart for a double) fail with a message in every type instead of giving
// NaN or infinity as a result.
TEST(Magnitudes, InputsThatGiveNoMagnitudeFail) {
    const auto q = linear_calibration();
    ASSERT_TRUE(q);
    const double nan = std::nan("");
    const double inf = HUGE_VAL;
    const char* period = "The period must be a finite number of seconds above 0";
    const char* amplitude = "The amplitude must be a finite number of micrometres above 0";
    const char* distance = "The distance must lie in [0, 180] degrees";
    const char* depth = "The depth must be a finite number of km";
    const char* coda = "The coda duration must lie in [10, 1000) s and the amplitude in [0.002, 3000] um";
    const char* hypocentral = "Hypocentral distance is out of acceptable range (5-800 km.)";
    struct Case {
        const char* name;
        MagnitudeResult result;
        const char* message;
    };
    // 1e300 / 1e-300 overflows a double, so that case fails on the finite-result check, not on its
    // inputs. The MWA amplitude message lacks "above 0", which fits the negative amplitude
    // accepted above. A NaN distance or infinite depth in MWA reports the hypocentral range.
    const Case cases[] = {
        {"Ms negative amplitude", magnitude_ms(-10, 1, 30), amplitude},
        {"Ms negative period", magnitude_ms(10, -1, 30), period},
        {"Ms nan amplitude", magnitude_ms(nan, 1, 30), amplitude},
        {"Ms infinite period", magnitude_ms(10, inf, 30), period},
        {"Ms nan distance", magnitude_ms(10, 1, nan), distance},
        {"Ms negative distance", magnitude_ms(10, 1, -3), distance},
        {"Ms ratio beyond a double", magnitude_ms(1e300, 1e-300, 30), "The magnitude is not a finite number"},
        {"Mb negative amplitude", magnitude_mb(-3, 2, 50, 10, q), amplitude},
        {"Mb nan period", magnitude_mb(3, nan, 50, 10, q), period},
        {"Mb distance beyond 180", magnitude_mb(3, 2, 181, 10, q), distance},
        {"Mb nan depth", magnitude_mb(3, 2, 50, nan, q), depth},
        {"MPLP negative period", magnitude_mplp(4, -2, 1, 0, q), period},
        {"MPLP infinite depth", magnitude_mplp(4, 2, 1, inf, q), depth},
        {"MPSP nan amplitude", magnitude_mpsp(nan, 2, 1, 0, q), amplitude},
        {"MKT negative amplitude", magnitude_coda(-1, 30), coda},
        {"MKT nan duration", magnitude_coda(1, nan), coda},
        {"MKT duration too short", magnitude_coda(1, 9.99), coda},
        {"MWA nan amplitude", magnitude_mwa(nan, 1, 10), "The amplitude must be a finite number of micrometres"},
        {"MWA nan distance", magnitude_mwa(1, nan, 10), hypocentral},
        {"MWA infinite depth", magnitude_mwa(1, 1, inf), hypocentral},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(c.result.ok) << c.name;
        EXPECT_EQ(c.result.message, c.message) << c.name;
    }
    // Failed coda results also carry the caption "Error".
    EXPECT_EQ(magnitude_coda(-1, 30).caption, "Error");
}

TEST(Magnitudes, CodaMagnitudeRanges) {
    struct Case {
        double tau, amplitude, expected;
    };
    // A tau below 10 or at 1000 and above gives -1, and so does an amplitude outside [0.002,
    // 3000]. At tau 10, log10 is 1, so the value is 1.25309 + 1.28256. Each of 24.99, 70 and 999.9
    // falls in its own coefficient branch.
    const Case cases[] = {
        {9.99, 1, -1},
        {10, 1, 1.25309 + 1.28256},
        {24.99, 1, 1.25309 * std::log10(24.99) + 1.28256},
        {70, 1, 1.62996 * std::log10(70.0) + 1.1321},
        {999.9, 1, 2.57025 * std::log10(999.9) - 1.0938},
        {1000, 1, -1},
        {100, 0.0019, -1},
        {100, 3000.1, -1},
    };
    for (const Case& c : cases) EXPECT_NEAR(coda_magnitude(c.tau, c.amplitude), c.expected, 1e-9) << c.tau;
}

TEST(Magnitudes, CalibrationFilesAreReadFromTheProgramFolder) {
    test::TempFolder dir;
    test::write_file(dir.file("mb.txt"), "mb\n2\n0 10\n2\n0 10\n1 2\n3 4\n");
    EXPECT_TRUE(load_calibration(dir.path().string(), kMbCalibrationFile).has_value());
    // Only mb.txt was written, so the Mb file is found and the MPLP file is not.
    EXPECT_FALSE(load_calibration(dir.path().string(), kMplpCalibrationFile).has_value());
}

TEST(Magnitudes, StoringNeedsThePick) {
    KROPhases picks;
    SEISMIC_PHASE p;
    p.phase_index = 3;
    picks.insert_phase(p);
    MeasuredMagnitudes m;
    m.mb = 4.2;
    m.ms = -1.0;
    m.mkt = 2.5;
    // Only phase index 3 was inserted, so the key with index 4 fails, and the name passed shows up
    // in the message.
    const Status missing = store_magnitudes(picks, {0, 0, 4}, "Pn", m);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.message(), "Absent mark for phase 'Pn' .\n Association is impossible.\nCalculation result is not saved");
    ASSERT_TRUE(store_magnitudes(picks, {0, 0, 3}, "PKPdf", m));
    const SEISMIC_PHASE& stored = *picks.phase_at(0);
    // mb and ms are stored as float and mcoda as double; the -1 for ms is stored as given.
    EXPECT_FLOAT_EQ(stored.mb, 4.2f);
    EXPECT_FLOAT_EQ(stored.ms, -1.0f);
    EXPECT_DOUBLE_EQ(stored.mcoda, 2.5);
    // A missing interval is reported for a key that matches; a key that matches nothing reports
    // the absent label even when an interval is given.
    EXPECT_EQ(store_coda(picks, {0, 0, 3}, "PKPdf", std::nullopt).message(), "Interval not selected");
    EXPECT_EQ(store_coda(picks, {0, 0, 4}, "Pn", 12.0).message(), "Label absent for phase 'Pn'");
    ASSERT_TRUE(store_coda(picks, {0, 0, 3}, "PKPdf", 12.5));
    EXPECT_DOUBLE_EQ(picks.phase_at(0)->coda, 12.5);
}

TEST(EnergyClass, VegikBranchesAndRange) {
    struct Case {
        double distance, depth, ap, as;
        double expected;  // -1: "???"
    };
    // Each value is 1.84·(a·log10 D + b + log10(ap + as)), with ap = as = 1 giving log10 2.
    // Distances of 50, 100 and 264 km use three different (a, b) pairs. With distance 4 and depth
    // 3, D is the hypotenuse 5, which is accepted, while 4 km at depth 0 is not. Beyond 800 km,
    // and any zero, negative, NaN or infinite input, gives no class.
    const Case cases[] = {
        {50, 0, 1, 1, 1.84 * (2.11 * std::log10(50.0) + 1.32 + std::log10(2.0))},
        {100, 0, 1, 1, 1.84 * (1.1 * std::log10(100.0) + 3.21 + std::log10(2.0))},
        {264, 0, 1, 1, 1.84 * (2.98 * std::log10(264.0) - 1.34 + std::log10(2.0))},
        {800.1, 0, 1, 1, -1},
        {4, 3, 1, 1, 1.84 * (2.11 * std::log10(5.0) + 1.32 + std::log10(2.0))},
        {4, 0, 1, 1, -1},
        {100, 0, 0, 1, -1},
        {100, 0, -1, 1, -1},
        {100, 0, 1, std::nan(""), -1},
        {std::nan(""), 0, 1, 1, -1},
        {100, std::nan(""), 1, 1, -1},
        {-100, 0, 1, 1, -1},
        {100, 0, HUGE_VAL, 1, -1},
    };
    for (const Case& c : cases) {
        const auto k = vegik_class(c.distance, c.depth, c.ap, c.as);
        if (c.expected < 0) {
            EXPECT_FALSE(k) << c.distance;
            EXPECT_EQ(vegik_class_text(k), "???");
        } else {
            ASSERT_TRUE(k) << c.distance;
            EXPECT_NEAR(*k, c.expected, 1e-9) << c.distance;
        }
    }
}

TEST(EnergyClass, NomogramChecksAndResult) {
    StationTable stations;
    CScreenFields& s = stations.add_station(0);
    s.name = "KIV";
    s.slots[0].name = "SHZ";
    s.slots[1].name = "SHN";
    s.slots[2].name = "SHE";
    PhaseNameTable names;
    CurrentEvent event;
    // Evaluates station 0, channel 0 again after each change to the picks.
    const auto outcome = [&] { return nomogram_class_for_channel(event, stations, names, 0, 0); };
    EXPECT_EQ(outcome().message, "Label absent for Pg");
    SEISMIC_PHASE pg;
    pg.phase_index = names.phase_index("Pg");
    pg.distance = 0.5f;
    // insert_phase returns the stored pick, so later changes to stored_pg are seen by the
    // nomogram.
    SEISMIC_PHASE& stored_pg = event.picks.insert_phase(pg);
    EXPECT_EQ(outcome().message, "No measurement of amplitude for phase Pg");
    stored_pg.amplitude = 2.0f;
    EXPECT_EQ(outcome().message, "Label absent for Sg");
    SEISMIC_PHASE sg;
    sg.phase_index = names.phase_index("Sg");
    sg.channel_index = 1;
    event.picks.insert_phase(sg);
    EXPECT_EQ(outcome().message, "No measurement of amplitude for phase Sg");
    sg.channel_index = 2;
    sg.amplitude = 3.0f;
    // A second Sg, this time on channel 2 with an amplitude, makes the inputs complete.
    event.picks.insert_phase(sg);
    const NomogramOutcome ok = outcome();
    ASSERT_TRUE(ok.ok) << ok.message;
    const double d = 0.5f * 111.1953;
    const double f = 1.63797e-7 * std::pow(d, 5) - 4.03237e-5 * std::pow(d, 4) + 0.003838 * std::pow(d, 3) -
                     0.181708 * d * d + 4.86942 * d - 19.0383;
    // d = 0.5 degrees × 111.1953 km ≈ 55.6 km, and the log term uses 2 + 3, the Pg and Sg
    // amplitudes.
    EXPECT_NEAR(ok.value, 0.074 * f + 1.847 * std::log10(5.0) + 5.23, 1e-9);
    EXPECT_EQ(ok.caption, "Class");
    EXPECT_EQ(ok.pg, (PhaseKey{0, 0, names.phase_index("Pg")}));
    // An amplitude of 2000 puts the inputs out of range; the caption stays "Class", unlike the
    // magnitudes' "Error".
    stored_pg.amplitude = 2000.0f;
    const NomogramOutcome out = outcome();
    EXPECT_EQ(out.message, "Parameters for class calculation are out of acceptable range");
    EXPECT_EQ(out.caption, "Class");
    for (const int nan_input : {0, 1, 2}) {
        double v[] = {100, 1, 1};
        v[nan_input] = std::nan("");
        // NaN in any one of the three inputs gives no class.
        EXPECT_FALSE(nomogram_class(v[0], v[1], v[2])) << nan_input;
    }
    EXPECT_NEAR(*nomogram_class(100, 1, 1), 0.074 * (3.33425e-9 * 1e6 - 2.48002e-5 * 1e4 + 6.99801 + 53.30075) +
                                                1.847 * std::log10(2.0) + 5.23,
                1e-9);
}

TEST(EnergyClass, VegikInputsFromTheStationPicks) {
    StationTable stations;
    CScreenFields& s = stations.add_station(0);
    s.name = "KIV";
    s.slots[0] = ChannelSlot{"SHZ", "", 50, 0, 1.0f, 0.0f, 0.0f};
    PhaseNameTable names;
    CurrentEvent event;
    // Without a P-group amplitude the call stops at this first message.
    EXPECT_EQ(vegik_inputs(event, stations, names, 0, 0).message, "Absent measurements of amplitude for phase group P");
    SEISMIC_PHASE p;
    p.phase_index = names.phase_index("Pn");
    p.amplitude = 2.0f;
    // A Pn pick with an amplitude counts for group P.
    event.picks.insert_phase(p);
    EXPECT_EQ(vegik_inputs(event, stations, names, 0, 0).message, "Absent measurements of amplitude for phase group S");
    SEISMIC_PHASE s_pick;
    s_pick.phase_index = names.phase_index("S");
    s_pick.amplitude = 5.0f;
    event.picks.insert_phase(s_pick);
    // Both groups now have amplitudes, so an undefined hypocentre is the next thing reported.
    event.hypocentre.defined = false;
    EXPECT_EQ(vegik_inputs(event, stations, names, 0, 0).message, "No distance estimation from station KIV  to epicenter");
    event.hypocentre = Hypocentre{0.0f, 0.0f, 12.0f, 0.0, true};
    const VegikInputs in = vegik_inputs(event, stations, names, 0, 0);
    ASSERT_TRUE(in.ok);
    EXPECT_EQ(in.ap, 2.0);
    EXPECT_EQ(in.as, 5.0);
    // The expected distance is about 0.9933 × 111 ≈ 110.3 km, within 0.5 km.
    EXPECT_NEAR(in.distance_km, 0.9933 * 111.0, 0.5);
    EXPECT_EQ(in.depth_km, 12.0);
}

}  // namespace
}  // namespace kro
