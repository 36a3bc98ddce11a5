/*
 * Checks a tile map layer: where cells lie, how deep they are drawn, how flip flags change a tile,
 * and how edits keep cells, quads and sprites in step. The helpers build small maps as XML text
 * and pass them through the map loader, so the layers are made the way a real map makes them. A
 * tile is drawn from a quad in the layer's atlas, and a sprite for it comes into being when tileAt
 * asks for one. After each edit the tests therefore compare both the quads and the index each
 * sprite holds.
 */
#include "engine/nodes/VLTMXLayer.h"
#include "SpriteTestSupport.h"
#include "VLTMXTestSupport.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTMXTiledMap.h"

#include <algorithm>

using namespace tmxtest;

namespace {

class VLTMXLayerTest : public SpriteTest {
protected:
    // A 16x16 tileset of one tile whose quadrants are red, green (top) and blue, white (bottom), and a map
    // over it; `gids` fills a layer of `width` x `height` cells.
    VLTMXTiledMap* makeMap(const std::vector<std::uint32_t>& gids, int width, int height,
                           bool shell = false) {
        // The image is written first, because a map that is not a shell needs it as soon as it is
        // built.
        writeQuadrants("ts.png", 16, 16);
        const std::string xml = map("<tileset firstgid=\"1\" name=\"t\" tilewidth=\"16\" tileheight=\"16\">"
                                    "<image source=\"ts.png\"/></tileset>" +
                                        layer("layer", width, height, data(gids, "zlib")),
                                    width, height, 16);
        return VLTMXTiledMap::tiledMapWithXML(xml, _dir.root(), shell);
    }

    // A layer of the given orientation without tileset, for geometry alone.
    VLTMXLayer* emptyLayer(const std::string& orientation, int width, int height, int tileWidth,
                           int tileHeight, const std::string& layerBody = "") {
        // The cells are all GID 0, so the layer needs no image. layerBody goes ahead of the data,
        // which is where a test can put its properties.
        const std::string xml =
            "<map orientation=\"" + orientation + "\" width=\"" + std::to_string(width) + "\" height=\"" +
            std::to_string(height) + "\" tilewidth=\"" + std::to_string(tileWidth) + "\" tileheight=\"" +
            std::to_string(tileHeight) + "\">" +
            layer("l", width, height,
                  layerBody + data(std::vector<std::uint32_t>(std::size_t(width * height)))) +
            "</map>";
        VLTMXTiledMap* tiled = VLTMXTiledMap::tiledMapWithXML(xml, _dir.root());
        // A map that fails to load gives a null layer, so the caller can assert on a single
        // pointer.
        return tiled ? tiled->layerNamed("l") : nullptr;
    }

