// What the crash reporter costs: a live report of the calling thread with its frames named (under 20 ms),
// the symbol table that enabling builds from every loaded image (under 150 ms), and the part of it that
// the game's own binary brings, read from its file and sorted.
#include "analytics/crashasync/crash_async_image_list.h"
#include "analytics/telemetry/crash/TelemetryCrashReporter.h"

#include "platform/core/Log.h"

#include <benchmark/benchmark.h>
#include <climits>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void BM_GenerateLiveReport(benchmark::State& state) {
    platform::Log::setLevel(platform::Log::Level::Off);
    const auto reporter = RefPtr<TelemetryCrashReporter>::make(
        "bench.crash", "1", TelemetryCrashReporterConfig(0, CRASH_SYMBOL_STRATEGY_ALL));
    // The image list is read once per process, on the first report.
    reporter->generateLiveReportAndReturnError();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::optional<TelemetryCrashReporting::Data> report =
            reporter->generateLiveReportAndReturnError();
        if (!report) {
            state.SkipWithError("no live report");
            break;
        }
        bytes = report->size();
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_GenerateLiveReport)->Unit(benchmark::kMillisecond);

void BM_LoadLoadedImagesWithSymbols(benchmark::State& state) {
    platform::Log::setLevel(platform::Log::Level::Off);
    std::size_t symbols = 0;
    for (auto _ : state) {
        crash_async_image_list images;
        images.loadLoadedImages(true);
        symbols = images.symbolCount();
    }
    state.counters["symbols"] = static_cast<double>(symbols);
}
BENCHMARK(BM_LoadLoadedImagesWithSymbols)->Unit(benchmark::kMillisecond);

// The game's binary beside this benchmark, as the build lays them out.
std::vector<std::uint8_t> gameBinary() {
    char self[PATH_MAX] = {};
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    std::string path(self, length > 0 ? static_cast<std::size_t>(length) : 0);
    path = path.substr(0, path.rfind('/') + 1) + "wakeloop";
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void BM_GameBinarySymbolTable(benchmark::State& state) {
    const std::vector<std::uint8_t> file = gameBinary();
    if (file.empty()) {
        state.SkipWithError("the wakeloop binary is not beside the benchmark");
        return;
    }
    std::size_t symbols = 0;
    for (auto _ : state) {
        crash_elf_symbols read;
        crash_elf_read_symbols(file, 0, &read);
        crash_async_image_list images;
        images.addSymbols(read);
        symbols = images.symbolCount();
    }
    state.counters["symbols"] = static_cast<double>(symbols);
}
BENCHMARK(BM_GameBinarySymbolTable)->Unit(benchmark::kMillisecond);

} // namespace
