/*
 * Checks the two flip actions on a sprite, first stepped by hand and then run in a sequence by the
 * shared director's action manager. Stepped by hand, an action needs startWithTarget before its
 * step; it then sets the sprite's flag to its own value rather than toggling it.
 */
#include "engine/nodes/VLActionFlip.h"

#include "SpriteTestSupport.h"
#include "engine/actions/VLSequence.h"
#include "engine/core/scene/VLDirector.h"
#include "engine/core/time/VLActionManager.h"
#include "engine/nodes/VLSprite.h"

namespace {

class VLActionFlipTest : public SpriteTest {
protected:
    VLSprite* sprite() {
        return VLSprite::spriteWithTexture(
            VLTextureCache::sharedTextureCache()->addImage(writeQuadrants("quadrants.png", 8, 8)));
    }
};

TEST_F(VLActionFlipTest, FlipsSetTheirFlagAndReverseAsTheOppositeFlag) {
    VLSprite* target = sprite();
    ASSERT_NE(target, nullptr);
    // The false round starts from the flags the true round left set, so it has to clear them, and
    // the sprite ends unflipped.
    for (bool flag : {true, false}) {
        auto flipX = RefPtr<VLFlipX>::make(flag);
        flipX->startWithTarget(target);
        // A step of no time is enough: the flag is set and the action is done.
        flipX->step(0);
        EXPECT_EQ(target->flipX(), flag);
        EXPECT_TRUE(flipX->isDone());
        EXPECT_EQ(flipX->reverse()->flipX(), !flag);
        RefPtr<VLAction> copy = flipX->copy();
        EXPECT_EQ(static_cast<VLFlipX*>(copy.get())->flipX(), flag);

        auto flipY = RefPtr<VLFlipY>::make(flag);
        flipY->startWithTarget(target);
        flipY->step(0);
        EXPECT_EQ(target->flipY(), flag);
        EXPECT_EQ(flipY->reverse()->flipY(), !flag);
        RefPtr<VLAction> copyY = flipY->copy();
        EXPECT_EQ(static_cast<VLFlipY*>(copyY.get())->flipY(), flag);
    }
    EXPECT_FALSE(target->flipX());
}

TEST_F(VLActionFlipTest, AFlipInASequenceRunsThroughTheActionManagerAndSparesOtherNodes) {
    VLSprite* target = sprite();
    // Entered and left by hand, since the sprite belongs to no running scene.
    target->onEnter();
    target->runAction(VLSequence::actions({VLFlipX::actionWithFlipX(true), VLFlipY::actionWithFlipY(true)}));
    // Two updates must be enough for both flips, which take no time themselves.
    VLDirector::sharedDirector()->actionManager()->update(0);
    VLDirector::sharedDirector()->actionManager()->update(0.1f);
    EXPECT_TRUE(target->flipX());
    EXPECT_TRUE(target->flipY());
    target->onExit();

    auto plain = RefPtr<VLNode>::make();
    auto flip = RefPtr<VLFlipX>::make(true);
    flip->startWithTarget(plain.get());
    flip->step(0); // not a sprite: nothing to flip, nothing breaks
    EXPECT_TRUE(flip->isDone());
}

} // namespace
