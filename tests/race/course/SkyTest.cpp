#include "race/course/Sky.h"

#include "CourseTestSupport.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLSpriteBatchNode.h"
#include "engine/nodes/VLSpriteFrameCache.h"
#include "race/course/SpriteDeco.h"
#include "race/course/TerrainAnimation.h"

namespace {

class SkyTest : public CourseTest {
protected:
    void TearDown() override {
        // A scheduled sky keeps itself alive through its scheduler until it is cleaned up, as a race's
        // removal does.
        for (const RefPtr<Sky>& sky : _skies)
            sky->cleanup();
        _skies.clear();
        Sky::ClearBatchNode();
        Line::ClearBatchNode();
        TerrainAnimation::ClearBatchNode();
        CourseTest::TearDown();
    }

    RefPtr<Sky> skyFor(int type, float length = 10000) {
        RefPtr<Sky> sky = Sky::skyWithTextureSize(256, Track::trackWithName(type), length);
        EXPECT_TRUE(sky) << "track " << type;
        if (sky)
            _skies.push_back(sky);
        return sky;
    }

    std::vector<RefPtr<Sky>> _skies;

    static SpriteDeco* decoration(std::size_t i) {
        return dynamic_cast<SpriteDeco*>(Sky::GetDecoBatchNode()->children().at(i).get());
    }
};

// Each sky makes a batch of its own, so that decorations of two races never mix; the former is taken out of
// its sky.
TEST_F(SkyTest, ASecondSkyClearsTheFirstBatch) {
    RefPtr<Sky> first = skyFor(2);
    RefPtr<VLSpriteBatchNode> batch = Sky::GetDecoBatchNode();
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->parent(), first.get());
    EXPECT_EQ(batch->children().size(), 7u);
    RefPtr<Sky> second = skyFor(0);
    EXPECT_EQ(batch->parent(), nullptr);
    ASSERT_NE(Sky::GetDecoBatchNode(), batch.get());
    EXPECT_EQ(Sky::GetDecoBatchNode()->parent(), second.get());
    EXPECT_EQ(Sky::GetDecoBatchNode()->children().size(), 3u);
    RefPtr<VLSpriteBatchNode> secondBatch = Sky::GetDecoBatchNode();
    Sky::ClearBatchNode();
    EXPECT_EQ(Sky::GetDecoBatchNode(), nullptr);
    EXPECT_EQ(secondBatch->parent(), nullptr);
}

TEST_F(SkyTest, TracksWithoutDecorationsStillGetTheirBatch) {
    for (const int type : {13, 16, 21, 99}) {
        RefPtr<Sky> sky = skyFor(type);
        ASSERT_TRUE(Sky::GetDecoBatchNode()) << "track " << type;
        EXPECT_TRUE(Sky::GetDecoBatchNode()->children().empty()) << "track " << type;
        EXPECT_EQ(Sky::GetDecoBatchNode()->parent(), sky.get());
    }
}

// Every decoration of every track is on the sheet: none is a plain sprite, and none is reported missing.
TEST_F(SkyTest, EveryTrackFindsItsDecorationsOnTheSheet) {
    testing::internal::CaptureStderr();
    std::size_t decorations = 0;
    for (int type = 0; type < TrackData::kTrackTypeCount; ++type) {
        RefPtr<Sky> sky = skyFor(type);
        for (const RefPtr<VLNode>& child : Sky::GetDecoBatchNode()->children()) {
            const auto* deco = dynamic_cast<const SpriteDeco*>(child.get());
            ASSERT_TRUE(deco);
            EXPECT_GT(deco->textureRect().size.width, 0) << "track " << type;
            ++decorations;
        }
    }
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(log.find("not in the sprite-frame cache"), std::string::npos) << log;
    EXPECT_EQ(log.find("SpriteDeco"), std::string::npos) << log;
    EXPECT_GT(decorations, 60u);
}

