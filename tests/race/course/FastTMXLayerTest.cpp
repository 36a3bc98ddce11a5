#include "TileMapTestSupport.h"
#include "engine/nodes/VLRenderTexture.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTMXTilesetInfo.h"

#include <cmath>
#include <limits>

using namespace tmxtest;

namespace {

constexpr std::uint32_t H = FastTMXLayer::kHorizontalFlag, V = FastTMXLayer::kVerticalFlag,
                        D = FastTMXLayer::kDiagonalFlag, kGhost = FastTMXLayer::kGhostFlag;
// The flips along the bottom row of the flips fixture.
constexpr std::uint32_t kFixtureFlips[8] = {0, H, V, H | V, D, D | H, D | V, D | H | V};

class FastTMXLayerTest : public TileMapTest {
protected:
    // A one-layer map of `width` x `height` cells over an eight-tile sheet of `tile` pixels.
    RefPtr<FastTMXTiledMap> plainMap(int width, int height, int tile, const std::vector<std::uint32_t>& cells,
                                     float limit = 1, const std::string& children = "") {
        writeTileset("sheet.png", tile, 8);
        return mapFromXML(
            map(tileset("sheet.png", tile, "", children) + layer("layer", width, height, data(cells)), width,
                height, tile),
            limit);
    }
};

// The window covers the screen at the scale limit, counted in screen pixels over tile points; zooming in
// shrinks the window drawn, zooming out past the limit does not grow it.
TEST_F(FastTMXLayerTest, WindowCoversTheScreenAtTheScaleLimit) {
    useCourseDevice(platform::DeviceProfile::Kind::Retina); // 960 x 640 pixels, 32-point tiles of 64 pixels
    RefPtr<FastTMXTiledMap> tiled = plainMap(4, 2, 64, std::vector<std::uint32_t>(8, 1), 0.42f);
    FastTMXLayer* l = tiled->layerNamed("layer");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->mapTileSize(), (CGSize{32, 32}));
    EXPECT_EQ(l->screenGridSize(), (CGSize{73, 49}));
    const struct {
        float scale;
        CGSize drawn;
    } zooms[] = {{1.0f, {31, 21}}, {0.3f, {31, 21}}, {0.42f, {73, 49}}, {0.2f, {73, 49}}, {NAN, {73, 49}}};
    for (const auto& zoom : zooms) {
        l->updateScale(zoom.scale);
        EXPECT_EQ(l->zoomGridSize(), zoom.drawn) << zoom.scale;
        EXPECT_EQ(l->screenGridSize(), (CGSize{73, 49})) << zoom.scale;
    }
}

// A desktop-sized window at the race's widest zoom needs more slots than 16-bit indices reach: it is cut
// down to the limit, keeps its shape, and still draws with indices in range.
TEST_F(FastTMXLayerTest, WindowBeyondSixteenBitIndicesIsClamped) {
    director()->setContentScaleFactor(1);
    director()->reshapeProjection({2560, 1440}); // would be 192 x 109 = 20928 slots of 32-point tiles
    std::vector<std::uint32_t> cells(300 * 120, 1);
    testing::internal::CaptureStderr();
    RefPtr<FastTMXTiledMap> tiled = plainMap(300, 120, 32, cells, 0.42f);
    const std::string log = testing::internal::GetCapturedStderr();
    FastTMXLayer* l = tiled->layerNamed("layer");
    ASSERT_TRUE(l);
    const CGSize grid = l->screenGridSize();
    EXPECT_LE(grid.width * grid.height, float(FastTMXLayer::kMaxSlots));
    EXPECT_GT(grid.width * grid.height, 16000);
    EXPECT_NEAR(grid.width / grid.height, 192.0f / 109.0f, 0.05f);
    EXPECT_NE(log.find("more than 16384 slots"), std::string::npos) << log;
    drawOnce(*tiled);
    EXPECT_EQ(l->lastVertexCount(), int(grid.width * grid.height) * 6);
    GLushort highest = 0;
    for (GLushort index : indices(*l))
        highest = std::max(highest, index);
    EXPECT_EQ(highest, GLushort(4 * grid.width * grid.height - 1));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// The flags of a cell: reading, the setters' rules for flips and the ghost bit, and removal.
TEST_F(FastTMXLayerTest, CellValuesKeepFlipsAndGhostByTheSettersRules) {
    RefPtr<FastTMXTiledMap> tiled =
        plainMap(3, 2, 16, {5 | H | kGhost, 3 | V | kGhost, 2 | D | H, 1, 0, 4 | V});
    FastTMXLayer* l = tiled->layerNamed("layer");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->tileGIDAt({0, 0}), 5u);
    EXPECT_EQ(l->tileFlipBitsAt({0, 0}), H);
    EXPECT_TRUE(l->isGhostAt({0, 0}));

    l->setTileGID(7, {1, 0});
    EXPECT_EQ(l->tiles()[1], 7 | V) << "flips stay, the ghost bit goes";
    l->removeTileAt({2, 0});
    EXPECT_EQ(l->tiles()[2], 0u);
    l->setTileGID(0, {2, 1});
    EXPECT_EQ(l->tiles()[5], V) << "gid 0 keeps the flips";
    l->setTileGIDWithFlip(6, {1, 1}, D);
    EXPECT_EQ(l->tiles()[4], 6 | D);
    l->setTileFlipBits(H | V, {0, 0});
    EXPECT_EQ(l->tiles()[0], 5 | H | V) << "new flips replace the old and the ghost bit goes";
    l->setGhostAt({0, 1}, true);
    EXPECT_EQ(l->tiles()[3], 1 | kGhost);
    l->resetGhostAt({0, 1});
    EXPECT_EQ(l->tiles()[3], 1u);
}

