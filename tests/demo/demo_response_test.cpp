#include "demo/demo_response.hpp"

#include <gtest/gtest.h>

#include <cmath>

#include "dsp/afr.hpp"
#include "dsp/calibration_table.hpp"
#include "dsp/conversion.hpp"
#include "dsp/poles_zeros.hpp"

namespace kro {
namespace {

// Every form of the demo response describes the same sensor: at 1 Hz the
// poles and zeros, the AFR file and the FAP table (over the files' CALIB)
// give 0.265 nm of displacement per count, as the waveform files' CALIB says.
TEST(DemoResponse, EveryFormDescribesTheSameVelocitySensor) {
    PolesZeros pz;
    ASSERT_TRUE(parse_poles_zeros(demo_poles_zeros(), pz));
    AfrTable afr, fap;
    ASSERT_TRUE(parse_afr_file_text(demo_afr_file_text(), "demo.afr", afr));
    ASSERT_TRUE(parse_fap_text(demo_fap_text(), fap));
    ASSERT_EQ(afr.size(), fap.size());
    EXPECT_NEAR(afr.frequency.front(), 0.01, 1e-9);  // read as single precision
    EXPECT_NEAR(afr.frequency.back(), 50.0, 1e-6);
    for (double f : {0.05, 0.5, 1.0, 8.0, 20.0}) {
        SCOPED_TRACE(f);
        const double nm_per_count = std::abs(recording_inverse(pz, f));
        EXPECT_NEAR(afr_amplitude_or_zero(afr, f) / nm_per_count, 1.0, 0.05);
        EXPECT_NEAR(afr_amplitude_or_zero(fap, f) / kDemoCalib * 1000.0 / nm_per_count, 1.0, 0.05);
    }
    EXPECT_NEAR(std::abs(recording_inverse(pz, 1.0)), kDemoCalib, 0.001);
    // Above the 120 s corner a velocity sensor: displacement per count falls as 1/f.
    EXPECT_NEAR(demo_response_magnitude(10.0) / demo_response_magnitude(1.0), 10.0, 1e-3);
}

TEST(DemoResponse, CalibrationFunctionIsATableOfDepthAndDistance) {
    CalibrationTable t;
    ASSERT_TRUE(t.parse(demo_calibration_function_text()));
    EXPECT_EQ(t.axis1().front(), 0.0);
    EXPECT_EQ(t.axis2().back(), 100.0);
    EXPECT_EQ(t.lookup(10.0, 2.0), -1.0) << "no body-wave magnitude nearer than 5 degrees";
    const double q = t.lookup(10.0, 30.0);
    EXPECT_GT(q, 6.0);
    EXPECT_LT(q, 7.0);
    EXPECT_EQ(demo_afr_file_name("FUR", "HHZ"), "demo_FUR_HHZ.afr");
}

}  // namespace
}  // namespace kro
