// Reading the per-user settings tree and KRO.INI at start-up: the time and
// memory must grow in proportion to the file, however its lines are shaped.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "core/config.hpp"
#include "core/profile_file.hpp"
#include "core/settings_tree.hpp"

namespace {

// A file in the temporary folder, removed when the benchmark ends.
class TempFile {
public:
    TempFile(const std::string& name, const std::string& content)
        : path_((std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()))).string()) {
        std::ofstream(path_, std::ios::binary) << content;
    }
    ~TempFile() { std::filesystem::remove(path_); }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// One key with `n` values.
std::string many_values(int n) {
    std::string text = "KRO settings tree 1\n\n[KRO\\Many]\n";
    for (int i = 0; i < n; ++i) text += "\"value" + std::to_string(i) + "\"=\"" + std::to_string(i) + "\"\n";
    return text;
}

// One key `n` levels deep: a single line of 2n bytes.
std::string deep_key(int n) {
    std::string text = "KRO settings tree 1\n\n[a";
    for (int i = 1; i < n; ++i) text += "\\a";
    return text + "]\n\"x\"=\"1\"\n";
}

void read_settings(benchmark::State& state, const std::string& content) {
    const TempFile file("kro-bench-settings.kro", content);
    for (auto _ : state) {
        kro::SettingsTree tree;
        benchmark::DoNotOptimize(tree.load(file.path()));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(content.size()));
}

void BM_ReadSettingsManyValues(benchmark::State& state) {
    read_settings(state, many_values(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ReadSettingsManyValues)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

void BM_ReadSettingsDeepKey(benchmark::State& state) {
    read_settings(state, deep_key(static_cast<int>(state.range(0))));
}
BENCHMARK(BM_ReadSettingsDeepKey)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

// KRO.INI with `n` folder mappings, read and taken into the start-up settings.
void BM_ReadIniFolderMappings(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::string text = "[DIRSMAP]\n#=" + std::to_string(n) + "\n";
    for (int i = 0; i < n; ++i)
        text += "NAME" + std::to_string(i) + "=/css/" + std::to_string(i) + "\nDIR" + std::to_string(i) + "=/data/\n";
    const TempFile file("kro-bench-KRO.INI", text);
    for (auto _ : state) {
        kro::ProfileFile ini;
        benchmark::DoNotOptimize(ini.load(file.path()));
        benchmark::DoNotOptimize(kro::load_app_settings(ini, kro::CommandLine{}, "kro"));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_ReadIniFolderMappings)->RangeMultiplier(10)->Range(1000, 100000)->Unit(benchmark::kMillisecond);

}  // namespace