// Outside the layer nothing is read and nothing is written, wherever the cell lies.
TEST_F(FastTMXLayerTest, CellsOutsideTheLayerReadEmptyAndIgnoreEdits) {
    RefPtr<FastTMXTiledMap> tiled = plainMap(3, 2, 16, {1 | H, 2, 3, 4, 5, 6 | kGhost});
    FastTMXLayer* l = tiled->layerNamed("layer");
    ASSERT_TRUE(l);
    const std::vector<std::uint32_t> before(l->tiles(), l->tiles() + 6);
    const float inf = std::numeric_limits<float>::infinity();
    const CGPoint outside[] = {{-1, 0},  {3, 0},   {0, 2},   {0, -1},        {-0.5f, 0},
                               {NAN, 0}, {0, NAN}, {inf, 0}, {1e30f, 1e30f}, {-1e30f, 0}};
    for (const CGPoint cell : outside) {
        EXPECT_EQ(l->tileGIDAt(cell), 0u) << cell.x << "," << cell.y;
        EXPECT_EQ(l->tileFlipBitsAt(cell), 0u);
        l->setTileGID(7, cell);
        l->setTileGIDWithFlip(7, cell, V);
        l->setTileFlipBits(D, cell);
        l->setGhostAt(cell, true);
        l->resetGhostAt(cell);
        l->removeTileAt(cell);
    }
    EXPECT_EQ(std::vector<std::uint32_t>(l->tiles(), l->tiles() + 6), before);
}

