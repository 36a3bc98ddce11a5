// One frame of grid effects on the real GL driver: the mesh update of a continuous and of a tiled effect at
// the sizes the transitions use, and a whole frame of a node drawn through its grid (into the grid's
// texture, then the mesh).
#include "bench/support/GLWindow.h"
#include "engine/actions/VLFadeOutTRTiles.h"
#include "engine/actions/VLRipple3D.h"
#include "engine/actions/VLWaves3D.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/scene/VLNode.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Window.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace {

// Each benchmark declares this before its pool, node and effect. Locals are destroyed in reverse
// order, so those go first and the shared director and caches are purged after them.
struct GLFixture {
    std::unique_ptr<platform::Window> window;
    bool open(benchmark::State& state) {
        window = bench::openGLWindow(state, 480, 320);
        if (!window)
            return false;
        VLDirector::sharedDirector()->reshapeProjection({480, 320});
        return true;
    }
    // The body runs before the window member is destroyed, so the purges come while the window
    // still exists. It also runs when open() failed.
    ~GLFixture() {
        VLDirector::purgeSharedDirector();
        VLShaderCache::purgeSharedShaderCache();
        vlGLInvalidateStateCache();
    }
};

template <class Effect>
void runUpdates(benchmark::State& state, Effect* effect, int points) {
    float t = 0;
    for (auto _ : state) {
        effect->update(t);
        // Progress climbs from 0 in steps of 0.01 and restarts once it has reached 1, so the runs
        // cover the whole effect; the last value may pass 1 by less than a step.
        t = t >= 1 ? 0 : t + 0.01f;
    }
    state.SetItemsProcessed(std::int64_t(state.iterations()) * points);
}

void BM_Ripple3DUpdate(benchmark::State& state) {
    GLFixture gl;
    if (!gl.open(state))
        return;
    AutoreleasePool pool;
    auto node = RefPtr<VLNode>::make();
    auto ripple = RefPtr<VLRipple3D>::make(1, CGSize{32, 24}, CGPoint{240, 160}, 240.0f, 4, 40);
    ripple->startWithTarget(node.get());
    // A continuous mesh shares its corners between cells: 32 x 24 cells have 33 x 25 = 825 points.
    runUpdates(state, ripple.get(), 33 * 25);
}
BENCHMARK(BM_Ripple3DUpdate);

void BM_FadeOutTilesUpdate(benchmark::State& state) {
    GLFixture gl;
    if (!gl.open(state))
        return;
    AutoreleasePool pool;
    auto node = RefPtr<VLNode>::make();
    auto fade = RefPtr<VLFadeOutTRTiles>::make(1, CGSize{18, 12});
    fade->startWithTarget(node.get());
    // Tiles are counted whole here, 18 x 12 = 216, so the item rates of the two update benchmarks
    // are in different units.
    runUpdates(state, fade.get(), 18 * 12);
}
BENCHMARK(BM_FadeOutTilesUpdate);

void BM_GridFrame(benchmark::State& state) {
    GLFixture gl;
    if (!gl.open(state))
        return;
    AutoreleasePool pool;
    auto node = RefPtr<VLNode>::make();
    auto waves = RefPtr<VLWaves3D>::make(1, CGSize{15, 10}, 4, 20);
    waves->startWithTarget(node.get());
    float t = 0;
    for (auto _ : state) {
        waves->update(t);
        node->visit();
        // Waits for GL to finish the frame, so that its drawing is timed and not only its
        // queueing.
        glFinish();
        t = t >= 1 ? 0 : t + 0.01f;
    }
}
BENCHMARK(BM_GridFrame)->Unit(benchmark::kMicrosecond);

} // namespace
