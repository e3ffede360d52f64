/*
 * Checks the two event detectors against independent recomputations and hand-worked numbers.
 * Traces come from the seeded noise generator and go through run_detector with a sampling rate, a
 * start time and a RecordingMessenger. The returned detection list is turned back into sample
 * indices and compared with where a moving-window criterion first holds. A refused run must return
 * no list and leave exactly one message box, and an accepted run must leave none. Parameters are
 * either set directly on DetectorParams or read from a SettingsTree under a key made of two names.
 */
#include "dsp/detectors.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <tuple>

#include "moving_window_reference.hpp"

namespace kro {
namespace {

using test::LiteralMovingWindow;

// Linear congruential sequence with unsigned wrap-around, so the same seed always gives the same
// trace. Bits from 8 up, taken modulo 20001, give 0..20000. Dividing by 10000 and subtracting 1
// maps these to −1..1, which is then scaled to −amplitude..+amplitude in steps of amplitude/10000.
std::vector<float> noise(std::size_t n, float amplitude, unsigned seed) {
    std::vector<float> x(n);
    for (float& v : x) {
        seed = seed * 1103515245u + 12345u;
        v = amplitude * (static_cast<float>((seed >> 8) % 20001) / 10000.0f - 1.0f);
    }
    return x;
}

TEST(CAverage, GivesExactlyTheResultsOfTheMovingWindow) {
    const auto x = noise(5000, 1234.5f, 7);
    // Window lengths run from 1, where the average is the sample itself, up to 1000. The
    // comparison is exact equality over all 5000 samples of amplitude 1234.5, so any rounding
    // difference from the literal window fails.
    for (std::size_t n : {1u, 2u, 7u, 100u, 1000u}) {
        CAverage fast(n);
        LiteralMovingWindow literal(n);
        for (std::size_t i = 0; i < x.size(); ++i) ASSERT_EQ(fast.add(x[i]), literal.add(x[i])) << n << " at " << i;
    }
}

// Subtracts the trace start from each detection time and multiplies by the rate, then rounds to
// nearest so that small errors in the double times do not shift the index. At 100 Hz, a time of
// start + 30.02 s gives index 3002.
std::vector<std::size_t> indices(const DetectionList& list, double start, double rate) {
    std::vector<std::size_t> out;
    for (const Detection& d : list) out.push_back(static_cast<std::size_t>(std::lround((d.time - start) * rate)));
    return out;
}

TEST(Detectors, ConstantTracesGiveNoDetection) {
    RecordingMessenger messenger;
    // Levels include zero, a negative value, a fraction and 32767. Each detector must return a
    // list that is empty rather than a refusal. The messenger is shared, so no box may appear over
    // all twelve runs.
    for (float level : {0.0f, 1.0f, 1234.0f, -500.0f, 0.3f, 32767.0f}) {
        const std::vector<float> x(5000, level);
        CKRODetector kro;
        CVelmoraDetector velmora;
        const auto a = run_detector(kro, x, 100.0, 0.0, messenger);
        const auto b = run_detector(velmora, x, 100.0, 0.0, messenger);
        ASSERT_TRUE(a && b);
        EXPECT_TRUE(a->empty()) << level;
        EXPECT_TRUE(b->empty()) << level;
    }
    EXPECT_TRUE(messenger.boxes.empty());
}

TEST(KroDetector, StepToABurstGivesOneDetectionAtTheFirstSampleOverTheLevel) {
    const double rate = 100.0;
    auto x = noise(6000, 10.0f, 3);
    const auto burst = noise(6000, 200.0f, 5);
    // The background of ±10 gets a burst of ±200 over samples 3000..3149, which is 30 s to 31.5 s
    // at 100 Hz.
    for (std::size_t i = 3000; i < 3150; ++i) x[i] = burst[i];

    CKRODetector detector;
    RecordingMessenger messenger;
    // A non-zero start shows that detection times are offset by the trace start and not counted
    // from zero.
    const EpochTime start = 1296474900.0;
    const auto list = run_detector(detector, x, rate, start, messenger);
    ASSERT_TRUE(list);

    // The criterion computed on its own with moving windows.
    LiteralMovingWindow sta(100), lta(1000);
    std::size_t first = 0;
    // Recomputes the trigger with 1 s and 10 s windows, which are 100 and 1000 samples at 100 Hz,
    // and a factor of 4. It records the first index past 1001 where the short-term average exceeds
    // four times the long-term one. The detector, left at its defaults, must report that index as
    // its only detection.
    for (std::size_t i = 0; i < x.size(); ++i) {
        const double s = sta.add(x[i]), l = lta.add(x[i]);
        if (i > 1001 && s > 4.0 * l) {
            first = i;
            break;
        }
    }
    // These bounds check the reference itself: the criterion must first hold inside the burst,
    // within a second of its onset.
    ASSERT_GE(first, 3000u);
    ASSERT_LT(first, 3100u);
    EXPECT_EQ(indices(*list, start, rate), std::vector<std::size_t>{first});
    // Each detection carries the window lengths in seconds it was made with, here the defaults of
    // 10 and 1.
    EXPECT_EQ((*list)[0].tlta, 10.0);
    EXPECT_EQ((*list)[0].tsta, 1.0);
}

TEST(KroDetector, CannotTriggerBeforeTheLongWindowIsFull) {
    auto x = noise(3000, 1.0f, 11);
    const auto burst = noise(3000, 500.0f, 13);
    // The burst over 900..1199 starts before the 1000-sample long window is full. The first
    // detection must still come at 1002, the earliest index KRO can answer.
    for (std::size_t i = 900; i < 1200; ++i) x[i] = burst[i];
    CKRODetector detector;
    RecordingMessenger messenger;
    const auto list = run_detector(detector, x, 100.0, 0.0, messenger);
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->empty());
    EXPECT_EQ(indices(*list, 0.0, 100.0).front(), 1002u);
}

TEST(VelmoraDetector, CannotTriggerBeforeTwiceBothWindows) {
    const double rate = 20.0;
    std::vector<float> x(2000, 1000.0f);
    // The trace is a constant 1000, with every odd sample of 400..599 raised to 30000. The burst
    // therefore starts at 20 s, before the detector may answer.
    for (std::size_t i = 400; i < 600; ++i) x[i] = (i % 2) ? 30000.0f : 1000.0f;
    CVelmoraDetector detector;
    // A K of 2 lets the alternating burst trigger as soon as detection is allowed.
    detector.params.k = 2.0;
    RecordingMessenger messenger;
    const auto list = run_detector(detector, x, rate, 0.0, messenger);
    ASSERT_TRUE(list);
    // At 20 Hz, 10 s and 1 s are 200 and 20 samples, and 2 × (200 + 20) = 440. The first detection
    // is the sample after that period.
    EXPECT_EQ(detector.period(), 440);
    ASSERT_FALSE(list->empty());
    EXPECT_EQ(indices(*list, 0.0, rate).front(), 441u);
}

// Signed samples enter on the offset-binary scale, clamped rather than
// wrapped: a trace swinging through 0 stays a small swing.
TEST(VelmoraDetector, SignedSamplesOnTheRecordersScale) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        float v;
        std::uint16_t level;
    } cases[] = {{0.0f, 16384},      {1.9f, 16384},     {-0.9f, 16384}, {-1.0f, 16383}, {2.0f, 16385},
                 {-32768.0f, 0},     {32767.0f, 32767}, {1e9f, 32767},  {-1e9f, 0},     {nan, 16384}};
    // Every row fits this rule: truncate toward zero, halve rounding down, add 16384, then clamp
    // to 0..32767. For example, −1.0 → −1 → −1 → 16383, and 1.9 → 1 → 0 → 16384. Also −32768 gives
    // 0, 1e9 clamps to 32767, and NaN gives 16384.
    for (const auto& c : cases) EXPECT_EQ(CVelmoraDetector::recorder_level(c.v), c.level) << c.v;

    // Microseisms of +-500 counts with a burst at 60 s: detections at the burst only.
    const double rate = 100.0;
    std::vector<float> x(9000);
    const auto burst = noise(x.size(), 8000.0f, 21);
    // The sine of ±500 repeats every 5 s at 0.2 Hz. The ±8000 burst fills samples 6000..6299,
    // which is 60 s to 63 s. The last check allows detections up to one second past the burst's
    // end.
    for (std::size_t i = 0; i < x.size(); ++i)
        x[i] = static_cast<float>(500.0 * std::sin(2.0 * M_PI * 0.2 * static_cast<double>(i) / rate)) +
               (i >= 6000 && i < 6300 ? burst[i] : 0.0f);
    CVelmoraDetector detector;
    RecordingMessenger messenger;
    const auto list = run_detector(detector, x, rate, 0.0, messenger);
    ASSERT_TRUE(list);
    ASSERT_FALSE(list->empty());
    EXPECT_GE(list->front().time, 60.0);
    EXPECT_LT(list->front().time, 61.0);  // within the short-term time constant of the onset
    for (const Detection& d : *list) EXPECT_LT(d.time, 64.0);
}