// Texture coordinates of the eight flips of one tile, from the GL buffer, through both ways of writing it:
// half a texel in from the tile's edges, corners swapped by the flip table.
TEST_F(FastTMXLayerTest, TextureCoordinatesOfTheEightFlipsInBothBufferPaths) {
    // tiles.png is 128 x 16: tile 1's edges, half a texel in.
    const float L = 1 / 256.0f, R = 31 / 256.0f, T = 1 / 32.0f, B = 31 / 32.0f;
    auto corner = [&](const char* c) { return std::pair{c[0] == 'L' ? L : R, c[1] == 'T' ? T : B}; };
    // Bottom-left, bottom-right, top-left, top-right of the slot, for the flips of the fixture's bottom row.
    const char* const expected[8][4] = {
        {"LB", "RB", "LT", "RT"}, // none
        {"RB", "LB", "RT", "LT"}, // H
        {"LT", "RT", "LB", "RB"}, // V
        {"RT", "LT", "RB", "LB"}, // HV
        {"RT", "RB", "LT", "LB"}, // D: the transpose
        {"RB", "RT", "LB", "LT"}, // DH: a quarter turn clockwise
        {"LT", "LB", "RT", "RB"}, // DV: a quarter turn anticlockwise
        {"LB", "LT", "RB", "RT"}, // DHV
    };
    for (bool ignoreMapping : {false, true}) {
        SCOPED_TRACE(ignoreMapping ? "written from memory" : "written through the mapping");
        RefPtr<FastTMXTiledMap> tiled = bundleMap("fixtures/tiles/flips.tmx");
        FastTMXLayer* l = tiled->layerNamed("layer");
        ASSERT_TRUE(l);
        l->setIgnoresMapBuffer(ignoreMapping);
        ASSERT_EQ(l->usesMapBuffer(), !ignoreMapping && VLGLShim::hasMapBuffer());
        drawOnce(*tiled);
        ASSERT_EQ(l->lastVertexCount(), 9 * 6);
        const std::vector<float> uv = texCoords(*l);
        for (int x = 0; x < 8; ++x)
            for (int k = 0; k < 4; ++k) {
                const auto [u, v] = corner(expected[x][k]);
                EXPECT_FLOAT_EQ(uv[std::size_t(x * 8 + 2 * k)], u) << "flip " << x << " corner " << k;
                EXPECT_FLOAT_EQ(uv[std::size_t(x * 8 + 2 * k + 1)], v) << "flip " << x << " corner " << k;
            }
        // The ghost cell (gid 5, flipped) draws as any other, in the window's second row.
        const auto ghostSlot = std::size_t(l->screenGridSize().width);
        EXPECT_FLOAT_EQ(uv[ghostSlot * 8], 159 / 256.0f);
        EXPECT_FLOAT_EQ(uv[ghostSlot * 8 + 2], 129 / 256.0f);
        const std::vector<GLushort> drawn = indices(*l);
        const std::vector<GLushort> firstCell{0, 1, 2, 3, 2, 1};
        EXPECT_EQ(std::vector<GLushort>(drawn.begin(), drawn.begin() + 6), firstCell);
        EXPECT_EQ(drawn[48], GLushort(4 * ghostSlot));
    }
}

// On the tablet the inset is a whole texel of its art.
TEST_F(FastTMXLayerTest, TabletInsetIsAWholeTexel) {
    useCourseDevice(platform::DeviceProfile::Kind::Tablet);
    RefPtr<FastTMXTiledMap> tiled = bundleMap("fixtures/tiles/flips.tmx");
    FastTMXLayer* l = tiled->layerNamed("layer");
    ASSERT_TRUE(l);
    drawOnce(*tiled);
    const std::vector<float> uv = texCoords(*l);
    EXPECT_FLOAT_EQ(uv[0], 2 / 256.0f);
    EXPECT_FLOAT_EQ(uv[2], 30 / 256.0f);
    EXPECT_FLOAT_EQ(uv[1], 30 / 32.0f);
}

// What the eight flips look like: each cell of the fixture's bottom row against the tile of the image turned
// as map files mean it (swap the axes first for the diagonal, then mirror).
TEST_F(FastTMXLayerTest, FlippedTilesShowTheirTileTurnedAsMapFilesMeanIt) {
    const auto sheet = platform::PngImage::read(
        VLFileUtils::sharedFileUtils()->fullPathForFilename("fixtures/tiles/tiles.png"));
    ASSERT_TRUE(sheet);
    RefPtr<FastTMXTiledMap> tiled = bundleMap("fixtures/tiles/flips.tmx");
    auto target = RefPtr<VLRenderTexture>(VLRenderTexture::renderTextureWithWidth(128, 32));
    ASSERT_TRUE(target);
    target->beginWithClear(0, 0, 0, 0);
    tiled->visit();
    target->end();
    const auto frame = target->newCGImage();
    ASSERT_TRUE(frame);
    for (int cell = 0; cell < 8; ++cell) {
        const std::uint32_t flags = kFixtureFlips[cell];
        int wrong = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Undo the mirrors, then the swap.
                int ix = flags & H ? 15 - x : x, iy = flags & V ? 15 - y : y;
                if (flags & D)
                    std::swap(ix, iy);
                // The fixture's bottom row is the frame's lower half.
                const std::uint8_t* got = frame->pixel(cell * 16 + x, 16 + y);
                const std::uint8_t* want = sheet->pixel(ix, iy);
                wrong += std::memcmp(got, want, 3) != 0;
            }
        EXPECT_EQ(wrong, 0) << "cell " << cell;
    }
}

