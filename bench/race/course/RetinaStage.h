#pragma once

#include "bench/support/GLWindow.h"
#include "engine/core/render/VLGLStateCache.h"
#include "engine/core/render/VLShaderCache.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/textures/VLTextureCache.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Window.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

// A GL context and a headless director on the retina phone screen of `widthPoints` x 320 points, for the
// course's benchmarks; the textures and programs made on it go with it.
class RetinaStage {
public:
    explicit RetinaStage(benchmark::State& state, float widthPoints = 480) {
        _window = bench::openGLWindow(state, 64, 64);
        if (!_window)
            return;
        VLDirector* director = VLDirector::sharedDirector();
        director->setContentScaleFactor(1);
        director->reshapeProjection({widthPoints, 320});
        director->setContentScaleFactor(2);
    }
    ~RetinaStage() {
        _pool.drain();
        VLTextureCache::purgeSharedTextureCache();
        VLShaderCache::purgeSharedShaderCache();
        VLDirector::purgeSharedDirector();
        _pool.drain();
    }
    RetinaStage(const RetinaStage&) = delete;
    RetinaStage& operator=(const RetinaStage&) = delete;

    bool ready() const { return _window != nullptr; }

private:
    AutoreleasePool _pool;
    std::unique_ptr<platform::Window> _window;
};