    static std::vector<std::uint32_t> childIndexes(VLTMXLayer* layer) {
        std::vector<std::uint32_t> indexes;
        // The cast relies on the layer having tile sprites as its only children. The result keeps
        // the order of the children, so it also shows how they are sorted.
        for (const RefPtr<VLNode>& child : layer->children())
            indexes.push_back(static_cast<VLSprite*>(child.get())->atlasIndex());
        return indexes;
    }
};

TEST_F(VLTMXLayerTest, TilePositionsFollowTheOrientation) {
    // Rows count downwards while y grows upwards, so orthogonal cell {0,0} is at (10 - 0 - 1) * 16
    // = 144, or 72 at scale 2. Isometric {2,1} gives x = 32 * (10 + 2 - 1 - 1) = 320 and y = 16 *
    // (20 - 2 - 1 - 2) = 240. Hexagonal columns are three quarters of a tile apart, and odd ones
    // sit half a tile lower: 288 - 16 = 272.
    const struct {
        const char* orientation;
        int width, height, tileWidth, tileHeight;
        float scale;
        CGPoint cell, expected;
    } cases[] = {
        {"orthogonal", 10, 10, 16, 16, 1, {0, 0}, {0, 144}},
        {"orthogonal", 10, 10, 16, 16, 1, {3, 9}, {48, 0}},
        {"orthogonal", 10, 10, 16, 16, 2, {0, 0}, {0, 72}},
        {"orthogonal", 10, 10, 16, 16, 2, {3, 9}, {24, 0}},
        {"isometric", 10, 10, 64, 32, 1, {0, 0}, {288, 288}},
        {"isometric", 10, 10, 64, 32, 1, {2, 1}, {320, 240}},
        {"hexagonal", 10, 10, 32, 32, 1, {1, 0}, {24, 272}},
        {"hexagonal", 10, 10, 32, 32, 1, {2, 0}, {48, 288}},
    };
    for (const auto& c : cases) {
        // Set for each case, or the scale 2 of the orthogonal rows would carry over to the
        // isometric ones.
        VLDirector::sharedDirector()->setContentScaleFactor(c.scale);
        VLTMXLayer* layer = emptyLayer(c.orientation, c.width, c.height, c.tileWidth, c.tileHeight);
        ASSERT_TRUE(layer) << c.orientation;
        EXPECT_EQ(layer->positionAt(c.cell), c.expected)
            << c.orientation << " " << c.cell.x << "," << c.cell.y;
    }
}

TEST_F(VLTMXLayerTest, LayerOffsetsMoveTheLayerNode) {
    VLTMXTiledMap* tiled = VLTMXTiledMap::tiledMapWithXML(
        map(layer("l", 2, 2, data({0, 0, 0, 0}), " x=\"2\" y=\"1\""), 2, 2, 16), "");
    ASSERT_TRUE(tiled);
    // The offset is given in tiles: 2 * 16 to the right, and 1 * 16 down, which is negative
    // because y grows upwards.
    EXPECT_EQ(tiled->layerNamed("l")->position(), (CGPoint{32, -16}));
}

TEST_F(VLTMXLayerTest, VertexZIsFixedOrAutomaticByTheLayerProperties) {
    const std::string automatic = "<properties><property name=\"vl_vertexz\" value=\"automatic\"/>"
                                  "<property name=\"vl_alpha_func\" value=\"0.5\"/></properties>";
    VLTMXLayer* ortho = emptyLayer("orthogonal", 10, 10, 16, 16, automatic);
    ASSERT_TRUE(ortho);
    // The properties have no effect on the depth until parseInternalProperties has run; up to then
    // it is 0.
    EXPECT_EQ(ortho->vertexZForPos({3, 0}), 0);
    ortho->parseInternalProperties();
    EXPECT_TRUE(ortho->useAutomaticVertexZ());
    // Orthogonal depth is the row minus the height of the layer: 0 - 10 = -10 for the top row and
    // 9 - 10 = -1 for the bottom one. Lower rows thus come out nearer.
    EXPECT_EQ(ortho->vertexZForPos({3, 0}), -10);
    EXPECT_EQ(ortho->vertexZForPos({3, 9}), -1);

    VLTMXLayer* iso = emptyLayer("isometric", 10, 10, 64, 32, automatic);
    iso->parseInternalProperties();
    // Isometric depth counts along both axes: 2 + 3 - (10 + 10) = -15.
    EXPECT_EQ(iso->vertexZForPos({2, 3}), -15);

    VLTMXLayer* fixed = emptyLayer("orthogonal", 2, 2, 16, 16,
                                   "<properties><property name=\"vl_vertexz\" value=\"-7\"/></properties>");
    fixed->parseInternalProperties();
    EXPECT_FALSE(fixed->useAutomaticVertexZ());
    EXPECT_EQ(fixed->vertexZForPos({1, 1}), -7);
}

TEST_F(VLTMXLayerTest, FlipFlagsTurnAndMirrorTileSprites) {
    // The diagonal flag swaps the axes of the tile. A sprite cannot do that directly, so it is
    // made from a quarter turn and, where needed, a mirror. The turn must go round the middle of
    // the tile, hence the anchor of 0.5 in the rows with D.
    const std::uint32_t H = kVLTMXTileHorizontalFlag, V = kVLTMXTileVerticalFlag, D = kVLTMXTileDiagonalFlag;
    const struct {
        std::uint32_t flags;
        float rotation;
        bool flipX, flipY;
        CGPoint anchor;
    } cases[] = {
        {0, 0, false, false, {0, 0}},
        {H, 0, true, false, {0, 0}},
        {V, 0, false, true, {0, 0}},
        {H | V, 0, true, true, {0, 0}},
        {D, 270, true, false, {0.5f, 0.5f}},
        {D | H, 90, false, false, {0.5f, 0.5f}},
        {D | V, 270, false, false, {0.5f, 0.5f}},
        {D | H | V, 90, true, false, {0.5f, 0.5f}},
    };
    std::vector<std::uint32_t> gids;
    // Flags and GID share one 32 bit value in the map data. tileGIDAt has to take them apart
    // again, giving back 1 and the flags separately.
    for (const auto& c : cases)
        gids.push_back(1 | c.flags);
    VLTMXTiledMap* tiled = makeMap(gids, int(gids.size()), 1);
    ASSERT_TRUE(tiled);
    VLTMXLayer* layer = tiled->layerNamed("layer");
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        VLSprite* tile = layer->tileAt({float(i), 0});
        ASSERT_TRUE(tile) << i;
        EXPECT_EQ(tile->rotation(), c.rotation) << i;
        EXPECT_EQ(tile->flipX(), c.flipX) << i;
        EXPECT_EQ(tile->flipY(), c.flipY) << i;
        EXPECT_EQ(tile->anchorPoint(), c.anchor) << i;
        const CGPoint corner{16.0f * float(i), 0};
        // With the anchor in the middle, the position has to move by half a tile, 8 pixels each
        // way, for the tile to cover the same cell.
        const CGPoint expected = (c.flags & D) ? corner + CGPoint{8, 8} : corner;
        EXPECT_EQ(tile->position(), expected) << i;
        std::uint32_t flags = 0;
        EXPECT_EQ(layer->tileGIDAt({float(i), 0}, &flags), 1u);
        EXPECT_EQ(flags, c.flags);
    }
    // A tile sprite given a GID without flags shows it plainly again.
    layer->setTileGID(2, {7, 0});
    // This cell held the tile with all three flags, so rotation, mirror, anchor and position must
    // all be put back. The corner of cell 7 is 7 * 16 = 112.
    VLSprite* plain = layer->tileAt({7, 0});
    EXPECT_EQ(plain->rotation(), 0);
    EXPECT_FALSE(plain->flipX());
    EXPECT_EQ(plain->anchorPoint(), (CGPoint{0, 0}));
    EXPECT_EQ(plain->position(), (CGPoint{112, 0}));
}

