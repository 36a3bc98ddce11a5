/*
 * Builds animations from frames and from property lists, then checks timing, copying and what
 * lands in the shared animation cache. The fixture first registers three frame names, because both
 * the frames helper and the file loader resolve names through the shared frame cache; a name such
 * as zz.png is therefore unknown. The file tests write a plist, load it through the cache and
 * query the result by animation name.
 */
#include "engine/nodes/VLAnimationCache.h"

#include "SpriteTestSupport.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationFrame.h"
#include "engine/nodes/VLSpriteFrame.h"

namespace {

class VLAnimationCacheTest : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        // These frames have the same texture file and rectangle and are told apart by name or
        // pointer. The tests here compare counts, times and pointers, not pixels, so the shared
        // picture does no harm.
        for (const char* name : {"a.png", "b.png", "c.png"})
            VLSpriteFrameCache::sharedSpriteFrameCache()->addSpriteFrame(
                VLSpriteFrame::frameWithTextureFilename("sheet.png", CGRect{{0, 0}, {4, 4}}), name);
    }

    static VLAnimationCache* cache() { return VLAnimationCache::sharedAnimationCache(); }

    // Stores whatever the lookup returns, without a check, so pass only names that SetUp
    // registered. The vector holds plain pointers and keeps no reference of its own.
    static std::vector<VLSpriteFrame*> frames(std::initializer_list<const char*> names) {
        std::vector<VLSpriteFrame*> out;
        for (const char* name : names)
            out.push_back(VLSpriteFrameCache::sharedSpriteFrameCache()->spriteFrameByName(name));
        return out;
    }
};

TEST_F(VLAnimationCacheTest, DurationIsUnitsTimesDelay) {
    VLAnimation* animation =
        VLAnimation::animationWithSpriteFrames(frames({"a.png", "b.png", "c.png"}), 0.1f);
    // Three frames of one unit each give 3 units, and 3 x 0.1 s gives the 0.3 s below.
    EXPECT_FLOAT_EQ(animation->totalDelayUnits(), 3);
    EXPECT_FLOAT_EQ(animation->duration(), 0.3f);
    EXPECT_EQ(animation->loops(), 1u);
    RefPtr<VLAnimation> copy = animation->copy();
    EXPECT_EQ(copy->frames()[1], animation->frames()[1]) << "copies share their frames";
}

TEST_F(VLAnimationCacheTest, VersionsOneAndTwoReadFromFiles) {
    const std::string v1 = writeText(
        "v1.plist",
        plist("<key>animations</key><dict>"
              "<key>row</key><dict><key>frames</key><array><string>a.png</string><string>zz.png</string>"
              "<string>b.png</string></array><key>delay</key><real>0.25</real></dict>"
              "<key>ghost</key><dict><key>frames</key><array><string>zz.png</string></array></dict>"
              "</dict>"));
    ASSERT_TRUE(cache()->addAnimationsWithFile(v1)) << "a file without properties reads as version 1";
    ASSERT_NE(cache()->animationByName("row"), nullptr);
    EXPECT_EQ(cache()->animationByName("row")->frames().size(), 2u) << "unknown frame names are left out";
    EXPECT_FLOAT_EQ(cache()->animationByName("row")->delayPerUnit(), 0.25f);
    EXPECT_EQ(cache()->animationByName("ghost"), nullptr) << "version 1 keeps no animation without frames";

    const std::string v2 = writeText(
        "v2.plist",
        plist("<key>properties</key><dict><key>format</key><integer>2</integer></dict><key>animations</"
              "key><dict>"
              "<key>swell</key><dict><key>frames</key><array>"
              "<dict><key>spriteframe</key><string>a.png</string><key>delayUnits</key><real>1</real></dict>"
              "<dict><key>spriteframe</key><string>c.png</string><key>delayUnits</key><real>2</real>"
              "<key>notification</key><dict><key>splash</key><true/></dict></dict>"
              "</array><key>delayPerUnit</key><real>0.5</real><key>loops</key><integer>3</integer>"
              "<key>restoreOriginalFrame</key><true/></dict>"
              "<key>empty</key><dict><key>frames</key><array><dict><key>spriteframe</key><string>zz.png</"
              "string>"
              "</dict></array></dict></dict>"));
    ASSERT_TRUE(cache()->addAnimationsWithFile(v2));
    VLAnimation* swell = cache()->animationByName("swell");
    ASSERT_NE(swell, nullptr);
    EXPECT_FLOAT_EQ(swell->totalDelayUnits(), 3);
    // The units are 1 + 2 = 3, and 3 x 0.5 s is 1.5 s. That is the length of one pass: the loop
    // count of 3 does not enter into it.
    EXPECT_FLOAT_EQ(swell->duration(), 1.5f);
    EXPECT_EQ(swell->loops(), 3u);
    EXPECT_TRUE(swell->restoreOriginalFrame());
    EXPECT_TRUE(swell->frames()[1]->userInfo()["splash"].toBool());
    ASSERT_NE(cache()->animationByName("empty"), nullptr) << "version 2 keeps it, empty";
    EXPECT_TRUE(cache()->animationByName("empty")->frames().empty());

    // A file that cannot be read gives false, unlike a readable file of an unknown format, which
    // gives true and adds nothing.
    EXPECT_FALSE(cache()->addAnimationsWithFile(_dir.path("missing.plist")));
}

TEST_F(VLAnimationCacheTest, AnUnknownVersionAddsNothing) {
    const std::string v7 =
        writeText("v7.plist", plist("<key>properties</key><dict><key>format</key><integer>7</integer></dict>"
                                    "<key>animations</key><dict><key>x</key><dict><key>frames</key><array>"
                                    "<string>a.png</string></array></dict></dict>"));
    EXPECT_TRUE(cache()->addAnimationsWithFile(v7));
    // The count covers the whole shared cache, so this holds only if the test starts with an empty
    // one.
    EXPECT_EQ(cache()->count(), 0u);
}

} // namespace
