/*
 * Writes small TGA maps and tile sheets, builds a tile map atlas from each pair and checks the
 * quads it makes. A cell's red value names the tile, with 0 meaning empty, and only filled cells
 * get a quad, so tests go from cell to quad through atlasIndexForCell. The later tests cover
 * changing tiles, releasing the map while the quads remain, and input that raises an exception or
 * yields null.
 */
#include "engine/nodes/VLTileMapAtlas.h"

#include "SpriteTestSupport.h"
#include "engine/core/base/VLException.h"
#include "engine/core/textures/VLTextureAtlas.h"

#include <fstream>
#include <vector>

namespace {

class VLTileMapAtlasTest : public SpriteTest {
protected:
    // An uncompressed true-colour TGA whose cells hold the given red values, row 0 at the bottom.
    std::string writeMap(const std::string& name, int width, int height, const std::vector<int>& reds,
                         int depth = 24) {
        // A TGA header is 18 bytes, and type 2 means uncompressed true colour. Width and height
        // are 16-bit little-endian fields of which only the low byte is set here, so both must
        // stay below 256. reds needs at least width * height entries.
        std::vector<std::uint8_t> file(18, 0);
        file[2] = 2;
        file[12] = std::uint8_t(width);
        file[14] = std::uint8_t(height);
        file[16] = std::uint8_t(depth);
        for (int i = 0; i < width * height; ++i) {
            // TGA stores blue first. Blue and green hold values of their own, the cell's index in
            // the case of green, so that a mix-up of channels or cells shows in a test.
            file.push_back(7);                                  // blue
            file.push_back(std::uint8_t(i));                    // green
            file.push_back(std::uint8_t(reds[std::size_t(i)])); // red
            if (depth == 32)
                file.push_back(255);
        }
        const std::string path = _dir.path(name);
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before its path is handed out.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        return path;
    }

