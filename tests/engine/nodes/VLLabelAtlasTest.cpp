/*
 * Checks how a label turns text into textured quads cut from a map of equal tiles, and how the
 * director's statistics use such labels. Each byte, less the map's first character, picks a tile,
 * and its quad is placed one tile width further on. Further tests cover when the quads are
 * rebuilt, how opacity acts on colour, and labels made from description files. The last one steps
 * the director by fixed times and reads the figures shown.
 */
#include "engine/nodes/VLLabelAtlas.h"

#include "SpriteTestSupport.h"
#include "engine/core/scene/VLStatsDisplay.h"
#include "engine/core/textures/VLTextureAtlas.h"
#include "engine/nodes/VLStatsLabels.h"

#include <stdexcept>

namespace {

// A map of 4 x 2 tiles of 8 x 8 pixels; the first tile is '0'.
class VLLabelAtlasTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        _map = writeQuadrants("digits.png", 32, 16);
    }
    std::string _map;
};

TEST_F(VLLabelAtlasTest, EachByteTakesItsTileModulo256) {
    VLLabelAtlas* label = VLLabelAtlas::labelWithString("10", _map, 8, 8, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->itemsPerRow(), 4u);
    EXPECT_EQ(label->itemsPerColumn(), 2u);
    EXPECT_EQ(label->contentSize(), (CGSize{16, 8}));
    EXPECT_EQ(label->quadsToDraw(), 2u);
    // With 8-pixel tiles in a 32-pixel map, tile 1 starts at (2 x 8 + 1) / (2 x 32) = 17/64 and is
    // (2 x 8 - 2) / 64 = 14/64 wide. The half texel left out on each side keeps neighbouring tiles
    // from bleeding in.
    const vlV3F_C4B_T2F_Quad* quads = label->textureAtlas()->quads();
    // Tile 1 then tile 0, half a texel inside each.
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 17.0f / 64);
    EXPECT_FLOAT_EQ(quads[0].tr.texCoords.u, 17.0f / 64 + 14.0f / 64);
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, 1.0f / 64);
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.v, 1.0f / 32);
    EXPECT_FLOAT_EQ(quads[1].bl.texCoords.v, 1.0f / 32 + 14.0f / 32);
    EXPECT_EQ(quads[1].tl.vertices.x, 8);
    EXPECT_EQ(quads[1].br.vertices.x, 16);
    EXPECT_EQ(quads[1].tl.vertices.y, 8);

    // '4' is tile 4: the second row. '/' is one below '0': tile 255, row 63 of 4 a row.
    label->setString("4/");
    // Fetched again after the text change, as the atlas may have moved its quads.
    quads = label->textureAtlas()->quads();
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.u, 1.0f / 64);
    EXPECT_FLOAT_EQ(quads[0].tl.texCoords.v, 17.0f / 32);
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.u, (2 * 3 * 8 + 1) / 64.0f);
    // '/' minus '0' is -1, which wraps to 255 = 63 x 4 + 3: column 3, row 63. The row is far below
    // the two the map has, and the coordinate is not clamped.
    EXPECT_FLOAT_EQ(quads[1].tl.texCoords.v, (2 * 63 * 8 + 1) / 32.0f);
}

TEST_F(VLLabelAtlasTest, OnlyADifferentTextRebuildsAndLongTextsGrowTheAtlas) {
    VLLabelAtlas* label = VLLabelAtlas::labelWithString("12", _map, 8, 8, '0');
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->textureAtlas()->capacity(), 2u);
    // A marker no layout would produce; a rebuild would overwrite it, so finding it afterwards
    // shows that none took place.
    label->textureAtlas()->quads()[0].tl.texCoords.u = -1;
    label->setString("12");
    EXPECT_EQ(label->textureAtlas()->quads()[0].tl.texCoords.u, -1) << "the same text again rebuilds nothing";

    // Texts the platform's string hash would take as equal (it reads only the ends and the middle of long
    // strings) are still different texts.
    std::string a(200, '1'), b(200, '1');
    // Index 40 of 200 lies away from both ends and the middle, where such a hash would not look.
    b[40] = '2';
    label->setString(a);
    label->setString(b);
    EXPECT_EQ(label->string(), b);
    // '2' is tile 2, which starts at pixel 16, so u is 33/64. The old '1' would give 17/64.
    EXPECT_FLOAT_EQ(label->textureAtlas()->quads()[40].tl.texCoords.u, (2 * 2 * 8 + 1) / 64.0f);
    EXPECT_GE(label->textureAtlas()->capacity(), 200u);
    EXPECT_EQ(label->quadsToDraw(), 200u);
}

