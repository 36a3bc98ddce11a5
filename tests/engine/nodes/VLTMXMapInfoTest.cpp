/*
 * Feeds small TMX documents, built as strings or written to a temporary directory, through the map
 * parser and checks the objects, property tables and log lines that come out. A test usually
 * builds its XML with the tmxtest helpers, hands it to one of the two static loaders and inspects
 * the returned map; a null result means the whole map was refused. Damaged or oversized layers are
 * held to a milder rule: the map loads and names them in unreadLayers(). The shared fixture
 * brackets each test with a count of live objects, so a loading path that leaks fails even when
 * its values are right.
 */
#include "engine/nodes/VLTMXMapInfo.h"
#include "TempDir.h"
#include "VLTMXTestSupport.h"
#include "engine/core/files/VLFileUtils.h"
#include "platform/core/AutoreleasePool.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

using namespace tmxtest;

namespace {

// Supplies the temporary directory, the autorelease pool and the object balance check. The tests
// don't release the raw pointers the loaders return; the balance holds only if draining the pool
// brings those maps down along with their layers, tilesets and groups.
class VLTMXMapInfoTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Touching the shared instance before counting keeps whatever it creates on first use
        // inside the baseline. Counted afterwards, it could show up as a leak in whichever test
        // happened to run first.
        VLFileUtils::sharedFileUtils();
        _liveAtStart = Ref::liveObjectCount();
    }
    void TearDown() override {
        // The drain has to come before the comparison, since maps still held by the pool are live
        // objects and would be counted as leaks.
        _pool.drain();
        EXPECT_EQ(Ref::liveObjectCount(), _liveAtStart) << "objects leaked or freed twice";
    }

    // Creates parent directories first, so a name such as "maps/sets/t.tsx" works, and returns the
    // full path to load. Writing the same name again replaces the earlier contents, which the
    // loops over cases rely on.
    std::string write(const std::string& name, const std::string& text) {
        const std::string path = _dir.path(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        // The stream is a temporary, so it is flushed and closed at the end of this statement and
        // the file is complete before a loader opens it. Binary mode keeps newlines as given.
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // Turns a layer without a tile array into an empty vector. That stays distinguishable from a
    // layer that was zero-filled after a fault, which gives eight zeros for a 4 by 2 layer.
    static std::vector<std::uint32_t> cells(const VLTMXLayerInfo& layer) {
        return layer.sharedTiles() ? *layer.sharedTiles() : std::vector<std::uint32_t>{};
    }

    AutoreleasePool _pool;
    long _liveAtStart = 0;
    TempDir _dir;
};

TEST_F(VLTMXMapInfoTest, OrientationNamesMapToTheirCodesAndAnythingElseToOrthogonal) {
    // The match is exact and case-sensitive: "Isometric" falls back to 0 just as "staggered" does,
    // while "isometric" gives 2.
    const struct {
        const char* name;
        int expected;
    } cases[] = {{"orthogonal", 0}, {"hexagonal", 1}, {"isometric", 2}, {"staggered", 0}, {"Isometric", 0}};
    for (const auto& c : cases) {
        VLTMXMapInfo* info = VLTMXMapInfo::formatWithXML(map("", 4, 2, 16, c.name), "");
        ASSERT_TRUE(info) << c.name;
        EXPECT_EQ(info->orientation(), c.expected) << c.name;
        EXPECT_EQ(info->mapSize(), (CGSize{4, 2}));
        EXPECT_EQ(info->tileSize(), (CGSize{16, 16}));
    }
    // With no orientation attribute at all the result is the same 0, and the missing tile sizes do
    // not stop the map from loading.
    VLTMXMapInfo* none = VLTMXMapInfo::formatWithXML("<map width=\"1\" height=\"1\"/>", "");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->orientation(), 0);
}

TEST_F(VLTMXMapInfoTest, LayerAttributesReadAsTheFileMeansThem) {
    // Each row adds attributes to the same 4 by 2 layer. Only "0" hides it here, so the text
    // "false" leaves it visible. Opacity is scaled to 255 and truncated: 0.5 gives 127.5, stored
    // as 127. The x and y offsets stay in tiles and are not multiplied by the tile size of 16.
    const struct {
        const char* extra;
        bool visible;
        int opacity;
        CGPoint offset;
    } cases[] = {
        {"", true, 255, {0, 0}},
        {" visible=\"0\"", false, 255, {0, 0}},
        {" visible=\"false\"", true, 255, {0, 0}},
        {" opacity=\"0.5\"", true, 127, {0, 0}},
        // Out-of-range opacities saturate instead of wrapping through an undefined conversion.
        {" opacity=\"3\"", true, 255, {0, 0}},
        {" opacity=\"-1\"", true, 0, {0, 0}},
        {" x=\"2\" y=\"-3\"", true, 255, {2, -3}},
    };
    for (const auto& c : cases) {
        // Eight cells match the declared 4 by 2 size; another count would make this a damaged
        // layer.
        VLTMXMapInfo* info = VLTMXMapInfo::formatWithXML(
            map(layer("a", 4, 2, data(std::vector<std::uint32_t>(8)), c.extra)), "");
        ASSERT_TRUE(info) << c.extra;
        ASSERT_EQ(info->layers().size(), 1u);
        const VLTMXLayerInfo& l = *info->layers()[0];
        EXPECT_EQ(l.visible(), c.visible) << c.extra;
        EXPECT_EQ(l.opacity(), c.opacity) << c.extra;
        EXPECT_EQ(l.offset(), c.offset) << c.extra;
        EXPECT_EQ(l.layerSize(), (CGSize{4, 2}));
        // A minimum above the maximum is an empty range, which is what a layer holding nothing but
        // zero cells reports after parsing.
        EXPECT_EQ(l.minGID(), 100000u);
        EXPECT_EQ(l.maxGID(), 0u);
        EXPECT_TRUE(l.ownTiles());
    }
}

