#include "race/course/TerrainAnimation.h"

#include "CourseTestSupport.h"
#include "engine/core/time/VLActionManager.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLAnimationCache.h"
#include "engine/nodes/VLAnimationFrame.h"
#include "engine/nodes/VLSpriteBatchNode.h"

namespace {

class TerrainAnimationTest : public CourseTest {
protected:
    void TearDown() override {
        TerrainAnimation::ClearBatchNode();
        CourseTest::TearDown();
    }
};

// Width 300 on a course of 10000: a sprite stays while the boat is within 300 of it, jumps a lap ahead once
// left behind, and shows there when the boat comes near; one far ahead waits hidden until the boat is near.
TEST_F(TerrainAnimationTest, ShowsNearTheBoatAndJumpsALapAheadWhenPassed) {
    RefPtr<TerrainAnimation> sprite = TerrainAnimation::animationWithFile("", {1000, 182}, 300, 10000, 0);
    ASSERT_TRUE(sprite);
    struct Step {
        float boat;
        bool visible;
        float x;
    };
    for (const Step step : {Step{1200, true, 1000}, Step{1301, false, 11000}, Step{5000, false, 11000},
                            Step{10699, false, 11000}, Step{10700, true, 11000}}) {
        sprite->adjustVisibility(step.boat);
        EXPECT_EQ(sprite->visible(), step.visible) << "boat " << step.boat;
        EXPECT_EQ(sprite->position(), (CGPoint{step.x, 182})) << "boat " << step.boat;
    }
    RefPtr<TerrainAnimation> ahead = TerrainAnimation::animationWithFile("", {5000, 10}, 300, 10000, 0);
    for (const Step step : {Step{1000, false, 5000}, Step{4699, false, 5000}, Step{4700, true, 5000}}) {
        ahead->adjustVisibility(step.boat);
        EXPECT_EQ(ahead->visible(), step.visible) << "boat " << step.boat;
        EXPECT_EQ(ahead->position().x, step.x);
    }
    ahead->resetPosition();
    EXPECT_EQ(ahead->position(), (CGPoint{5000, 10}));
}

// The batch node and the five animations are built once, and anew after ClearBatchNode.
TEST_F(TerrainAnimationTest, PreloadBuildsOnceUntilTheBatchIsCleared) {
    TerrainAnimation::preloadTextures();
    RefPtr<VLSpriteBatchNode> batch = TerrainAnimation::GetTerrainBatchNode();
    VLAnimationCache* cache = VLAnimationCache::sharedAnimationCache();
    RefPtr<VLAnimation> flag = cache->animationByName(TerrainAnimation::kFlagAnimation);
    ASSERT_TRUE(batch && flag);
    EXPECT_EQ(flag->frames().size(), 4u);
    EXPECT_FLOAT_EQ(flag->delayPerUnit(), 0.12f);
    for (const char* crowd : {TerrainAnimation::kCrowdAnimation, TerrainAnimation::kCrowdAnimationB,
                              TerrainAnimation::kCrowdAnimationA, TerrainAnimation::kCrowdAnimationS}) {
        ASSERT_TRUE(cache->animationByName(crowd)) << crowd;
        EXPECT_FLOAT_EQ(cache->animationByName(crowd)->delayPerUnit(), 0.15f) << crowd;
    }
    TerrainAnimation::preloadTextures();
    EXPECT_EQ(TerrainAnimation::GetTerrainBatchNode(), batch.get());
    EXPECT_EQ(cache->animationByName(TerrainAnimation::kFlagAnimation), flag.get());

    TerrainAnimation::ClearBatchNode();
    TerrainAnimation::preloadTextures();
    EXPECT_NE(TerrainAnimation::GetTerrainBatchNode(), batch.get());
    EXPECT_NE(cache->animationByName(TerrainAnimation::kFlagAnimation), flag.get());
}

// A crowd starts on its animation's first frame and plays it once started; an unknown animation leaves the
// current one in place, with a log line.
TEST_F(TerrainAnimationTest, AnimationsPlayOnceStartedAndUnknownNamesChangeNothing) {
    RefPtr<TerrainAnimation> crowd = TerrainAnimation::animationWithAnimation(
        TerrainAnimation::kCrowdAnimationB, {300, 192}, 1200, 10000, 0);
    ASSERT_TRUE(crowd);
    VLAnimation* animation =
        VLAnimationCache::sharedAnimationCache()->animationByName(TerrainAnimation::kCrowdAnimationB);
    EXPECT_EQ(crowd->animate()->animation(), animation);
    EXPECT_TRUE(crowd->isFrameDisplayed(animation->frames()[0]->spriteFrame()));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(crowd->setAnimation("no_such_crowd"));
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("no_such_crowd"), std::string::npos) << log;
    EXPECT_EQ(crowd->animate()->animation(), animation);

    TerrainAnimation::GetTerrainBatchNode()->addChild(crowd.get());
    crowd->onEnter();
    crowd->startAnimation();
    for (int frame = 0; frame < 12; ++frame)
        director()->actionManager()->update(1.0f / 60);
    EXPECT_TRUE(crowd->isFrameDisplayed(animation->frames()[1]->spriteFrame()));
    crowd->stopAnimation();
    crowd->onExit();
}

} // namespace
