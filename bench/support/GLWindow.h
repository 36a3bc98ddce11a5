#pragma once

#include "engine/core/render/VLGLStateCache.h"
#include "platform/core/Window.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <string>

namespace bench {

// A window of `width` x `height` pixels whose GL context is current, with the engine's GL state cache
// forgotten (what it knew was another context's). Null when there is no GL context: the benchmark is then
// skipped, with the reason.
inline std::unique_ptr<platform::Window> openGLWindow(benchmark::State& state, int width, int height) {
    std::string error;
    auto window = platform::Window::open({"bench", width, height}, &error);
    if (!window) {
        state.SkipWithError(("no GL context: " + error).c_str());
        return nullptr;
    }
    window->makeCurrent();
    vlGLInvalidateStateCache();
    return window;
}

} // namespace bench
