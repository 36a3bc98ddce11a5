/*
 * Calls older spellings of engine functions and compares the outcome with what the current
 * accessors report. The old singletons must be the very objects the director owns, and old
 * factories must put their differently ordered arguments in the right places. Some old forms do
 * more than rename: one works on a copy of the animation it is given, and one setter has no effect
 * on what its getter returns.
 */
#include "SpriteTestSupport.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLSplitRows.h"
#include "engine/actions/VLWaves3D.h"
#include "engine/core/base/VLArray.h"
#include "engine/core/input/VLTouchDispatcher.h"
#include "engine/core/time/VLActionManager.h"
#include "engine/core/time/VLScheduler.h"
#include "engine/nodes/VLAnimate.h"
#include "engine/nodes/VLAnimation.h"
#include "engine/nodes/VLLabelTTF.h"
#include "engine/nodes/VLLayer.h"
#include "engine/nodes/VLMenuItem.h"
#include "engine/nodes/VLSprite.h"
#include "engine/nodes/VLSpriteBatchNode.h"

// The older names are deprecated for every other caller; here they are what is being tested.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"

namespace {

// Adds nothing to the fixture; the type gives these tests a suite name of their own.
class VLCompatibilityNamesTest : public SpriteTest {};

// A target that counts its calls. The float parameter is there for the scheduler's selector
// signature and is ignored.
struct Ticker : Ref {
    void tick(float) { ++ticks; }
    int ticks = 0;
};

TEST_F(VLCompatibilityNamesTest, OldSingletonsAndSchedulingForwardToTheDirectorsServices) {
    VLDirector* director = VLDirector::sharedDirector();
    EXPECT_EQ(VLScheduler::sharedScheduler(), director->scheduler());
    EXPECT_EQ(VLActionManager::sharedManager(), director->actionManager());
    EXPECT_EQ(VLTouchDispatcher::sharedDispatcher(), director->touchDispatcher());

    auto ticker = RefPtr<Ticker>::make();
    // The old order: paused before repeat and delay. Repeat 0 fires once.
    VLScheduler::sharedScheduler()->scheduleSelector(vlSelector(&Ticker::tick), ticker.get(), 0.0f, false,
                                                     VLRepeatCount(0), VLDelay(0));
    // With an interval of 0 an endlessly repeating timer would fire in each of the four frames. A
    // count of 1 shows that the repeat argument arrived in its own place.
    for (int i = 0; i < 4; ++i)
        director->stepFrame(0.1f);
    EXPECT_EQ(ticker->ticks, 1);
    // The scheduler outlives this test, so the target is taken out before the local reference to
    // it goes.
    VLScheduler::sharedScheduler()->unscheduleAllSelectorsForTarget(ticker.get());

    director->pause();
    EXPECT_TRUE(director->getIsPaused());
    director->resume();
    director->setDisplayFPS(true);
    EXPECT_TRUE(director->displayStats());
    // The director is shared, so the display is switched off again and does not carry on into
    // later tests.
    director->setDisplayFPS(false);
}

TEST_F(VLCompatibilityNamesTest, OldNodeSpriteAndMenuNames) {
    auto node = RefPtr<VLNode>::make();
    node->setIsRelativeAnchorPoint(false);
    // The two flags are opposites: relative set to false reads as ignore set to true.
    EXPECT_TRUE(node->ignoreAnchorPointForPosition());
    EXPECT_FALSE(node->isRelativeAnchorPoint());

    auto layer = RefPtr<VLLayer>::make();
    ASSERT_TRUE(layer->init());
    layer->setIsTouchEnabled(true);
    EXPECT_TRUE(layer->isTouchEnabled());

    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("q.png", 16, 16));
    VLSpriteBatchNode* batch = VLSpriteBatchNode::batchNodeWithTexture(texture);
    ASSERT_TRUE(batch);
    // Only the batch and a rectangle are passed in; the sprite takes its texture from the batch,
    // as checked below.
    VLSprite* sprite = VLSprite::spriteWithBatchNode(batch, {{0, 0}, {8, 8}});
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->batchNode(), batch);
    EXPECT_EQ(sprite->texture(), texture);
    // A null batch is refused with a null sprite.
    EXPECT_EQ(VLSprite::spriteWithBatchNode(nullptr, {}), nullptr);

    auto item = RefPtr<VLMenuItem>::make();
    item->setRect({{1, 2}, {3, 4}});
    // The old setter is accepted but does not change what is reported: {1, 2, 3, 4} goes in and a
    // zero rectangle comes out.
    EXPECT_EQ(item->rect(), CGRect{});
}

