// Filtering 24 active panes of one hour at 100 samples per second in the
// waveform window, as the analyst's Apply does it, including the repaint
// of every pane with its new processed trace.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/app_context.hpp"
#include "core/messenger.hpp"
#include "display/channel_source.hpp"
#include "display/command_dispatcher.hpp"
#include "gui/waveform/waveform_window.hpp"

namespace {

// Eight stations with three components each give the 24 panes of the benchmark.
constexpr int kStations = 8;
constexpr double kHour = 3600.0;
constexpr kro::EpochTime kStart = 1296474000.0;

// Builds 24 descriptions, stations ST0 to ST7 each with HHZ, HHN and HHE in that order; nindex is
// the station index plus one, so ST0 gets 1 and ST7 gets 8.
std::vector<kro::ChannelDescription> one_hour_channels() {
    std::vector<kro::ChannelDescription> out;
    for (int s = 0; s < kStations; ++s)
        for (int c = 0; c < 3; ++c) {
            kro::ChannelDescription d;
            d.sta = "ST" + std::to_string(s);
            d.chan = std::string("HH") + "ZNE"[c];
            d.sps = 100.0;
            d.station_index = s;
            d.channel_index = c;
            d.nindex = s + 1;
            out.push_back(d);
        }
    return out;
}

void BM_FilterApply24PanesOneHour(benchmark::State& state) {
    // The process id keeps the settings file apart from other runs; it is removed only after the
    // window's block closes.
    const std::string ini = (std::filesystem::temp_directory_path() / ("kro-bench-" + std::to_string(::getpid()) + ".ini")).string();
    kro::RecordingMessenger messenger;
    kro::AppContext ctx(messenger);
    ctx.ini.set_path(ini);
    kro::CommandDispatcher dispatcher;
    kro::SyntheticChannelSource source(kStart, kHour, kStart + 1800.0);
    {
        kro::WaveformWindow window(ctx, dispatcher);
        window.set_channel_source(&source);
        window.resize(1580, 24 * 40);
        window.show();
        // The window and its stack area are both made 24 * 40 = 960 pixels tall.
        window.stack_area()->resize(window.stack_area()->width(), 24 * 40);
        const auto channels = one_hour_channels();
        window.set_catalogue(channels);
        window.set_selection(channels, {kStart, kHour});
        dispatcher.dispatch(kro::Receiver::Waveform, 32771);
        // Every pane's active state is toggled once before timing; the counter below reports how
        // many ended up active.
        for (kro::TracePane* p : window.panes()) window.toggle_active(*p);

        kro::FilterRecord band_pass;
        band_pass.type = kro::kBandPass;
        band_pass.low = 1.0f;
        band_pass.high = 5.0f;
        // The text fields carry the same values as low and high.
        band_pass.low_text = "1";
        band_pass.high_text = "5";
        band_pass.order = 4;
        // Each pass times the filter together with a repaint of every pane, not only the active
        // ones.
        for (auto _ : state) {
            window.apply_filter(band_pass);
            for (kro::TracePane* p : window.panes()) p->repaint();
        }
        state.counters["panes"] = static_cast<double>(window.active_panes().size());
    }
    std::filesystem::remove(ini);
}
BENCHMARK(BM_FilterApply24PanesOneHour)->Unit(benchmark::kMillisecond);

}  // namespace
