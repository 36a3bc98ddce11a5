/*
 * Checks the sprite frame cache, from parsing geometry strings up to loading, removing and
 * reloading whole sheets. The fixture tests write a sheet to disk, load it through
 * addSpriteFramesWithFile and look frames up by name to compare geometry and texture path. The
 * cache is one shared object, so its frames, its marks for loaded sheets and its memory of
 * reported failures carry over from call to call. Two tests rewrite a file between adds, since
 * only new content can show whether the file was read again.
 */
#include "engine/nodes/VLSpriteFrameCache.h"

#include "SpriteTestSupport.h"
#include "engine/nodes/VLSpriteFrame.h"
#include "platform/core/PropertyValue.h"

#include <algorithm>

namespace {

using platform::PropertyValue;

class VLSpriteFrameCacheTest : public SpriteTest {
protected:
    static VLSpriteFrameCache* cache() { return VLSpriteFrameCache::sharedSpriteFrameCache(); }
};

// The parsers have no separate error result: text that does not match as a whole gives a value of
// zeros. A caller therefore cannot tell broken text from a string that really holds zeros.
TEST(VLSpriteFrameStringsTest, GeometryStringsParseOrReadAsZero) {
    struct Case {
        const char* text;
        CGRect rect;
    } cases[] = {
        {"{{1,2},{30,40}}", {{1, 2}, {30, 40}}},
        {" { { 1.5 , -2 } , { 3e1 , 4 } } ", {{1.5f, -2}, {30, 4}}},
        {"{{1,2},{30,40}", {}},    // unbalanced
        {"{{1,2},{30,40}}x", {}},  // trailing text
        {"{{1,2},{nan,40}}", {}},  // not a number
        {"{{1,2},{1e39,40}}", {}}, // overflows a float
        {"{1,2}", {}},             // a point is not a rectangle
        {"", {}},
    };
    // The text is added to the message because the failing rows share the same zero rectangle,
    // which would not show which row went wrong.
    for (const Case& c : cases)
        EXPECT_EQ(VLSpriteFrameCache::rectFromString(c.text), c.rect) << c.text;
    EXPECT_EQ(VLSpriteFrameCache::pointFromString("{-3, 4.25}"), (CGPoint{-3, 4.25f}));
    // The nesting of the braces must fit the type exactly. No part of {{1,2},{3,4}} is taken as a
    // size, just as a lone point is not taken as a rectangle above.
    EXPECT_EQ(VLSpriteFrameCache::sizeFromString("{{1,2},{3,4}}"), (CGSize{}));
    EXPECT_EQ(VLSpriteFrameCache::sizeFromString("{64,32}"), (CGSize{64, 32}));
}

// One frame per format, all describing the same picture: 10 x 20 pixels at (4, 6), trimmed out of 12 x 24
// with its centre moved by (1, -1).
TEST_F(VLSpriteFrameCacheTest, TheFourSheetFormatsDescribeTheSameFrame) {
    // Format 0 has one number per key and no metadata. Formats 1 and 2 share the same frame text,
    // so rotated set to true must be dropped by the one and kept by the other. Format 3 takes the
    // origin from textureRect but the size from spriteSize: {4,6} and {10,20} are expected, and
    // the {99,99} must not show up.
    struct Case {
        const char* name;
        std::string body;
        bool rotated;
    } cases[] = {
        {"format0",
         "<key>frames</key><dict><key>f</key><dict><key>x</key><real>4</real><key>y</key><real>6</real>"
         "<key>width</key><real>10</real><key>height</key><real>20</real><key>offsetX</key><real>1</real>"
         "<key>offsetY</key><real>-1</real><key>originalWidth</key><integer>-12</integer>"
         "<key>originalHeight</key><integer>24</integer></dict></dict>",
         false},
        {"format1",
         "<key>metadata</key><dict><key>format</key><integer>1</integer></dict><key>frames</"
         "key><dict><key>f</key>"
         "<dict><key>frame</key><string>{{4,6},{10,20}}</string><key>offset</key><string>{1,-1}</string>"
         "<key>sourceSize</key><string>{12,24}</string><key>rotated</key><true/></dict></dict>",
         false}, // format 1 is never rotated
        {"format2",
         "<key>metadata</key><dict><key>format</key><integer>2</integer></dict><key>frames</"
         "key><dict><key>f</key>"
         "<dict><key>frame</key><string>{{4,6},{10,20}}</string><key>offset</key><string>{1,-1}</string>"
         "<key>sourceSize</key><string>{12,24}</string><key>rotated</key><true/></dict></dict>",
         true},
        {"format3",
         "<key>metadata</key><dict><key>format</key><integer>3</integer></dict><key>frames</"
         "key><dict><key>f</key>"
         "<dict><key>spriteSize</key><string>{10,20}</string><key>spriteOffset</key><string>{1,-1}</string>"
         "<key>spriteSourceSize</key><string>{12,24}</string><key>textureRect</key>"
         "<string>{{4,6},{99,99}}</string><key>textureRotated</key><false/></dict></dict>",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each body names its frame f, so the cache is emptied first. Otherwise a sheet that added
        // nothing could still pass with the frame of the case before.
        cache()->removeSpriteFrames();
        ASSERT_TRUE(
            cache()->addSpriteFramesWithFile(writeText(std::string(c.name) + ".plist", plist(c.body))));
        VLSpriteFrame* frame = cache()->spriteFrameByName("f");
        ASSERT_NE(frame, nullptr);
        // The size is {10,20} for the rotated format 2 frame too: the rectangle keeps the upright
        // size of the picture, and the turn is told by rotated() alone.
        EXPECT_EQ(frame->rectInPixels(), (CGRect{{4, 6}, {10, 20}}));
        EXPECT_EQ(frame->offsetInPixels(), (CGPoint{1, -1}));
        EXPECT_EQ(frame->originalSizeInPixels(), (CGSize{12, 24})) << "negative widths count as positive";
        EXPECT_EQ(frame->rotated(), c.rotated);
        // None of the bodies names a texture, so the path is derived from the sheet's own:
        // format2.plist gives format2.png in the same directory.
        EXPECT_EQ(frame->textureFilename(), _dir.path(std::string(c.name) + ".png"));
    }
}

// The sheet is built as a property tree and stored in binary form. Neither the .plist name nor an
// argument tells the cache which encoding to expect, so it has to work for both.
TEST_F(VLSpriteFrameCacheTest, BinarySheetsReadLikeXmlOnes) {
    PropertyValue::Dictionary frame{{"frame", "{{0,0},{8,8}}"}, {"offset", "{0,0}"}, {"sourceSize", "{8,8}"}};
    PropertyValue root(PropertyValue::Dictionary{
        {"metadata", PropertyValue::Dictionary{{"format", 2}, {"textureFileName", "art.png"}}},
        {"frames", PropertyValue::Dictionary{{"bin", frame}}}});
    const auto bytes = root.toBinaryPlist();
    ASSERT_TRUE(bytes);
    // The string is built from a range because binary data may hold zero bytes, at which a string
    // made from a plain char pointer would end.
    const std::string path = writeText("sheets/bin.plist", std::string(bytes->begin(), bytes->end()));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile(path));
    ASSERT_NE(cache()->spriteFrameByName("bin"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("bin")->textureFilename(), _dir.path("sheets/art.png"))
        << "the texture sits beside the sheet";
}

TEST_F(VLSpriteFrameCacheTest, AliasesFindTheFrameAndRemovingByAliasRemovesBoth) {
    const std::string sheet = writeText(
        "aliases.plist",
        plist("<key>metadata</key><dict><key>format</key><integer>3</integer></dict><key>frames</key><dict>"
              "<key>boat</key><dict><key>spriteSize</key><string>{4,4}</string><key>aliases</key><array>"
              "<string>skiff</string><string>dinghy</string></array></dict>"
              "<key>buoy</key><dict><key>spriteSize</key><string>{2,2}</string></dict></dict>"));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile(sheet));
    VLSpriteFrame* boat = cache()->spriteFrameByName("boat");
    ASSERT_NE(boat, nullptr);
    // An alias must give the very same frame object and not an equal copy, hence the comparison of
    // pointers.
    EXPECT_EQ(cache()->spriteFrameByName("skiff"), boat);
    EXPECT_EQ(cache()->spriteFrameByName("dinghy"), boat);

    // The alias has to lead to its frame before anything is dropped: if just the alias entry went,
    // boat would still be found. buoy shows that the rest of the sheet stays.
    cache()->removeSpriteFrameByName("skiff");
    EXPECT_EQ(cache()->spriteFrameByName("boat"), nullptr);
    EXPECT_EQ(cache()->spriteFrameByName("skiff"), nullptr);
    EXPECT_NE(cache()->spriteFrameByName("buoy"), nullptr);
    // The mark is cleared although buoy is still cached. It stands for a complete sheet, so losing
    // one frame is enough to clear it.
    EXPECT_FALSE(cache()->hasLoadedFile(sheet)) << "a removal lets the sheet be read again";
}

TEST_F(VLSpriteFrameCacheTest, ASheetIsReadOnceAndAFailedReadIsRetried) {
    const std::string frameA =
        "<key>frames</key><dict><key>a</key><dict><key>width</key><real>3</real></dict></dict>";
    const std::string frameB =
        "<key>frames</key><dict><key>b</key><dict><key>width</key><real>3</real></dict></dict>";
    const std::string path = writeText("once.plist", plist(frameA));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile(path));
    // The path stays and the content changes, so frame b can appear only if the second add opens
    // the file. That add still returns true, because the sheet counts as loaded.
    writeText("once.plist", plist(frameB));
    EXPECT_TRUE(cache()->addSpriteFramesWithFile(path));
    EXPECT_EQ(cache()->spriteFrameByName("b"), nullptr) << "the second add must not read the file again";

