/*
 * Checks how composed actions hand progress, starts and stops down to the actions they hold. The
 * tests wrap recording probes in a sequence, spawn, repeat or similar, start the composite on the
 * fixture's node and call update by hand with a progress from 0 to 1; the probes then show which
 * values arrived and how often they were stopped. Real moves are used where a position or a
 * reverse has to be read, because a probe has no reverse. One test lets the action manager drive
 * the frames instead.
 */
#include "engine/core/ActionProbe.h"
#include "engine/core/EngineTest.h"

#include "engine/actions/VLActionInstant.h"
#include "engine/actions/VLDelayTime.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLRepeat.h"
#include "engine/actions/VLReverseTime.h"
#include "engine/actions/VLSequence.h"
#include "engine/actions/VLSpawn.h"
#include "engine/actions/VLTargetedAction.h"
#include "engine/core/base/VLArray.h"
#include "engine/core/time/VLActionManager.h"

#include <typeinfo>
#include <vector>

namespace {

// An instant action that counts its starts, updates and stops.
class InstantProbe : public VLActionInstant {
public:
    void startWithTarget(Ref* target) override {
        ++starts;
        VLActionInstant::startWithTarget(target);
    }
    // Only records the progress and does not call the base class, so the list holds exactly what
    // the enclosing action passed down.
    void update(float t) override { updates.push_back(t); }
    void stop() override {
        ++stops;
        VLActionInstant::stop();
    }
    int starts = 0, stops = 0;
    std::vector<float> updates;
};

class VLCompositionTest : public EngineNodeTest {
protected:
    ActionProbe* probe(float duration) { return newAutoreleased<ActionProbe>(duration); }
};

// Two parts of 1 second split the progress at 1 / (1 + 1) = 0.5. A jump straight to 0.6 skips the
// first part's range, so that part still gets its final 1 and its stop, and the second starts at
// (0.6 - 0.5) / 0.5 = 0.2.
TEST_F(VLCompositionTest, ASequenceFinishesAJumpedOverFirstPartBeforeTheSecond) {
    ActionProbe* one = probe(1);
    ActionProbe* two = probe(1);
    auto sequence = RefPtr<VLSequence>::make(one, two);
    sequence->startWithTarget(node.get());
    EXPECT_EQ(sequence->split(), 0.5f);
    sequence->update(0.6f);
    EXPECT_EQ(one->updates, (std::vector<float>{1}));
    EXPECT_EQ(one->stops, 1);
    ASSERT_EQ(two->updates.size(), 1u);
    EXPECT_NEAR(two->updates[0], 0.2f, 1e-6);
    EXPECT_EQ(two->target(), node.get());
}

TEST_F(VLCompositionTest, ASequenceRunningBackwardsUndoesTheSecondPart) {
    ActionProbe* one = probe(1);
    ActionProbe* two = probe(1);
    auto sequence = RefPtr<VLSequence>::make(one, two);
    sequence->startWithTarget(node.get());
    // Going past the split has already stopped the first part once, which is why the count at the
    // end of the test is 2.
    sequence->update(0.7f);
    one->updates.clear();
    two->updates.clear();
    // Back across the split, the second part is wound to 0 and stopped, and the first resumes at
    // 0.3 / 0.5 = 0.6. Without the 0, the second part's effect would stay on the node.
    sequence->update(0.3f);
    EXPECT_EQ(two->updates, (std::vector<float>{0}));
    EXPECT_EQ(two->stops, 1);
    ASSERT_EQ(one->updates.size(), 1u);
    EXPECT_NEAR(one->updates[0], 0.6f, 1e-6);
    EXPECT_EQ(one->target(), node.get()) << "the first part was started again";
    sequence->stop();
    EXPECT_EQ(one->stops, 2);
}

TEST_F(VLCompositionTest, AnInstantFirstPartHasNoShareOfTheTime) {
    auto* instant = newAutoreleased<InstantProbe>();
    ActionProbe* two = probe(2);
    auto sequence = RefPtr<VLSequence>::make(instant, two);
    sequence->startWithTarget(node.get());
    // An instant has no duration, so the split is 0 / (0 + 2) = 0 and the second part receives the
    // sequence's progress unscaled.
    EXPECT_EQ(sequence->split(), 0);
    // Progress 0 already lies at the split: the instant is started, given 1 and stopped in this
    // one call, and the second part gets its 0. The later update must not fire the instant again.
    sequence->update(0);
    EXPECT_EQ(instant->starts, 1);
    EXPECT_EQ(instant->updates, (std::vector<float>{1}));
    EXPECT_EQ(instant->stops, 1);
    sequence->update(0.25f);
    EXPECT_EQ(two->updates, (std::vector<float>{0, 0.25f}));
    EXPECT_EQ(instant->starts, 1);
}

// A list starting with null gives no sequence, and the array form treats null and empty arrays
// alike. Three actions become ((1, 2), 3), so the outer first part is itself a sequence, and
// durations add up to 6 where a spawn takes the longest, 3.
TEST_F(VLCompositionTest, ListsOfActionsChainAsLeftNestedPairs) {
    ActionProbe* a = probe(1);
    EXPECT_EQ(VLSequence::actions({}), nullptr);
    EXPECT_EQ(VLSequence::actions({nullptr, a}), nullptr);
    EXPECT_EQ(VLSequence::actions({a}), a) << "a single action comes back unchanged";
    auto* chain = dynamic_cast<VLSequence*>(VLSequence::actions({probe(1), probe(2), probe(3)}));
    ASSERT_NE(chain, nullptr);
    EXPECT_EQ(chain->duration(), 6);
    EXPECT_NE(dynamic_cast<VLSequence*>(chain->first()), nullptr);
    EXPECT_EQ(chain->second()->duration(), 3);

    auto* spawn = dynamic_cast<VLSpawn*>(VLSpawn::actions({probe(1), probe(2), probe(3)}));
    ASSERT_NE(spawn, nullptr);
    EXPECT_EQ(spawn->duration(), 3);

    auto empty = RefPtr<VLArray>::make();
    EXPECT_EQ(VLSequence::actionWithArray(empty.get()), nullptr) << "an empty array is no sequence";
    EXPECT_EQ(VLSpawn::actionWithArray(empty.get()), nullptr);
    EXPECT_EQ(VLSequence::actionWithArray(nullptr), nullptr);
    empty->addObject(a);
    EXPECT_EQ(VLSequence::actionWithArray(empty.get()), a);
    empty->addObject(probe(1));
    EXPECT_EQ(VLSequence::actionWithArray(empty.get())->duration(), 2);
    EXPECT_EQ(VLSequence::actionOne(a, nullptr), nullptr);
}

TEST_F(VLCompositionTest, ARepeatFinishesEachCycleItPasses) {
    ActionProbe* inner = probe(1);
    auto repeat = RefPtr<VLRepeat>::make(inner, 3);
    EXPECT_EQ(repeat->duration(), 3);
    repeat->startWithTarget(node.get());
    // 0.34 of three cycles is 1.02 cycles. The first cycle is closed with 1 and a stop, and the
    // rest goes to the next one as 0.34 - 1/3, about 0.0067, not as 0.02 of a cycle.
    repeat->update(0.34f);
    ASSERT_EQ(inner->updates.size(), 2u);
    EXPECT_EQ(inner->updates[0], 1);
    EXPECT_EQ(inner->stops, 1);
    EXPECT_NEAR(inner->updates[1], 0.34f - 1.0f / 3, 1e-6) << "measured on the repeat's scale";
    // No cycle boundary is crossed this time, so the inner action gets its share of the cycle: 0.5
    // * 3 = 1.5 cycles, hence 0.5.
    repeat->update(0.5f);
    EXPECT_NEAR(inner->updates.back(), 0.5f, 1e-6);
    EXPECT_FALSE(repeat->isDone());
    repeat->update(1);
    EXPECT_TRUE(repeat->isDone());
    EXPECT_EQ(inner->updates.back(), 1);
    EXPECT_EQ(repeat->total(), 3u);
}

TEST_F(VLCompositionTest, ARepeatRunsThroughTheActionManagerToItsEnd) {
    node->onEnter();
    auto* inner = newAutoreleased<VLMoveBy>(1, CGPoint{10, 0});
    node->runAction(VLRepeat::actionWithAction(inner, 3));
    // Three cycles of 1 second need about 30 frames of 0.1. The limit of 40 leaves room for
    // rounding and keeps an action that does not finish from looping forever.
    for (int frame = 0; frame < 40 && node->numberOfRunningActions() > 0; ++frame)
        director()->actionManager()->update(0.1f);
    EXPECT_EQ(node->numberOfRunningActions(), 0u);
    // Each cycle moves on from where the last one ended, so three moves of 10 add up to 30.
    EXPECT_NEAR(node->position().x, 30, 1e-4);
    node->onExit();
}

TEST_F(VLCompositionTest, ASpawnPadsTheShorterActionWhichThenHoldsItsEnd) {
    ActionProbe* longer = probe(2);
    ActionProbe* shorter = probe(1);
    auto spawn = RefPtr<VLSpawn>::make(longer, shorter);
    EXPECT_EQ(spawn->duration(), 2);
    EXPECT_EQ(spawn->one(), longer);
    // The shorter action is wrapped in a sequence with a pause that fills the missing second, so
    // both parts of the spawn last 2 seconds.
    ASSERT_NE(dynamic_cast<VLSequence*>(spawn->two()), nullptr);
    spawn->startWithTarget(node.get());
    // The padded part splits at 0.5: progress 0.25 reaches the shorter action as 0.5, and 0.75
    // lies in the pause, so the shorter action is finished with 1 and stopped.
    spawn->update(0.25f);
    spawn->update(0.75f);
    EXPECT_EQ(shorter->updates, (std::vector<float>{0.5f, 1}));
    EXPECT_EQ(shorter->stops, 1);
    spawn->update(1);
    EXPECT_EQ(longer->updates, (std::vector<float>{0.25f, 0.75f, 1}));
    EXPECT_EQ(shorter->updates.size(), 2u) << "held at its end while the pause runs";

    // The reverse runs the pause first.
    auto reversible = RefPtr<VLSpawn>::make(VLMoveBy::actionWithDuration(2, {10, 0}),
                                            VLMoveBy::actionWithDuration(1, {0, 10}));
    auto* reverse = reversible->reverse();
    ASSERT_NE(reverse, nullptr);
    auto* padded = dynamic_cast<VLSequence*>(reverse->two());
    ASSERT_NE(padded, nullptr);
    EXPECT_NE(dynamic_cast<VLDelayTime*>(padded->first()), nullptr);
    EXPECT_EQ(RefPtr<VLSpawn>::make(longer, probe(1))->reverse(), nullptr) << "a part without reverse";
}

TEST_F(VLCompositionTest, ReversesOfSequencesAndTime) {
    auto* sequence = VLSequence::actionOne(VLMoveBy::actionWithDuration(1, {10, 0}),
                                           VLMoveBy::actionWithDuration(2, {0, 20}));
    VLSequence* reverse = sequence->reverse();
    ASSERT_NE(reverse, nullptr);
    // Reversing swaps the order as well as the directions: the second move is undone first, then
    // the first.
    EXPECT_EQ(static_cast<VLMoveBy*>(reverse->first())->positionDelta(), (CGPoint{0, -20}));
    EXPECT_EQ(static_cast<VLMoveBy*>(reverse->second())->positionDelta(), (CGPoint{-10, 0}));
    EXPECT_EQ(VLDelayTime::actionWithDuration(2)->reverse()->duration(), 2);

    auto back = RefPtr<VLReverseTime>::make(VLMoveBy::actionWithDuration(1, {100, 0}));
    back->startWithTarget(node.get());
    // Progress is handed on as 1 - t, so 0 puts the move at its end and 1 brings it back to its
    // start.
    back->update(0);
    EXPECT_EQ(node->position(), (CGPoint{100, 0}));
    back->update(1);
    EXPECT_EQ(node->position(), (CGPoint{0, 0})) << "reaches the move's start";
    EXPECT_NE(dynamic_cast<VLMoveBy*>(back->reverse()), nullptr);
    auto* instantBack = VLReverseTime::actionWithAction(VLPlace::actionWithPosition({1, 1}))->reverse();
    ASSERT_NE(instantBack, nullptr) << "an instant action reversed twice is still an interval action";
    instantBack->startWithTarget(node.get());
    instantBack->update(1);
    EXPECT_EQ(node->position(), (CGPoint{1, 1}));
}

TEST_F(VLCompositionTest, ATargetedActionMovesItsForcedTargetOnly) {
    auto other = RefPtr<VLNode>::make();
    auto* move = VLMoveBy::actionWithDuration(1, {10, 0});
    auto targeted = RefPtr<VLTargetedAction>::make(other.get(), move);
    EXPECT_EQ(targeted->duration(), 1);
    targeted->startWithTarget(node.get());
    targeted->update(0.5f);
    EXPECT_EQ(other->position(), (CGPoint{5, 0}));
    EXPECT_EQ(node->position(), (CGPoint{0, 0}));
    targeted->stop();
    // Stopping clears the target of the inner action, which ran on the forced node, but leaves the
    // wrapper's own.
    EXPECT_EQ(move->target(), nullptr);
    EXPECT_EQ(targeted->target(), node.get()) << "its own target stays";
}

TEST_F(VLCompositionTest, CopiesHoldCopiesOfTheirParts) {
    ActionProbe* a = probe(1);
    ActionProbe* b = probe(2);
    const std::vector<RefPtr<VLActionInterval>> composites = {
        RefPtr<VLSequence>::make(a, b), RefPtr<VLSpawn>::make(a, b), RefPtr<VLRepeat>::make(a, 2),
        RefPtr<VLReverseTime>::make(a), RefPtr<VLTargetedAction>::make(node.get(), a)};
    // The originals are not started, and both probes are shared between the composites. If a copy
    // still pointed at an original part, its update would show up in a or b.
    for (const auto& composite : composites) {
        RefPtr<VLAction> copy = composite->copy();
        auto* interval = dynamic_cast<VLActionInterval*>(copy.get());
        ASSERT_NE(interval, nullptr);
        const VLActionInterval& original = *composite;
        EXPECT_EQ(typeid(*interval), typeid(original));
        EXPECT_EQ(interval->duration(), composite->duration());
        interval->startWithTarget(node.get());
        interval->update(0.5f);
        EXPECT_TRUE(a->updates.empty() && b->updates.empty()) << typeid(original).name();
    }
}

} // namespace
