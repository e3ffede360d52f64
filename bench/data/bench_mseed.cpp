// Decoding MiniSEED as the import does (records to gap-free runs of
// floats), against a bare read of the same bytes from a file, and the
// decoding alone of bytes already in memory. The file
// holds one hour of three channels at 100 samples per second in Steim-2
// records of 4096 bytes, written once into a temporary file.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include <unistd.h>

#include "data/mseed_file.hpp"

namespace {

std::string write_test_file() {
    std::string bytes;
    for (const char* chan : {"HHZ", "HHN", "HHE"}) {
        kro::WaveformSegment run;
        run.network = "XX";
        run.station = "BENCH";
        run.channel = chan;
        run.start = 1623467862.0;
        run.sps = 100.0;
        run.samples.resize(360000);
        // A seismogram-like signal: noise-sized steps so that Steim-2
        // packs as it does on real data.
        for (std::size_t i = 0; i < run.samples.size(); ++i)
            run.samples[i] = std::round(800.0F * std::sin(static_cast<float>(i) * 0.013F) +
                                        40.0F * std::sin(static_cast<float>(i) * 1.7F));
        if (!kro::write_mseed(run, bytes)) throw std::runtime_error("cannot write the test records");
    }
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("kro-bench-mseed-" + std::to_string(::getpid()) + ".mseed"))
                                 .string();
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

const std::string& test_file() {
    static const std::string path = write_test_file();
    static const struct Cleanup {
        ~Cleanup() { std::filesystem::remove(path); }
    } cleanup;
    return path;
}

std::string read_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void BM_MseedBareRead(benchmark::State& state) {
    const std::string& path = test_file();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string content = read_bytes(path);
        benchmark::DoNotOptimize(content.data());
        bytes += content.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_MseedBareRead)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MseedReadAndDecode(benchmark::State& state) {
    const std::string& path = test_file();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string content = read_bytes(path);
        kro::MseedContent decoded;
        if (!kro::read_mseed(content, decoded) || decoded.runs.size() != 3) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(decoded.runs.data());
        bytes += content.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_MseedReadAndDecode)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MseedDecodeInMemory(benchmark::State& state) {
    const std::string content = read_bytes(test_file());
    std::size_t bytes = 0;
    for (auto _ : state) {
        kro::MseedContent decoded;
        if (!kro::read_mseed(content, decoded) || decoded.runs.size() != 3) state.SkipWithError("decoding failed");
        benchmark::DoNotOptimize(decoded.runs.data());
        bytes += content.size();
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_MseedDecodeInMemory)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