// Track 0: the animated hot sun, fixed, then two contrails laid level that scroll.
TEST_F(SkyTest, DecorationsStandWhereTheTrackPutsThem) {
    RefPtr<Sky> sky = skyFor(0);
    ASSERT_EQ(Sky::GetDecoBatchNode()->children().size(), 3u);
    const SpriteDeco* sun = decoration(0);
    ASSERT_TRUE(sun);
    EXPECT_TRUE(sun->isFixed());
    EXPECT_EQ(sun->mSpeed(), 2);
    EXPECT_EQ(sun->originalPos(), (CGPoint{300, 357}));
    EXPECT_TRUE(sun->animateAction());
    const SpriteDeco* contrail = decoration(2);
    EXPECT_FALSE(contrail->isFixed());
    EXPECT_EQ(contrail->position(), (CGPoint{1500, 306}));
    EXPECT_EQ(contrail->rotation(), 90);
    EXPECT_EQ(contrail->animateAction(), nullptr);

    useCourseDevice(platform::DeviceProfile::Kind::Tablet);
    RefPtr<Sky> tablet = skyFor(14);
    EXPECT_EQ(tablet->textureSize(), 512);
    EXPECT_EQ(decoration(0)->originalPos(), (CGPoint{800, 414}));
    EXPECT_EQ(decoration(1)->mSpeed(), 1);
}

// The three animations are built once, from the decoration sheet's frames.
TEST_F(SkyTest, AnimationsAreBuiltOnceFromTheSheet) {
    SpriteDeco::preloadTextures();
    VLAnimationCache* cache = VLAnimationCache::sharedAnimationCache();
    VLAnimation* sun = cache->animationByName(SpriteDeco::kSunAnimation);
    ASSERT_TRUE(sun);
    EXPECT_EQ(sun->frames().size(), 4u);
    EXPECT_FLOAT_EQ(sun->delayPerUnit(), 0.1f);
    ASSERT_TRUE(cache->animationByName(SpriteDeco::kVegasAnimation));
    EXPECT_EQ(cache->animationByName(SpriteDeco::kVegasAnimation)->frames().size(), 3u);
    SpriteDeco::setupAnimations();
    EXPECT_EQ(cache->animationByName(SpriteDeco::kSunAnimation), sun);
}

// A frame that is not on the sheet gives a plain sprite, an animation with a frame missing is not built (its
// decorations stand still), and the log names what is missing.
TEST_F(SkyTest, MissingFramesGivePlainSpritesAndALogLine) {
    SpriteDeco::preloadTextures();
    VLAnimationCache* animations = VLAnimationCache::sharedAnimationCache();
    animations->removeAnimationByName(SpriteDeco::kSunsetAnimation);
    VLSpriteFrameCache::sharedSpriteFrameCache()->removeSpriteFrameByName("sunset2.png");
    testing::internal::CaptureStderr();
    SpriteDeco::setupAnimations();
    EXPECT_EQ(animations->animationByName(SpriteDeco::kSunsetAnimation), nullptr);
    RefPtr<SpriteDeco> still = SpriteDeco::decoWithAnimation("no_such_animation", {1, 2}, true);
    RefPtr<SpriteDeco> plain = SpriteDeco::decoWithFile("nothing.png", {3, 4}, false, 1);
    RefPtr<SpriteDeco> none = SpriteDeco::decoWithFile("", {5, 6}, false, 1);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("sunset2.png"), std::string::npos) << log;
    EXPECT_NE(log.find("no_such_animation"), std::string::npos) << log;
    EXPECT_NE(log.find("nothing.png"), std::string::npos) << log;
    ASSERT_TRUE(still && plain && none);
    EXPECT_EQ(still->animateAction(), nullptr);
    EXPECT_EQ(still->originalPos(), (CGPoint{1, 2}));
    EXPECT_EQ(still->mSpeed(), 2);
    EXPECT_EQ(plain->position(), (CGPoint{3, 4}));
    EXPECT_EQ(none->mSpeed(), 1);
}

} // namespace