TEST_F(VLTMXMapInfoTest, TileDataDecodesAlikeUnderEveryCompressionFlipBitsIncluded) {
    // The top three bits carry the flip flags and the lower 29 the GID, so 0xe0000005 is tile 5
    // with all three set and 0x1fffffff is the largest plain GID. The parser has to hand the words
    // on unmasked, or the flips would be lost before drawing.
    const std::vector<std::uint32_t> gids = {1,           0x80000002u, 0x40000003u, 0x20000004u,
                                             0xe0000005u, 0,           7,           0x1fffffffu};
    for (const char* compression : {"", "zlib", "gzip"}) {
        VLTMXMapInfo* info = VLTMXMapInfo::formatWithXML(map(layer("a", 4, 2, data(gids, compression))), "");
        ASSERT_TRUE(info) << compression;
        EXPECT_EQ(cells(*info->layers()[0]), gids) << compression;
        // Checked besides the cells, because a layer can be reported as unread without the map
        // failing.
        EXPECT_EQ(info->unreadLayers(), std::vector<std::string>()) << compression;
    }
}

TEST_F(VLTMXMapInfoTest, EachDataElementKeepsItsOwnCompression) {
    // A compressed layer followed by plain ones: flags carried over would inflate the plain text.
    const std::vector<std::uint32_t> a = {1, 2, 3, 4, 5, 6, 7, 8}, b = {8, 7, 6, 5, 4, 3, 2, 1};
    // The order matters in both directions: plain text after zlib shows the flag is cleared, and
    // gzip after plain text shows it is set again. The plain layer counts down, so cells taken
    // from a neighbour would not compare equal.
    VLTMXMapInfo* info =
        VLTMXMapInfo::formatWithXML(map(layer("z", 4, 2, data(a, "zlib")) + layer("p", 4, 2, data(b)) +
                                        layer("g", 4, 2, data(a, "gzip"))),
                                    "");
    ASSERT_TRUE(info);
    ASSERT_EQ(info->layers().size(), 3u);
    EXPECT_EQ(cells(*info->layers()[0]), a);
    EXPECT_EQ(cells(*info->layers()[1]), b);
    EXPECT_EQ(cells(*info->layers()[2]), a);
}

// A tile data fault is confined to its layer. The layer keeps its place in the list and its
// declared size with all cells zero, so the indexes of later layers do not shift, and its name
// goes to unreadLayers().
TEST_F(VLTMXMapInfoTest, DamagedTileDataLeavesThatLayerEmptyAndTheRestIntact) {
    const std::vector<std::uint32_t> good = {1, 2, 3, 4, 5, 6, 7, 8};
    // 4096 cells inflate to 16384 bytes, whereas a 4 by 2 layer needs 8 cells of 4 bytes, or 32.
    // The stream itself is valid zlib, so it is the size that has to be noticed.
    std::vector<std::uint32_t> big(4096, 9);
    const std::string bomb = "<data encoding=\"base64\" compression=\"zlib\">" +
                             base64(deflate(littleEndian(big), 15)) + "</data>";
    // A layer with no data element has nothing that could not be read: it is simply empty.
    const struct {
        const char* what;
        std::string body;
        bool unread = true;
    } cases[] = {
        {"too short", data({1, 2, 3})},
        {"too long", data(std::vector<std::uint32_t>(9, 1))},
        {"inflates past the layer", bomb},
        {"not inflatable", "<data encoding=\"base64\" compression=\"zlib\">AAAAAAAA</data>"},
        {"unknown compression",
         "<data encoding=\"base64\" compression=\"zstd\">" + base64(littleEndian(good)) + "</data>"},
        {"csv", "<data encoding=\"csv\">1,2,3,4,5,6,7,8</data>"},
        {"xml tiles", "<data><tile gid=\"1\"/></data>"},
        {"no data", "", false},
        {"empty text", "<data encoding=\"base64\"></data>"},
    };
    for (const auto& c : cases) {
        // The good layer follows the bad one, so it also shows that state left by the failed
        // decode does not spill into the next layer.
        VLTMXMapInfo* info = VLTMXMapInfo::formatWithXML(
            map(layer("bad", 4, 2, c.body) + layer("good", 4, 2, data(good))), "");
        ASSERT_TRUE(info) << c.what;
        ASSERT_EQ(info->layers().size(), 2u) << c.what;
        // Comparing with eight zeros also rules out a missing array, which cells() would return as
        // an empty vector, and a partly filled one such as 1, 2, 3 followed by zeros.
        EXPECT_EQ(cells(*info->layers()[0]), std::vector<std::uint32_t>(8, 0)) << c.what;
        EXPECT_EQ(cells(*info->layers()[1]), good) << c.what;
        EXPECT_EQ(info->unreadLayers(),
                  c.unread ? std::vector<std::string>{"bad"} : std::vector<std::string>())
            << c.what;
    }
}

