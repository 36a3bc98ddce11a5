/*
 * Checks the harbour map and its tile sheet against each other: the map is read as raw TGA bytes,
 * and each tile number other than 0 must lead to a painted square of the sheet.
 */
#include "tools/assetgen/draw/HarbourTileMap.h"

#include <gtest/gtest.h>

using assetgen::HarbourTileMap;

namespace {

TEST(HarbourTileMapTest, TheMapIsA24BitTgaWhoseRedBytesNameDrawnTiles) {
    const std::vector<std::uint8_t> file = HarbourTileMap::tga();
    ASSERT_EQ(file.size(), 18u + HarbourTileMap::kMapWidth * HarbourTileMap::kMapHeight * 3);
    // In a TGA header, byte 2 is the image type, with 2 for uncompressed true colour. Bytes 12 and
    // 14 are the low halves of the 16-bit width and height, and byte 16 is the bits per pixel.
    EXPECT_EQ(file[2], 2);
    EXPECT_EQ(file[12], HarbourTileMap::kMapWidth);
    EXPECT_EQ(file[14], HarbourTileMap::kMapHeight);
    EXPECT_EQ(file[16], 24);
    const assetgen::PixelCanvas sheet = HarbourTileMap::sheet();
    EXPECT_EQ(sheet.width(), HarbourTileMap::kTile * HarbourTileMap::kTilesPerRow);
    for (std::size_t i = 18; i < file.size(); i += 3) {
        // TGA stores a pixel as blue, green, red, so red is the third byte of each group.
        const int tile = file[i + 2];
        ASSERT_LT(tile, 16);
        if (tile == 0)
            continue;
        // Every tile the map uses has something painted in its square of the sheet.
        const int x0 = (tile % HarbourTileMap::kTilesPerRow) * HarbourTileMap::kTile;
        const int y0 = (tile / HarbourTileMap::kTilesPerRow) * HarbourTileMap::kTile;
        bool painted = false;
        for (int y = y0; y < y0 + HarbourTileMap::kTile && !painted; ++y)
            for (int x = x0; x < x0 + HarbourTileMap::kTile && !painted; ++x)
                painted = sheet.at(x, y).a != 0;
        EXPECT_TRUE(painted) << "tile " << tile;
    }
    EXPECT_EQ(HarbourTileMap::tga(), file) << "deterministic";
}

} // namespace