// The loop 2 -> 3 -> 2 (0.5 s and 0.25 s) runs on the clock alone; the chain 4 -> 5 -> 6 plays from where it
// is placed and empties its cell once 6 has shown its own second; 7 -> 8, whose end has no delay, keeps 8.
TEST_F(FastTMXLayerTest, AnimatedTilesFollowTheirChains) {
    RefPtr<FastTMXTiledMap> tiled = bundleMap("fixtures/tiles/anim.tmx");
    FastTMXLayer* l = tiled->layerNamed("layer");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->animationCount(), 5); // 2, 3, 4, 5 and 7 have a next frame
    const FastTMXAnimRule* loop = l->animRuleFor(2);
    ASSERT_TRUE(loop);
    EXPECT_DOUBLE_EQ(loop->cycleTime, 0.75);
    EXPECT_EQ(loop->last, 0u);
    EXPECT_EQ(l->animRuleFor(4)->last, 6u);
    EXPECT_DOUBLE_EQ(l->animRuleFor(4)->cycleTime, 0.75);

    l->update(1.0f);
    EXPECT_EQ(l->frameForGID(2, {0, 0}), 2u);
    const double validUntil = l->animCacheFor(2)->validUntil; // packed: read, not bound
    EXPECT_DOUBLE_EQ(validUntil, 1.25);

    // Placed at clock 1: 4 until 1.5, 5 until 1.75, then 6 for a second; 7 until 1.5, then 8 for good.
    l->setTileGID(4, {1, 0});
    l->setTileGID(7, {2, 0});
    const struct {
        float step;
        std::uint32_t chain, kept; // chain 0: the cell has emptied itself
    } steps[] = {{0.25f, 4, 7}, {0.4f, 5, 8}, {0.5f, 6, 8}, {0.55f, 6, 8}, {0.1f, 0, 8}, {5.0f, 0, 8}};
    for (const auto& s : steps) {
        l->update(s.step);
        SCOPED_TRACE(l->animClock());
        const std::uint32_t shown = l->tileGIDAt({1, 0}) != 0 ? l->frameForGID(4, {1, 0}) : 0;
        EXPECT_EQ(shown, s.chain);
        EXPECT_EQ(l->tileGIDAt({1, 0}), s.chain == 0 ? 0u : 4u);
        EXPECT_EQ(l->frameForGID(7, {2, 0}), s.kept);
    }
}

// The frame cache belongs to the gid: a second cell placed later restarts the chain for both, and both draw
// the same texture coordinates.
TEST_F(FastTMXLayerTest, CellsOfOneGidShowOneFrame) {
    RefPtr<FastTMXTiledMap> tiled = bundleMap("fixtures/tiles/anim.tmx");
    FastTMXLayer* l = tiled->layerNamed("layer");
    ASSERT_TRUE(l);
    l->setTileGID(4, {1, 0});
    l->update(0.6f);
    drawOnce(*tiled);
    l->setTileGID(4, {1, 1});
    drawOnce(*tiled);
    const std::vector<float> uv = texCoords(*l);
    const auto width = std::size_t(l->screenGridSize().width);
    // Map row 0 is the window's second row, map row 1 its first.
    const std::vector<float> top(uv.begin() + std::ptrdiff_t((width + 1) * 8),
                                 uv.begin() + std::ptrdiff_t((width + 2) * 8));
    const std::vector<float> bottom(uv.begin() + 8, uv.begin() + 16);
    EXPECT_EQ(top, bottom);
    EXPECT_EQ(l->frameForGID(4, {1, 0}), 4u);
}

// The window is refilled only on a new base cell, a changed cell or an expired frame.
TEST_F(FastTMXLayerTest, RefillsOnlyWhenSomethingChanged) {
    RefPtr<FastTMXTiledMap> tiled = bundleMap("fixtures/tiles/flips.tmx");
    FastTMXLayer* l = tiled->layerNamed("layer");
    ASSERT_TRUE(l);
    const struct {
        const char* what;
        std::function<void()> change;
        std::uint64_t refills;
    } cases[] = {
        {"first frame", [] {}, 1},
        {"nothing", [] {}, 1},
        {"less than a cell",
         [&] {
             tiled->setPosition({-10, 0});
         },
         1},
        {"a whole cell",
         [&] {
             tiled->setPosition({-17, 0});
         },
         2},
        {"a cell edited",
         [&] {
             l->setTileGID(2, {3, 1});
         },
         3},
        {"the ghost bit",
         [&] {
             l->setGhostAt({3, 1}, true);
         },
         3},
        {"the clock, without animations", [&] { l->update(5); }, 3},
    };
    for (const auto& c : cases) {
        c.change();
        drawOnce(*tiled);
        EXPECT_EQ(l->refillCount(), c.refills) << c.what;
    }
    EXPECT_EQ(l->lastBaseTile(), (CGPoint{1, 0}));
}