TEST(VelmoraDetector, FixedPointLevelAndEstimatorSteps) {
    struct Level {
        double k;
        std::uint16_t integer, fraction;
    } levels[] = {{4.5, 4, 32767}, {4.0, 4, 0}, {1.25, 1, 16383}, {1000.0, 1000, 0}};
    for (const auto& l : levels) {
        // The fraction rows fit the fractional part times 65535, truncated: 0.5 → 32767.5 → 32767
        // and 0.25 → 16383.75 → 16383. Whole numbers have fraction 0.
        const auto f = CVelmoraDetector::fixed_level(l.k);
        EXPECT_EQ(f.integer, l.integer) << l.k;
        EXPECT_EQ(f.fraction, l.fraction) << l.k;
    }

    // Worked by hand: estimate, remainder before; input and time constant; deviation, estimate, remainder after.
    struct Step {
        // Every row fits this rule: the deviation is |x − e|, then e += (x − e + r) / t with C++
        // truncation toward zero, and r takes the remainder. In row three, |3 − 10| = 7 and −7 / 4
        // = −1 remainder −3, so e becomes 9 and r becomes −3. In row four, −6 − 3 = −9, and −9 / 4
        // = −2 remainder −1.
        std::int16_t e, r;
        std::uint16_t t, x;
        std::uint16_t d;
        std::int16_t e_after, r_after;
    } steps[] = {
        {0, 0, 10, 25, 25, 2, 5},   {2, 5, 10, 0, 2, 2, 3},  {10, 0, 4, 3, 7, 9, -3},
        {9, -3, 4, 3, 6, 7, -1},    {5, 3, 4, 10, 5, 7, 0},  {100, 0, 1, 40, 60, 40, 0},
    };
    for (const auto& s : steps) {
        CVelmoraDetector::Estimator e{s.e, s.r};
        EXPECT_EQ(CVelmoraDetector::estimate(e, s.t, s.x), s.d) << s.e << " " << s.x;
        EXPECT_EQ(e.estimate, s.e_after) << s.e << " " << s.x;
        EXPECT_EQ(e.remainder, s.r_after) << s.e << " " << s.x;
    }
}

