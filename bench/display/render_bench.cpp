// Drawing 24 trace panes at 100 samples per second into an offscreen
// image: the full rebuild of every pane's picture over an hour and over a
// day, a zoom step within the day, and the repaint that only copies the
// pictures.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <vector>

#include "core/parallel_for.hpp"
#include "display/channel_source.hpp"
#include "gui/waveform/trace_painter.hpp"

namespace {

constexpr int kPanes = 24;
constexpr int kWidth = 1580;
constexpr int kPaneHeight = 60;
constexpr double kHour = 3600.0;
constexpr kro::EpochTime kStart = 1296474000.0;

struct Stack {
    std::vector<kro::KRODataBlockArray> data;
    std::vector<QImage> pictures;
    kro::TraceLook look;
    std::vector<std::vector<kro::ColumnPoint>> scratch;

    Stack() {
        kro::SyntheticChannelSource source(kStart, kHour, kStart + 1800.0);
        for (int i = 0; i < kPanes; ++i) {
            kro::ChannelDescription c;
            c.sta = "ST" + std::to_string(i / 3);
            c.chan = std::string("HH") + "ZNE"[i % 3];
            c.sps = 100.0;
            data.emplace_back();
            source.load(c, kStart, kHour, data.back());
            pictures.emplace_back(kWidth, kPaneHeight, QImage::Format_RGB32);
        }
        look.label_font = QGuiApplication::font();
    }

    void rebuild() {
        for (int i = 0; i < kPanes; ++i) {
            kro::TraceScale scale;
            scale.g = kro::pane_geometry(kWidth, kPaneHeight, 13);
            scale.span_start = kStart;
            scale.span_length = kHour;
            scale.limits = kro::displayed_limits(kro::raw_limits_for_rebuild({}, data[static_cast<std::size_t>(i)]));
            QImage& image = pictures[static_cast<std::size_t>(i)];
            image.fill(Qt::white);
            QPainter p(&image);
            kro::paint_raw_picture(p, scale, data[static_cast<std::size_t>(i)], look, scratch);
        }
    }
};

void BM_FullRebuild24PanesOneHour(benchmark::State& state) {
    Stack stack;
    for (auto _ : state) {
        stack.rebuild();
        benchmark::DoNotOptimize(stack.pictures.front().constBits());
    }
    state.counters["samples"] = static_cast<double>(kPanes) * kHour * 100.0;
}
BENCHMARK(BM_FullRebuild24PanesOneHour)->Unit(benchmark::kMillisecond);

void BM_Repaint24Panes(benchmark::State& state) {
    Stack stack;
    stack.rebuild();
    QImage window(kWidth, kPanes * kPaneHeight, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter p(&window);
        for (int i = 0; i < kPanes; ++i) p.drawImage(0, i * kPaneHeight, stack.pictures[static_cast<std::size_t>(i)]);
        p.end();
        benchmark::DoNotOptimize(window.constBits());
    }
}
BENCHMARK(BM_Repaint24Panes)->Unit(benchmark::kMillisecond);

// A day of 24 channels at 100 samples/s (8.64 million samples each, about
// 830 MB): the full rebuild of every pane over the whole day and a zoom step
// to half of it. range(0) = 0: a pass over the samples of every column,
// pane after pane; 1: from the panes' min/max pyramids, pane after pane;
// 2: as the waveform window rebuilds, the trace lines of all panes computed
// at once from their pyramids, then each pane painted.
struct DayStack {
    std::vector<kro::KRODataBlockArray> data;
    std::vector<kro::BlockPyramids> pyramids;
    std::vector<kro::Limits> limits;
    std::vector<std::vector<std::vector<kro::ColumnPoint>>> lines;
    QImage picture{kWidth, kPaneHeight, QImage::Format_RGB32};
    kro::TraceLook look;

    DayStack() {
        constexpr double kDay = 86400.0;
        kro::SyntheticChannelSource source(kStart, kDay, kStart + kDay / 2.0);
        for (int i = 0; i < kPanes; ++i) {
            kro::ChannelDescription c;
            c.sta = "ST" + std::to_string(i / 3);
            c.chan = std::string("HH") + "ZNE"[i % 3];
            c.sps = 100.0;
            data.emplace_back();
            source.load(c, kStart, kDay, data.back());
            limits.push_back(kro::displayed_limits(kro::raw_limits_for_rebuild({}, data.back())));
        }
        pyramids.resize(kPanes);
        lines.resize(kPanes);
        look.label_font = QGuiApplication::font();
    }

    kro::TraceScale scale(std::size_t i, double span) const {
        kro::TraceScale s;
        s.g = kro::pane_geometry(kWidth, kPaneHeight, 13);
        s.span_start = kStart + (86400.0 - span) / 2.0;
        s.span_length = span;
        s.limits = limits[i];
        return s;
    }

    void rebuild(double span, int way) {
        if (way == 2)
            kro::parallel_for(data.size(), [&](std::size_t i) {
                kro::raw_trace_lines(scale(i, span), data[i], &pyramids[i], lines[i]);
            });
        for (std::size_t i = 0; i < data.size(); ++i) {
            picture.fill(Qt::white);
            QPainter p(&picture);
            if (way == 2) kro::paint_raw_picture(p, scale(i, span), lines[i], look);
            else kro::paint_raw_picture(p, scale(i, span), data[i], look, lines[i], way == 1 ? &pyramids[i] : nullptr);
        }
    }
};

DayStack& day_stack() {
    static DayStack stack;
    return stack;
}

void BM_FullRebuild24PanesOneDay(benchmark::State& state) {
    DayStack& stack = day_stack();
    const int way = static_cast<int>(state.range(0));
    stack.rebuild(86400.0, way);  // builds the pyramids once, as the first drawing of a pane does
    for (auto _ : state) stack.rebuild(86400.0, way);
}
BENCHMARK(BM_FullRebuild24PanesOneDay)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ZoomStep24PanesOneDay(benchmark::State& state) {
    DayStack& stack = day_stack();
    const int way = static_cast<int>(state.range(0));
    stack.rebuild(86400.0, way);
    for (auto _ : state) stack.rebuild(43200.0, way);
}
BENCHMARK(BM_ZoomStep24PanesOneDay)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// Building the pyramids of the 24 channels, once per load.
void BM_BuildPyramids24PanesOneDay(benchmark::State& state) {
    DayStack& stack = day_stack();
    for (auto _ : state)
        for (const auto& channel : stack.data) {
            kro::MinMaxPyramid pyramid(channel.block(0).samples);
            benchmark::DoNotOptimize(&pyramid);
        }
}
BENCHMARK(BM_BuildPyramids24PanesOneDay)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