TEST_F(VLTMXLayerTest, FlippedTilesDrawMirroredAndTurned) {
    const std::uint32_t H = kVLTMXTileHorizontalFlag, V = kVLTMXTileVerticalFlag, D = kVLTMXTileDiagonalFlag;
    // No sprite is asked for here, so this covers the flags as they are written into the quads
    // themselves, apart from the sprite properties tested above.
    VLTMXTiledMap* tiled = makeMap({1, 1 | H, 1 | V, 1 | D}, 4, 1);
    ASSERT_TRUE(tiled);
    tiled->visit();
    const std::vector<std::uint8_t> frame = readFrame();
    const Pixel red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255}, white{255, 255, 255, 255};
    // Quadrants top-left, top-right, bottom-left, bottom-right of each tile, as seen on screen.
    const struct {
        Pixel tl, tr, bl, br;
    } expected[] = {
        {red, green, blue, white},
        {green, red, white, blue},
        {blue, white, red, green},
        {red, blue, green, white}, // diagonal: the tile's transpose
    };
    // Tile t covers x from 16 * t to 16 * t + 15, and offsets 4 and 12 hit the middle of its
    // quadrants. The higher y is the upper half.
    for (int t = 0; t < 4; ++t) {
        const int x0 = 16 * t;
        EXPECT_TRUE(near(at(frame, 64, x0 + 4, 12), expected[t].tl, 8)) << "tile " << t << " top-left";
        EXPECT_TRUE(near(at(frame, 64, x0 + 12, 12), expected[t].tr, 8)) << "tile " << t << " top-right";
        EXPECT_TRUE(near(at(frame, 64, x0 + 4, 4), expected[t].bl, 8)) << "tile " << t << " bottom-left";
        EXPECT_TRUE(near(at(frame, 64, x0 + 12, 4), expected[t].br, 8)) << "tile " << t << " bottom-right";
    }
    EXPECT_TRUE(near(at(frame, 64, 4, 30), (Pixel{0, 0, 0, 255}), 8)) << "nothing above the row";
}

