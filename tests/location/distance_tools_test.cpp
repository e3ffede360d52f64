/*
 * Exercises the location distance tools on a shared ToolFixture, which holds demo travel-time
 * tables, a station table, a current event whose picks the fixture fills, a notifier wired to a
 * recording observer, and a recording messenger for message boxes and beeps. Each tool is first
 * run to get a result and then accepted into the event, and the tests check both stages. Synthetic
 * picks are timed with the same tables the tools invert, so the expected distance, origin time and
 * direction are known in advance.
 */
#include "location/distance_tools.hpp"

#include <gtest/gtest.h>

#include "synthetic_event.hpp"

namespace kro {
namespace {

struct ToolFixture {
    TravelTimeTables tables;
    StationTable stations;
    CurrentEvent event;
    EventNotifier notifier;
    RecordingObserver observer;
    RecordingMessenger messenger;

    // Subscribing here lets the tests count the notifications that the accept calls send, for
    // example observer.hypocentre.
    ToolFixture() {
        tables.load(test::demo_tables());
        notifier.subscribe(&observer);
    }
    // Gives each station a single BHZ slot 0 at the station's own coordinates, and returns count()
    // - 1 as the new station's index.
    int add_station(const char* name, double lat, double lon) {
        CScreenFields& s = stations.add_station(0);
        s.name = name;
        s.lat = static_cast<float>(lat);
        s.lon = static_cast<float>(lon);
        s.slots[0] = ChannelSlot{"BHZ", "", 20, 0, s.lat, s.lon, 0.0f};
        return stations.count() - 1;
    }
    // included defaults to 1 and channel defaults to 0; the plane-wave test passes included 0 to
    // keep a pick out of the fit.
    void pick(int station, const char* phase, double time, int included = 1, int channel = 0) {
        SEISMIC_PHASE p;
        p.station_index = station;
        p.channel_index = channel;
        p.phase_index = tables.names.phase_index(phase);
        p.time = time;
        p.included = included;
        event.picks.insert_phase(p);
    }
    // Phase indexes come from the tables' own name table, so they match the curves that
    // travel_time looks up.
    int p() const { return tables.names.phase_index("P"); }
    int s() const { return tables.names.phase_index("S"); }
};

TEST(TwoPhaseDistance, SPMinusPGivesDistanceAndOriginTime) {
    ToolFixture f;
    const int st = f.add_station("A", 0, 0);
    const double origin = 1.3e9;
    // The P and S times are the tables' predictions at 15 km depth and 12 degrees, so inverting S
    // - P at depth 15 must return 12 degrees and the same origin.
    f.pick(st, "P", origin + f.tables.travel_time(f.p(), 15, 12.0));
    f.pick(st, "S", origin + f.tables.travel_time(f.s(), 15, 12.0));
    const TwoPhaseDistance r = distance_from_two_phases(f.event, f.tables, st, 0, "P", "S", 15);
    ASSERT_TRUE(r.ok) << r.text;
    EXPECT_NEAR(r.distance_deg, 12.0, 1e-3);
    EXPECT_NEAR(r.origin_time, origin, 1e-3);
    // rfind with position 0 returning 0 means that the text starts with this prefix; the origin
    // time printed after it is not compared.
    EXPECT_EQ(r.text.rfind("Distance to epicenter 12.000 degrees.\n Time in origin ", 0), 0u);
    // Accepting writes the distance into station_distance and onto the picks, sets the
    // hypocentre's origin time, and notifies the observer once.
    accept_two_phase_distance(f.event, f.tables, st, 0, "P", "S", r, f.notifier);
    EXPECT_NEAR(f.event.station_distance[0], 12.0, 1e-3);
    EXPECT_NEAR(f.event.hypocentre.origin_time, origin, 1e-3);
    EXPECT_NEAR(f.event.picks.find_phase(st, 0, f.s())->distance, 12.0, 1e-3);
    EXPECT_EQ(f.observer.hypocentre, 1);
}

// P on the vertical, S on a horizontal: the pair of the station is used
// from either channel.
TEST(TwoPhaseDistance, PicksOnOtherChannelsOfTheStation) {
    ToolFixture f;
    const int st = f.add_station("A", 0, 0);
    const int other = f.add_station("B", 1, 1);
    const double origin = 1.3e9;
    f.pick(st, "P", origin + f.tables.travel_time(f.p(), 15, 8.0), 1, 0);
    f.pick(st, "S", origin + f.tables.travel_time(f.s(), 15, 8.0), 1, 1);
    // Station B's S pick sits on channel 0 like A's P, but it belongs to another station and must
    // not pair with A's P.
    f.pick(other, "S", origin + f.tables.travel_time(f.s(), 15, 2.0), 1, 0);
    // Asking from channel 0 or from channel 1 finds the same P/S pair and the same 8 degrees.
    for (const int channel : {0, 1}) {
        const TwoPhaseDistance r = distance_from_two_phases(f.event, f.tables, st, channel, "P", "S", 15);
        ASSERT_TRUE(r.ok) << r.text;
        EXPECT_NEAR(r.distance_deg, 8.0, 1e-3);
    }
    const TwoPhaseDistance r = distance_from_two_phases(f.event, f.tables, st, 0, "P", "S", 15);
    accept_two_phase_distance(f.event, f.tables, st, 0, "P", "S", r, f.notifier);
    // The accepted distance lands on both picks of the pair, whichever channel each one is on.
    EXPECT_NEAR(f.event.picks.find_phase(st, 1, f.s())->distance, 8.0, 1e-3);
    EXPECT_NEAR(f.event.picks.find_phase(st, 0, f.p())->distance, 8.0, 1e-3);
}

TEST(TwoPhaseDistance, Failures) {
    ToolFixture f;
    const int st = f.add_station("A", 0, 0);
    // Only a P pick exists at this point, so every pairing that needs another phase fails for lack
    // of a mark.
    f.pick(st, "P", 100);
    struct Case {
        const char* first;
        const char* second;
        const char* text;
        const char* caption;
    };
    const Case cases[] = {
        {"P", "P", "Phases correspond", "Error"},  // reported before looking for picks
        {"Pn", "Pn", "Phases correspond", "Error"},
        {"P", "S", "No mark for phase S", "Seismic data processing system"},
        {"Pg", "P", "No mark for phase Pg", "Seismic data processing system"},
    };
    for (const Case& c : cases) {
        const TwoPhaseDistance r = distance_from_two_phases(f.event, f.tables, st, 0, c.first, c.second, 5);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(r.text, c.text);
        EXPECT_EQ(r.caption, c.caption);
    }
    // An S pick 5000 s after the P gives an S - P difference that the demo tables cannot match at
    // depth 5 km, so the result is "No solution".
    f.pick(st, "S", 100 + 5000);
    const TwoPhaseDistance none = distance_from_two_phases(f.event, f.tables, st, 0, "P", "S", 5);
    EXPECT_EQ(none.text, "No solution");
    EXPECT_EQ(none.caption, "Error ");
}

TEST(Calculator, ValidatesAndFormats) {
    // Returns the index of the first bad argument, in the order lat1, lon1, lat2, lon2, or -1 when
    // all are valid; with latitude 91 and longitude 200 both bad it reports 0.
    EXPECT_EQ(first_invalid_coordinate(0, 0, 0, 0), -1);
    EXPECT_EQ(first_invalid_coordinate(91, 200, 0, 0), 0);
    EXPECT_EQ(first_invalid_coordinate(0, 200, 0, 0), 1);
    EXPECT_EQ(first_invalid_coordinate(0, 0, -90.5, 0), 2);
    EXPECT_EQ(first_invalid_coordinate(0, 0, 0, -180.5), 3);
    // Identical points give zero distance and zero azimuths, and 10 degrees due east along the
    // equator gives azimuth 90 and back azimuth 270, each printed with two decimals.
    const CalculatorFields same = distance_azimuth_fields(12.5, 40, 12.5, 40);
    EXPECT_EQ(same.distance, "0.00");
    EXPECT_EQ(same.azimuth, "0.00");
    EXPECT_EQ(same.back_azimuth, "0.00");
    const CalculatorFields east = distance_azimuth_fields(0, 0, 0, 10);
    EXPECT_EQ(east.distance, "10.00");
    EXPECT_EQ(east.azimuth, "90.00");
    EXPECT_EQ(east.back_azimuth, "270.00");
}

TEST(PlaneWave, FitsDirectionAndVelocityOfASyntheticWave) {
    ToolFixture f;
    // A small array (0.2 degrees across, so the wave front is nearly plane)
    // near 45 N 10 E; the source lies some 40 degrees to the north-east.
    const double source_lat = 70.0, source_lon = 70.0;
    // Latitude and longitude offsets in degrees from 45 N 10 E; the first entry is the reference
    // station.
    const double offsets[][2] = {{0, 0}, {0.1, 0}, {0, 0.12}, {-0.08, 0.06}, {0.06, -0.1}, {-0.04, -0.08}};
    int reference = -1;
    for (const auto& o : offsets) {
        const int st = f.add_station("X", 45 + o[0], 10 + o[1]);
        if (reference < 0) reference = st;
        DistanceAzimuth da;
        distance_azimuth(source_lat, source_lon, 45 + o[0], 10 + o[1], da);
        // Each P time is the table time at depth 0 for that station's own distance from the
        // source, so the arrivals follow the true curved front.
        f.pick(st, "P", 1e9 + f.tables.travel_time(f.p(), 0, da.distance));
    }
    f.pick(reference, "S", 1e9 + 999);  // not P: ignored
    DistanceAzimuth back;
    // back.azimuth points from the array toward the source, so the fitted azimuth is expected 180
    // degrees from it, in the direction the wave travels.
    distance_azimuth(45, 10, source_lat, source_lon, back);
    const PlaneWaveFit fit = fit_plane_wave(f.event, f.stations, reference);
    ASSERT_TRUE(fit.ok);
    EXPECT_EQ(fit.observations, 6);
    EXPECT_NEAR(fit.azimuth, std::fmod(back.azimuth + 180.0, 360.0), 1.0);
    // The expected slowness, in s/degree, is the central difference of P travel time over 0.1
    // degrees either side of the array's distance; the fit must land within 5% of it.
    const double slowness = (f.tables.travel_time(f.p(), 0, back.distance + 0.1) -
                             f.tables.travel_time(f.p(), 0, back.distance - 0.1)) / 0.2;
    EXPECT_NEAR(fit.slowness, slowness, 0.05 * slowness);
    // Velocity is 111.1953 km per degree divided by slowness, which gives km/s.
    EXPECT_NEAR(fit.velocity, 111.1953 / fit.slowness, 1e-9);
    EXPECT_LT(fit.rms, 0.05 * slowness);
    // Only the reference station's P pick receives the fitted azimuth and velocity; station 1's P
    // keeps azimuth_valid 0.
    accept_plane_wave(f.event, reference, fit, f.notifier);
    const SEISMIC_PHASE* p = f.event.picks.find_phase(reference, 0, f.p());
    EXPECT_EQ(p->azimuth_valid, 1);
    EXPECT_FLOAT_EQ(p->azimuth, static_cast<float>(fit.azimuth));
    EXPECT_EQ(p->velocity_valid, 1);
    EXPECT_EQ(f.event.picks.find_phase(1, 0, f.p())->azimuth_valid, 0);
    // 12.345 is shown with one decimal and 0.12345 with four.
    EXPECT_EQ(plane_wave_value_text(12.345), "12.3");
    EXPECT_EQ(plane_wave_value_text(0.12345), "0.1235");
}

TEST(PlaneWave, NeedsThreeIncludedPArrivals) {
    ToolFixture f;
    f.pick(f.add_station("A", 0, 0), "P", 1);
    f.pick(f.add_station("B", 1, 0), "P", 2);
    // This third P has included 0, which leaves two usable P arrivals, fewer than the fit
    // requires.
    f.pick(f.add_station("C", 0, 1), "P", 3, 0);
    const PlaneWaveFit fit = fit_plane_wave(f.event, f.stations, 0);
    EXPECT_FALSE(fit.ok);
    EXPECT_EQ(fit.message, "Required > 2 P-phases");
}

TEST(PredictedMarks, ThreeModesAndRepeatedRunsMoveTheMarks) {
    ToolFixture f;
    const int st = f.add_station("A", 0, 0);
    // The first two runs leave mode at its default and place marks from the given distance, depth
    // and origin time.
    PredictionRequest rq;
    rq.station = st;
    rq.phases = {f.p(), f.s(), f.tables.names.phase_index("Lg")};  // Lg has no curve: left out
    rq.distance_deg = 20.0;
    rq.depth_km = 33.0;
    rq.origin_time = 5000.0;
    const double tp = f.tables.travel_time(f.p(), 33, 20);
    const double ts = f.tables.travel_time(f.s(), 33, 20);
    PredictionResult r = place_predicted_marks(f.event, f.tables, f.stations, rq, f.messenger, f.notifier);
    ASSERT_TRUE(r.ok);
    // Only P and S are placed, because Lg is skipped for having no curve.
    EXPECT_EQ(r.placed, 2);
    const SEISMIC_PHASE* mark = f.event.picks.find_phase(st, 0, f.p());
    ASSERT_NE(mark, nullptr);
    EXPECT_NEAR(mark->time, 5000.0 + tp, 1e-9);
    // A predicted mark is not the analyst's own pick and is not included; it is impulsive with
    // unknown first motion and weight class 3.
    EXPECT_EQ(mark->own, 0);
    EXPECT_EQ(mark->included, 0);
    EXPECT_EQ(mark->onset, kOnsetImpulsive);
    EXPECT_EQ(mark->first_motion, kFirstMotionUnknown);
    EXPECT_EQ(mark->weight_class, 3);
    // A second run with a later origin moves the existing marks instead of adding more: the count
    // stays 2 and S now sits at 5010 + ts.
    rq.origin_time = 5010.0;
    place_predicted_marks(f.event, f.tables, f.stations, rq, f.messenger, f.notifier);
    EXPECT_EQ(f.event.picks.count(), 2);
    EXPECT_NEAR(f.event.picks.find_phase(st, 0, f.s())->time, 5010.0 + ts, 1e-9);

    // Relative to the S mark: the origin time follows from it.
    rq.mode = PredictionMode::FromPhase;
    // The S mark sits at 5010 + ts, so subtracting the S table time gives the origin 5010; the
    // origin_time of 0 in the request is not used.
    rq.reference_phase = "S";
    rq.phases = {f.p()};
    rq.origin_time = 0.0;
    r = place_predicted_marks(f.event, f.tables, f.stations, rq, f.messenger, f.notifier);
    // On failure the assertion shows the last message box text, if there is one.
    ASSERT_TRUE(r.ok) << (f.messenger.boxes.empty() ? "" : f.messenger.boxes.back().text);
    EXPECT_NEAR(r.origin_time, 5010.0, 1e-6);

    // Relative to the S mark and an origin time: the distance follows.
    rq.mode = PredictionMode::FromPhaseAndOriginTime;
    rq.origin_time = 5010.0;
    // The distance is zeroed to show that it is derived: S time minus origin equals ts, which the
    // tables match at 20 degrees.
    rq.distance_deg = 0.0;
    r = place_predicted_marks(f.event, f.tables, f.stations, rq, f.messenger, f.notifier);
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(r.distance_deg, 20.0, 1e-3);
    // None of the successful runs above raised a message box.
    EXPECT_TRUE(f.messenger.boxes.empty());
}

// A predicted mark never takes the place of the analyst's own pick of the
// phase on the channel: that pick stays and the other phases are placed.
TEST(PredictedMarks, OwnPicksAreKept) {
    ToolFixture f;
    const int st = f.add_station("A", 0, 0);
    f.pick(st, "P", 1234.5);
    PredictionRequest rq;
    rq.station = st;
    rq.phases = {f.p(), f.s()};
    rq.distance_deg = 20.0;
    rq.depth_km = 33.0;
    rq.origin_time = 5000.0;
    const PredictionResult r = place_predicted_marks(f.event, f.tables, f.stations, rq, f.messenger, f.notifier);
    ASSERT_TRUE(r.ok);
    // The own P at 1234.5 blocks a predicted P on that channel, so only S is placed.
    EXPECT_EQ(r.placed, 1);
    const SEISMIC_PHASE* own = f.event.picks.find_phase(st, 0, f.p());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->time, 1234.5);
    EXPECT_EQ(own->own, 1);
    EXPECT_EQ(f.event.picks.find_phase(st, 0, f.s())->own, 0);
}

TEST(PredictedMarks, Problems) {
    ToolFixture f;
    const int st = f.add_station("A", 0, 0);
    PredictionRequest rq;
    rq.station = st;
    rq.phases = {f.p(), f.s()};
    rq.distance_deg = 115.0;  // beyond both demo tables
    rq.depth_km = 33.0;
    PredictionResult r = place_predicted_marks(f.event, f.tables, f.stations, rq, f.messenger, f.notifier);
    EXPECT_FALSE(r.ok);
    ASSERT_EQ(f.messenger.boxes.size(), 1u);
    // The run stops at the first phase without a curve, shows one error box and places no marks.
    EXPECT_EQ(f.messenger.boxes[0].text, "No hodograph for phase P");
    EXPECT_EQ(f.messenger.boxes[0].caption, "Error");
    EXPECT_EQ(f.event.picks.count(), 0);

    rq.mode = PredictionMode::FromPhase;
    rq.reference_phase = "S";
    // FromPhase with no S pick on the station reports the missing mark.
    place_predicted_marks(f.event, f.tables, f.stations, rq, f.messenger, f.notifier);
    EXPECT_EQ(f.messenger.boxes.back().text, "No mark for phase S");
    // Lg now has a mark but no travel-time curve, so it cannot serve as the reference.
    f.pick(st, "Lg", 100.0);
    rq.reference_phase = "Lg";
    place_predicted_marks(f.event, f.tables, f.stations, rq, f.messenger, f.notifier);
    EXPECT_EQ(f.messenger.boxes.back().text, "Absent hodograph for phase Lg");

    f.pick(st, "S", 100.0);
    rq.mode = PredictionMode::FromPhaseAndOriginTime;
    rq.reference_phase = "S";
    rq.origin_time = 200.0;  // after the S arrival: no distance
    r = place_predicted_marks(f.event, f.tables, f.stations, rq, f.messenger, f.notifier);
    EXPECT_FALSE(r.ok);
    // This failure is signalled by a beep on the messenger and not by a new message box.
    EXPECT_EQ(f.messenger.beeps, 1);
}

}  // namespace
}  // namespace kro
