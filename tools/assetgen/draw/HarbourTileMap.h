#pragma once

#include "tools/assetgen/draw/BundleWriter.h"
#include "tools/assetgen/draw/PixelCanvas.h"
#include "tools/assetgen/draw/TmxWriter.h"

#include <cstdint>
#include <vector>

namespace assetgen {

// A small harbour for the tile-map atlas: a sheet of 16 x 16 tiles, eight to a row (water, sand, pier,
// rocks, a buoy, hills, a lighthouse, clouds and stars), and a 24-bit TGA map whose red bytes pick them
// (0 leaves the sky open).
//
// The same harbour is also a TMX map laid out as map editors save them: its tileset is a file of its own
// in a sub-folder whose image is named relative to that file, the stars sit in a layer group with
// properties, and an image layer lies behind everything. The engine reads the harbour layer, the tileset
// and the marks; the group and the image layer are what it skips.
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

    // The TMX harbour, at 16-pixel tiles (scale 1) or 32 (scale 2, the "-hd" files).
    static TmxMap map(int scale);
    static TmxMap::Tileset tileset(int scale);

    // "tilemap/harbour.tga", "tilemap/harbour_tiles.png" and its "-hd" double, "tilemap/harbour.tmx" with
    // "tilemap/sets/harbour.tsx", and their "-hd" doubles.
    static void write(BundleWriter& bundle);
};

} // namespace assetgen
