// Drawing the map of the whole globe as the map window rebuilds it: reading
// map.pnt (the build's shorelines and borders of the world), the regions,
// the 13 demo stations with their distance circles, an azimuth great
// circle from each towards the demo epicentre, and the epicentre, into a
// picture of a maximised window.

#include <QApplication>
#include <benchmark/benchmark.h>
#include <cstdlib>

#include "demo/demo_network.hpp"
#include "gui/map/map_painter.hpp"
#include "location/geometry.hpp"

namespace {

using namespace kro;

MapScene demo_scene(const QSize& size) {
    MapScene scene;
    scene.plot = plot_rect(size.width(), size.height(), 30, 16);
    scene.mode = MapMode::Coastline;
    scene.font = QGuiApplication::font();
    for (const DemoStation& st : demo_stations()) {
        DistanceAzimuth d;
        distance_azimuth(st.lat, st.lon, kDemoEvent.lat, kDemoEvent.lon, d);
        scene.stations.push_back({st.sta, st.lat, st.lon, d.distance});
        scene.azimuths.push_back({st.lat, st.lon, d.azimuth});
    }
    scene.hypocentre = GeoPoint{kDemoEvent.lat, kDemoEvent.lon};
    scene.regions = {{47.0f, 10.5f, 47.6f, 12.5f}, {48.0f, 8.7f, 48.5f, 9.3f}, {47.5f, 7.5f, 49.5f, 8.5f}};
    return scene;
}

void BM_DrawWholeGlobe(benchmark::State& state) {
    const QSize size(1600, 900);
    MapScene scene = demo_scene(size);
    QImage picture(size, QImage::Format_RGB32);
    std::size_t points = 0;
    for (auto _ : state) {
        // The window reads the file at every rebuild.
        if (Status s = read_map_file(KRO_MAP_PNT, scene.coastlines); !s) {
            state.SkipWithError(s.message().c_str());
            return;
        }
        points = scene.coastlines.size();
        paint_map_image(picture, scene);
        benchmark::DoNotOptimize(picture.constBits());
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_DrawWholeGlobe)->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();

// The overlay parts alone, without painting: the 13 azimuth great circles
// and the coastline lines of the file.
void BM_GreatCircles(benchmark::State& state) {
    const MapScene scene = demo_scene(QSize(1600, 900));
    std::size_t lines = 0;
    for (auto _ : state) {
        lines = 0;
        for (const MapAzimuth& a : scene.azimuths)
            lines += great_circle_lines(scene.view, scene.plot, a.latitude, a.longitude, a.azimuth).size();
        benchmark::DoNotOptimize(lines);
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_GreatCircles)->Unit(benchmark::kMillisecond);

void BM_CoastlineLines(benchmark::State& state) {
    MapScene scene = demo_scene(QSize(1600, 900));
    if (Status s = read_map_file(KRO_MAP_PNT, scene.coastlines); !s) {
        state.SkipWithError(s.message().c_str());
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(coastline_lines(scene.view, scene.plot, scene.coastlines));
}
BENCHMARK(BM_CoastlineLines)->Unit(benchmark::kMillisecond);

void BM_ReadMapFile(benchmark::State& state) {
    std::vector<MapRecord> records;
    for (auto _ : state)
        if (Status s = read_map_file(KRO_MAP_PNT, records); !s) {
            state.SkipWithError(s.message().c_str());
            return;
        }
}
BENCHMARK(BM_ReadMapFile)->Unit(benchmark::kMillisecond);

void BM_DrawWithoutAzimuths(benchmark::State& state) {
    const QSize size(1600, 900);
    MapScene scene = demo_scene(size);
    scene.azimuth_lines = false;
    read_map_file(KRO_MAP_PNT, scene.coastlines);
    QImage picture(size, QImage::Format_RGB32);
    for (auto _ : state) {
        QPainter painter(&picture);
        paint_map(painter, scene);
        painter.end();
    }
}
BENCHMARK(BM_DrawWithoutAzimuths)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