    const std::string broken = writeText("broken.plist", "<plist><dict><key>frames");
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(broken));
    // A failed sheet must not be marked as loaded, or the repaired file would be skipped just as
    // once.plist was.
    EXPECT_FALSE(cache()->hasLoadedFile(broken));
    writeText("broken.plist", plist(frameB));
    EXPECT_TRUE(cache()->addSpriteFramesWithFile(broken)) << "a repaired sheet loads on the next try";
    EXPECT_NE(cache()->spriteFrameByName("b"), nullptr);
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(_dir.path("missing.plist")));
}

// A screen asks for its sheets each time it opens: a sheet that fails is read again each time (it may have
// been put right), and its failure is told once, not once a screen.
TEST_F(VLSpriteFrameCacheTest, ASheetThatFailsIsToldOnceHoweverOftenItIsAskedFor) {
    const std::string frame =
        "<key>frames</key><dict><key>f</key><dict><key>width</key><real>3</real></dict></dict>";
    const std::string broken = writeText("broken.plist", "<plist><dict><key>frames");
    const std::string format9 = writeText(
        "format9.plist", plist("<key>metadata</key><dict><key>format</key><integer>9</integer></dict>"));
    const std::string missing = _dir.path("missing.plist");
    // Three ways to fail: markup that is cut off, an unknown format number and a file that does
    // not exist.
    for (const std::string& sheet : {broken, format9, missing}) {
        ::testing::internal::CaptureStderr();
        // Three rounds through three overloads make nine failed calls for one line of log. The
        // overloads must share their memory of reported sheets; with one memory each, three lines
        // would appear.
        for (int call = 0; call < 3; ++call) {
            EXPECT_FALSE(cache()->addSpriteFramesWithFile(sheet)) << sheet;
            EXPECT_FALSE(cache()->addSpriteFramesWithFile(sheet, "sheet.png")) << sheet;
            EXPECT_FALSE(cache()->addSpriteFramesWithFile(sheet, static_cast<VLTexture2D*>(nullptr)))
                << sheet;
        }
        const std::string log = ::testing::internal::GetCapturedStderr();
        // One report is one line, so counting newlines counts reports. The search that follows
        // ties that line to the path of this sheet.
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("sprite sheet " + sheet + ":"), std::string::npos) << log;
    }

    // Put right, the sheet loads on the next call; should it fail again after a removal, that is told anew.
    writeText("broken.plist", plist(frame));
    EXPECT_TRUE(cache()->addSpriteFramesWithFile(broken));
    EXPECT_NE(cache()->spriteFrameByName("f"), nullptr);
    // Without this removal the sheet would still count as loaded, and the next add would return
    // true without noticing the bad content.
    cache()->removeSpriteFramesFromFile(broken);
    writeText("broken.plist", "not a plist");
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(broken));
    const std::string again = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(again.begin(), again.end(), '\n'), 1) << again;
}

