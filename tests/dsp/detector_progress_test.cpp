// Detector runs over long series in pieces: the same detections however the
// series is cut, progress steps between pieces, and a stopped run that
// gives nothing (a pane keeps its detections).

#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "dsp/detectors.hpp"
#include "dsp/pane_detection.hpp"

namespace kro {
namespace {

// Quiet noise with bursts of 300 samples from each onset on.
std::vector<float> bursts_at(std::size_t n, std::initializer_list<std::size_t> onsets, unsigned seed) {
    std::vector<float> x(n);
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1103515245u + 12345u;
        x[i] = static_cast<float>((seed >> 8) % 20001) / 10000.0f - 1.0f;
    }
    for (const std::size_t onset : onsets)
        for (std::size_t i = onset; i < onset + 300 && i < n; ++i) x[i] *= 100.0f;
    return x;
}

bool same(const DetectionList& a, const DetectionList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::memcmp(&a[i].time, &b[i].time, sizeof(double)) != 0 || a[i].tlta != b[i].tlta ||
            a[i].tsta != b[i].tsta)
            return false;
    return true;
}

struct StopAt final : Progress {
    std::size_t steps;  // answers true this many times
    std::vector<std::pair<std::int64_t, std::int64_t>> seen;
    explicit StopAt(std::size_t n) : steps(n) {}
    bool step(std::int64_t done, std::int64_t total, std::string_view) override {
        seen.emplace_back(done, total);
        return seen.size() <= steps;
    }
};

using Steps = std::vector<std::pair<std::int64_t, std::int64_t>>;

constexpr double kRate = 100.0;
constexpr EpochTime kStart = 1623467852.0;

// Pieces of any size give the detections (and the detector state) of one
// run over the whole series, for both detectors; bursts lie across the
// cuts of the piece sizes tried.
TEST(DetectorProgress, PiecesGiveTheDetectionsOfTheWholeSeries) {
    const std::vector<float> x = bursts_at(20000, {3000, 6998, 13999, 19800}, 7);
    CKRODetector kro_whole;
    CVelmoraDetector velmora_whole;
    const DetectorRun kro_run = detect_onsets(kro_whole, x, kRate, kStart);
    const DetectorRun velmora_run = detect_onsets(velmora_whole, x, kRate, kStart);
    ASSERT_TRUE(kro_run.status && velmora_run.status);
    ASSERT_GE(kro_run.detections.size(), 3U);
    ASSERT_GE(velmora_run.detections.size(), 1U);
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{7000}, x.size()}) {
        SCOPED_TRACE(piece);
        CKRODetector kro;
        CVelmoraDetector velmora;
        ASSERT_TRUE(kro.start(kRate, x.size()));
        ASSERT_TRUE(velmora.start(kRate, x.size()));
        OnsetScan kro_scan, velmora_scan;
        while (kro_scan.next < x.size()) {
            scan_onsets(kro, x, piece, kRate, kStart, kro_scan);
            scan_onsets(velmora, x, piece, kRate, kStart, velmora_scan);
        }
        EXPECT_EQ(velmora_scan.next, x.size());
        EXPECT_TRUE(same(kro_scan.detections, kro_run.detections));
        EXPECT_TRUE(same(velmora_scan.detections, velmora_run.detections));
        EXPECT_EQ(velmora.ratio().integer, velmora_whole.ratio().integer);
        EXPECT_EQ(velmora.ratio().fraction, velmora_whole.ratio().fraction);
        // Past the end nothing more is fed.
        scan_onsets(kro, x, piece, kRate, kStart, kro_scan);
        EXPECT_EQ(kro_scan.next, x.size());
    }
}