// A cell whose gid is 0 after an edit, or beyond the tileset, is not drawn.
TEST_F(FastTMXLayerTest, EmptiedCellsAndGidsBeyondTheTilesetAreNotDrawn) {
    RefPtr<FastTMXTiledMap> tiled = plainMap(3, 1, 16, {1 | V, 999, 2});
    FastTMXLayer* l = tiled->layerNamed("layer");
    ASSERT_TRUE(l);
    EXPECT_EQ(l->maxGID(), 8u);
    drawOnce(*tiled);
    EXPECT_EQ(l->lastVertexCount(), 12);
    l->setTileGID(0, {0, 0});
    drawOnce(*tiled);
    EXPECT_EQ(l->lastVertexCount(), 6);
}

// Tile sprites: the cell's tile in points (also on retina screens), anchored at its corner, turned by its
// flags; empty cells give none.
TEST_F(FastTMXLayerTest, TileSpritesCarryTheCellsTileAndFlips) {
    useCourseDevice(platform::DeviceProfile::Kind::Retina);
    RefPtr<FastTMXTiledMap> tiled =
        plainMap(4, 2, 32, {1, 2 | H | D, 3 | V | D, 4 | H | V | D, 0, 5 | D, 6 | H, 7});
    FastTMXLayer* l = tiled->layerNamed("layer");
    ASSERT_TRUE(l);
    const struct {
        CGPoint cell;
        float rotation;
        bool flipX, flipY;
    } cases[] = {{{1, 0}, 90, false, false},
                 {{2, 0}, 270, false, false},
                 {{3, 0}, 90, false, true},
                 {{1, 1}, 0, false, false},
                 {{2, 1}, 0, true, false}};
    for (const auto& c : cases) {
        VLSprite* sprite = l->tileAt(c.cell, false);
        ASSERT_TRUE(sprite);
        EXPECT_EQ(sprite->rotation(), c.rotation) << c.cell.x << "," << c.cell.y;
        EXPECT_EQ(sprite->flipX(), c.flipX) << c.cell.x << "," << c.cell.y;
        EXPECT_EQ(sprite->flipY(), c.flipY) << c.cell.x << "," << c.cell.y;
        EXPECT_EQ(sprite->position(), (CGPoint{16 * c.cell.x, 16 * c.cell.y}));
        EXPECT_EQ(sprite->anchorPoint(), (CGPoint{0, 0}));
    }
    EXPECT_EQ(l->tileAt({0, 1}, false), nullptr);
    // Converted: row 0 from the bottom is the map's last row.
    EXPECT_EQ(l->tileAt({3, 0}, true)->textureRect(), (CGRect{{96, 0}, {16, 16}}));
    EXPECT_EQ(l->getSpriteForGid(0), nullptr);
    EXPECT_EQ(l->getSpriteForGid(3)->textureRect(), (CGRect{{32, 0}, {16, 16}}));

    // A sprite put in place of a cell (counted from the bottom) stands at its centre, in points, and
    // empties the cell.
    VLSprite* placed = l->getSpriteForGid(8);
    l->setTile(placed, {1, 0});
    EXPECT_EQ(placed->position(), (CGPoint{24, 8}));
    EXPECT_EQ(l->tileGIDAt({1, 1}), 0u);
    EXPECT_EQ(placed->parent(), l);
    // Colours handed down keep to the layer, whatever its cascade says.
    l->setCascadeColorEnabled(true);
    l->updateDisplayedColor({10, 20, 30});
    EXPECT_EQ(l->color(), (vlColor3B{10, 20, 30}));
}

