/*
 * Checks the two actions that wrap another one, repeating it without end or changing its pace. The
 * tests step the wrapper by hand and look at the inner action, often a probe that records its
 * updates, to see how time is passed on.
 */
#include "engine/core/ActionProbe.h"
#include "engine/core/EngineTest.h"

#include "engine/actions/VLRepeatForever.h"
#include "engine/actions/VLSpeed.h"

namespace {

using VLWrapperActionsTest = EngineTest;

TEST_F(VLWrapperActionsTest, RepeatForeverCarriesTheOverrunIntoTheNextRound) {
    auto node = RefPtr<VLNode>::make();
    auto inner = RefPtr<ActionProbe>::make(1.0f);
    auto repeat = RefPtr<VLRepeatForever>::make(inner.get());
    repeat->startWithTarget(node.get());
    repeat->step(0);    // first tick
    repeat->step(0.9f); // 0.9 s in
    inner->updates.clear();
    // The clock reaches 1.2 s, 0.2 s past the end of the round. The inner action gets its final
    // update of 1, is restarted with an update of 0, and then receives the 0.2 s left over, so no
    // time is lost between rounds.
    repeat->step(0.3f);
    EXPECT_FALSE(repeat->isDone());
    EXPECT_NEAR(inner->elapsed(), 0.2f, 1e-6);
    ASSERT_EQ(inner->updates.size(), 3u);
    EXPECT_EQ(inner->updates[0], 1.0f);
    EXPECT_EQ(inner->updates[1], 0.0f);
    EXPECT_NEAR(inner->updates[2], 0.2f, 1e-6);
}

TEST_F(VLWrapperActionsTest, SpeedScalesTheInnerActionsTime) {
    struct Case {
        float speed;
        int framesToFinish; // 0: never within 100 frames
    };
    // The first step counts as time zero. At speed 2 each later step is worth 0.2 s, so 1 + 5 = 6
    // frames; at speed 1 it takes 1 + 10 = 11.
    for (const Case& c : {Case{2, 6}, Case{1, 11}, Case{0, 0}}) {
        auto node = RefPtr<VLNode>::make();
        // The temporary reference to the probe ends with this statement, so the wrapper has to
        // keep its own.
        auto speed = RefPtr<VLSpeed>::make(RefPtr<ActionProbe>::make(1.0f).get(), c.speed);
        speed->startWithTarget(node.get());
        int frames = 0;
        while (!speed->isDone() && frames < 100) {
            speed->step(0.1f);
            ++frames;
        }
        EXPECT_EQ(speed->isDone() ? frames : 0, c.framesToFinish) << "speed " << c.speed;
    }
}

TEST_F(VLWrapperActionsTest, WrappersOfAnActionWithoutReverseHaveNoReverse) {
    auto inner = RefPtr<ActionProbe>::make(1.0f);
    EXPECT_EQ(VLRepeatForever::actionWithAction(inner.get())->reverse(), nullptr);
    EXPECT_EQ(VLSpeed::actionWithAction(inner.get(), 2)->reverse(), nullptr);
    EXPECT_EQ(VLRepeatForever::actionWithAction(nullptr), nullptr);
}

TEST_F(VLWrapperActionsTest, ASpeedCopyHoldsACopyOfItsInnerAction) {
    auto interval = RefPtr<VLActionInterval>::make(2.5f);
    auto speed = RefPtr<VLSpeed>::make(interval.get(), 3.0f);
    RefPtr<VLAction> speedCopy = speed->copy();
    auto* copiedSpeed = static_cast<VLSpeed*>(speedCopy.get());
    EXPECT_EQ(copiedSpeed->speed(), 3.0f);
    // Sharing the inner action would make two running wrappers advance the same clock.
    EXPECT_NE(copiedSpeed->innerAction(), interval.get());
    EXPECT_EQ(copiedSpeed->innerAction()->duration(), 2.5f);
}

} // namespace
