// The demo event's stated local magnitude must come back out of its
// waveforms: at every station, the Wood-Anderson amplitude of the S waves
// (the conversion, the measurement between two marks and the ground
// amplitude as a trace pane and kro-cli amplitude --simulate WA make them)
// put into the MWA formula.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/messenger.hpp"
#include "demo/demo_event.hpp"
#include "demo/demo_response.hpp"
#include "demo/demo_waveforms.hpp"
#include "dsp/amplitude_period.hpp"
#include "dsp/conversion_codes.hpp"
#include "dsp/ground_amplitude.hpp"
#include "dsp/simulate.hpp"
#include "location/magnitudes.hpp"

namespace kro {
namespace {

constexpr double kPad = 60.0;          // kro-cli amplitude converts the interval with 60 s on each side
constexpr double kBefore = 1.0;        // the marks: a second before the S onset ...
constexpr double kAfter = 20.0;        // ... to 20 s after it
constexpr double kAgreement = 0.3;     // magnitude units

// MWA of one horizontal trace (counts from the record start).
double mwa_of(const std::vector<std::int32_t>& counts, const DemoArrival& a, const ConversionResponse& wa) {
    const double t1 = a.s_time - kBefore, t2 = a.s_time + kAfter;
    const EpochTime record = demo_record_start();
    const auto first = static_cast<std::size_t>(std::floor((t1 - kPad - record) * kDemoSps));
    const auto last = std::min(counts.size(), static_cast<std::size_t>(std::ceil((t2 + kPad - record) * kDemoSps)));
    std::vector<float> span(counts.begin() + static_cast<std::ptrdiff_t>(first),
                            counts.begin() + static_cast<std::ptrdiff_t>(last));
    std::vector<float> converted;
    EXPECT_TRUE(run_conversion(span, kDemoSps, wa, converted));
    const EpochTime span_start = record + static_cast<double>(first) / kDemoSps;
    AmplitudePeriod measured;
    EXPECT_TRUE(measure_amplitude_period(converted, kDemoSps, span_start, span_start,
                                         static_cast<double>(converted.size()) / kDemoSps, TraceInterval{t1, t2},
                                         measured));
    AmplitudeMeasurement m;
    m.processed_type = kPzWoodAnderson;
    m.peak_to_peak = measured.peak_to_peak;
    m.period = measured.period;
    m.t1 = measured.t1;
    RecordingMessenger messenger;
    const auto ground = ground_amplitude_calib(m, kDemoCalib, messenger);
    EXPECT_TRUE(ground.has_value());
    if (!ground) return 0.0;
    const MagnitudeResult r = magnitude_mwa(ground->amplitude, a.distance, kDemoEvent.depth);
    EXPECT_TRUE(r.ok) << r.message;
    return r.value;
}

TEST(DemoMagnitude, WoodAndersonAmplitudesGiveTheStatedMagnitudeAtEveryStation) {
    TravelTimeTables tables;
    tables.load(std::string(KRO_SOURCE_DIR) + "/demo/tables");
    std::vector<DemoArrival> arrivals;
    ASSERT_TRUE(demo_arrivals(tables, kDemoEvent, arrivals));
    ConversionResponse wa;
    wa.code = kPzWoodAnderson;
    ASSERT_TRUE(parse_poles_zeros(demo_poles_zeros(), wa.poles_zeros));

    const auto count = static_cast<std::size_t>(kDemoRecordSeconds * kDemoSps);
    for (const DemoArrival& a : arrivals) {
        const std::string& sta = demo_stations()[static_cast<std::size_t>(a.station)].sta;
        SCOPED_TRACE(sta + " at " + std::to_string(a.hypocentral_km) + " km");
        const DemoTraces traces = demo_traces(a, kDemoEvent, demo_record_start(), count, kDemoSps);
        for (const auto* trace : {&traces.n, &traces.e})
            EXPECT_NEAR(mwa_of(*trace, a, wa), kDemoEvent.magnitude, kAgreement) << (trace == &traces.n ? "HHN" : "HHE");
    }
}

}  // namespace
}  // namespace kro