// Every way a tileset can hold no whole tile, or start beyond any cell, leaves the layer drawing nothing:
// no division by zero, no negative count turned unsigned, no table for four billion gids.
TEST_F(FastTMXLayerTest, TilesetsWithoutWholeTilesDrawNothing) {
    writeTileset("small.png", 8, 1);
    writeTileset("sheet.png", 16, 8);
    const struct {
        const char* what;
        std::string tileset;
        std::uint32_t cell;
        std::uint32_t minGID, maxGID;
    } cases[] = {
        {"tile width and spacing of 0",
         "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"0\" tileheight=\"0\"><image "
         "source=\"sheet.png\"/></tileset>",
         1, 1, 0},
        {"an image smaller than a tile", tileset("small.png", 16), 1, 1, 0},
        {"first gid 0",
         "<tileset firstgid=\"0\" name=\"t\" tilewidth=\"16\" tileheight=\"16\"><image "
         "source=\"sheet.png\"/></tileset>",
         1, 0, 7},
        {"first gid near 2^32",
         "<tileset firstgid=\"4294967290\" name=\"t\" tilewidth=\"16\" tileheight=\"16\"><image "
         "source=\"sheet.png\"/></tileset>",
         1, 1, 0},
        {"a missing image", tileset("nowhere.png", 16), 1, 1, 0},
    };
    platform::Log::setLevel(platform::Log::Level::Off);
    for (const auto& c : cases) {
        RefPtr<FastTMXTiledMap> tiled =
            mapFromXML(map(c.tileset + layer("layer", 2, 1, data({c.cell, 2})), 2, 1));
        FastTMXLayer* l = tiled->layerNamed("layer");
        ASSERT_TRUE(l) << c.what;
        EXPECT_EQ(l->minGID(), c.minGID) << c.what;
        EXPECT_EQ(l->maxGID(), c.maxGID) << c.what;
        const std::uint32_t calls = VLDirector::drawCallCount();
        drawOnce(*tiled);
        if (c.minGID > c.maxGID) {
            EXPECT_EQ(VLDirector::drawCallCount(), calls) << c.what;
        }
        EXPECT_EQ(l->tileGIDAt({0, 0}), c.cell) << c.what;
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// Chains that leave the tileset, loop without coming back, or have no usable delay do not animate; the
// walks end however the properties are written.
TEST_F(FastTMXLayerTest, BrokenChainsAndUnusableDelaysDoNotAnimate) {
    const std::string frames = frame(0, "50", "0.5")  // gid 1 -> beyond the eight tiles
                               + frame(1, "4", "0.5") // gid 2 -> 4 -> 3 -> 4: a loop that skips 2
                               + frame(2, "4", "0.5") + frame(3, "3", "0.5") + frame(4, "7", "-1") // gid 5
                               + frame(5, "7", "nan") + frame(6, "8", "0") // gids 6, 7
                               + frame(7, "-3", "0.5");                    // gid 8
    testing::internal::CaptureStderr();
    RefPtr<FastTMXTiledMap> tiled = plainMap(8, 1, 16, {1, 2, 3, 4, 5, 6, 7, 8}, 1, frames);
    const std::string log = testing::internal::GetCapturedStderr();
    FastTMXLayer* l = tiled->layerNamed("layer");
    ASSERT_TRUE(l);
    for (std::uint32_t gid : {1u, 2u, 5u, 6u, 7u, 8u}) {
        EXPECT_EQ(l->animRuleFor(gid)->next, 0u) << gid;
        EXPECT_EQ(l->animRuleFor(gid)->last, gid) << gid;
    }
    // 3 and 4 loop between themselves.
    EXPECT_EQ(l->animRuleFor(3)->last, 0u);
    EXPECT_DOUBLE_EQ(l->animRuleFor(4)->cycleTime, 1.0);
    EXPECT_EQ(l->animationCount(), 2);
    EXPECT_NE(log.find("3 tiles have a \"Next\" chain"), std::string::npos) << log;
    EXPECT_NE(log.find("3 tiles have a \"Delay\""), std::string::npos) << log;
    l->update(10);
    drawOnce(*tiled);
    EXPECT_EQ(l->lastVertexCount(), 8 * 6);
}

// A gid with "Delay" alone empties its cells once the clock, which runs for the map's animations, passes it.
TEST_F(FastTMXLayerTest, DelayAloneEmptiesItsCellsOnceTheClockPassesIt) {
    RefPtr<FastTMXTiledMap> tiled = plainMap(
        3, 1, 16, {1, 3, 3}, 1, frame(0, "2", "0.5") + frame(1, "1", "0.5") + frame(2, nullptr, "2"));
    FastTMXLayer* l = tiled->layerNamed("layer");
    ASSERT_TRUE(l);
    drawOnce(*tiled);
    EXPECT_EQ(l->lastVertexCount(), 18);
    l->update(2.5f);
    drawOnce(*tiled);
    EXPECT_EQ(l->tileGIDAt({1, 0}), 0u);
    EXPECT_EQ(l->tileGIDAt({2, 0}), 0u);
    drawOnce(*tiled);
    EXPECT_EQ(l->lastVertexCount(), 6);
}

} // namespace
