// The tau-p engine against published reference times, against straight
// rays in a homogeneous sphere (whose times follow from geometry alone),
// and on the shapes of real branches: triplications, shadows, core phases.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "location/earth_model.hpp"
#include "location/phase_path.hpp"
#include "location/tau_p.hpp"

namespace kro {
namespace {

constexpr double kPi = 3.14159265358979323846;

std::vector<Arrival> arrivals_of(TauPModel& model, double depth, double distance, const std::string& phase) {
    std::vector<Arrival> out;
    const Status s = model.arrivals(depth, distance, {phase}, out);
    EXPECT_TRUE(s.ok()) << s.message();
    return out;
}

std::optional<Arrival> first_of(TauPModel& model, double depth, double distance, const std::string& phase) {
    const auto all = arrivals_of(model, depth, distance, phase);
    if (all.empty()) return std::nullopt;
    return all.front();
}

EarthModel shipped(const std::string& name) {
    EarthModel model;
    const Status s = load_earth_model(std::string(KRO_SOURCE_DIR) + "/models", name, model);
    EXPECT_TRUE(s.ok()) << s.message();
    return model;
}

// A sphere of one P and S velocity down to a fluid core of the same P
// velocity: every ray is a straight chord.
EarthModel homogeneous_sphere(double vp, double vs) {
    EarthModel m;
    m.name = "homogeneous";
    m.radius = 6371.0;
    m.cmb = 2891.0;
    m.icb = 5150.0;
    m.moho = std::nan("");
    m.points = {{0, vp, vs, 3}, {2891, vp, vs, 3}, {2891, vp, 0, 3}, {5150, vp, 0, 3},
                {5150, vp, vs, 3}, {6371, vp, vs, 3}};
    return m;
}

TEST(TauP, AgreesWithTheReferenceTimesOfIasp91) {
    const std::string path = std::string(KRO_SHARED_DATA_DIR) + "/models/iasp91_check.txt";
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no reference times: " << path << " is absent";
    TauPModel model(shipped("iasp91"));
    std::ifstream file(path);
    std::string line;
    int checked = 0;
    while (std::getline(file, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream in(line);
        double depth = 0, distance = 0, time = 0, p = 0;
        std::string phase;
        ASSERT_TRUE(in >> depth >> distance >> phase >> time >> p) << line;
        const auto first = first_of(model, depth, distance, phase);
        ASSERT_TRUE(first) << line;
        const double tolerance = phase == "P" || phase == "S" ? 0.05 : 0.1;
        EXPECT_NEAR(first->time, time, tolerance) << line;
        EXPECT_NEAR(first->ray_parameter, p, 0.01) << line;
        ++checked;
    }
    EXPECT_GT(checked, 0);
}

TEST(TauP, StraightRaysInAHomogeneousSphere) {
    const double vp = 8.0, vs = 4.5, r = 6371.0;
    TauPModel model(homogeneous_sphere(vp, vs), 25.0);
    struct Case {
        double depth, distance;
    };
    for (const Case c : {Case{0, 10}, Case{0, 60}, Case{0, 100}, Case{100, 30}, Case{600, 50}, Case{600, 2}}) {
        const double a = r - c.depth;
        const double delta = c.distance * kPi / 180.0;
        const double chord = std::sqrt(a * a + r * r - 2 * a * r * std::cos(delta));
        // The ray parameter r sin(i) / v of the chord, at the receiver.
        const double sin_i = a * std::sin(delta) / chord;
        for (const auto& [phase, upward, v] :
             {std::tuple{"P", false, vp}, std::tuple{"p", true, vp}, std::tuple{"S", false, vs}}) {
            const auto all = arrivals_of(model, c.depth, c.distance, phase);
            // The chord leaves the source upward when the receiver lies
            // above the source's horizon.
            const bool chord_goes_up = a * std::cos(delta) < r && r * std::cos(delta) > a;
            if (upward != chord_goes_up) continue;
            ASSERT_EQ(all.size(), 1u) << phase << " " << c.depth << " km " << c.distance << " deg";
            EXPECT_NEAR(all[0].time, chord / v, 1e-3) << phase << " " << c.depth << " km " << c.distance << " deg";
            EXPECT_NEAR(all[0].ray_parameter, r * sin_i / v * kPi / 180.0, 1e-3) << phase;
        }
    }
}

TEST(TauP, TriplicationsGiveEveryArrivalAndMeetAtTheirEnds) {
    TauPModel model(shipped("iasp91"));
    // The upper-mantle discontinuities fold the P branch near 20 degrees.
    std::size_t most = 0;
    double previous_first = 0.0;
    for (double d = 12.0; d <= 30.0; d += 0.1) {
        const auto all = arrivals_of(model, 0, d, "P");
        ASSERT_FALSE(all.empty()) << d;
        most = std::max(most, all.size());
        // The first arrival runs on without a jump: at most the slowest
        // slope (13.7 s/degree) over the step.
        if (previous_first > 0.0) {
            EXPECT_LT(all.front().time - previous_first, 13.8 * 0.1 + 1e-6) << d;
        }
        previous_first = all.front().time;
    }
    EXPECT_GE(most, 3u);
    // PKP: both outer-core branches between their caustic and C, PKIKP first.
    const auto pkp = arrivals_of(model, 0, 150, "PKP");
    ASSERT_EQ(pkp.size(), 2u);
    EXPECT_EQ(pkp[0].phase, "PKPbc");
    EXPECT_EQ(pkp[1].phase, "PKPab");
    EXPECT_LT(first_of(model, 0, 150, "PKIKP")->time, pkp[0].time);
    EXPECT_EQ(arrivals_of(model, 0, 150, "PKPab").size(), 1u);
    EXPECT_EQ(arrivals_of(model, 0, 130, "PKPbc").size(), 0u);
    EXPECT_NEAR(first_of(model, 0, 150, "PKPdf")->time, first_of(model, 0, 150, "PKIKP")->time, 1e-9);
}

TEST(TauP, PhasesExistWhereTheyReach) {
    TauPModel model(shipped("iasp91"));
    struct Case {
        const char* phase;
        double depth, distance;
        bool exists;
    };
    for (const Case c : {
             Case{"P", 0, 95, true},      Case{"P", 0, 120, false},  // the core's shadow
             Case{"Pdiff", 0, 120, true}, Case{"Pdiff", 0, 60, false},
             Case{"Pn", 10, 5, true},     Case{"Pn", 10, 0.3, false},  // inside the critical distance
             Case{"Pn", 100, 5, false},   Case{"Pg", 10, 1, true},  // below the Moho; in the crust
             Case{"Pg", 100, 1, false},   Case{"pP", 0, 40, false},  // no upgoing leg from the surface
             Case{"pP", 600, 40, true},   Case{"sP", 600, 40, true},
             Case{"PKiKP", 0, 60, true},  Case{"SKS", 0, 100, true},
             Case{"SKKS", 0, 100, true},  Case{"ScS", 300, 60, true},
             Case{"PP", 0, 120, true},    Case{"SP", 0, 80, true},
             Case{"PS", 0, 80, true},     Case{"sS", 33, 50, true},
             Case{"PKJKP", 0, 150, true}, Case{"PcS", 0, 40, true},
         }) {
        EXPECT_EQ(!arrivals_of(model, c.depth, c.distance, c.phase).empty(), c.exists)
            << c.phase << " " << c.depth << " km " << c.distance << " deg";
    }
    // Depth phases come after their direct phase and leave upward.
    const auto p = first_of(model, 600, 40, "P");
    const auto pp = first_of(model, 600, 40, "pP");
    ASSERT_TRUE(p && pp);
    EXPECT_GT(pp->time, p->time + 60.0);
    EXPECT_GT(pp->takeoff, 90.0);
    EXPECT_LT(p->takeoff, 90.0);
}

TEST(TauP, RefusesWhatItCannotCompute) {
    TauPModel model(shipped("iasp91"));
    std::vector<Arrival> out;
    struct Case {
        double depth, distance;
        std::vector<std::string> phases;
        const char* message;
    };
    for (const Case& c : {
             Case{2889, 10, {"P"}, "core-mantle boundary"},
             Case{-1, 10, {"P"}, "core-mantle boundary"},
             Case{std::nan(""), 10, {"P"}, "core-mantle boundary"},
             Case{0, 181, {"P"}, "180 degrees"},
             Case{0, std::nan(""), {"P"}, "180 degrees"},
             Case{0, 10, {"Q"}, "\"Q\""},
             Case{0, 10, {"PKQ"}, "'Q'"},
             Case{0, 10, {"PcX"}, "'X'"},
             Case{0, 10, {"Pc"}, "\"Pc\""},
             Case{0, 10, {"PKiP"}, "\"PKiP\""},
             Case{0, 10, {""}, "empty"},
         }) {
        const Status s = model.arrivals(c.depth, c.distance, c.phases, out);
        EXPECT_FALSE(s.ok());
        EXPECT_NE(s.message().find(c.message), std::string::npos) << s.message();
        EXPECT_TRUE(out.empty());
    }
}

TEST(TauP, Ak135AndPremDifferFromIasp91ByLittle) {
    // The three models agree to a few seconds on the main phases; a wrong
    // reading of one (a lost discontinuity, a unit) would not.
    TauPModel iasp91(shipped("iasp91"));
    for (const char* name : {"ak135", "prem"}) {
        TauPModel other(shipped(name));
        for (const auto& [phase, distance] : {std::pair{"P", 30.0}, std::pair{"S", 60.0}, std::pair{"PcP", 40.0},
                                              std::pair{"PKIKP", 150.0}, std::pair{"SKS", 100.0}}) {
            const auto a = first_of(iasp91, 33, distance, phase);
            const auto b = first_of(other, 33, distance, phase);
            ASSERT_TRUE(a && b) << name << " " << phase;
            EXPECT_NEAR(a->time, b->time, 5.0) << name << " " << phase;
            EXPECT_GT(std::fabs(a->time - b->time), 0.0) << name << " " << phase;
        }
    }
}

}  // namespace
}  // namespace kro
