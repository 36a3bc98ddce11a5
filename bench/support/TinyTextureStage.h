#pragma once

#include "bench/support/GLWindow.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTexture2D.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/RefPtr.h"
#include "platform/core/Window.h"
#include "tests/support/TinyTexture.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace bench {

// A GL context (needed to build a batch) and a 4 x 4 texture of one white texel, for the benchmarks whose
// cost is in the geometry; the shared caches are emptied when it goes, after whatever was declared after it.
struct TinyTextureStage {
    std::unique_ptr<platform::Window> window;
    AutoreleasePool pool;
    RefPtr<VLTexture2D> texture;

    // False, with the benchmark skipped, without a GL context or the texture.
    bool open(benchmark::State& state) {
        window = openGLWindow(state, 64, 64);
        if (!window)
            return false;
        texture = makeTinyTexture();
        if (!texture) {
            state.SkipWithError("the texture cannot be made");
            return false;
        }
        return true;
    }

    ~TinyTextureStage() {
        texture.reset();
        pool.drain();
        VLShaderCache::purgeSharedShaderCache();
        VLDirector::purgeSharedDirector();
        pool.drain();
    }
};

} // namespace bench
