// The texture atlas's per-frame work at the size of a busy tile layer: 10,000 quads rewritten in client
// memory, uploaded by orphaning the vertex buffer, and drawn with one indexed call, on the real GL driver
// (an offscreen window on Mesa's software renderer in CI). glFinish ends each frame so that the driver's
// work is counted, not only its queueing. The figure is quads per millisecond.
#include "bench/support/GLWindow.h"
#include "engine/core/render/VLGLProgram.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/textures/VLTexture2D.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Window.h"
#include "tests/support/TinyTexture.h"

#include <benchmark/benchmark.h>
#include <chrono>

namespace {

constexpr unsigned kQuads = 10000;

void BM_TextureAtlasUploadAndDraw(benchmark::State& state) {
    auto window = bench::openGLWindow(state, 256, 256);
    if (!window)
        return;
    // As in the game's frame loop: the driver's per-draw buffers come back from the heap, not the system.
    platform::FrameLoop::keepFreedMemory();
    {
        AutoreleasePool pool;
        auto texture = makeTinyTexture();
        if (!texture) {
            state.SkipWithError("the texture cannot be made");
            return;
        }
        RefPtr<VLTextureAtlas> atlas = VLTextureAtlas::textureAtlasWithTexture(texture.get(), kQuads);
        VLGLProgram* program =
            VLShaderCache::sharedShaderCache()->programForKey(kVLShader_PositionTextureColor);
        glViewport(0, 0, 256, 256);
        vlGLBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

        const vlColor4B colour{255, 255, 255, 128};
        float phase = 0;
        const auto start = std::chrono::steady_clock::now();
        for (auto _ : state) {
            // Small quads in a 100 x 100 grid over clip space, each frame slightly moved.
            VLTextureAtlas::Quad* quads = atlas->quads();
            phase += 0.001f;
            for (unsigned i = 0; i < kQuads; ++i) {
                const float x = -1 + 0.02f * static_cast<float>(i % 100) + phase;
                const float y = -1 + 0.02f * static_cast<float>(i / 100);
                quads[i].tl = {{x, y + 0.015f, 0}, colour, {0, 0}};
                quads[i].bl = {{x, y, 0}, colour, {0, 1}};
                quads[i].tr = {{x + 0.015f, y + 0.015f, 0}, colour, {1, 0}};
                quads[i].br = {{x + 0.015f, y, 0}, colour, {1, 1}};
            }
            atlas->increaseTotalQuadsWith(kQuads - atlas->totalQuads());
            glClear(GL_COLOR_BUFFER_BIT);
            program->use();
            program->setUniformsForBuiltins();
            atlas->drawQuads();
            glFinish();
        }
        const double elapsedMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kQuads);
        state.counters["quads_per_ms"] = static_cast<double>(state.iterations()) * kQuads / elapsedMs;
        atlas.reset();
        texture.reset();
        pool.drain();
        VLShaderCache::purgeSharedShaderCache();
    }
    vlGLInvalidateStateCache();
}
BENCHMARK(BM_TextureAtlasUploadAndDraw)->Unit(benchmark::kMillisecond);

} // namespace