    // The cell must be filled: an empty one has index -1, which the cast would turn into a huge
    // subscript.
    static VLTextureAtlas::Quad quad(VLTileMapAtlas* map, int x, int y) {
        return map->textureAtlas()->quads()[std::size_t(map->atlasIndexForCell(x, y))];
    }
};

TEST_F(VLTileMapAtlasTest, NonEmptyCellsBecomeQuadsNumberedColumnsFirst) {
    // Cells (x, y): (0,0)=1 (1,0)=0 (2,0)=2 / (0,1)=3 (1,1)=4 (2,1)=0.
    const std::string map = writeMap("map.tga", 3, 2, {1, 0, 2, 3, 4, 0});
    VLTileMapAtlas* atlas =
        VLTileMapAtlas::tileMapAtlasWithTileFile(writeQuadrants("sheet.png", 64, 32), map, 16, 16);
    ASSERT_TRUE(atlas);
    // Four of the six cells are filled, and the atlas has room for exactly those.
    EXPECT_EQ(atlas->itemsToRender(), 4);
    EXPECT_EQ(atlas->textureAtlas()->capacity(), 4u);
    EXPECT_EQ(atlas->atlasIndexForCell(0, 0), 0);
    EXPECT_EQ(atlas->atlasIndexForCell(0, 1), 1) << "(0, 1) comes before (1, 0)";
    EXPECT_EQ(atlas->atlasIndexForCell(1, 0), -1);
    EXPECT_EQ(atlas->atlasIndexForCell(1, 1), 2);
    EXPECT_EQ(atlas->atlasIndexForCell(2, 0), 3);
    EXPECT_EQ(atlas->contentSize(), (CGSize{48, 32}));
    // Cell (1, 1) of 16-point tiles spans 16 to 32 on both axes.
    const auto q = quad(atlas, 1, 1);
    EXPECT_EQ(q.bl.vertices.x, 16);
    EXPECT_EQ(q.bl.vertices.y, 16);
    EXPECT_EQ(q.tr.vertices.x, 32);
    EXPECT_EQ(q.tr.vertices.y, 32);
    EXPECT_EQ(atlas->tileAt({0, 1}).r, 3);
    // Green was written as the cell's index in the file: y 1 times width 3 plus x 0 is 3.
    EXPECT_EQ(atlas->tileAt({0, 1}).g, 3);
}

TEST_F(VLTileMapAtlasTest, RedValuePicksColumnAndRowWithEdgesHalfATexelIn) {
    // A 128 x 64 sheet of 16-point tiles: 8 a row.
    const std::string map = writeMap("map.tga", 2, 1, {10, 8});
    VLTileMapAtlas* atlas =
        VLTileMapAtlas::tileMapAtlasWithTileFile(writeQuadrants("sheet.png", 128, 64), map, 16, 16);
    ASSERT_TRUE(atlas);
    ASSERT_EQ(atlas->itemsPerRow(), 8u);
    // Red 10 with 8 tiles a row is column 10 % 8 = 2, row 10 / 8 = 1. The column spans texels 32
    // to 48, drawn in to 32.5 and 47.5; over a width of 128 these are 65/256 and 95/256. The inset
    // keeps neighbouring tiles from bleeding in at the edges.
    const auto q = quad(atlas, 0, 0);
    EXPECT_FLOAT_EQ(q.tl.texCoords.u, (2 * 2 * 16 + 1) / 256.0f) << "column 2";
    EXPECT_FLOAT_EQ(q.tr.texCoords.u, q.tl.texCoords.u + 30 / 256.0f);
    EXPECT_FLOAT_EQ(q.tl.texCoords.v, (2 * 1 * 16 + 1) / 128.0f) << "row 1";
    EXPECT_FLOAT_EQ(q.bl.texCoords.v, q.tl.texCoords.v + 30 / 128.0f);

    // A sheet 256 wide has 16 tiles a row, so red 16 wraps round to column 0: its edges are texels
    // 0.5 and 15.5 of 256.
    VLTileMapAtlas* wide = VLTileMapAtlas::tileMapAtlasWithTileFile(writeQuadrants("wide.png", 256, 16),
                                                                    writeMap("one.tga", 1, 1, {16}), 16, 16);
    ASSERT_TRUE(wide);
    EXPECT_FLOAT_EQ(quad(wide, 0, 0).tl.texCoords.u, 1.0f / 512);
    EXPECT_FLOAT_EQ(quad(wide, 0, 0).tr.texCoords.u, 31.0f / 512);
}

TEST_F(VLTileMapAtlasTest, OnlyNonEmptyCellsInsideTheMapChange) {
    VLTileMapAtlas* atlas = VLTileMapAtlas::tileMapAtlasWithTileFile(
        writeQuadrants("sheet.png", 64, 32), writeMap("map.tga", 2, 2, {1, 0, 2, 3}), 16, 16);
    ASSERT_TRUE(atlas);
    atlas->setTile({5, 0, 0}, {1, 0});
    EXPECT_EQ(atlas->tileAt({1, 0}).r, 0) << "an empty cell stays empty";
    EXPECT_EQ(atlas->atlasIndexForCell(1, 0), -1);
    const float before = quad(atlas, 0, 1).tl.texCoords.u;
    // The sheet has four tiles a row, so going from red 2 to red 5 moves from column 2 to column 1
    // and changes u. Red 6 would be column 2 again and leave u as it was.
    atlas->setTile({5, 0, 0}, {0, 1});
    EXPECT_EQ(atlas->tileAt({0, 1}).r, 5);
    EXPECT_NE(quad(atlas, 0, 1).tl.texCoords.u, before);
    atlas->setTile({6, 0, 0}, {5, 9});
    EXPECT_EQ(atlas->tileAt({5, 9}).r, 0) << "outside the map reads empty";
    atlas->releaseMap();
    EXPECT_FALSE(atlas->tgaInfo());
    EXPECT_EQ(atlas->tileAt({0, 0}).r, 0);
    // With the map released there is no cell to change, so the call must do nothing.
    atlas->setTile({1, 0, 0}, {0, 0});
    EXPECT_EQ(atlas->textureAtlas()->totalQuads(), 3u) << "the quads stay";
}

// A map that does not load raises the named exception and builds no node; a loaded map or a sheet that
// cannot be used gives none.
TEST_F(VLTileMapAtlasTest, MapsAndSheetsThatCannotBeUsedAreRefused) {
    const std::string sheet = writeQuadrants("sheet.png", 64, 32);
    // Five bytes are fewer than a TGA header needs.
    std::ofstream(_dir.path("short.tga"), std::ios::binary) << "short";
    for (const char* map : {"missing.tga", "short.tga"}) {
        try {
            (void)VLTileMapAtlas::tileMapAtlasWithTileFile(sheet, _dir.path(map), 16, 16);
            ADD_FAILURE() << map << " raised nothing";
        } catch (const VLException& e) {
            // Name and reason are compared letter for letter, so rewording either one fails here.
            EXPECT_EQ(e.name(), "TileMapAtlasLoadTGA") << map;
            EXPECT_EQ(e.reason(), "TileMapAtas cannot load TGA file") << map;
        }
    }
    EXPECT_FALSE(
        VLTileMapAtlas::tileMapAtlasWithTileFile(sheet, writeMap("rgba.tga", 2, 2, {1, 1, 1, 1}, 32), 16, 16))
        << "four bytes a cell would be read as three";
    // A sheet 64 wide holds 64 / 128 = 0 whole tiles a row, and neither column nor row can be
    // worked out from a row length of zero.
    EXPECT_FALSE(
        VLTileMapAtlas::tileMapAtlasWithTileFile(sheet, writeMap("map.tga", 2, 2, {1, 1, 1, 1}), 128, 16))
        << "no whole tile in a row";
    // Unlike a missing map, a missing sheet gives null and raises nothing.
    EXPECT_FALSE(VLTileMapAtlas::tileMapAtlasWithTileFile(_dir.path("nosheet.png"),
                                                          writeMap("m.tga", 1, 1, {1}), 16, 16));
}

} // namespace
