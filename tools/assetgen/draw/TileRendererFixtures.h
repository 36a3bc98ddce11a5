#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"
#include "tools/assetgen/draw/TmxWriter.h"

#include <cstdint>

namespace assetgen {

// Small maps for the course's tile renderer and the pixel-built objects, under "fixtures/tiles/", all on
// one tileset "fixtures/tiles/tiles.png" of eight 16-pixel tiles in a row:
//   gid 1     four quadrants of four colours, so that each of the eight flips shows differently;
//   gids 2-3  a loop: 2 shows 0.5 s, then 3 shows 0.25 s, then 2 again;
//   gids 4-6  a chain that ends: 4 (0.5 s), 5 (0.25 s), then 6 for 1 s, after which the cell empties;
//   gids 7-8  a chain that ends for good: 7 (0.5 s), then 8, which has no "Delay".
// The maps:
//   "flips.tmx"   8 x 2: gid 1 under every combination of the flip flags along the bottom row (none, H, V,
//                 HV, D, DH, DV, DHV), and gid 5 with the horizontal flip and the ghost bit at (0, 0);
//   "anim.tmx"    the two chains and the loop, each in two cells;
//   "layers.tmx"  a visible "back", an invisible "hidden" and a visible "layer", in that order;
//   "pixels.tmx"  a pixel object whose pixels are 2 x 3 pixels (not square), layer "layer" 5 x 4 with
//                 every cell filled, over "pixels.png".
class TileRendererFixtures {
public:
    static constexpr int kTile = 16;
    static constexpr int kTiles = 8;
    static constexpr int kPixelWidth = 2;
    static constexpr int kPixelHeight = 3;

    static constexpr std::uint32_t kFlips[8] = {0,          0x80000000, 0x40000000, 0xC0000000,
                                                0x20000000, 0xA0000000, 0x60000000, 0xE0000000};
    static constexpr std::uint32_t kGhost = 0x01000000;

    static PixelCanvas tileset();
    static TmxMap flips();
    static TmxMap anim();
    static TmxMap layers();
    static TmxMap pixels();
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
