#include "TileMapTestSupport.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTMXTilesetInfo.h"

using namespace tmxtest;

namespace {

class FastTMXTiledMapTest : public TileMapTest {};

// Visible layers become children numbered from 0 in file order; an invisible one takes no number.
TEST_F(FastTMXTiledMapTest, VisibleLayersAreNumberedAroundAnInvisibleOne) {
    RefPtr<FastTMXTiledMap> tiled = bundleMap("fixtures/tiles/layers.tmx");
    ASSERT_EQ(tiled->children().size(), 2u);
    FastTMXLayer* back = tiled->layerNamed("back");
    FastTMXLayer* front = tiled->layerNamed("layer");
    ASSERT_TRUE(back && front);
    EXPECT_EQ(back->zOrder(), 0);
    EXPECT_EQ(back->tag(), 0);
    EXPECT_EQ(front->zOrder(), 1);
    EXPECT_EQ(front->tag(), 1);
    EXPECT_EQ(tiled->layerNamed("hidden"), nullptr);
    EXPECT_EQ(tiled->contentSize(), (CGSize{48, 32}));
    EXPECT_EQ(tiled->mapSize(), (CGSize{3, 2}));
}

// Two layers on one tileset keep the tile size of the file, on a retina screen as anywhere, and draw the same
// tile alike; a visible layer without any tile finds no tileset and is left out of the drawing.
TEST_F(FastTMXTiledMapTest, LayersSharingATilesetKeepTheirOwnTileSizeAndEmptyOnesAreSkipped) {
    useCourseDevice(platform::DeviceProfile::Kind::Retina);
    writeTileset("sheet.png", 32, 8);
    RefPtr<FastTMXTiledMap> tiled =
        mapFromXML(map(tileset("sheet.png", 32) + layer("a", 2, 1, data({3, 0})) +
                           layer("b", 2, 1, data({3, 1})) + layer("empty", 2, 1, data({0, 0})),
                       2, 1, 32));
    ASSERT_EQ(tiled->children().size(), 3u);
    FastTMXLayer* a = tiled->layerNamed("a");
    FastTMXLayer* b = tiled->layerNamed("b");
    FastTMXLayer* empty = tiled->layerNamed("empty");
    ASSERT_TRUE(a && b && empty);
    EXPECT_EQ(a->mapTileSize(), (CGSize{16, 16}));
    EXPECT_EQ(b->mapTileSize(), (CGSize{16, 16}));
    EXPECT_EQ(a->tileset(), b->tileset());
    EXPECT_EQ(b->tileset()->tileSize(), (CGSize{32, 32})) << "the shared tileset stays as the file gives it";
    EXPECT_EQ(b->tileAt({0, 0}, false)->textureRect(), (CGRect{{32, 0}, {16, 16}}));
    EXPECT_EQ(empty->tileset(), nullptr);

    const std::uint32_t calls = VLDirector::drawCallCount();
    drawOnce(*tiled);
    EXPECT_EQ(VLDirector::drawCallCount() - calls, 2u);
    const std::vector<float> first = texCoords(*a), second = texCoords(*b);
    EXPECT_EQ(std::vector<float>(first.begin(), first.begin() + 8),
              std::vector<float>(second.begin(), second.begin() + 8));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// A file that cannot be read leaves a map of size zero with nothing in it, still usable.
TEST_F(FastTMXTiledMapTest, UnreadableFileGivesAnEmptyMap) {
    platform::Log::setLevel(platform::Log::Level::Off);
    RefPtr<FastTMXTiledMap> tiled = bundleMap("no such map.tmx");
    ASSERT_TRUE(tiled);
    EXPECT_EQ(tiled->mapSize(), (CGSize{0, 0}));
    EXPECT_TRUE(tiled->children().empty());
    EXPECT_EQ(tiled->layerNamed("layer"), nullptr);
    EXPECT_EQ(tiled->propertyNamed("anything"), nullptr);
    drawOnce(*tiled);
}

// The empty shell reads cells and makes tile sprites, with no GL buffers, window or animations.
TEST_F(FastTMXTiledMapTest, EmptyShellIsReadOnly) {
    auto tiled = keep(RefPtr<FastTMXTiledMap>::make());
    tiled->initWithTMXFile("fixtures/tiles/anim.tmx", 1, true);
    FastTMXLayer* l = tiled->layerNamed("layer");
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->isEmptyShell());
    EXPECT_EQ(l->buffers()[0], 0u);
    EXPECT_EQ(l->animationCount(), 0);
    EXPECT_EQ(l->blendFunc().dst, GLenum(GL_ZERO));
    EXPECT_EQ(l->tileGIDAt({1, 0}), 4u);
    VLSprite* sprite = l->tileAt({1, 1}, true);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->textureRect(), (CGRect{{48, 0}, {16, 16}}));
    ASSERT_TRUE(tiled->propertiesForGID(2));
    EXPECT_EQ(tiled->propertiesForGID(2)->at("Next").toInteger(), 3);
    drawOnce(*tiled);
    EXPECT_EQ(l->refillCount(), 0u);
}

} // namespace
