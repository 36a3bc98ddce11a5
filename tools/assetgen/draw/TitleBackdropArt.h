#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/DuskScenery.h"
#include "tools/assetgen/draw/PixelCanvas.h"

#include <span>
#include <string_view>

namespace assetgen {

// The title screen's backdrop: a beach at dusk in the splash's palette and pixel size, with palms, a beach
// hut and a jetty on the left and open sea and sky on the right, where the menu goes. Laid out afresh for
// each screen shape, like the splash.
class TitleBackdropArt {
public:
    using Variant = DuskScenery::Variant;

    static std::span<const Variant> variants();

    static constexpr int kMinWidth = 200;
    static constexpr int kMinHeight = 120;

    // The scene at its logical resolution, at least kMinWidth x kMinHeight (std::invalid_argument
    // otherwise). Fully opaque and drawn from the Palette only.
    static PixelCanvas paint(int width, int height);

    // The leftmost column from which the scene holds only sky, water and distant things: where a menu can
    // stand without covering anything that catches the eye.
    static int menuColumn(int width);

    // Writes every variant at the bundle root.
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
