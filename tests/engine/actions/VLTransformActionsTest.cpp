/*
 * Checks the actions that move, rotate, skew, scale, jump or bend a node's path over time. Most
 * tests set the node's state, call startWithTarget, which measures start values and differences,
 * and then call update with a fraction of the run from 0 to 1. The order matters, because what an
 * action has to cover depends on the node's state at the start. The "To" actions head for a fixed
 * goal, while the "By" actions apply an amount to whatever they find.
 */
#include "engine/core/EngineTest.h"

#include "engine/actions/VLBezierBy.h"
#include "engine/actions/VLJumpBy.h"
#include "engine/actions/VLMoveBy.h"
#include "engine/actions/VLRotateBy.h"
#include "engine/actions/VLRotateTo.h"
#include "engine/actions/VLScaleTo.h"
#include "engine/actions/VLSkewTo.h"
#include "engine/core/time/VLActionManager.h"

namespace {

using VLTransformActionsTest = EngineNodeTest;

TEST_F(VLTransformActionsTest, RotateToTakesTheShorterWayAndKeepsHalfTurns) {
    struct Case {
        float from, to, start, diff;
    };
    // The start angle is first reduced to within one turn, keeping its sign: -450 becomes -90 and
    // 720 becomes 0. A difference beyond half a turn is then shortened by a full one: 350 to 10 is
    // -340, so +20, and 10 to 350 is 340, so -20. Exactly 180 or -180 is kept, so the caller's
    // sign chooses the direction.
    for (const Case& c : {Case{350, 10, 350, 20}, Case{-450, 0, -90, 90}, Case{0, 180, 0, 180},
                          Case{0, -180, 0, -180}, Case{720, 90, 0, 90}, Case{10, 350, 10, -20}}) {
        node->setRotation(c.from);
        node->setRotationY(c.from);
        auto rotate = RefPtr<VLRotateTo>::make(1, c.to);
        rotate->startWithTarget(node.get());
        EXPECT_EQ(rotate->startAngleX(), c.start) << c.from << " -> " << c.to;
        EXPECT_EQ(rotate->diffAngleX(), c.diff) << c.from << " -> " << c.to;
        EXPECT_EQ(rotate->diffAngleY(), c.diff);
        rotate->update(1);
        // The node ends on start plus difference, which need not be the number asked for: 350 to
        // 10 ends on 370, the same direction.
        EXPECT_EQ(node->rotationX(), c.start + c.diff);
        EXPECT_EQ(node->rotationY(), c.start + c.diff);
    }
    // The goal is absolute and the start is unknown before a run, so there is no reverse to build.
    EXPECT_EQ(VLRotateTo::actionWithDuration(1, 90)->reverse(), nullptr);
}

TEST_F(VLTransformActionsTest, RotateByTurnsFromWhereTheNodeStands) {
    node->setRotationX(30);
    node->setRotationY(-10);
    auto rotate = RefPtr<VLRotateBy>::make(1, 90, 45);
    rotate->startWithTarget(node.get());
    rotate->update(0.5f);
    // Half of each amount is added to the start: 30 + 45 = 75 and -10 + 22.5 = 12.5.
    EXPECT_EQ(node->rotationX(), 75);
    EXPECT_EQ(node->rotationY(), 12.5f);
    VLRotateBy* reverse = rotate->reverse();
    EXPECT_EQ(reverse->angleX(), -90);
    EXPECT_EQ(reverse->angleY(), -45);
}

TEST_F(VLTransformActionsTest, SkewToFoldsXWithinHalfATurnAndYWithinATurn) {
    struct Case {
        float fromX, fromY, toX, toY, startX, startY, deltaX, deltaY;
    };
    // X starts are reduced by 180 and Y starts by 360, so 200 becomes 20 for X but stays 200 for
    // Y. Going from 200 to 0 in Y would be -200, more than half a turn, so it becomes 160 and the
    // node ends on 360.
    for (const Case& c : {Case{200, 200, 0, 0, 20, 200, -20, 160}, Case{-200, -370, 0, 0, -20, -10, 20, 10},
                          Case{0, 0, 45, 30, 0, 0, 45, 30}}) {
        node->setSkewX(c.fromX);
        node->setSkewY(c.fromY);
        auto skew = RefPtr<VLSkewTo>::make(1, c.toX, c.toY);
        skew->startWithTarget(node.get());
        EXPECT_EQ(skew->startSkewX(), c.startX);
        EXPECT_EQ(skew->startSkewY(), c.startY);
        EXPECT_EQ(skew->deltaX(), c.deltaX);
        EXPECT_EQ(skew->deltaY(), c.deltaY);
        skew->update(1);
        EXPECT_EQ(node->skewX(), c.startX + c.deltaX);
        EXPECT_EQ(node->skewY(), c.startY + c.deltaY);
    }
}

TEST_F(VLTransformActionsTest, SkewByAddsItsAmountsAndACopyOfARunningOneSkewsAsFar) {
    node->setSkewX(20);
    auto skew = RefPtr<VLSkewBy>::make(1, 10, -5);
    skew->startWithTarget(node.get());
    // Once started, the end is the node's 20 plus the amount of 10. The copy below must carry the
    // 10, since one built from 30 would skew too far.
    EXPECT_EQ(skew->endSkewX(), 30);
    skew->update(1);
    EXPECT_EQ(node->skewX(), 30);
    EXPECT_EQ(node->skewY(), -5);
    RefPtr<VLAction> copy = skew->copy();
    EXPECT_EQ(static_cast<VLSkewBy*>(copy.get())->skewX(), 10) << "the amount, not the end of the last start";
    EXPECT_EQ(static_cast<VLSkewBy*>(copy.get())->endSkewX(), 10);
    EXPECT_EQ(skew->reverse()->skewX(), -10);
    EXPECT_EQ(skew->reverse()->skewY(), 5);
}

TEST_F(VLTransformActionsTest, JumpsArcAboveTheStraightLine) {
    struct Case {
        std::uint32_t jumps;
        float t;
        CGPoint expected;
    };
    // The height is 4 * 50 * f * (1 - f), where f is how far the node is through its current jump.
    // With 2 jumps, t = 0.25 gives f = 0.5 and the full 50, and t = 0.5 gives f = 0, back on the
    // line. With no jumps the node follows the straight line.
    for (const Case& c : {Case{2, 0.25f, {25, 50}}, Case{2, 0.5f, {50, 0}}, Case{2, 1, {100, 0}},
                          Case{1, 0.5f, {50, 50}}, Case{0, 0.5f, {50, 0}}, Case{0, 0.25f, {25, 0}}}) {
        node->setPosition({0, 0});
        auto jump = RefPtr<VLJumpBy>::make(1, CGPoint{100, 0}, 50, c.jumps);
        jump->startWithTarget(node.get());
        jump->update(c.t);
        EXPECT_NEAR(node->position().x, c.expected.x, 1e-4) << c.jumps << " jumps at " << c.t;
        EXPECT_NEAR(node->position().y, c.expected.y, 1e-4) << c.jumps << " jumps at " << c.t;
    }
    EXPECT_EQ(VLJumpBy::actionWithDuration(1, {100, 20}, 50, 2)->reverse()->delta(), (CGPoint{-100, -20}));
}

TEST_F(VLTransformActionsTest, JumpToLandsOnItsDestinationOnEveryRunAndInCopies) {
    node->setPosition({10, 10});
    auto jump = RefPtr<VLJumpTo>::make(1, CGPoint{100, 50}, 30, 3);
    for (int run = 0; run < 2; ++run) {
        // The runs start at (10, 10) and (50, 10), so the way to go is (90, 40) and then (50, 40).
        // It has to be worked out again from the destination at each start; reusing the first
        // result would overshoot on the second run.
        node->setPosition({10 + 40.0f * static_cast<float>(run), 10});
        jump->startWithTarget(node.get());
        jump->update(1);
        EXPECT_EQ(node->position(), (CGPoint{100, 50})) << "run " << run;
    }
    // The last run covered (50, 40). A copy that took this for its destination would land there
    // when started from the origin.
    RefPtr<VLAction> copy = jump->copy();
    node->setPosition({0, 0});
    copy->startWithTarget(node.get());
    copy->update(1);
    EXPECT_EQ(node->position(), (CGPoint{100, 50}))
        << "a copy of a started jump still lands on the destination";
}

TEST_F(VLTransformActionsTest, TwoMovesOnOneNodeAddUp) {
    node->onEnter();
    node->setPosition({5, 5});
    node->runAction(VLMoveBy::actionWithDuration(1, {100, 0}));
    node->runAction(VLMoveBy::actionWithDuration(1, {0, 100}));
    // The first update counts as time zero, so 12 updates give 1.1 s. The spare frame makes sure
    // that both moves finish even if ten steps of 0.1 add up to slightly less than 1.
    for (int frame = 0; frame < 12; ++frame)
        director()->actionManager()->update(0.1f);
    // Both moves write the same position, so each has to keep what the other added: (5, 5) + (100,
    // 0) + (0, 100).
    EXPECT_NEAR(node->position().x, 105, 1e-4);
    EXPECT_NEAR(node->position().y, 105, 1e-4);
    node->onExit();
}

TEST_F(VLTransformActionsTest, MoveToMeasuresItsDistanceAtStart) {
    node->setPosition({10, 20});
    auto move = RefPtr<VLMoveTo>::make(2, CGPoint{110, 0});
    move->startWithTarget(node.get());
    // The difference is taken from where the node stands at the start: (110, 0) - (10, 20). Half
    // of it gives (60, 10).
    EXPECT_EQ(move->positionDelta(), (CGPoint{100, -20}));
    move->update(0.5f);
    EXPECT_EQ(node->position(), (CGPoint{60, 10}));
    VLMoveTo* reverse = move->reverse();
    EXPECT_EQ(reverse->endPosition(), (CGPoint{-100, 20}));
    EXPECT_EQ(VLMoveBy::actionWithDuration(1, {3, 4})->reverse()->positionDelta(), (CGPoint{-3, -4}));
}

TEST_F(VLTransformActionsTest, BezierPathsAndTheirReverses) {
    // With the end and both control points at zero, the curve is a single point, and the node must
    // not drift at any t.
    const vlBezierConfig still{};
    auto stay = RefPtr<VLBezierBy>::make(1, still);
    node->setPosition({7, 8});
    stay->startWithTarget(node.get());
    for (float t : {0.0f, 0.3f, 1.0f}) {
        stay->update(t);
        EXPECT_EQ(node->position(), (CGPoint{7, 8}));
    }
    const vlBezierConfig reversedStill = stay->reverse()->config();
    EXPECT_EQ(reversedStill.endPosition, (CGPoint{}));
    EXPECT_EQ(reversedStill.controlPoint_1, (CGPoint{}));

    // The reverse walks the same curve backwards from its end.
    const vlBezierConfig path{{100, 0}, {0, 80}, {100, 40}};
    auto forward = RefPtr<VLBezierBy>::make(1, path);
    RefPtr<VLBezierBy> backward = forward->reverse();
    auto other = RefPtr<VLNode>::make();
    node->setPosition({0, 0});
    // The second node starts where the forward path ends, because the reverse is relative as well.
    other->setPosition({100, 0});
    forward->startWithTarget(node.get());
    backward->startWithTarget(other.get());
    for (float t : {0.0f, 0.25f, 0.5f, 0.9f, 1.0f}) {
        // Forward at 1 - t and backward at t must meet at the same point. Checking between the
        // ends matters, since swapped or unshifted control points would still give the right end
        // points.
        forward->update(1 - t);
        backward->update(t);
        EXPECT_NEAR(other->position().x, node->position().x, 1e-3) << t;
        EXPECT_NEAR(other->position().y, node->position().y, 1e-3) << t;
    }

    auto to = RefPtr<VLBezierTo>::make(1, vlBezierConfig{{50, 50}, {0, 50}, {50, 0}});
    node->setPosition({10, 10});
    to->startWithTarget(node.get());
    // Starting turns the absolute points into offsets from the node: (50, 50) - (10, 10).
    EXPECT_EQ(to->config().endPosition, (CGPoint{40, 40}));
    to->update(1);
    EXPECT_EQ(node->position(), (CGPoint{50, 50}));
}

TEST_F(VLTransformActionsTest, ScaleToAndScaleBy) {
    node->setScaleX(2);
    node->setScaleY(1);
    auto to = RefPtr<VLScaleTo>::make(1, 4, 3);
    to->startWithTarget(node.get());
    // ScaleTo goes evenly from the current scale to the goal on each axis: 2 to 4 gives 3 at half
    // time, and 1 to 3 gives 2.
    to->update(0.5f);
    EXPECT_EQ(node->scaleX(), 3);
    EXPECT_EQ(node->scaleY(), 2);
    EXPECT_EQ(to->reverse(), nullptr);

    node->setScale(2);
    auto by = RefPtr<VLScaleBy>::make(1, 3);
    by->startWithTarget(node.get());
    by->update(1);
    EXPECT_EQ(node->scaleX(), 6);
    EXPECT_EQ(node->scaleY(), 6);
    VLScaleBy* reverse = by->reverse();
    // ScaleBy multiplies, so it is undone by the inverse factor: 2 * 3 = 6, and 6 / 3 = 2. A third
    // has no exact float value, hence the tolerant comparison.
    EXPECT_FLOAT_EQ(reverse->endScaleX(), 1.0f / 3);
    reverse->startWithTarget(node.get());
    reverse->update(1);
    EXPECT_FLOAT_EQ(node->scaleX(), 2);
}

TEST_F(VLTransformActionsTest, CopiesAreOfTheSameClassWithTheSameValues) {
    const std::vector<RefPtr<VLActionInterval>> actions = {
        RefPtr<VLRotateTo>::make(2, 10, 20),
        RefPtr<VLRotateBy>::make(2, 10, 20),
        RefPtr<VLMoveBy>::make(2, CGPoint{1, 2}),
        RefPtr<VLMoveTo>::make(2, CGPoint{1, 2}),
        RefPtr<VLSkewTo>::make(2, 1, 2),
        RefPtr<VLSkewBy>::make(2, 1, 2),
        RefPtr<VLJumpBy>::make(2, CGPoint{1, 2}, 3, 4u),
        RefPtr<VLJumpTo>::make(2, CGPoint{1, 2}, 3, 4u),
        RefPtr<VLBezierBy>::make(2, vlBezierConfig{{1, 2}, {3, 4}, {5, 6}}),
        RefPtr<VLBezierTo>::make(2, vlBezierConfig{{1, 2}, {3, 4}, {5, 6}}),
        RefPtr<VLScaleTo>::make(2, 3, 4),
        RefPtr<VLScaleBy>::make(2, 3, 4)};
    for (const auto& action : actions) {
        RefPtr<VLAction> copy = action->copy();
        // typeid needs references to the objects to report their actual class; applied to pointers
        // it would compare the declared pointer types.
        const VLAction& copied = *copy;
        const VLActionInterval& original = *action;
        ASSERT_EQ(typeid(copied), typeid(original));
        EXPECT_EQ(static_cast<VLActionInterval*>(copy.get())->duration(), 2);
        // Run both on twin nodes: they must leave them alike.
        auto a = RefPtr<VLNode>::make();
        auto b = RefPtr<VLNode>::make();
        // The nodes are separate so that neither run sees the other's changes.
        action->startWithTarget(a.get());
        copy->startWithTarget(b.get());
        // A point inside the run shows values that vanish at the end. For the jump, 4 * 0.6 = 2.4
        // puts the node 0.4 into a hop, where the height counts; at 1 it would be back on the
        // line.
        action->update(0.6f);
        copy->update(0.6f);
        EXPECT_EQ(a->position(), b->position()) << typeid(original).name();
        EXPECT_EQ(a->rotationX(), b->rotationX());
        EXPECT_EQ(a->skewY(), b->skewY());
        EXPECT_EQ(a->scaleX(), b->scaleX());
    }
}

} // namespace
