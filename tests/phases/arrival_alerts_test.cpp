// The residual, check state and texts of an ARR_ALERT row in "Get Arrivals".

#include <gtest/gtest.h>

#include "core/time.hpp"
#include "phases/arrival_alerts.hpp"

namespace kro {
namespace {

const double kOrigin = calendar_to_time(2021, 6, 12, 3, 17, 0.0);

// Builds an alert row with only station, phase and time set.
AlertRecord alert(const char* sta, const char* phase, double time) {
    AlertRecord a;
    a.sta = sta;
    a.phase = phase;
    a.time = time;
    return a;
}

TEST(AlertResidual, AgainstTheHypocentre) {
    StationTable stations;
    stations.add_station(0).name = "FUR";
    PhaseNameTable names;
    names.set_curve_available(names.phase_index("Pg"), true);
    names.set_curve_available(names.phase_index("Sg"), true);
    Hypocentre h;
    h.defined = true;
    h.origin_time = kOrigin;
    double seen_depth = -1.0;
    // The first callback gives the station's distance, here 2.0, and the second turns phase, depth
    // and distance into a travel time; Sg returns -1 to have no travel time.
    ResidualContext context{h, stations, names, [](const CScreenFields&) { return std::optional<double>(2.0); },
                            [&](int phase, double depth, double distance) {
                                seen_depth = depth;
                                if (phase == names.phase_index("Sg")) return -1.0;
                                return distance * 15.0;  // 30 s
                            }};
    struct Case {
        const char* sta;
        const char* phase;
        double expected;
    } cases[] = {
        {"FUR", "Pg", 5.0},                 // 35 s after origin, 30 s predicted
        {"FUR", "PG", 5.0},                 // phase names match without regard to case
        {"FUR", "Sg", kUnknownResidual},    // negative travel time
        {"FUR", "Pn", kUnknownResidual},    // no curve
        {"fur", "Pg", kUnknownResidual},    // station names match exactly
        {"XYZ", "Pg", kUnknownResidual},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(alert_residual(alert(c.sta, c.phase, kOrigin + 35.0), context), c.expected)
            << c.sta << " " << c.phase;
    // The hypocentre's depth was never set, and the travel-time callback receives 5.0.
    EXPECT_DOUBLE_EQ(seen_depth, 5.0);

    // With no defined hypocentre, a separate marker value is returned instead of kUnknownResidual.
    h.defined = false;
    EXPECT_EQ(alert_residual(alert("FUR", "Pg", kOrigin + 35.0), context), kNoHypocentreResidual);
}

TEST(AlertResidual, TextAndCheckState) {
    struct Case {
        double residual;
        const char* text;
        bool checked;
    } cases[] = {
        {-1.0, "-1.000", true},   {10.0, "10.000", true},   {10.5, "10.500", false},
        {-60.0, "-60.000", false}, {60.001, "", false},     {kUnknownResidual, "", false},
    };
    // The cases mark the bounds: residuals from -1 to 10 are checked while 10.5 and -60 are not;
    // -60 still has text, while 60.001 and an unknown residual have none.
    for (const Case& c : cases) {
        EXPECT_EQ(alert_residual_text(c.residual), c.text) << c.residual;
        EXPECT_EQ(alert_checked(c.residual), c.checked) << c.residual;
    }
    // Seconds are cut, not rounded, so 9.7 shows as 09; day comes before month.
    EXPECT_EQ(alert_time_text(calendar_to_time(2004, 2, 1, 13, 5, 9.7)), "02.01.2004 13:05:09");
}

}  // namespace
}  // namespace kro
