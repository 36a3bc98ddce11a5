/*
 * Covers the timing and copying of single actions, with no manager involved: the tests call
 * startWithTarget and then step themselves. The probe records each progress value it receives, so
 * a whole run can be compared at once.
 */
#include "engine/core/ActionProbe.h"
#include "engine/core/EngineTest.h"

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
    // Elapsed time is now 0.5 + 0.7 = 1.2 s, yet progress is capped at 1.
    action->step(0.7f);
    EXPECT_TRUE(action->isDone());
    EXPECT_EQ(action->updates, (std::vector<float>{0, 0.5f, 1}));
}

TEST_F(VLActionTest, ZeroDurationRunsWithTheEpsilonAndCompletesOnTheSecondStep) {
    auto action = RefPtr<ActionProbe>::make(0.0f);
    // Zero is replaced by a tiny positive duration, so the second step's 0.1 s far exceeds it and
    // progress goes straight from 0 to 1.
    EXPECT_EQ(action->duration(), 1.1920929e-7f);
    auto node = RefPtr<VLNode>::make();
    action->startWithTarget(node.get());
    action->step(0.1f);
    EXPECT_FALSE(action->isDone());
    action->step(0.1f);
    EXPECT_TRUE(action->isDone());
    EXPECT_EQ(action->updates, (std::vector<float>{0, 1}));
}

TEST_F(VLActionTest, CopiesKeepWhatTheirKindCarries) {
    auto plain = RefPtr<VLAction>::make();
    plain->setTag(7);
    EXPECT_EQ(plain->copy()->tag(), 7);
    auto interval = RefPtr<VLActionInterval>::make(2.5f);
    interval->setTag(7);
    // An interval's copy keeps the duration but not the tag, unlike a plain action's copy.
    RefPtr<VLAction> intervalCopy = interval->copy();
    EXPECT_EQ(static_cast<VLActionInterval*>(intervalCopy.get())->duration(), 2.5f);
    EXPECT_EQ(intervalCopy->tag(), VLAction::InvalidTag);
}

} // namespace