TEST_F(VLTMXMapInfoTest, AHugeDeclaredLayerIsRefusedWithoutAllocatingIt) {
    // 100000 by 100000 is ten billion cells, too many for a 32-bit count, and would take 40 GB at
    // four bytes each. The size comes from the attributes alone, so it must be judged before the
    // array is allocated.
    VLTMXMapInfo* info =
        VLTMXMapInfo::formatWithXML(map(layer("huge", 100000, 100000, data({1}, "zlib"))), "");
    ASSERT_TRUE(info);
    // Unlike a damaged layer of reasonable size, this one loses its dimensions as well. A size of
    // zero agrees with the null tile array, so code looping over the declared size does not index
    // into nothing.
    EXPECT_EQ(info->layers()[0]->layerSize(), (CGSize{0, 0}));
    EXPECT_EQ(info->layers()[0]->tiles(), nullptr);
    EXPECT_EQ(info->unreadLayers(), std::vector<std::string>{"huge"});
}

TEST_F(VLTMXMapInfoTest, MalformedOrHostileXMLFailsAsAWhole) {
    // These inputs give a null map, not a partial one. The entity case would expand to only 40
    // characters, four times ten, so its refusal cannot depend on the expanded size.
    const struct {
        const char* what;
        std::string xml;
    } cases[] = {
        {"empty", ""},
        {"unclosed", "<map width=\"1\" height=\"1\"><layer name=\"a\">"},
        {"garbage", "\x01\x02not xml at all"},
        {"mismatched", "<map><layer></map></layer>"},
        {"entity bomb",
         "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>"
         "<map><property name=\"p\" value=\"&b;\"/></map>"},
        {"external entity",
         "<?xml version=\"1.0\"?><!DOCTYPE m [<!ENTITY x SYSTEM \"/etc/passwd\">]><map>&x;</map>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VLTMXMapInfo::formatWithXML(c.xml, ""), nullptr) << c.what;
    // A file that cannot be found ends in the same null result as bad XML, so callers have one
    // failure to test for.
    EXPECT_EQ(VLTMXMapInfo::formatWithTMXFile(_dir.path("missing.tmx")), nullptr);
}

// A file of another kind saved under a map's name (an error page from a download, a tileset) is well-formed
// XML: read as a map it would be an empty one that loaded fine. It is refused like any malformed map.
TEST_F(VLTMXMapInfoTest, AFileWhoseRootIsNotAMapIsRefusedNamingIt) {
    // The root name is compared exactly, which is why "MAP" is refused too. The third field is the
    // root as the log has to quote it.
    const struct {
        const char* what;
        std::string xml;
        const char* root;
    } cases[] = {
        {"error page",
         "<!DOCTYPE html>\n<html><head><title>404 Not Found</title></head>"
         "<body><h1>Not Found</h1></body></html>",
         "<html>"},
        {"tileset",
         "<tileset name=\"s\" tilewidth=\"16\" tileheight=\"16\"><image source=\"s.png\"/></tileset>",
         "<tileset>"},
        {"map in capitals", "<MAP width=\"2\" height=\"2\"/>", "<MAP>"},
    };
    for (const auto& c : cases) {
        // Every case reuses one file name, so the path in the log is the same and only the quoted
        // root differs.
        const std::string path = write("sunset1.tmx", c.xml);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(VLTMXMapInfo::formatWithTMXFile(path), nullptr) << c.what;
        EXPECT_EQ(VLTMXMapInfo::formatWithXML(c.xml, ""), nullptr) << c.what;
        const std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(log.find("TMX " + path + ": " + c.root + " is not a map"), std::string::npos) << log;
        // Two loads, one from the file and one from the string, must log one line each. A second
        // message from a later stage would raise the count.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 2) << log;
    }
}

// What a parser reads before a fault looks like a whole map: a course built from it would miss everything
// after the cut and nobody would know. A map cut anywhere is refused instead, naming the file.
TEST_F(VLTMXMapInfoTest, AMapCutShortIsRefusedRatherThanHandedOnInPart) {
    // The document holds a tileset, two layers and an object group, so a cut can fall inside or
    // between elements of different kinds.
    const std::string tileset = "<tileset firstgid=\"1\" name=\"s\" tilewidth=\"16\" tileheight=\"16\">"
                                "<image source=\"s.png\"/></tileset>";
    const std::string ground = layer("ground", 4, 2, data({1, 1, 1, 1, 1, 1, 1, 1}, "zlib"));
    const std::string whole =
        map(tileset + ground + layer("layer", 4, 2, data({0, 9, 0, 9, 2, 2, 2, 2}, "zlib")) +
            "<objectgroup name=\"g\"><object name=\"start\" x=\"0\" y=\"0\"/></objectgroup>");
    // The uncut document has to load first; otherwise the refusals below would prove nothing.
    VLTMXMapInfo* complete = VLTMXMapInfo::formatWithXML(whole, "");
    ASSERT_TRUE(complete);
    ASSERT_EQ(complete->layers().size(), 2u);

    // Cut after its first layer, the map read so far is a map of one layer with nothing to tell it apart.
    const std::size_t cut = whole.find(ground) + ground.size();
    // Closing the map by hand after the first layer makes the prefix well-formed. It loads with
    // one layer and no groups, which shows that the missing end tag is the only sign of the cut.
    VLTMXMapInfo* readSoFar = VLTMXMapInfo::formatWithXML(whole.substr(0, cut) + "</map>", "");
    ASSERT_TRUE(readSoFar);
    EXPECT_EQ(readSoFar->layers().size(), 1u);
    EXPECT_TRUE(readSoFar->objectGroups().empty());

    // The same prefix without its closing tag, this time from a file, so that the log line can be
    // checked for the path.
    const std::string path = write("cut.tmx", whole.substr(0, cut));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(VLTMXMapInfo::formatWithTMXFile(path), nullptr);
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("TMX " + path + ": "), std::string::npos) << log;
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;

    // Wherever it is cut.
    const std::size_t end = whole.rfind("</map>") + std::string("</map>").size();
    ::testing::internal::CaptureStderr();
    // The bound is the end of the closing tag and not the string's length, because map() appends a
    // newline: a cut that removes only that newline leaves a complete document. Position 0 covers
    // the empty string.
    for (std::size_t at = 0; at < end; ++at)
        EXPECT_EQ(VLTMXMapInfo::formatWithXML(whole.substr(0, at), ""), nullptr) << "cut at " << at;
    ::testing::internal::GetCapturedStderr();
}

TEST_F(VLTMXMapInfoTest, DeepNestingParsesWithoutRecursion) {
    // A parser or tree destructor using one stack frame per element could run out of stack at
    // 20000 levels. The layer placed after the closing tags also shows that the parser finds its
    // way back to the map level.
    std::string deep;
    for (int i = 0; i < 20000; ++i)
        deep += "<g>";
    for (int i = 0; i < 20000; ++i)
        deep += "</g>";
    VLTMXMapInfo* info =
        VLTMXMapInfo::formatWithXML(map(deep + layer("a", 4, 2, data({1, 2, 3, 4, 5, 6, 7, 8}))), "");
    ASSERT_TRUE(info);
    EXPECT_EQ(cells(*info->layers()[0])[7], 8u);
}

TEST_F(VLTMXMapInfoTest, ExternalTilesetTakesTheMapsFirstGidAndImagesResolveBesideTheTilesetFile) {
    // The tileset file carries no firstgid of its own, since that number belongs to the map that
    // refers to it.
    write("maps/sets/t.tsx", "<?xml version=\"1.0\"?><tileset name=\"ext\" tilewidth=\"8\" tileheight=\"8\" "
                             "spacing=\"1\" margin=\"2\"><properties><property name=\"set\" value=\"1\"/>"
                             "</properties><image source=\"t.png\"/>"
                             "<tileoffset x=\"4\" y=\"2\"/><tile id=\"1\"><properties>"
                             "<property name=\"Next\" value=\"7\"/></properties></tile></tileset>");
    const std::string path =
        write("maps/m.tmx", map("<tileset firstgid=\"5\" source=\"sets/t.tsx\"/>", 4, 2, 8));
    VLTMXMapInfo* info = VLTMXMapInfo::formatWithTMXFile(path);
    ASSERT_TRUE(info);
    ASSERT_EQ(info->tilesets().size(), 1u);
    const VLTMXTilesetInfo& set = *info->tilesets()[0];
    EXPECT_EQ(set.name(), "ext");
    EXPECT_EQ(set.firstGid(), 5u);
    EXPECT_EQ(set.spacing(), 1u);
    EXPECT_EQ(set.margin(), 2u);
    // The image is found beside the .tsx in maps/sets, not beside the map in maps. Both the
    // tileset path and the image path are therefore resolved against the file that mentions them.
    EXPECT_EQ(set.sourceImage(), _dir.path("maps/sets/t.png"));
    // The tile offset of 4 and 2 pixels is divided by the 8-pixel tile size, giving 0.5 and 0.25.
    EXPECT_EQ(set.tileAnchorPoint(), (CGPoint{0.5f, 0.25f}));
    // Tile properties are keyed by global number: first GID 5 plus local id 1 is 6. Using the
    // local id as the key would make tiles of different tilesets collide.
    EXPECT_EQ(info->tileProperties().at(6).at("Next").toInteger(), 7);
    // The tileset's own properties are not the map's.
    EXPECT_TRUE(info->properties().empty());
}

TEST_F(VLTMXMapInfoTest, BrokenTilesetReferencesFailTheMap) {
    // A reference fails the map if it leads to itself, to a cycle of two files, to nothing, to
    // cut-off XML, to a root that is not a tileset, or to a directory. The cycles also require
    // that loading ends instead of following references for ever.
    write("self.tsx", "<tileset firstgid=\"1\" source=\"self.tsx\"/>");
    write("map.tsx", map(""));
    std::filesystem::create_directories(_dir.path("folder.tsx"));
    write("a.tsx", "<tileset source=\"b.tsx\"/>");
    write("b.tsx", "<tileset source=\"a.tsx\"/>");
    write("bad.tsx", "<tileset name=\"x\"><image");
    for (const char* source : {"self.tsx", "a.tsx", "missing.tsx", "bad.tsx", "map.tsx", "folder.tsx"}) {
        const std::string path =
            write("m.tmx", map(std::string("<tileset firstgid=\"1\" source=\"") + source + "\"/>"));
        EXPECT_EQ(VLTMXMapInfo::formatWithTMXFile(path), nullptr) << source;
    }
}

TEST_F(VLTMXMapInfoTest, PropertiesGoToTheElementThatOwnsThem) {
    // Puts a property under each kind of owner in one document, so one that lands on the wrong
    // owner shows up as an extra or missing entry.
    const std::string xml =
        map("<property name=\"bare\" value=\"1\"/>" // not inside a properties element: nobody's
            "<properties><property name=\"m\" value=\"map\"/></properties>"
            "<tileset firstgid=\"10\" name=\"s\" tilewidth=\"16\" tileheight=\"16\"><image source=\"s.png\"/>"
            "<tile id=\"3\"><properties><property name=\"a\" value=\"1\"/></properties></tile>"
            "<properties><property name=\"tileset\" value=\"2\"/></properties>"
            "</tileset>" +
            layer("l", 4, 2,
                  "<properties><property name=\"vl_vertexz\" value=\"automatic\"/></properties>" +
                      data(std::vector<std::uint32_t>(8))) +
            "<objectgroup name=\"g\"><properties><property name=\"gp\" value=\"3\"/></properties>"
            "<object name=\"o\" x=\"1\" y=\"0\"><properties><property name=\"op\" value=\"4\"/></properties>"
            "<polyline points=\"0,0 5,5\"/></object></objectgroup>");
    VLTMXMapInfo* info = VLTMXMapInfo::formatWithXML(xml, "res");
    ASSERT_TRUE(info);
    // Comparing the whole dictionary, not just looking up "m", is what proves that "bare" and the
    // tileset's, layer's and group's properties did not end up here.
    EXPECT_EQ(info->properties(), (platform::PropertyValue::Dictionary{{"m", std::string("map")}}));
    // The key is first GID 10 plus local id 3.
    EXPECT_EQ(info->tileProperties().at(13),
              (platform::PropertyValue::Dictionary{{"a", std::string("1")}, {"tileset", std::string("2")}}))
        << "properties after a tile are still that tile's";
    // With no file to resolve against, the second argument of formatWithXML serves as the base
    // directory for the image.
    EXPECT_EQ(info->tilesets()[0]->sourceImage(), "res/s.png");
    EXPECT_EQ(info->layers()[0]->properties().at("vl_vertexz").toString(), "automatic");
    const VLTMXObjectGroup& group = *info->objectGroups()[0];
    EXPECT_EQ(group.propertyNamed("gp")->toString(), "3");
    const VLTMXObjectGroup::Object* object = group.objectNamed("o");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->at("op").toString(), "4");
    // Point lists are kept as the text from the file; parsing them into numbers is left to the
    // reader of the object.
    EXPECT_EQ(object->at("polylinePoints").toString(), "0,0 5,5");
    EXPECT_EQ(group.objectNamed("nobody"), nullptr);
}

