// The generator's share of the build for the game's audio: synthesising all 48 effects, and one tune
// rendered and encoded to Ogg Vorbis, reported per second of music. Together they say how long the bundle's
// audio takes to draw.
#include "tools/assetgen/draw/GameMusic.h"
#include "tools/assetgen/draw/GameSounds.h"
#include "tools/assetgen/draw/OggWriter.h"

#include <benchmark/benchmark.h>

namespace {

void BM_SynthesiseEveryEffect(benchmark::State& state) {
    for (auto _ : state)
        for (const assetgen::GameSounds::Effect& effect : assetgen::GameSounds::effects())
            benchmark::DoNotOptimize(effect.make());
}
BENCHMARK(BM_SynthesiseEveryEffect)->Unit(benchmark::kMillisecond);

void BM_RenderTune(benchmark::State& state) {
    const assetgen::GameMusic::Tune& tune = assetgen::GameMusic::tunes().front();
    for (auto _ : state)
        benchmark::DoNotOptimize(assetgen::GameMusic::render(tune));
    state.counters["music_s"] = benchmark::Counter(assetgen::GameMusic::lengthInSeconds(tune),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_RenderTune)->Unit(benchmark::kMillisecond);

void BM_EncodeTune(benchmark::State& state) {
    const assetgen::GameMusic::Tune& tune = assetgen::GameMusic::tunes().front();
    const auto samples = assetgen::GameMusic::render(tune);
    for (auto _ : state)
        benchmark::DoNotOptimize(assetgen::OggWriter::encode(samples, 2, assetgen::GameMusic::kRate));
    state.counters["music_s"] = benchmark::Counter(assetgen::GameMusic::lengthInSeconds(tune),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_EncodeTune)->Unit(benchmark::kMillisecond);

} // namespace
