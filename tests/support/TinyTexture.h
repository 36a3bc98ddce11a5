#pragma once

#include "engine/core/textures/VLTexture2D.h"
#include "platform/core/RefPtr.h"

#include <cstdint>

// A 4x4 texture, one white texel and the rest clear: enough for benchmarks whose cost is in the geometry.
// Null when the texture cannot be made, so that the caller can skip.
inline RefPtr<VLTexture2D> makeTinyTexture() {
    const std::uint8_t pixels[4 * 4 * 4] = {255, 255, 255, 255};
    auto texture = RefPtr<VLTexture2D>::make();
    if (!texture->initWithData(pixels, kVLTexture2DZozazFormat_RGBA8888, 4, 4, {4, 4}))
        return nullptr;
    return texture;
}
