#pragma once

#include "tools/assetgen/BundleWriter.h"
#include "tools/assetgen/PixelCanvas.h"

#include <cstdint>
#include <vector>

namespace assetgen {

// A small harbour for the tile-map atlas: a sheet of 16 x 16 tiles, eight to a row (water, sand, pier,
// rocks, a buoy, hills, a lighthouse, clouds and stars), and a 24-bit TGA map whose red bytes pick them
// (0 leaves the sky open).
class HarbourTileMap {
public:
    static constexpr int kTile = 16;
    static constexpr int kTilesPerRow = 8;
    static constexpr int kMapWidth = 30;
    static constexpr int kMapHeight = 20;

    // Tile numbers, as the map's red bytes.
    enum Tile : std::uint8_t {
        kEmpty = 0,
        kDeepWater = 1,
        kGlintWater = 2,
        kSurface = 3,
        kSand = 4,
        kShore = 5,
        kPlank = 6,
        kPost = 7,
        kRock = 8,
        kBuoy = 9,
        kHill = 10,
        kHillTop = 11,
        kTower = 12,
        kLamp = 13,
        kCloud = 14,
        kStar = 15,
    };

    static PixelCanvas sheet();
    // The cells, row 0 at the bottom, x along each row.
    static std::vector<std::uint8_t> cells();
    // An uncompressed true-colour TGA of the cells, rows stored bottom-up.
    static std::vector<std::uint8_t> tga();

    // "tilemap/harbour.tga", "tilemap/harbour_tiles.png" and its "-hd" double.
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