// A series longer than a piece: a step before each piece and one at the
// end; stopping gives nothing, and no message.
TEST(DetectorProgress, LongRunsStepAndStop) {
    const std::size_t n = 2 * kDetectorPiece + kDetectorPiece / 2;
    const std::vector<float> x = bursts_at(n, {5000, kDetectorPiece - 100, 2 * kDetectorPiece + 10}, 3);
    const auto total = static_cast<std::int64_t>(n);
    const auto piece = static_cast<std::int64_t>(kDetectorPiece);
    CKRODetector plain;
    const DetectorRun whole = detect_onsets(plain, x, kRate, kStart);
    ASSERT_TRUE(whole.status);
    ASSERT_GE(whole.detections.size(), 3U);

    const struct {
        const char* name;
        std::size_t answers;
        Steps steps;
        bool stopped;
    } cases[] = {
        {"to the end", 99, {{0, total}, {piece, total}, {2 * piece, total}, {total, total}}, false},
        {"stopped before the second piece", 1, {{0, total}, {piece, total}}, true},
        {"stopped before the first piece", 0, {{0, total}}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StopAt progress(c.answers);
        CKRODetector detector;
        const DetectorRun run = detect_onsets(detector, x, kRate, kStart, &progress);
        EXPECT_TRUE(run.status);
        EXPECT_EQ(run.stopped, c.stopped);
        EXPECT_EQ(progress.seen, c.steps);
        if (c.stopped) EXPECT_TRUE(run.detections.empty());
        else EXPECT_TRUE(same(run.detections, whole.detections));

        StopAt shown_progress(c.answers);
        RecordingMessenger messenger;
        CVelmoraDetector velmora;
        const auto shown = run_detector(velmora, x, kRate, kStart, messenger, &shown_progress);
        EXPECT_EQ(shown.has_value(), !c.stopped);
        EXPECT_TRUE(messenger.boxes.empty());
    }
}

PaneDetectorInput input_of(DetectorKind kind, std::vector<float> raw) {
    PaneDetectorInput in;
    in.kind = kind;
    in.raw = std::move(raw);
    in.rate = kRate;
    in.span_start = kStart;
    return in;
}

// Panes advance together a piece at a time: the detections are those of
// the runs without progress; a stop leaves every pane not finished by then
// `stopped`, while the panes already finished and the refused one keep
// what they gave.
TEST(DetectorProgress, PanesStopTogetherBetweenPieces) {
    std::vector<PaneDetectorInput> inputs;
    inputs.push_back(input_of(DetectorKind::Kro, bursts_at(kDetectorPiece + 5000, {2000, kDetectorPiece + 1000}, 1)));
    inputs.push_back(input_of(DetectorKind::Velmora, bursts_at(kDetectorPiece + 20, {1000, kDetectorPiece - 50}, 2)));
    inputs.push_back(input_of(DetectorKind::Kro, bursts_at(6000, {3000}, 3)));
    inputs.push_back(input_of(DetectorKind::Kro, bursts_at(6000, {3000}, 4)));
    inputs.back().kro.params.filter = true;  // no processed buffer: refused
    const std::vector<PaneDetectorResult> plain = run_pane_detectors(inputs);
    ASSERT_TRUE(plain[0].status && plain[1].status && plain[2].status);
    ASSERT_FALSE(plain[3].status);

    const auto total = static_cast<std::int64_t>(2 * kDetectorPiece + 5000 + 20 + 6000);
    const auto after_first = static_cast<std::int64_t>(2 * kDetectorPiece + 6000);
    const struct {
        const char* name;
        std::size_t answers;
        Steps steps;
        std::vector<bool> stopped;
    } cases[] = {
        {"to the end", 99, {{0, total}, {after_first, total}, {total, total}}, {false, false, false, false}},
        {"stopped after the first piece", 1, {{0, total}, {after_first, total}}, {true, true, false, false}},
        {"stopped at once", 0, {{0, total}}, {true, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        StopAt progress(c.answers);
        const std::vector<PaneDetectorResult> stepped = run_pane_detectors(inputs, &progress);
        EXPECT_EQ(progress.seen, c.steps);
        ASSERT_EQ(stepped.size(), inputs.size());
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            EXPECT_EQ(stepped[i].stopped, c.stopped[i]) << i;
            EXPECT_EQ(stepped[i].status.message(), plain[i].status.message()) << i;
            if (c.stopped[i]) EXPECT_TRUE(stepped[i].detections.empty()) << i;
            else EXPECT_TRUE(same(stepped[i].detections, plain[i].detections)) << i;
        }
        if (!c.stopped[1]) {
            EXPECT_EQ(stepped[1].velmora.ratio().integer, plain[1].velmora.ratio().integer);
            EXPECT_EQ(stepped[1].velmora.ratio().fraction, plain[1].velmora.ratio().fraction);
        }
    }
}

}  // namespace
}  // namespace kro
