// The course's per-frame work without GL: the height queries every boat and the computer pilots make, and
// the camera's step with its strip rebuilds and running bounces.
#include "race/course/TerrainStrip.h"
#include "race/surface/CourseSurface.h"
#include "race/surface/TrackData.h"

#include <benchmark/benchmark.h>

namespace {

// Track 3 on a phone: the longest lap, with the widest segments to walk.
CourseSurface bigWaves() {
    TrackData track;
    track.buildTrack(3);
    CourseSurface surface;
    surface.generateHillKeyPoints(track, 480);
    return surface;
}

// 10^5 height queries spread over one lap; the time per query is the item rate's inverse.
void BM_HeightAtXOverALap(benchmark::State& state) {
    const CourseSurface surface = bigWaves();
    constexpr int kQueries = 100000;
    const float step = surface.lenght() / kQueries;
    for (auto _ : state) {
        float sum = 0;
        for (int i = 0; i < kQueries; ++i)
            sum += surface.getHeightAtX(static_cast<float>(i) * step);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kQueries);
}
BENCHMARK(BM_HeightAtXOverALap);

// One frame of the camera at race speed on the 4-inch screen zoomed out to 0.42: the window moves, the strip
// is rebuilt when a key point enters or leaves it, and twenty bounces run.
void BM_CameraFrameWithTwentyBounces(benchmark::State& state) {
    const CourseSurface surface = bigWaves();
    TerrainStrip strip;
    strip.attach(&surface, 256);
    constexpr float kScale = 0.42f, kShift = 568 / 4, kScreen = 568, kSpeed = 9;
    float x = 0;
    auto frame = [&] {
        strip.resetHillVertices(x - kShift / kScale - 20, x + (kScreen - kShift) / kScale + 20);
        strip.updateForces();
        x += kSpeed;
        if (x > 2 * surface.lenght())
            x = 0, strip.reset();
    };
    frame();
    int frames = 0;
    for (auto _ : state) {
        // Twenty boats land across the window, again as soon as their bounces (32 frames) are over.
        if (frames++ % 32 == 0)
            for (int boat = 0; boat < 20; ++boat)
                strip.bounceAtX(x - 300 + 70 * static_cast<float>(boat), 40);
        frame();
        benchmark::DoNotOptimize(strip.hillVertices().data());
    }
}
BENCHMARK(BM_CameraFrameWithTwentyBounces);

} // namespace
