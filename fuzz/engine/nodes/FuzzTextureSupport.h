#pragma once

#include "engine/core/textures/VLTextureCache.h"
#include "platform/core/AutoreleasePool.h"
#include "platform/core/Log.h"
#include "platform/core/PngImage.h"
#include "platform/core/Window.h"

#include <cstdint>
#include <cstdlib>
#include <memory>

// For the fuzz targets whose inputs name images: one offscreen GL context for the process's life, quiet
// logs, and a patterned texture under `key` in the cache, so that the names an input is meant to use load
// from memory instead of from wherever an input points.
inline void fuzzOpenWindowWithTexture(const char* key, int width, int height) {
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static std::unique_ptr<platform::Window> window = platform::Window::open({"fuzz", 16, 16});
    platform::Log::setLevel(platform::Log::Level::Off);
    AutoreleasePool pool;
    platform::PngImage image(width, height);
    for (std::size_t i = 0; i < image.pixels.size(); ++i)
        image.pixels[i] = std::uint8_t(i * 37);
    VLTextureCache::sharedTextureCache()->addCGImage(&image, key);
}
