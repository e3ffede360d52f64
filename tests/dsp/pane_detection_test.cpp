/*
 * Tests detector runs on panes. `run_pane_detector` picks the KRO or Velmora detector and the raw
 * or processed samples from a `PaneDetectorInput`, and returns a status, detections and the
 * Velmora detector's state. `run_pane_detectors` handles many inputs, `check_detector_settings`
 * enforces the settings ranges, and detector parameters are written to and read back from a
 * `SettingsTree`. `burst_at` makes repeatable noise with a loud burst, and reference detections
 * come from calling `run_detector` directly on the same samples.
 */
#include "dsp/pane_detection.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kro {
namespace {

// Quiet noise with a burst from sample `onset` on.
std::vector<float> burst_at(std::size_t n, std::size_t onset, unsigned seed) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        // This is a linear congruential step with unsigned wraparound, so each seed always yields
        // the same sequence.
        seed = seed * 1103515245u + 12345u;
        // (seed>>8)%20001 lies in 0..20000, so v runs from -1 to 1 in steps of 1e-4.
        const float v = static_cast<float>((seed >> 8) % 20001) / 10000.0f - 1.0f;
        // Inside the burst, 300 samples are scaled by 100 against a noise amplitude of 1.
        x[i] = (i >= onset && i < onset + 300 ? 100.0f : 1.0f) * v;
    }
    return x;
}

// The rate is 100 Hz. The processed buffer is left empty, so filtered KRO runs are refused unless
// a test fills it.
PaneDetectorInput input_of(DetectorKind kind, std::vector<float> raw, EpochTime start = 1623467852.0) {
    PaneDetectorInput in;
    in.kind = kind;
    in.raw = std::move(raw);
    in.rate = 100.0;
    in.span_start = start;
    return in;
}

TEST(PaneDetection, RunsTheChosenDetectorOnTheChosenSamples) {
    // The bursts start at 30 s in the raw samples and at 40 s (sample 4000) in the processed ones,
    // so the two sources give different detection times.
    const std::vector<float> raw = burst_at(6000, 3000, 1), processed = burst_at(6000, 4000, 2);
    CKRODetector kro;
    RecordingMessenger messenger;
    const auto on_raw = run_detector(kro, raw, 100.0, 1623467852.0, messenger);
    // The processed reference runs at 50 Hz and starts 0.25 s later, matching the processed_rate
    // and processed_offset set below.
    const auto on_processed = run_detector(kro, processed, 50.0, 1623467852.0 + 0.25, messenger);
    CVelmoraDetector velmora;
    const auto velmora_raw = run_detector(velmora, raw, 100.0, 1623467852.0, messenger);
    ASSERT_TRUE(on_raw && on_processed && velmora_raw);
    ASSERT_EQ(on_raw->size(), 1u);

    struct Case {
        const char* name;
        DetectorKind kind;
        bool filter, has_processed;
        const char* refusal;  // nullptr: runs
        const DetectionList* expected;
    } cases[] = {
        {"KRO on raw", DetectorKind::Kro, false, true, nullptr, &*on_raw},
        {"KRO on the processed buffer", DetectorKind::Kro, true, true, nullptr, &*on_processed},
        {"KRO filtered without a buffer", DetectorKind::Kro, true, false, "No filtered data", nullptr},
        {"Velmora ignores the flag", DetectorKind::Velmora, true, false, nullptr, &*velmora_raw},
    };
    for (const Case& c : cases) {
        // The input is rebuilt for each case, so flags from one case do not carry into the next.
        PaneDetectorInput in = input_of(c.kind, raw);
        in.kro.params.filter = c.filter;
        in.velmora.params.filter = c.filter;
        if (c.has_processed) {
            in.processed = processed;
            in.processed_rate = 50.0;
            in.processed_offset = 0.25;
        }
        const PaneDetectorResult r = run_pane_detector(in);
        if (c.refusal) {
            EXPECT_FALSE(r.status) << c.name;
            EXPECT_EQ(r.status.message(), c.refusal) << c.name;
            EXPECT_TRUE(r.detections.empty()) << c.name;
            continue;
        }
        ASSERT_TRUE(r.status) << c.name << ": " << r.status.message();
        ASSERT_EQ(r.detections.size(), c.expected->size()) << c.name;
        for (std::size_t i = 0; i < r.detections.size(); ++i)
            EXPECT_EQ(r.detections[i].time, (*c.expected)[i].time) << c.name;
    }
}