TEST_F(VLTMXMapInfoTest, PropertiesAfterATileGoToItUntilTheNextLayerOrGroup) {
    // Name and value are the same text, so a mismatch in the output tells directly which block
    // went astray.
    auto properties = [](const std::string& name) {
        return "<properties><property name=\"" + name + "\" value=\"" + name + "\"/></properties>";
    };
    // The property "own" comes before the tileset's first tile. It appears in none of the expected
    // dictionaries: there is no tile yet to take it, and it must not fall through to the map.
    auto tileset = [&](int firstGid) {
        return "<tileset firstgid=\"" + std::to_string(firstGid) +
               "\" name=\"s\" tilewidth=\"16\" tileheight=\"16\">" + properties("own") +
               "<image source=\"s.png\"/><tile id=\"3\">" + properties("inside") + "</tile>" +
               properties("inTileset") + "</tileset>";
    };
    const std::string cells = data(std::vector<std::uint32_t>(8));
    // Pins down who owns a properties block. Once a tile has been read, it keeps collecting
    // blocks, even past the end of its tileset, until a layer or object group begins; from then on
    // they are the map's. In the first row "inMap" therefore goes to tile 13 and "afterLayer" to
    // the map.
    const struct {
        const char* what;
        std::string body;
        platform::PropertyValue::Dictionary tile, map;
    } cases[] = {
        {"in the tileset and in the map",
         tileset(10) + properties("inMap") + layer("l", 4, 2, cells) + properties("afterLayer"),
         {{"inside", std::string("inside")},
          {"inTileset", std::string("inTileset")},
          {"inMap", std::string("inMap")}},
         {{"afterLayer", std::string("afterLayer")}}},
        {"up to an object group",
         tileset(10) + "<objectgroup name=\"g\"/>" + properties("afterGroup"),
         {{"inside", std::string("inside")}, {"inTileset", std::string("inTileset")}},
         {{"afterGroup", std::string("afterGroup")}}},
        {"before any tile the map's own",
         properties("first") + tileset(10),
         {{"inside", std::string("inside")}, {"inTileset", std::string("inTileset")}},
         {{"first", std::string("first")}}},
    };
    for (const auto& c : cases) {
        VLTMXMapInfo* info = VLTMXMapInfo::formatWithXML(map(c.body), "");
        ASSERT_TRUE(info) << c.what;
        // A single entry means no stray block created a table under another GID.
        ASSERT_EQ(info->tileProperties().size(), 1u) << c.what;
        EXPECT_EQ(info->tileProperties().at(13), c.tile) << c.what;
        EXPECT_EQ(info->properties(), c.map) << c.what;
    }
}