// Settings come from the registry and the dialog: whatever they hold, a
// run that cannot work is refused with a message before any window is set
// up (no window of a billion samples is allocated), and a run that can
// detect nothing on so short a trace says so.
TEST(Detectors, UnusableRunsAreRefused) {
    // Worked cases: 0.001 s at 100 Hz is a tenth of a sample. 1e7 s at 100 Hz is 1e9 samples,
    // which KRO refuses against the 5000-sample trace and Velmora against its 16 bits. 1e300 s
    // gives too many samples for either. A K of 1e6 passes KRO but fails Velmora's fixed-point
    // level, while 1000 fits, as the levels table above shows.
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    struct Case {
        double tlta, tsta, k, rate;
        std::size_t samples;
        const char* kro;      // part of the message, nullptr: runs
        const char* velmora;
    } cases[] = {
        {10, 0.001, 4, 100, 5000, "at least one sample", "at least one sample"},
        {0.005, 1, 4, 100, 5000, "at least one sample", "at least one sample"},
        {10, 1, 4, 0, 5000, "positive sampling rate", "positive sampling rate"},
        {10, 1, 4, nan, 5000, "positive sampling rate", "positive sampling rate"},
        {-10, 1, 4, 100, 5000, "positive numbers of seconds", "positive numbers of seconds"},
        {nan, 1, 4, 100, 5000, "positive numbers of seconds", "positive numbers of seconds"},
        {10, inf, 4, 100, 5000, "positive numbers of seconds", "positive numbers of seconds"},
        {1e300, 1, 4, 100, 5000, "at most 2147483647 samples", "at most 2147483647 samples"},
        {1e7, 1, 4, 100, 5000, "too short for the detector windows", "16 bits"},
        {10, 1, nan, 100, 5000, "detection level K", "detection level K"},
        {10, 1, 0, 100, 5000, "detection level K", "detection level K"},
        {10, 1, -4, 100, 5000, "detection level K", "detection level K"},
        {10, 1, inf, 100, 5000, "detection level K", "detection level K"},
        {10, 1, 1e6, 100, 5000, nullptr, "does not fit the fixed-point detector"},
        {10, 200, 4, 100, 5000, "must be shorter than the long-term one", "must be shorter than the long-term one"},
        {10, 10, 4, 100, 5000, "must be shorter than the long-term one", "must be shorter than the long-term one"},
        // KRO answers from sample nLTA + 2 on, Velmora from P + 1 = 2 (nLTA + nSTA) + 1.
        {10, 1, 4, 100, 1002, "answers only after 1002 samples", "answers only after 2201 samples"},
        {10, 1, 4, 100, 1003, nullptr, "answers only after 2201 samples"},
        {10, 1, 4, 100, 2202, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        const std::string what = std::to_string(c.tlta) + " " + std::to_string(c.tsta) + " " + std::to_string(c.k) +
                                 " at " + std::to_string(c.rate) + ", " + std::to_string(c.samples) + " samples";
        // Each case runs both detectors with the same settings on a flat trace of 1.0. A case with
        // expected text needs no list and exactly one box containing that text; otherwise the run
        // needs a list and no box.
        const std::vector<float> x(c.samples, 1.0f);
        CKRODetector kro;
        kro.params.tlta = c.tlta;
        kro.params.tsta = c.tsta;
        kro.params.k = c.k;
        CVelmoraDetector velmora;
        // Velmora takes a copy of KRO's parameters, so both detectors see identical settings.
        velmora.params = kro.params;
        RecordingMessenger kro_messages, velmora_messages;
        const auto a = run_detector(kro, x, c.rate, 0.0, kro_messages);
        const auto b = run_detector(velmora, x, c.rate, 0.0, velmora_messages);
        // Pairs each detector's result and messenger with its expected text and name, so one block
        // of checks serves both detectors.
        for (const auto& [list, messages, expected, name] :
             {std::tuple{&a, &kro_messages, c.kro, "KRO"}, std::tuple{&b, &velmora_messages, c.velmora, "Velmora"}}) {
            if (!expected) {
                EXPECT_TRUE(*list) << name << " " << what;
                EXPECT_TRUE(messages->boxes.empty()) << name << " " << what;
                continue;
            }
            EXPECT_FALSE(*list) << name << " " << what;
            ASSERT_EQ(messages->boxes.size(), 1u) << name << " " << what;
            EXPECT_NE(messages->boxes[0].text.find(expected), std::string::npos)
                << name << " " << what << ": " << messages->boxes[0].text;
        }
    }
}

TEST(Detectors, FilteredInputNeedsFilteredData) {
    const std::vector<float> raw(10, 1.0f), processed(10, 2.0f), none;
    DetectorParams params;
    RecordingMessenger messenger;
    // With filtering off, the result points at the raw trace's own buffer even when no filtered
    // data is passed.
    EXPECT_EQ(kro_detector_input(params, raw, nullptr, messenger)->data(), raw.data());
    params.filter = true;
    EXPECT_EQ(kro_detector_input(params, raw, &processed, messenger)->data(), processed.data());
    EXPECT_TRUE(messenger.boxes.empty());
    // With filtering on, a missing trace and an empty one are both refused. Each refusal leaves
    // its own Error box, which is why there are two boxes in all.
    EXPECT_FALSE(kro_detector_input(params, raw, nullptr, messenger));
    EXPECT_FALSE(kro_detector_input(params, raw, &none, messenger));
    ASSERT_EQ(messenger.boxes.size(), 2u);
    EXPECT_EQ(messenger.boxes[0].text, "No filtered data");
    EXPECT_EQ(messenger.boxes[0].icon, MessageIcon::Error);
}

TEST(Detectors, ParametersComeFromTheSettingsTreeWithDefaults) {
    SettingsTree tree;
    // An empty tree gives the default DetectorParams.
    EXPECT_EQ(read_detector_params(tree, "FUR", "BHZ"), DetectorParams{});
    ASSERT_TRUE(tree.set_text("KRO\\Detector\\FUR\\BHZ", "Tlta", "30."));
    ASSERT_TRUE(tree.set_text("KRO\\Detector\\FUR\\BHZ", "K", "3.5"));
    struct Case {
        const char* filter;
        bool on;
    } filters[] = {{"0", false}, {"1", true}, {"yes", true}, {"00", false}, {"", false}};
    // Only Filter changes between rows: "0", "00" and the empty text turn filtering off, and "1"
    // and "yes" turn it on. Tlta and K keep their saved values, and Tsta, never saved, keeps its
    // default of 1.
    for (const auto& c : filters) {
        ASSERT_TRUE(tree.set_text("KRO\\Detector\\FUR\\BHZ", "Filter", c.filter));
        const DetectorParams p = read_detector_params(tree, "FUR", "BHZ");
        EXPECT_EQ(p.filter, c.on) << c.filter;
        EXPECT_EQ(p.tlta, 30.0);
        EXPECT_EQ(p.tsta, 1.0);
        EXPECT_EQ(p.k, 3.5);
    }
    // A different second name finds no key and gives the defaults, so values are kept per pair of
    // names.
    EXPECT_EQ(read_detector_params(tree, "FUR", "BHN"), DetectorParams{});
}

}  // namespace
}  // namespace kro