TEST_F(VLLabelAtlasTest, ColourIsPremultipliedOnlyForPremultipliedTextures) {
    VLLabelAtlas* label = VLLabelAtlas::labelWithString("1", _map, 8, 8, '0');
    ASSERT_NE(label, nullptr);
    ASSERT_TRUE(label->texture()->hasPremultipliedAlpha());
    EXPECT_EQ(label->blendFunc(), (vlBlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}));
    label->setOpacity(128);
    // With premultiplied alpha the opacity has to be multiplied into the colour: 255 x 128 / 255 =
    // 128. color() still gives the colour as it was set, so no precision is lost when the opacity
    // changes again.
    EXPECT_EQ(label->displayedColor(), (vlColor3B{128, 128, 128}));
    EXPECT_EQ(label->color(), (vlColor3B{255, 255, 255}));

    RefPtr<VLTexture2D> plain = RefPtr<VLTexture2D>::make();
    // The pixel values do not matter here; the texture is made from raw data to get one whose
    // alpha is not premultiplied.
    const std::uint8_t pixels[4 * 16 * 8] = {};
    ASSERT_TRUE(plain->initWithData(pixels, kVLTexture2DZozazFormat_RGBA8888, 16, 8, {16, 8}));
    VLLabelAtlas* straight = VLLabelAtlas::labelWithString("1", plain.get(), 8, 8, '0');
    ASSERT_NE(straight, nullptr);
    EXPECT_EQ(straight->blendFunc(), (vlBlendFunc{GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}));
    straight->setOpacity(128);
    EXPECT_EQ(straight->displayedColor(), (vlColor3B{255, 255, 255}));

    VLAtlasNode* base = VLAtlasNode::atlasWithTileFile(_map, 8, 8, 1);
    ASSERT_NE(base, nullptr);
    // The base class has no layout of its own, so calling this on a plain atlas node throws; a
    // derived class has to supply it.
    EXPECT_THROW(base->updateAtlasValues(), std::logic_error);
}

TEST_F(VLLabelAtlasTest, DescriptionFilesNameTheImageBesideThemAndBadOnesAreRefused) {
    writeQuadrants("maps/digits.png", 32, 16);
    // The image is given by bare name and found in the plist's own folder. The height is written
    // as a string and still reads as 8, and first character 48 is '0'.
    const std::string description =
        writeText("maps/digits.plist",
                  plist("<key>textureFilename</key><string>digits.png</string>"
                        "<key>itemWidth</key><integer>8</integer><key>itemHeight</key><string>8</string>"
                        "<key>firstChar</key><integer>48</integer>"));
    VLLabelAtlas* label = VLLabelAtlas::labelWithString("0123", description);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->itemWidth(), 8u);
    EXPECT_EQ(label->itemHeight(), 8u);
    EXPECT_EQ(label->mapStartChar(), 48u);

    // Text that is no plist, a missing file and a plist without the needed keys each give a null
    // label.
    EXPECT_EQ(VLLabelAtlas::labelWithString("0", writeText("junk.plist", "not a plist")), nullptr);
    EXPECT_EQ(VLLabelAtlas::labelWithString("0", _dir.path("none.plist")), nullptr);
    EXPECT_EQ(VLLabelAtlas::labelWithString("0", writeText("empty.plist", plist(""))), nullptr);
    // A tile wider than the image: every byte draws from its single column, nothing divides by zero.
    VLLabelAtlas* wide = VLLabelAtlas::labelWithString("01", _map, 64, 8, '0');
    ASSERT_NE(wide, nullptr);
    // 32 / 64 is 0 in whole numbers; the visit below draws with that count.
    EXPECT_EQ(wide->itemsPerRow(), 0u);
    wide->visit();
}

TEST_F(VLLabelAtlasTest, TheDirectorsStatisticsShowFiguresAtMostEveryTenthOfASecond) {
    // Has to come before createStatsLabel, which makes the display through this factory.
    VLDirector::setStatsDisplayFactory(&VLStatsLabels::create);
    VLDirector* director = VLDirector::sharedDirector();
    director->createStatsLabel();
    auto* stats = dynamic_cast<VLStatsLabels*>(director->statsDisplay());
    ASSERT_NE(stats, nullptr) << "the digit strip comes from the bundle";
    EXPECT_EQ(stats->FPSLabel()->string(), "00.0");
    EXPECT_EQ(stats->drawsLabel()->position(), (CGPoint{0, 34}));
    EXPECT_EQ(stats->SPFLabel()->position(), (CGPoint{0, 17}));
    EXPECT_NE(VLTextureCache::sharedTextureCache()->textureForKey(VLStatsLabels::kTextureKey), nullptr);

    director->setDisplayStats(true);
    VLDirector::addDrawCalls(7);
    // Only 0.05 s has built up, less than the tenth of a second an update needs, so the text stays
    // but the frame is counted.
    director->stepFrame(0.05f);
    EXPECT_EQ(stats->FPSLabel()->string(), "00.0") << "not yet a tenth of a second";
    EXPECT_EQ(VLDirector::drawCallCount(), 0u) << "reset once the statistics have drawn";
    VLDirector::addDrawCalls(7);
    director->stepFrame(0.06f);
    // Two frames in 0.05 + 0.06 = 0.11 s make 18.18 a second, shown as 18.2.
    EXPECT_EQ(stats->FPSLabel()->string(), "18.2");
    // Shows 7 and not 14 because the counter was reset after the first frame; the number is padded
    // to four places.
    EXPECT_EQ(stats->drawsLabel()->string(), "   7");

    director->setDisplayStats(false);
    // A full second would be more than enough for an update if the statistics were on.
    director->stepFrame(1);
    EXPECT_EQ(stats->FPSLabel()->string(), "18.2") << "statistics off: nothing advances";
    // The factory is static, so it is removed again for the tests that follow.
    VLDirector::setStatsDisplayFactory(nullptr);
}

} // namespace
