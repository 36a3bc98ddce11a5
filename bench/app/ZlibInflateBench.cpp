// Inflating stored ghosts: a ghost-sized stream, and streams of zeros whose output is a thousand times
// their size, at growing sizes. The time per output byte must stay flat as the output grows (the output
// buffer grows geometrically), and 16 MiB of zeros from 16 KiB must inflate well within a frame budget's
// worth of milliseconds (under 50 ms).
#include "app/settings/NSDataZip.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>

namespace {

// 64 KiB of recorded positions: a boat's x and y as floats, drifting a little each frame.
NSDataZip::Data ghostSamples() {
    NSDataZip::Data out(64 << 10);
    float x = 0, y = 146;
    for (std::size_t i = 0; i + 8 <= out.size(); i += 8) {
        x += 6.5f + 0.25f * std::sin(static_cast<float>(i) * 0.01f);
        y = 146 + 20 * std::sin(static_cast<float>(i) * 0.003f);
        std::memcpy(&out[i], &x, 4);
        std::memcpy(&out[i + 4], &y, 4);
    }
    return out;
}

void BM_InflateGhost(benchmark::State& state) {
    const NSDataZip::Data samples = ghostSamples();
    const NSDataZip::Data packed = *NSDataZip::zlibDeflate(samples);
    for (auto _ : state)
        benchmark::DoNotOptimize(NSDataZip::zlibInflate(packed));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * samples.size()));
}
BENCHMARK(BM_InflateGhost)->Unit(benchmark::kMicrosecond);

// The argument is the output in MiB; 16 MiB of zeros deflate to about 16 KiB.
void BM_InflateZeros(benchmark::State& state) {
    const NSDataZip::Data zeros(static_cast<std::size_t>(state.range(0)) << 20, 0);
    const NSDataZip::Data packed = *NSDataZip::zlibDeflate(zeros);
    for (auto _ : state)
        benchmark::DoNotOptimize(NSDataZip::zlibInflate(packed));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * zeros.size()));
    state.counters["packed_KiB"] = static_cast<double>(packed.size()) / 1024;
}
BENCHMARK(BM_InflateZeros)->Arg(1)->Arg(4)->Arg(16)->Unit(benchmark::kMillisecond);

} // namespace