// Elements the engine does not read used to attach themselves to whatever was read last: a group's
// properties to the last tile, an image layer's image to the last tileset, XML cells to the tileset's
// tiles. Each case below puts such an element after a tile with properties and checks that nothing read
// so far changes, and that the skip is reported once.
TEST_F(VLTMXMapInfoTest, ElementsTheEngineDoesNotReadChangeNothingAndAreReportedOnce) {
    // Left unclosed on purpose: each row's inTileset text supplies the closing tag, after any
    // extra tiles it wants inside.
    const std::string tileset = "<tileset firstgid=\"1\" name=\"s\" tilewidth=\"16\" tileheight=\"16\">"
                                "<image source=\"s.png\"/>"
                                "<tile id=\"0\"><properties><property name=\"kind\" value=\"rock\"/>"
                                "</properties></tile>";
    // The logged text names the skipped element together with its parent. Only the outermost one
    // is named, so an image layer's image or a group's inner layer adds no line of its own.
    const struct {
        const char* what;
        std::string inTileset, inMap;
        const char* logged;
    } cases[] = {
        {"group with properties and a layer", "</tileset>",
         "<group name=\"g\"><properties><property name=\"kind\" value=\"group\"/></properties>" +
             layer("inner", 4, 2, data(std::vector<std::uint32_t>(8, 1))) + "</group>",
         "<group> inside <map>"},
        {"image layer", "</tileset>", "<imagelayer name=\"sky\"><image source=\"sky.png\"/></imagelayer>",
         "<imagelayer> inside <map>"},
        {"per-tile image", "<tile id=\"1\"><image source=\"one.png\"/></tile></tileset>", "",
         "<image> inside <tile>"},
        {"tile collision shapes",
         "<tile id=\"2\"><objectgroup><object x=\"0\" y=\"0\"/></objectgroup></tile></tileset>", "",
         "<objectgroup> inside <tile>"},
        {"cells written as XML", "</tileset>",
         layer("x", 4, 2, "<data><tile gid=\"1\"/><tile gid=\"1\"/></data>"), "encoding 'xml'"},
        {"wang sets", "<wangsets><wangset><wangtile tileid=\"0\"/></wangset></wangsets></tileset>", "",
         "<wangsets> inside <tileset>"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        VLTMXMapInfo* info = VLTMXMapInfo::formatWithXML(map(tileset + c.inTileset + c.inMap), "");
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(info) << c.what;
        EXPECT_EQ(info->tilesets().size(), 1u) << c.what;
        EXPECT_EQ(info->tilesets()[0]->sourceImage(), "s.png") << c.what;
        EXPECT_TRUE(info->properties().empty()) << c.what;
        // A tile element gets an entry even when it has no properties, so rows that declare a
        // second tile expect two.
        EXPECT_EQ(info->tileProperties().size(), c.inTileset.starts_with("<tile ") ? 2u : 1u) << c.what;
        EXPECT_EQ(info->tileProperties().at(1),
                  (platform::PropertyValue::Dictionary{{"kind", std::string("rock")}}))
            << c.what;
        EXPECT_TRUE(info->objectGroups().empty()) << c.what;
        // The layer inside the group is filled with ones, so it would fail here if it were read.
        // The layer with XML cells stays in the list with its eight cells zero.
        for (const auto& layerInfo : info->layers())
            EXPECT_EQ(cells(*layerInfo), std::vector<std::uint32_t>(8, 0)) << c.what;
        EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << c.what << "\n" << log;
    }
}

TEST_F(VLTMXMapInfoTest, LayoutsTheEngineDoesNotDrawAreReported) {
    // Unsupported layouts still load and are only reported. The expected texts are fragments of
    // the message, while a null demands complete silence, so that a supported hexagonal map does
    // not warn on every load.
    const struct {
        const char* what;
        std::string xml;
        const char* logged; // null: nothing to report
    } cases[] = {
        {"staggered", map("", 4, 2, 16, "staggered"), "orientation 'staggered'"},
        {"hexagonal as drawn",
         "<map orientation=\"hexagonal\" width=\"2\" height=\"2\" tilewidth=\"32\" tileheight=\"32\" "
         "hexsidelength=\"16\" staggeraxis=\"x\" staggerindex=\"odd\"/>",
         nullptr},
        {"hexagonal rows",
         "<map orientation=\"hexagonal\" width=\"2\" height=\"2\" tilewidth=\"32\" tileheight=\"32\" "
         "staggeraxis=\"y\"/>",
         "hexagonal layout (stagger axis y"},
        {"hexagonal even", "<map orientation=\"hexagonal\" tilewidth=\"32\" staggerindex=\"even\"/>",
         "index even"},
        {"layer pixel offset", map(layer("l", 4, 2, data(std::vector<std::uint32_t>(8)), " offsetx=\"3\"")),
         "layer 'l' has a pixel offset"},
        {"group pixel offset", map("<objectgroup name=\"o\" offsety=\"-2\"/>"),
         "object group 'o' has a pixel"},
    };
    for (const auto& c : cases) {
        ::testing::internal::CaptureStderr();
        VLTMXMapInfo* info = VLTMXMapInfo::formatWithXML(c.xml, "");
        const std::string log = ::testing::internal::GetCapturedStderr();
        ASSERT_TRUE(info) << c.what;
        if (c.logged)
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << "\n" << log;
        else
            EXPECT_EQ(log, "") << c.what;
    }
}

// Infinite maps keep their tiles in chunks inside the data element. Refusing the map outright must
// come before the layer's size check, which would otherwise complain about a byte count and hide
// the real cause.
TEST_F(VLTMXMapInfoTest, InfiniteMapsAreRefusedSayingSo) {
    ::testing::internal::CaptureStderr();
    VLTMXMapInfo* info = VLTMXMapInfo::formatWithXML(
        "<map orientation=\"orthogonal\" width=\"4\" height=\"2\" tilewidth=\"16\" tileheight=\"16\" "
        "infinite=\"1\"><layer name=\"l\" width=\"4\" height=\"2\"><data encoding=\"base64\">"
        "<chunk x=\"0\" y=\"0\" width=\"16\" height=\"16\">AAAA</chunk></data></layer></map>",
        "");
    const std::string log = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(info, nullptr);
    EXPECT_NE(log.find("infinite maps"), std::string::npos) << log;
    EXPECT_EQ(log.find("bytes of tiles"), std::string::npos) << "no misleading size message\n" << log;
}

TEST_F(VLTMXMapInfoTest, ObjectsAreStoredBottomUpAndShiftedByTheirGroup) {
    // A group position of 2 and 1 tiles becomes 32 and 16 pixels at tile size 16. The map is 10
    // tiles high, so y is turned over against 160 pixels.
    const std::string xml =
        map("<objectgroup name=\"g\" x=\"2\" y=\"1\">"
            "<object name=\"a\" type=\"coin\" x=\"5\" y=\"32\" width=\"8\" height=\"16\" gid=\"3\">"
            "<polygon points=\"0,0 1,1\"/></object>"
            "<object name=\"b\"/></objectgroup>",
            4, 10, 16);
    VLTMXMapInfo* info = VLTMXMapInfo::formatWithXML(xml, "");
    ASSERT_TRUE(info);
    const VLTMXObjectGroup& group = *info->objectGroups()[0];
    EXPECT_EQ(group.positionOffset(), (CGPoint{32, 16}));
    const auto& a = *group.objectNamed("a");
    // The object's own 5 plus the group's 32.
    EXPECT_EQ(a.at("x").toInteger(), 37);
    // 160 - (32 + 16) - 16.
    EXPECT_EQ(a.at("y").toInteger(), 96);
    EXPECT_EQ(a.at("type").toString(), "coin");
    EXPECT_EQ(a.at("gid").toString(), "3");
    EXPECT_EQ(a.at("polygonPoints").toString(), "0,0 1,1");
    const auto& b = *group.objectNamed("b");
    // Attributes missing from the file stay missing from the object and are not stored as 0, so a
    // reader can tell an absent position from the origin.
    EXPECT_EQ(b.count("x"), 0u);
    EXPECT_EQ(b.count("y"), 0u);

    // The same object without a group offset: 160 - 32 - 16 is 112. It has no name, so it is
    // reached by index.
    VLTMXMapInfo* plain = VLTMXMapInfo::formatWithXML(
        map("<objectgroup name=\"g\"><object x=\"0\" y=\"32\" height=\"16\"/></objectgroup>", 4, 10, 16), "");
    EXPECT_EQ(plain->objectGroups()[0]->objects()[0].at("y").toInteger(), 112);
}

TEST_F(VLTMXMapInfoTest, ElementsWithoutTheirParentsAreIgnored) {
    // Well-formed elements placed straight under the map, where no tileset, layer, object group or
    // object is open to receive them. Handling one as if its parent existed would use the last
    // item of an empty list.
    const std::string xml = "<map width=\"2\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">"
                            "<tileoffset x=\"1\" y=\"1\"/><image source=\"x.png\"/><tile id=\"1\"/>"
                            "<property name=\"t\" value=\"1\"/>"
                            "<data encoding=\"base64\">AQAAAA==</data>"
                            "<object name=\"o\"/><polygon points=\"1,1\"/><polyline points=\"1,1\"/></map>";
    VLTMXMapInfo* info = VLTMXMapInfo::formatWithXML(xml, "");
    ASSERT_TRUE(info);
    EXPECT_TRUE(info->tilesets().empty());
    EXPECT_TRUE(info->tileProperties().empty());
    EXPECT_TRUE(info->layers().empty());
    EXPECT_TRUE(info->objectGroups().empty());
}

TEST_F(VLTMXMapInfoTest, DoubleSizeDoublesMapAndTilesetTileSizes) {
    auto info = RefPtr<VLTMXMapInfo>::make();
    // The flag must be set before parsing, because sizes are doubled as they are read. The static
    // loaders return a map that is already parsed, so this test makes its own.
    info->setQVdoubleSize(true);
    ASSERT_TRUE(
        info->parseXMLString(map("<tileset firstgid=\"1\" tilewidth=\"8\" tileheight=\"4\"/>", 2, 2, 8)));
    EXPECT_EQ(info->tileSize(), (CGSize{16, 16}));
    EXPECT_EQ(info->tilesets()[0]->tileSize(), (CGSize{16, 8}));
}

TEST_F(VLTMXMapInfoTest, TileRectanglesFollowMarginAndSpacingAndStayInsideTheImage) {
    // Five columns fit: with a margin of 2 and a step of 16 + 1, the fifth tile spans 70 to 86 and
    // a sixth would end at 103, past the 100-pixel width. GID 17 is index 7, column 2 of row 1, at
    // x = 2 + 2 * 17 = 36 and y = 2 + 17 = 19.
    auto set = RefPtr<VLTMXTilesetInfo>::make();
    set->setFirstGid(10);
    set->setTileSize({16, 16});
    set->setMargin(2);
    set->setSpacing(1);
    set->setImageSize({100, 60});
    const struct {
        std::uint32_t gid;
        CGRect expected;
    } cases[] = {
        {10, {{2, 2}, {16, 16}}},
        {17, {{36, 19}, {16, 16}}},
        {0x80000000u | 17, {{36, 19}, {16, 16}}},
        {14, {{70, 2}, {16, 16}}},
        {15, {{2, 19}, {16, 16}}},
        {9, {}},  // below the first GID
        {25, {}}, // row 3 would end below the 60-pixel image
    };
    for (const auto& c : cases)
        EXPECT_EQ(set->rectForGID(c.gid), c.expected) << c.gid;
    // No column fits here, so the column count must not be used as a divisor; the empty rectangle
    // is returned instead.
    set->setImageSize({10, 60}); // narrower than one tile
    EXPECT_EQ(set->rectForGID(10), CGRect{});
    set->setImageSize({0, 0}); // not known yet
    EXPECT_EQ(set->rectForGID(10), CGRect{});
}

} // namespace
