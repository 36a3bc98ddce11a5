#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/DuskScenery.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <span>
#include <string_view>

namespace assetgen {

// The loading screen's art: a harbour at dusk, a speedboat cutting across it and the game's title. The scene
// is painted at a small logical size and enlarged by whole factors, and it is laid out afresh for each
// logical width, so every screen shape gets the full scene instead of a stretched one.
class SplashArt {
public:
    using Variant = DuskScenery::Variant;

    static std::span<const Variant> variants();

    static constexpr int kMinWidth = 200;
    static constexpr int kMinHeight = 120;

    // The scene at its logical resolution, at least kMinWidth x kMinHeight (std::invalid_argument otherwise).
    // Fully opaque and drawn from the Palette only.
    static PixelCanvas paint(int width, int height);

    // Writes every variant at the bundle root.
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