TEST_F(VLTMXLayerTest, EditsKeepQuadsAndTileSpritesInCellOrder) {
    // Row 0: tiles in cells 0, 1, 3, 5; a sprite for cell 5 owns quad 3.
    VLTMXTiledMap* tiled = makeMap({1, 1, 0, 1, 0, 1, 0, 0}, 8, 1);
    ASSERT_TRUE(tiled);
    VLTMXLayer* layer = tiled->layerNamed("layer");
    VLTextureAtlas* atlas = layer->textureAtlas();
    // Asking for the sprite before the edits gives the test something that must follow its quad as
    // others come and go below it.
    VLSprite* five = layer->tileAt({5, 0});
    ASSERT_TRUE(five);
    EXPECT_EQ(layer->tileAt({5, 0}), five) << "asked twice, the same sprite";
    EXPECT_EQ(five->atlasIndex(), 3u);
    EXPECT_EQ(layer->tileAt({2, 0}), nullptr) << "an empty cell has no sprite";

    // The steps run in order on one layer, so each row builds on the one before. atlasIndexArray
    // lists the cell of each quad in rising order, and a place in it is the quad's index. Removing
    // cell 1 turns {0, 1, 3, 5} into {0, 3, 5}, which moves cell 5 from index 3 to 2; filling cell
    // 2 moves it back to 3.
    const struct {
        const char* what;
        std::function<void()> edit;
        std::vector<std::uint32_t> atlasIndexArray;
        std::uint32_t fiveIndex;
    } steps[] = {
        {"remove a tile without sprite below",
         [&] {
             layer->removeTileAt({1, 0});
         },
         {0, 3, 5},
         2},
        {"insert into an empty cell below",
         [&] {
             layer->setTileGID(1, {2, 0});
         },
         {0, 2, 3, 5},
         3},
        {"insert above",
         [&] {
             layer->setTileGID(1, {7, 0}, kVLTMXTileVerticalFlag);
         },
         {0, 2, 3, 5, 7},
         3},
        {"replace without sprite",
         [&] {
             // Replacing a tile changes its quad in place, so neither the list nor the index of
             // any sprite may move.
             layer->setTileGID(1, {3, 0}, kVLTMXTileHorizontalFlag);
         },
         {0, 2, 3, 5, 7},
         3},
        {"the same GID and flags again",
         [&] {
             layer->setTileGID(1, {3, 0}, kVLTMXTileHorizontalFlag);
         },
         {0, 2, 3, 5, 7},
         3},
        {"GID 0 removes",
         [&] {
             layer->setTileGID(0, {0, 0});
         },
         {2, 3, 5, 7},
         2},
        {"cells outside the layer are ignored",
         [&] {
             // In a layer 8 wide and 1 high, {8,0} and {0,1} would both come out as cell number 8,
             // one past the end, so the coordinates have to be checked before any lookup.
             layer->setTileGID(1, {8, 0});
             layer->setTileGID(1, {-1, 0});
             layer->removeTileAt({0, 1});
         },
         {2, 3, 5, 7},
         2},
    };
    for (const auto& step : steps) {
        step.edit();
        EXPECT_EQ(layer->atlasIndexArray(), step.atlasIndexArray) << step.what;
        // There must be exactly one quad for each listed cell, or indexes would point at the wrong
        // tile.
        EXPECT_EQ(atlas->totalQuads(), step.atlasIndexArray.size()) << step.what;
        EXPECT_EQ(five->atlasIndex(), step.fiveIndex) << step.what;
    }
    std::uint32_t flags = 0;
    EXPECT_EQ(layer->tileGIDAt({3, 0}, &flags), 1u);
    EXPECT_EQ(flags, kVLTMXTileHorizontalFlag);
    // flags still holds the horizontal flag from the call before, so reading 0 afterwards shows
    // that it is cleared for a cell outside the layer too.
    EXPECT_EQ(layer->tileGIDAt({100, 100}, &flags), 0u);
    EXPECT_EQ(flags, 0u);

    // Removing the tile sprite empties its cell and drops its quad.
    layer->removeChild(five, true);
    // Cell 5 is emptied by way of its sprite: the GID, the list entry and the quad must all go
    // together.
    EXPECT_EQ(layer->tileGIDAt({5, 0}), 0u);
    EXPECT_EQ(layer->atlasIndexArray(), (std::vector<std::uint32_t>{2, 3, 7}));
    EXPECT_EQ(atlas->totalQuads(), 3u);

    // A sprite's tile removed through the layer goes with its quad, and sprites above move down.
    VLSprite* seven = layer->tileAt({7, 0});
    // This reference keeps the sprite alive after the layer lets go of it, so that its parent can
    // still be read.
    RefPtr<VLSprite> two = layer->tileAt({2, 0});
    layer->removeTileAt({2, 0});
    EXPECT_EQ(two->parent(), nullptr);
    // Before the removal the list is {2, 3, 7} with cell 7 at index 2; without cell 2 it moves
    // down to 1. Cell 3 has a quad but no sprite, so cell 7 is the one child left.
    EXPECT_EQ(seven->atlasIndex(), 1u);
    EXPECT_EQ(childIndexes(layer), (std::vector<std::uint32_t>{1}));

    // Children come only from tileAt.
    layer->addChild(VLSprite::spriteWithTexture(layer->texture()), 0, 0);
    // The sprite passed to addChild is refused, so the count stays at one.
    EXPECT_EQ(layer->children().size(), 1u);
}

