// The CRC-32 that closes every upload body, over 16 MiB: it must run at 300 MB/s or more (Google Benchmark's
// bytes_per_second), so that a body of fifty sessions of a thousand events each is checked in a few
// milliseconds on the analytics queue.
#include "analytics/telemetry/TelemetryUtil.h"

#include <benchmark/benchmark.h>

#include <random>

namespace {

void BM_DataChecksum(benchmark::State& state) {
    TelemetryUtil::Data body(16u << 20);
    std::mt19937 random(1);
    for (std::uint8_t& byte : body)
        byte = static_cast<std::uint8_t>(random());
    for (auto _ : state)
        benchmark::DoNotOptimize(TelemetryUtil::dataChecksum(body));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * body.size()));
}
BENCHMARK(BM_DataChecksum)->Unit(benchmark::kMillisecond);

} // namespace
