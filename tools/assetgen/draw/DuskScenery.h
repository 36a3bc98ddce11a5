#pragma once

#include "tools/assetgen/draw/PixelCanvas.h"

#include <cstdint>
#include <string_view>

namespace assetgen {

// What the full-screen pictures share, so that the splash and the title screen show one evening: the
// dusk sky, the low sun cut by haze, the sea with its ripples and the sun's path on the water.
class DuskScenery {
public:
    // A full-screen picture as written to the bundle.
    struct Variant {
        std::string_view file;
        int width; // logical size the scene is painted at
        int height;
        int scale; // nearest-neighbour factor to the file's size
    };

    // Sets `c` on the pixels of `mask` that the Bayer pattern picks at `level`: a dithered, see-through
    // paint that stays on the palette.
    static void stipple(PixelCanvas& scene, const PixelCanvas& mask, Color c, double level);
    // The sky from night at the top to gold at the horizon, in broad dithered bands.
    static void paintSky(PixelCanvas& scene, int horizon);
    // The sun sitting on the horizon with its halo, cut by bands of haze that thicken towards the water.
    static void paintSun(PixelCanvas& scene, int horizon, int sunX, int sunR);
    // The sea below the horizon: darker with depth, ripples longer and sparser nearer the viewer.
    static void paintWater(PixelCanvas& scene, int horizon, std::uint32_t seed);
    // The sun's broken reflection, narrowing and fading towards the viewer.
    static void paintSunPath(PixelCanvas& scene, int horizon, int sunX, int sunR, std::uint32_t seed);
};

} // namespace assetgen