TEST_F(VLTMXLayerTest, AShellDrawsNothingUntilCompleted) {
    VLTMXTiledMap* tiled = makeMap({1, 0, 1, 1}, 4, 1, true);
    ASSERT_TRUE(tiled);
    VLTMXLayer* layer = tiled->layerNamed("layer");
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), 0u);
    // A shell knows its size before it has any quads: 4 * 16 by 1 * 16.
    EXPECT_EQ(layer->contentSize(), (CGSize{64, 16}));
    // Completing the layer makes one quad for each cell whose GID is not 0, here cells 0, 2 and 3.
    EXPECT_TRUE(layer->initWithTilesetImage(_dir.path("ts.png"), false));
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), 3u);
    EXPECT_EQ(layer->atlasIndexArray(), (std::vector<std::uint32_t>{0, 2, 3}));

    VLTMXTiledMap* empty = makeMap({0, 0, 0, 0}, 4, 1, true);
    VLTMXLayer* emptyLayer = empty->layerNamed("layer");
    // A layer without a single tile also reports false, although its image exists.
    EXPECT_FALSE(emptyLayer->initWithTilesetImage(_dir.path("ts.png"), false));
    // The layer is already complete at this point, so the count below shows that a failed call
    // does not throw away the quads it had.
    EXPECT_FALSE(layer->initWithTilesetImage(_dir.path("absent.png"), false)) << "a missing image fails";
    EXPECT_EQ(layer->textureAtlas()->totalQuads(), 3u) << "and leaves the layer as it was";
}

} // namespace