TEST_F(VLSpriteFrameCacheTest, AnUnknownFormatAddsNothing) {
    const std::string path = writeText(
        "format9.plist", plist("<key>metadata</key><dict><key>format</key><integer>9</integer></dict>"
                               "<key>frames</key><dict><key>x</key><dict/></dict>"));
    EXPECT_FALSE(cache()->addSpriteFramesWithFile(path));
    // A total of zero also needs a cache that is empty when the test starts, since frames left by
    // an earlier test would be counted.
    EXPECT_EQ(cache()->count(), 0u);
    EXPECT_FALSE(cache()->hasLoadedFile(path));
}

TEST_F(VLSpriteFrameCacheTest, PixelsBecomePointsByTheContentScale) {
    useDevice(platform::DeviceProfile::Kind::Retina, 2);
    const std::string path = writeText(
        "ui/menu.plist",
        plist("<key>metadata</key><dict><key>format</key><integer>1</integer></dict><key>frames</key>"
              "<dict><key>m</key><dict><key>frame</key><string>{{0,0},{64,32}}</string></dict>"
              "</dict>"));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile(path));
    VLSpriteFrame* frame = cache()->spriteFrameByName("m");
    ASSERT_NE(frame, nullptr);
    // The sheet gives 64 x 32 pixels; divided by the content scale of 2, that is 32 x 16 points.
    EXPECT_EQ(frame->rect(), (CGRect{{0, 0}, {32, 16}}));
    EXPECT_EQ(frame->textureFilename(), _dir.path("ui/menu.png")) << "the sheet's name with .png";
}

TEST_F(VLSpriteFrameCacheTest, UnusedFramesGoAndUsedOnesStay) {
    const std::string path = writeText(
        "two.plist", plist("<key>frames</key><dict><key>kept</key><dict/><key>dropped</key><dict/></dict>"));
    ASSERT_TRUE(cache()->addSpriteFramesWithFile(path));
    // This reference is what makes the frame used: it is held here as well as by the cache, while
    // nothing here holds on to dropped.
    RefPtr<VLSpriteFrame> kept = cache()->spriteFrameByName("kept");
    cache()->removeUnusedSpriteFrames();
    EXPECT_EQ(cache()->spriteFrameByName("kept"), kept.get());
    EXPECT_EQ(cache()->spriteFrameByName("dropped"), nullptr);
    // With dropped gone the sheet is no longer complete, so it must be readable again even though
    // kept is still there.
    EXPECT_FALSE(cache()->hasLoadedFile(path));
}

} // namespace