TEST_F(VLCompatibilityNamesTest, OldAnimateFormsWorkOnACopyOfTheAnimation) {
    VLTexture2D* texture = VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("q.png", 16, 16));
    VLAnimation* animation = VLAnimation::animationWithFrames({}, 0.1f);
    ASSERT_TRUE(animation);
    animation->addFrameWithTexture(texture, {{0, 0}, {8, 8}});
    animation->addFrameWithTexture(texture, {{8, 0}, {8, 8}});
    // The 2 seconds are spread over the two frames, which makes 1 s per unit in place of 0.1 s.
    // The old call thus has to change both the delay and the restore flag, and it does so on a
    // copy.
    VLAnimate* animate = VLAnimate::actionWithDuration(2, animation, true);
    ASSERT_TRUE(animate);
    EXPECT_NE(animate->animation(), animation);
    EXPECT_TRUE(animate->animation()->restoreOriginalFrame());
    EXPECT_FLOAT_EQ(animate->animation()->delayPerUnit(), 1);
    EXPECT_FALSE(animation->restoreOriginalFrame()) << "the caller's animation is left alone";
    EXPECT_FLOAT_EQ(animation->delayPerUnit(), 0.1f);
    EXPECT_TRUE(VLAnimate::actionWithAnimation(animation, false));
}

TEST_F(VLCompatibilityNamesTest, OldLabelFormsPutTheFontLast) {
    VLLabelTTF* label =
        VLLabelTTF::labelWithString("Wake", {100, 20}, kVLTextAlignmentRight, "Helvetica", 12);
    ASSERT_TRUE(label);
    // The extra parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(label->dimensions(), (CGSize{100, 20}));
    EXPECT_EQ(label->horizontalAlignment(), kVLTextAlignmentRight);
    EXPECT_EQ(label->fontSize(), 12);
}

TEST_F(VLCompatibilityNamesTest, OldActionFactoriesTakeTheSizeFirstAndTheDurationLast) {
    // The order is waves, amplitude, grid size, duration. The values all differ, so a swapped pair
    // would show up in the checks.
    VLWaves3D* waves = VLWaves3D::actionWithWaves(3, 5, {4, 2}, 1.5f);
    EXPECT_EQ(waves->duration(), 1.5f);
    EXPECT_EQ(waves->gridSize(), (CGSize{4, 2}));
    EXPECT_EQ(waves->amplitude(), 5);
    VLSplitRows* rows = VLSplitRows::actionWithRows(4, 2);
    // Four rows make a grid one column wide and four high; the second argument is the duration.
    EXPECT_EQ(rows->gridSize(), (CGSize{1, 4}));
    EXPECT_EQ(rows->duration(), 2);
    EXPECT_EQ(VLGridAction::actionWithSize({3, 3}, 0.5f)->gridSize(), (CGSize{3, 3}));

    VLArray* parts = VLArray::array();
    parts->addObject(VLDelayTime::actionWithDuration(1));
    parts->addObject(VLDelayTime::actionWithDuration(2));
    VLFiniteTimeAction* sequence = VLSequence::actionsWithArray(parts);
    ASSERT_TRUE(sequence);
    // The parts run one after the other, so their times add up: 1 + 2 = 3.
    EXPECT_FLOAT_EQ(sequence->duration(), 3);
}

} // namespace

#pragma GCC diagnostic pop
