// The per-frame CPU work of the drawing nodes: a motion streak's update (fading, compaction and the newest
// segment's edges) with its head moving every frame, and the shop's in-place edit of a draw node's bars
// followed by its upload and draw. A GL context is needed to build the nodes and for the draw.
#include "bench/support/GLWindow.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/nodes/VLDrawNode.h"
#include "engine/nodes/VLMotionStreak.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Window.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>

namespace {

void tearDown(AutoreleasePool& pool) {
    pool.drain();
    VLShaderCache::purgeSharedShaderCache();
    VLDirector::purgeSharedDirector();
    pool.drain();
}

void BM_MotionStreakUpdate(benchmark::State& state) {
    auto window = bench::openGLWindow(state, 64, 64);
    if (!window)
        return;
    AutoreleasePool pool;
    {
        RefPtr<VLMotionStreak> streak = VLMotionStreak::streakWithFade(static_cast<float>(state.range(0)), -1,
                                                                       12, {255, 255, 255}, nullptr);
        float t = 0;
        for (auto _ : state) {
            t += 1.0f / 60;
            streak->setPosition({240 + std::sin(t) * 200, 160 + std::sin(2 * t) * 120});
            streak->update(1.0f / 60);
            benchmark::DoNotOptimize(streak->vertices().data());
        }
        streak->cleanup();
    }
    tearDown(pool);
}
BENCHMARK(BM_MotionStreakUpdate)->Arg(1)->Arg(4);

void BM_DrawNodeEditInPlaceAndDraw(benchmark::State& state) {
    auto window = bench::openGLWindow(state, 64, 64);
    if (!window)
        return;
    AutoreleasePool pool;
    {
        RefPtr<VLDrawNode> node = VLDrawNode::node();
        const auto bars = static_cast<int>(state.range(0));
        for (int i = 0; i < bars; ++i) {
            const float y = static_cast<float>(i % 60);
            const CGPoint corners[] = {{0, y}, {40, y}, {40, y + 0.8f}, {0, y + 0.8f}};
            node->drawPolyWithVerts(corners, 4, {0.2f, 0.8f, 0.3f, 1}, 0, {0, 0, 0, 0});
        }
        float t = 0;
        for (auto _ : state) {
            t += 1.0f / 60;
            const float grow = std::sin(t);
            for (VLDrawNode::Vertex& v : node->QVbuffer())
                if (v.vertices.x > 20)
                    v.vertices.x = 40 + grow;
            node->QVdirty();
            node->draw();
        }
        glFinish();
        state.SetItemsProcessed(state.iterations() * bars);
    }
    tearDown(pool);
}
BENCHMARK(BM_DrawNodeEditInPlaceAndDraw)->Arg(3)->Arg(100);

} // namespace
