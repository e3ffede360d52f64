// Reading 24 channels at 100 samples per second from the file store, as
// the waveform window loads a view: FILELIST rows to blocks
// (read_filelist_segments) and the blocks placed on the regular series a
// pane draws. Beside it the bare cost of the same bytes: each file read
// whole with an ifstream into a buffer. The arguments are the hours read
// and the number of files per hour of a channel (one hour in one file or
// in one a minute; a day of hourly files, about 830 MB).

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/heap_tuning.hpp"
#include "data/data_block.hpp"
#include "data/file_store.hpp"
#include "data/sample_encoding.hpp"
#include "data/waveform_reader.hpp"

namespace {

// As in kro and kro-cli: sample buffers stay on the heap between loads.
const bool kHeapTuned = (kro::keep_sample_buffers_on_heap(), true);

constexpr int kChannels = 24;
constexpr double kSps = 100.0;
constexpr double kHour = 3600.0;
constexpr kro::EpochTime kStart = 1296474900.0;  // 2011-01-31 11:55:00 UTC
constexpr std::int32_t kHourSamples = static_cast<std::int32_t>(kHour * kSps);

struct Layout {
    int hours = 1;
    int files_per_hour = 1;
    bool operator<(const Layout& o) const {
        return std::pair(hours, files_per_hour) < std::pair(o.hours, o.files_per_hour);
    }
};

Layout layout_of(const benchmark::State& state) {
    return {static_cast<int>(state.range(0)), static_cast<int>(state.range(1))};
}

struct Channel {
    std::string sta, chan;
    std::vector<kro::FileListSegmentRow> rows;
};

// The store of one layout, written once into a temporary folder that is
// removed when the benchmark program ends.
class Store {
public:
    explicit Store(Layout layout) {
        folder_ = std::filesystem::temp_directory_path() /
                  ("kro_data_bench_" + std::to_string(layout.hours) + "_" + std::to_string(layout.files_per_hour) +
                   "_" + std::to_string(::getpid()));
        const int per_file = kHourSamples / layout.files_per_hour;
        const int files_per_channel = layout.hours * layout.files_per_hour;
        for (int c = 0; c < kChannels; ++c) {
            Channel channel{"ST" + std::to_string(c / 3), std::string("HH") + "ZNE"[c % 3], {}};
            for (int f = 0; f < files_per_channel; ++f) {
                const kro::EpochTime t = kStart + f * per_file / kSps;
                std::vector<float> samples(static_cast<std::size_t>(per_file));
                for (int i = 0; i < per_file; ++i) samples[static_cast<std::size_t>(i)] =
                        static_cast<float>((i * 7 + c) % 2001 - 1000);
                const double duration = per_file / kSps;
                const std::string relative = kro::store_relative_path(channel.sta, channel.chan, t);
                const std::string path = kro::join_stored_path(folder_.string(), relative);
                const std::string header = kro::store_header(channel.sta, channel.chan, t, duration, kSps);
                if (!kro::write_store_file(path, header, samples))
                    throw std::runtime_error("cannot write " + path);
                kro::FileListSegmentRow row;
                row.tbegin = t;
                row.sps = kSps;
                row.tqty = duration;
                row.datatype = kro::kFloat32LE;
                row.foff = static_cast<int>(kro::kStoreHeaderSize);
                row.cpath = relative;
                row.calib = 1.0;
                row.calper = 1.0;
                channel.rows.push_back(row);
                paths_.push_back(path);
            }
            channels_.push_back(std::move(channel));
        }
    }
    ~Store() {
        std::error_code ec;
        std::filesystem::remove_all(folder_, ec);
    }
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    std::string folder() const { return folder_.string(); }
    const std::vector<Channel>& channels() const { return channels_; }
    const std::vector<std::string>& paths() const { return paths_; }

private:
    std::filesystem::path folder_;
    std::vector<Channel> channels_;
    std::vector<std::string> paths_;
};

const Store& store(Layout layout) {
    static std::map<Layout, std::unique_ptr<Store>> stores;
    auto& s = stores[layout];
    if (!s) s = std::make_unique<Store>(layout);
    return *s;
}

void BM_ReadStoreOntoSeries(benchmark::State& state) {
    const Store& s = store(layout_of(state));
    kro::KRODataBlockArray array;
    std::vector<float> series;
    for (auto _ : state) {
        for (const Channel& channel : s.channels()) {
            kro::read_filelist_segments(channel.rows, channel.sta, channel.chan, kStart, kStart + kHour, s.folder(),
                                        array);
            kro::place_on_series(array, kStart, kHour, kHourSamples, series);
            benchmark::DoNotOptimize(series.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kChannels * kHourSamples);
    state.SetBytesProcessed(state.iterations() * kChannels * kHourSamples * 4);
}
BENCHMARK(BM_ReadStoreOntoSeries)->Args({1, 1})->Args({1, 60})->Unit(benchmark::kMillisecond);

// The blocks alone, without placing them on the series.
// Every channel's blocks are kept until the next pass, as the panes keep
// theirs: each pass reads into fresh memory.
void BM_ReadStoreBlocks(benchmark::State& state) {
    const Layout layout = layout_of(state);
    const Store& s = store(layout);
    const double span = layout.hours * kHour;
    std::vector<kro::KRODataBlockArray> arrays(kChannels);
    for (auto _ : state) {
        for (std::size_t c = 0; c < arrays.size(); ++c) {
            const Channel& channel = s.channels()[c];
            arrays[c].clear();
            kro::read_filelist_segments(channel.rows, channel.sta, channel.chan, kStart, kStart + span, s.folder(),
                                        arrays[c]);
            benchmark::DoNotOptimize(arrays[c].count());
        }
    }
    state.SetItemsProcessed(state.iterations() * kChannels * kHourSamples * layout.hours);
    state.SetBytesProcessed(state.iterations() * kChannels * kHourSamples * layout.hours * 4);
}
BENCHMARK(BM_ReadStoreBlocks)->Args({1, 1})->Args({1, 60})->Args({24, 1})->Unit(benchmark::kMillisecond);

// The bare cost: the sample bytes of the same files read into one buffer.
void BM_BareReadOfTheSameBytes(benchmark::State& state) {
    const Layout layout = layout_of(state);
    const Store& s = store(layout);
    // Each file holds at most the hour; a shorter file stops the read early.
    std::vector<char> buffer(static_cast<std::size_t>(kHourSamples) * 4);
    for (auto _ : state) {
        for (const std::string& path : s.paths()) {
            std::ifstream file(path, std::ios::binary);
            file.seekg(static_cast<std::streamoff>(kro::kStoreHeaderSize));
            file.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * kChannels * kHourSamples * layout.hours);
    state.SetBytesProcessed(state.iterations() * kChannels * kHourSamples * layout.hours * 4);
}
BENCHMARK(BM_BareReadOfTheSameBytes)->Args({1, 1})->Args({1, 60})->Args({24, 1})->Unit(benchmark::kMillisecond);

// The bare cost of holding the bytes as a load holds its blocks: each file
// read into memory of its own, fresh at every pass and kept until the next
// one (the memory is first touched by the read, as a load's is).
void BM_BareReadIntoFreshMemory(benchmark::State& state) {
    const Layout layout = layout_of(state);
    const Store& s = store(layout);
    const std::size_t bytes = static_cast<std::size_t>(kHourSamples / layout.files_per_hour) * 4;
    std::vector<std::unique_ptr<char[]>> kept(s.paths().size());
    for (auto _ : state) {
        for (std::size_t f = 0; f < kept.size(); ++f) {
            kept[f].reset();
            kept[f] = std::make_unique_for_overwrite<char[]>(bytes);
            std::ifstream file(s.paths()[f], std::ios::binary);
            file.seekg(static_cast<std::streamoff>(kro::kStoreHeaderSize));
            file.read(kept[f].get(), static_cast<std::streamsize>(bytes));
            benchmark::DoNotOptimize(kept[f].get());
        }
    }
    state.SetItemsProcessed(state.iterations() * kChannels * kHourSamples * layout.hours);
    state.SetBytesProcessed(state.iterations() * kChannels * kHourSamples * layout.hours * 4);
}
BENCHMARK(BM_BareReadIntoFreshMemory)->Args({1, 1})->Args({1, 60})->Args({24, 1})->Unit(benchmark::kMillisecond);

}  // namespace