// The Velmora detector's DC level leaves the run with the result and
// enters the next run: the detector handed back answers as one that saw
// the first run's samples itself.
TEST(PaneDetection, VelmoraKeepsItsDcLevelBetweenRuns) {
    const std::vector<float> level(3000, 20000.0f);
    const PaneDetectorResult first = run_pane_detector(input_of(DetectorKind::Velmora, level));
    ASSERT_TRUE(first.status) << first.status.message();
    CVelmoraDetector itself;
    ASSERT_TRUE(itself.start(100.0, level.size()));
    for (float v : level) itself.step(v);

    CVelmoraDetector carried = first.velmora;
    ASSERT_TRUE(carried.start(100.0, 3000));
    ASSERT_TRUE(itself.start(100.0, 3000));
    CVelmoraDetector fresh;  // DC level 0
    ASSERT_TRUE(fresh.start(100.0, 3000));
    bool differs_from_fresh = false;
    for (float v : burst_at(3000, 2500, 9)) {
        // The return value of `step` must match as well as the ratio.
        ASSERT_EQ(carried.step(v + 20000.0f), itself.step(v + 20000.0f));
        fresh.step(v + 20000.0f);
        ASSERT_EQ(carried.ratio().integer, itself.ratio().integer);
        ASSERT_EQ(carried.ratio().fraction, itself.ratio().fraction);
        differs_from_fresh |= carried.ratio().fraction != fresh.ratio().fraction ||
                              carried.ratio().integer != fresh.ratio().integer;
    }
    EXPECT_TRUE(differs_from_fresh);
}

// Parameters are listed as {LTA, STA, K, filter}. Every case is refused by both detector kinds.
// The 3000 samples at 100 Hz last 30 s, shorter than a 100 s LTA.
TEST(PaneDetection, RefusedRunsSayWhy) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        DetectorParams params;
        std::size_t samples;
        const char* reason;
    } cases[] = {
        {"windows longer than the data", {100.0, 1.0, 4.0, false}, 3000, "too short for the detector windows"},
        {"STA not shorter than LTA", {5.0, 5.0, 4.0, false}, 3000, "must be shorter than the long-term one"},
        {"level 0", {10.0, 1.0, 0.0, false}, 3000, "detection level K"},
        {"NaN window", {nan, 1.0, 4.0, false}, 3000, "positive numbers of seconds"},
    };
    for (const Case& c : cases)
        for (DetectorKind kind : {DetectorKind::Kro, DetectorKind::Velmora}) {
            PaneDetectorInput in = input_of(kind, burst_at(c.samples, 2000, 4));
            in.kro.params = c.params;
            in.velmora.params = c.params;
            const PaneDetectorResult r = run_pane_detector(in);
            EXPECT_FALSE(r.status) << c.name;
            EXPECT_NE(r.status.message().find(c.reason), std::string::npos) << c.name << ": " << r.status.message();
        }
}

