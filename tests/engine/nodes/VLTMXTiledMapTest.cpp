/*
 * Builds tile maps from TMX text or from files in the test folder and checks the result: layers as
 * children, the tileset picked for a layer, look-ups by name or GID, and the refusal of broken
 * input. The fixture supplies two tilesets, and map(), layer() and data() wrap them in XML. Images
 * have to be on disk before a map with a filled layer is built, because a missing tileset image
 * makes the whole map null.
 */
#include "engine/nodes/VLTMXTiledMap.h"
#include "SpriteTestSupport.h"
#include "VLTMXTestSupport.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLTMXLayer.h"

using namespace tmxtest;

namespace {

class VLTMXTiledMapTest : public SpriteTest {
protected:
    // Each image is 32 x 32 and so holds 2 x 2 tiles of 16: GIDs 1 to 4 fall on a, 100 to 103 on
    // b. In TMX a GID belongs to the tileset with the highest firstgid not above it. Calling this
    // also writes the two images, so it has to run before the map is built.
    std::string tilesets() {
        writeQuadrants("a.png", 32, 32);
        writeQuadrants("b.png", 32, 32);
        return "<tileset firstgid=\"1\" name=\"a\" tilewidth=\"16\" tileheight=\"16\"><image "
               "source=\"a.png\"/>"
               "</tileset><tileset firstgid=\"100\" name=\"b\" tilewidth=\"16\" tileheight=\"16\">"
               "<image source=\"b.png\"/></tileset>";
    }
};

TEST_F(VLTMXTiledMapTest, OnlyVisibleLayersBecomeChildrenNumberedFromZero) {
    const std::vector<std::uint32_t> cells(4, 1);
    VLTMXTiledMap* tiled = VLTMXTiledMap::tiledMapWithXML(
        map("<properties><property name=\"p\" value=\"v\"/></properties>" + tilesets() +
            layer("one", 2, 2, data(cells)) + layer("two", 2, 2, data(cells), " visible=\"0\"") +
            layer("three", 4, 1, data(cells)) + "<property name=\"dropped\" value=\"1\"/>"),
        _dir.root());
    ASSERT_TRUE(tiled);
    ASSERT_EQ(tiled->children().size(), 2u);
    // Numbers are handed out to the children, not to the layers in the XML: "two" is hidden and
    // takes none, so "three" gets 1 although it comes third.
    EXPECT_EQ(tiled->layerNamed("one")->zOrder(), 0);
    EXPECT_EQ(tiled->layerNamed("one")->tag(), 0);
    EXPECT_EQ(tiled->layerNamed("three")->zOrder(), 1);
    EXPECT_EQ(tiled->layerNamed("three")->tag(), 1);
    EXPECT_EQ(tiled->layerNamed("two"), nullptr);
    EXPECT_EQ(tiled->layerNamed("four"), nullptr);
    // The largest layer per axis: 2 x 2 and 4 x 1 tiles of 16.
    EXPECT_EQ(tiled->contentSize(), (CGSize{64, 32}));
    ASSERT_TRUE(tiled->propertyNamed("p"));
    EXPECT_EQ(tiled->propertyNamed("p")->toString(), "v");
    EXPECT_EQ(tiled->propertyNamed("dropped"), nullptr) << "a property outside any element belongs to none";
}

// Calls tilesetForLayer on a map that is not built yet, so that its three results can be read
// apart: the tileset it returns, the count it leaves in the layer info and the map's preload flag.
TEST_F(VLTMXTiledMapTest, TileCountsPickTheTilesetAndDecidePreloading) {
    // The count adds up the cells at or above each tileset's firstgid: the mixed case has 200 for
    // b plus 250 for a, which is 450. The counts 290 and 300 lie on either side of the point where
    // preloading starts.
    const struct {
        const char* what;
        std::uint32_t highCells, lowCells;
        std::uint32_t expectedCount;
        const char* expectedTileset;
        bool preload;
    } cases[] = {
        {"290 tiles", 0, 290, 290, "a", false},
        {"300 tiles", 0, 300, 300, "a", true},
        {"mixed: later tilesets count twice", 200, 50, 450, "b", true},
        {"all empty", 0, 0, 0, nullptr, false},
    };
    for (const auto& c : cases) {
        // 400 cells fill the 20 x 20 layer. highCells + lowCells must not exceed 400, or the
        // second fill runs past the end; what neither fill touches stays 0, an empty cell.
        std::vector<std::uint32_t> cells(400, 0);
        std::fill_n(cells.begin(), c.highCells, 100u);
        std::fill_n(cells.begin() + c.highCells, c.lowCells, 1u);
        auto info = RefPtr<VLTMXMapInfo>(VLTMXMapInfo::formatWithXML(
            map(tilesets() + layer("l", 20, 20, data(cells, "zlib")), 20, 20), _dir.root()));
        ASSERT_TRUE(info) << c.what;
        auto tiled = RefPtr<VLTMXTiledMap>::make();
        VLTMXTilesetInfo* chosen = tiled->tilesetForLayer(info->layers()[0].get(), info.get());
        EXPECT_EQ(info->layers()[0]->QVnbTiles(), c.expectedCount) << c.what;
        EXPECT_EQ(chosen ? chosen->name() : "none", c.expectedTileset ? c.expectedTileset : "none") << c.what;
        EXPECT_EQ(tiled->QVisPreload(), c.preload) << c.what;
        // The build must also succeed for the all-empty layer, for which no tileset was found.
        ASSERT_TRUE(tiled->buildWithMapInfo(info.get(), false)) << c.what;
        EXPECT_FALSE(info->layers()[0]->ownTiles()) << c.what;
    }
}

TEST_F(VLTMXTiledMapTest, LookUpsFindGroupsAndTileProperties) {
    VLTMXTiledMap* tiled = VLTMXTiledMap::tiledMapWithXML(
        map("<tileset firstgid=\"1\" name=\"a\" tilewidth=\"16\" tileheight=\"16\"><image source=\"a.png\"/>"
            "<tile id=\"4\"><properties><property name=\"Delay\" "
            "value=\"0.25\"/></properties></tile></tileset>"
            "<objectgroup name=\"start\"><object name=\"p1\" x=\"16\" y=\"0\"/></objectgroup>"),
        _dir.root());
    writeQuadrants("a.png", 32, 32);
    ASSERT_TRUE(tiled);
    EXPECT_EQ(tiled->objectGroupNamed("start")->objectNamed("p1")->at("x").toInteger(), 16);
    EXPECT_EQ(tiled->objectGroupNamed("finish"), nullptr);
    // Tile ids count from 0 within their tileset, so id 4 with firstgid 1 is GID 5. GID 4 is tile
    // 3, which carries no properties.
    EXPECT_DOUBLE_EQ(tiled->propertiesForGID(5)->at("Delay").toDouble(), 0.25);
    EXPECT_EQ(tiled->propertiesForGID(4), nullptr);
}

TEST_F(VLTMXTiledMapTest, BadMapsGiveNoMap) {
    writeQuadrants("a.png", 32, 32);
    // One filled cell is enough to make the layer need its tileset's image.
    const std::string missingImage = map(
        "<tileset firstgid=\"1\" name=\"a\" tilewidth=\"16\" tileheight=\"16\"><image source=\"gone.png\"/>"
        "</tileset>" +
        layer("l", 4, 2, data({1, 0, 0, 0, 0, 0, 0, 0})));
    const std::string noImage =
        map("<tileset firstgid=\"1\" name=\"a\" tilewidth=\"16\" tileheight=\"16\"/>" +
            layer("l", 4, 2, data({1, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(VLTMXTiledMap::tiledMapWithXML(missingImage, _dir.root()), nullptr);
    EXPECT_EQ(VLTMXTiledMap::tiledMapWithXML(noImage, _dir.root()), nullptr);
    EXPECT_EQ(VLTMXTiledMap::tiledMapWithXML("<map>", _dir.root()), nullptr);
    EXPECT_EQ(VLTMXTiledMap::tiledMapWithTMXFile(_dir.path("none.tmx")), nullptr);

    // GIDs beyond the tileset's image draw nothing and break nothing.
    VLTMXTiledMap* beyond = VLTMXTiledMap::tiledMapWithXML(
        map("<tileset firstgid=\"1\" name=\"a\" tilewidth=\"16\" tileheight=\"16\"><image source=\"a.png\"/>"
            "</tileset>" +
            layer("l", 4, 2, data({1, 999, 0x1fffffffu, 0, 0, 0, 0, 4}))),
        _dir.root());
    ASSERT_TRUE(beyond);
    // Draws once with the out-of-range GIDs in place. 0x1fffffff is the largest value that leaves
    // clear the three top bits, which TMX uses as flip flags.
    beyond->visit();
    EXPECT_EQ(beyond->layerNamed("l")->tileAt({1, 0})->textureRect(), CGRect{});
    // The eighth cell of a layer 4 wide is (3, 1). It holds GID 4, so tile 3, which in a sheet of
    // two tiles a row is column 1, row 1.
    EXPECT_EQ(beyond->layerNamed("l")->tileAt({3, 1})->textureRect(), (CGRect{{16, 16}, {16, 16}}));
}

// The layout map editors save: the tileset in a file of its own in a sub-folder, naming its image relative
// to itself, and elements the engine skips around the layer it draws.
TEST_F(VLTMXTiledMapTest, AMapWithItsTilesetInASubFolderBuildsWithTheTilesetsImage) {
    writeQuadrants("maps/art/a.png", 32, 32);
    writeText("maps/sets/a.tsx", "<tileset name=\"a\" tilewidth=\"16\" tileheight=\"16\">"
                                 "<image source=\"../art/a.png\"/></tileset>");
    const std::string path = writeText(
        "maps/m.tmx", map("<tileset firstgid=\"1\" source=\"sets/a.tsx\"/>" +
                          layer("l", 4, 2, data({1, 2, 0, 0, 3, 4, 0, 0})) +
                          "<group name=\"g\"><properties><property name=\"p\" value=\"1\"/></properties>" +
                          layer("inside", 4, 2, data(std::vector<std::uint32_t>(8, 1))) +
                          "</group><imagelayer name=\"i\"><image source=\"art/a.png\"/></imagelayer>"));
    VLTMXTiledMap* tiled = VLTMXTiledMap::tiledMapWithTMXFile(path);
    ASSERT_TRUE(tiled);
    // Only "l" becomes a child; the layer inside the group and the image layer add none.
    ASSERT_EQ(tiled->children().size(), 1u);
    VLTMXLayer* l = tiled->layerNamed("l");
    ASSERT_TRUE(l);
    // The path is the folder of a.tsx joined with the image's own source, and the ".." stays in
    // it. Resolving against the folder of m.tmx would give another path.
    EXPECT_EQ(l->tileset()->sourceImage(), _dir.path("maps/sets/../art/a.png"));
    EXPECT_EQ(l->atlasIndexArray().size(), 4u);
    EXPECT_EQ(l->tileset()->imageSize(), (CGSize{32, 32}));
    // The group's property must not end up on the map that encloses it.
    EXPECT_TRUE(tiled->properties().empty());
}

} // namespace
