/*
 * Steps interval actions, wrapper actions and a follow action by hand, with chosen times instead
 * of a running scheduler, and checks the progress and positions that result. A test makes a node,
 * starts the action on it and calls step; where ActionProbe is the inner or the tested action, its
 * recorded updates show the exact sequence of progress values. The fixture compares the count of
 * live objects at the end, so a reference kept by a wrapper or a copy beyond its own life fails
 * the test too.
 */
#include "ActionProbe.h"
#include "EngineTest.h"

#include "engine/core/VLFollow.h"
#include "engine/core/VLRepeatForever.h"
#include "engine/core/VLSpeed.h"

#include <type_traits>

namespace {

using VLActionTest = EngineTest;

TEST_F(VLActionTest, IntervalProgressStartsAtZeroAndEndsAtExactlyOne) {
    static_assert(!std::is_default_constructible_v<VLActionInterval>, "an interval action needs a duration");
    auto node = RefPtr<VLNode>::make();
    auto action = RefPtr<ActionProbe>::make(1.0f);
    action->startWithTarget(node.get());
    action->step(0.5f);
    EXPECT_EQ(action->elapsed(), 0.0f) << "the first step's time is dropped";
    action->step(0.5f);
    EXPECT_FALSE(action->isDone());
    // The counted time is now 0.5 + 0.7 = 1.2 s of a 1 s action. Progress is cut to exactly 1, so
    // the last update is the end state and not 1.2.
    action->step(0.7f);
    EXPECT_TRUE(action->isDone());
    EXPECT_EQ(action->updates, (std::vector<float>{0, 0.5f, 1}));
}

TEST_F(VLActionTest, ZeroDurationRunsWithTheEpsilonAndCompletesOnTheSecondStep) {
    auto action = RefPtr<ActionProbe>::make(0.0f);
    // A duration of 0 is replaced by float's epsilon, so progress can still be worked out as a
    // fraction of the duration. The first step then gives 0 and the second, far beyond the
    // epsilon, gives 1.
    EXPECT_EQ(action->duration(), 1.1920929e-7f);
    auto node = RefPtr<VLNode>::make();
    action->startWithTarget(node.get());
    action->step(0.1f);
    EXPECT_FALSE(action->isDone());
    action->step(0.1f);
    EXPECT_TRUE(action->isDone());
    EXPECT_EQ(action->updates, (std::vector<float>{0, 1}));
}

TEST_F(VLActionTest, RepeatForeverCarriesTheOverrunIntoTheNextRound) {
    auto node = RefPtr<VLNode>::make();
    auto inner = RefPtr<ActionProbe>::make(1.0f);
    auto repeat = RefPtr<VLRepeatForever>::make(inner.get());
    repeat->startWithTarget(node.get());
    repeat->step(0);    // first tick
    repeat->step(0.9f); // 0.9 s in
    inner->updates.clear();
    // 0.9 + 0.3 = 1.2 s, so this one step updates the inner action three times: 1 to finish the
    // round, 0 to start the next and about 0.2 for the overrun. Clearing the list beforehand
    // leaves just these three in it.
    repeat->step(0.3f);
    EXPECT_FALSE(repeat->isDone());
    EXPECT_NEAR(inner->elapsed(), 0.2f, 1e-6);
    ASSERT_EQ(inner->updates.size(), 3u);
    EXPECT_EQ(inner->updates[0], 1.0f);
    EXPECT_EQ(inner->updates[1], 0.0f);
    EXPECT_NEAR(inner->updates[2], 0.2f, 1e-6);
}

TEST_F(VLActionTest, SpeedScalesTheInnerActionsTime) {
    struct Case {
        float speed;
        int framesToFinish; // 0: never within 100 frames
    };
    // The first step's time is dropped and each later one adds 0.1 times the speed. Speed 2 needs
    // 1 + 5 frames, speed 1 needs 1 + 10, and speed 0 adds nothing.
    for (const Case& c : {Case{2, 6}, Case{1, 11}, Case{0, 0}}) {
        auto node = RefPtr<VLNode>::make();
        // The RefPtr of the probe ends with this statement, so from here on the speed action's own
        // reference keeps the probe alive.
        auto speed = RefPtr<VLSpeed>::make(RefPtr<ActionProbe>::make(1.0f).get(), c.speed);
        speed->startWithTarget(node.get());
        int frames = 0;
        while (!speed->isDone() && frames < 100) {
            speed->step(0.1f);
            ++frames;
        }
        // A run stopped by the 100-frame limit is mapped to 0, the table's mark for never
        // finishing.
        EXPECT_EQ(speed->isDone() ? frames : 0, c.framesToFinish) << "speed " << c.speed;
    }
}

TEST_F(VLActionTest, WrappersOfAnActionWithoutReverseHaveNoReverse) {
    auto inner = RefPtr<ActionProbe>::make(1.0f);
    // ActionProbe has no reverse of its own, and a wrapper passes that on as null instead of
    // wrapping nothing. Making a repeat around null gives null in the same way.
    EXPECT_EQ(VLRepeatForever::actionWithAction(inner.get())->reverse(), nullptr);
    EXPECT_EQ(VLSpeed::actionWithAction(inner.get(), 2)->reverse(), nullptr);
    EXPECT_EQ(VLRepeatForever::actionWithAction(nullptr), nullptr);
}

TEST_F(VLActionTest, CopiesKeepWhatTheirKindCarries) {
    auto plain = RefPtr<VLAction>::make();
    plain->setTag(7);
    EXPECT_EQ(plain->copy()->tag(), 7);
    auto interval = RefPtr<VLActionInterval>::make(2.5f);
    interval->setTag(7);
    // An interval action's copy keeps the duration but not the tag, unlike the plain action's copy
    // above.
    RefPtr<VLAction> intervalCopy = interval->copy();
    EXPECT_EQ(static_cast<VLActionInterval*>(intervalCopy.get())->duration(), 2.5f);
    EXPECT_EQ(intervalCopy->tag(), VLAction::InvalidTag);
    auto speed = RefPtr<VLSpeed>::make(interval.get(), 3.0f);
    RefPtr<VLAction> speedCopy = speed->copy();
    auto* copiedSpeed = static_cast<VLSpeed*>(speedCopy.get());
    EXPECT_EQ(copiedSpeed->speed(), 3.0f);
    // The inner action is copied as well, so stepping the copy does not advance the original's
    // inner action.
    EXPECT_NE(copiedSpeed->innerAction(), interval.get());
    EXPECT_EQ(copiedSpeed->innerAction()->duration(), 2.5f);
}

TEST_F(VLActionTest, FollowClampsTheTargetToTheWorld) {
    // Half the screen is (240, 160), and the layer moves to that minus the followed point: 240 -
    // 500 = -260 and 160 - 500 = -340. In the big world x stays within 480 - 1000 = -520 and 0,
    // and y within 320 - 1000 = -680 and 0, so 240 - 10 = 230 becomes 0 and 240 - 990 = -750
    // becomes -520. In the narrow world 240 - 100 = 140 also centres 200 in 480.
    director()->reshapeProjection({480, 320});
    struct Case {
        const char* name;
        CGRect world;
        CGPoint followed;
        CGPoint expected;
    };
    const Case cases[] = {
        {"inside a big world", {{0, 0}, {1000, 1000}}, {500, 500}, {-260, -340}},
        {"at the world's left edge", {{0, 0}, {1000, 1000}}, {10, 500}, {0, -340}},
        {"past the world's far corner", {{0, 0}, {1000, 1000}}, {990, 990}, {-520, -680}},
        {"a world narrower than the screen", {{0, 0}, {200, 1000}}, {100, 500}, {140, -340}},
    };
    for (const Case& c : cases) {
        auto layer = RefPtr<VLNode>::make();
        auto hero = RefPtr<VLNode>::make();
        hero->setPosition(c.followed);
        auto follow = RefPtr<VLFollow>::make(hero.get(), c.world);
        follow->startWithTarget(layer.get());
        follow->step(0);
        EXPECT_EQ(layer->position(), c.expected) << c.name;
    }
}

TEST_F(VLActionTest, FollowInsideASmallWorldNeverMovesAndEndsWithItsNode) {
    director()->reshapeProjection({480, 320});
    auto layer = RefPtr<VLNode>::make();
    layer->setPosition({3, 4});
    auto hero = RefPtr<VLNode>::make();
    auto follow = RefPtr<VLFollow>::make(hero.get(), CGRect{{0, 0}, {100, 100}});
    // The 100 x 100 world fits into the 480 x 320 screen both ways, so there is nothing to scroll
    // and a step leaves the layer where it was.
    EXPECT_TRUE(follow->boundaryFullyCovered());
    follow->startWithTarget(layer.get());
    hero->setPosition({50, 70});
    follow->step(0);
    EXPECT_EQ(layer->position(), (CGPoint{3, 4}));

    auto unbounded = RefPtr<VLFollow>::make(hero.get());
    unbounded->startWithTarget(layer.get());
    unbounded->step(0);
    // Without a world there is no limit: 240 - 50 = 190 and 160 - 70 = 90.
    EXPECT_EQ(layer->position(), (CGPoint{190, 90}));
    EXPECT_TRUE(unbounded->isDone()) << "the followed node is not running";
    // Being done depends on whether the followed node is running, not on time. The node is in no
    // scene, so its enter and exit are called directly.
    hero->onEnter();
    EXPECT_FALSE(unbounded->isDone());
    hero->onExit();
    EXPECT_TRUE(unbounded->isDone());
}

} // namespace