// Many panes at once give what one pane at a time gives, in pane order.
TEST(PaneDetection, ParallelRunsEqualOneAtATime) {
    std::vector<PaneDetectorInput> inputs;
    for (unsigned i = 0; i < 7; ++i) {
        PaneDetectorInput in = input_of(i % 3 == 2 ? DetectorKind::Velmora : DetectorKind::Kro,
                                        burst_at(4000 + 100 * i, 1500 + 200 * i, i + 1), 1000.0 * i);
        if (i == 4) in.kro.params.filter = true;  // no buffer: refused
        inputs.push_back(std::move(in));
    }
    const std::vector<PaneDetectorResult> together = run_pane_detectors(inputs);
    ASSERT_EQ(together.size(), inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const PaneDetectorResult alone = run_pane_detector(inputs[i]);
        EXPECT_EQ(together[i].status.ok(), alone.status.ok()) << i;
        EXPECT_EQ(together[i].status.message(), alone.status.message()) << i;
        ASSERT_EQ(together[i].detections.size(), alone.detections.size()) << i;
        for (std::size_t k = 0; k < alone.detections.size(); ++k)
            EXPECT_EQ(together[i].detections[k].time, alone.detections[k].time) << i;
        EXPECT_EQ(together[i].velmora.ratio().integer, alone.velmora.ratio().integer) << i;
        EXPECT_EQ(together[i].velmora.ratio().fraction, alone.velmora.ratio().fraction) << i;
    }
    EXPECT_FALSE(together[4].status);
    // This confirms the detection comparison above was not vacuous.
    EXPECT_FALSE(together[0].detections.empty());
}

// The accepted cases sit at the limits: LTA 1 and 999 s, STA 0.1 s, K 1 and 1000. The rejected
// cases lie just outside them: LTA 0.5 and 1000, STA 0.05, K 0.5 and 1001. NaN and infinity are
// rejected too, and STA must be strictly shorter than LTA.
TEST(DetectorSettings, TheSheetsRanges) {
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double tlta, tsta, k;
        const char* problem;  // nullptr: accepted
    } cases[] = {
        {10, 1, 4, nullptr},
        {1, 0.1, 1, nullptr},
        {999, 998, 1000, nullptr},
        {0.5, 0.1, 4, "LTA must be"},
        {1000, 1, 4, "LTA must be"},
        {nan, 1, 4, "LTA must be"},
        {10, 0.05, 4, "STA must be"},
        {10, inf, 4, "STA must be"},
        {10, 10, 4, "must be shorter than LTA"},
        {10, 20, 4, "must be shorter than LTA"},
        {10, 1, 0.5, "detection level"},
        {10, 1, 0, "detection level"},
        {10, 1, 1001, "detection level"},
        {10, 1, nan, "detection level"},
    };
    for (const Case& c : cases) {
        // Parameters are given as {LTA, STA, K, filter}, with the filter off.
        const Status s = check_detector_settings({c.tlta, c.tsta, c.k, false});
        if (!c.problem) {
            EXPECT_TRUE(s) << c.tlta << " " << c.tsta << " " << c.k << ": " << s.message();
            continue;
        }
        EXPECT_FALSE(s) << c.tlta << " " << c.tsta << " " << c.k;
        EXPECT_NE(s.message().find(c.problem), std::string::npos) << s.message();
    }
}

// Written settings read back as they were; the Velmora page's write
// leaves the stored filter flag alone.
TEST(DetectorSettings, WrittenSettingsReadBack) {
    SettingsTree tree;
    const DetectorParams kro{30.5, 2.25, 3.5, true};
    ASSERT_TRUE(write_detector_params(tree, "FUR", "HHZ", kro, true));
    // Values are stored as text under KRO\Detector\<station>\<channel>: numbers with six decimals,
    // and the filter flag as "1".
    EXPECT_EQ(tree.get_text("KRO\\Detector\\FUR\\HHZ", "Tlta"), "30.500000");
    EXPECT_EQ(tree.get_text("KRO\\Detector\\FUR\\HHZ", "Filter"), "1");
    EXPECT_EQ(read_detector_params(tree, "FUR", "HHZ"), kro);
    const DetectorParams velmora{20.0, 1.0, 5.0, false};
    // The last argument false is the Velmora page's write, which leaves the stored filter flag
    // true.
    ASSERT_TRUE(write_detector_params(tree, "FUR", "HHZ", velmora, false));
    EXPECT_EQ(read_detector_params(tree, "FUR", "HHZ"), (DetectorParams{20.0, 1.0, 5.0, true}));
    // A channel never written reads back as default parameters.
    EXPECT_EQ(read_detector_params(tree, "FUR", "HHN"), DetectorParams{});
}

}  // namespace
}  // namespace kro
