/*
 * Checks point lists and the spline actions that move a node along them. A list is handed to an
 * action, the action is started on the fixture's node, and update is called with a fraction of the
 * whole run between 0 and 1, so no manager or clock takes part. Actions share the list they are
 * given instead of copying it, which is why a later change to the list also reaches an action that
 * was made earlier.
 */
#include "engine/core/EngineTest.h"

#include "engine/actions/VLCatmullRom.h"
#include "engine/actions/VLPointArray.h"

#include <vector>

namespace {

class VLSplineActionsTest : public EngineNodeTest {
protected:
    // The capacity does not create points: the list is empty until addControlPoint is called.
    // Callers get a plain pointer and do not release it.
    static VLPointArray* list(const std::vector<CGPoint>& points) {
        VLPointArray* array = VLPointArray::arrayWithCapacity(points.size());
        for (CGPoint p : points)
            array->addControlPoint(p);
        return array;
    }
};

TEST_F(VLSplineActionsTest, PointListsClampTheirReadsAndReverse) {
    VLPointArray* points = list({{1, 1}, {2, 2}, {3, 3}, {4, 4}});
    // Reads outside the list are clamped: -1 gives the first point and 4, one past the end, gives
    // the last.
    EXPECT_EQ(points->getControlPointAtIndex(-1), (CGPoint{1, 1}));
    EXPECT_EQ(points->getControlPointAtIndex(4), (CGPoint{4, 4}));
    EXPECT_EQ(points->getControlPointAtIndex(2), (CGPoint{3, 3}));
    points->reverseInline();
    EXPECT_EQ(points->controlPoints(), (std::vector<CGPoint>{{4, 4}, {3, 3}, {2, 2}, {1, 1}}));
    EXPECT_EQ(points->reverse()->controlPoints(), (std::vector<CGPoint>{{1, 1}, {2, 2}, {3, 3}, {4, 4}}));
    // Starting from 4, 3, 2, 1, the insert gives 4, 9, 3, 2, 1, the replace 7, 9, 3, 2, 1, and
    // removing index 4 drops the trailing 1. The calls with index 99 change nothing.
    points->insertControlPoint({9, 9}, 1);
    points->insertControlPoint({8, 8}, 99); // outside: nothing
    points->replaceControlPoint({7, 7}, 0);
    points->removeControlPointAtIndex(4);
    points->removeControlPointAtIndex(99);
    EXPECT_EQ(points->controlPoints(), (std::vector<CGPoint>{{7, 7}, {9, 9}, {3, 3}, {2, 2}}));
    RefPtr<VLPointArray> copy = points->copy();
    points->addControlPoint({0, 0});
    EXPECT_EQ(copy->count(), 4u) << "a copy holds its own points";
    EXPECT_EQ(VLPointArray::arrayWithCapacity(3)->getControlPointAtIndex(0), (CGPoint{}))
        << "empty reads as origin";
}

TEST_F(VLSplineActionsTest, ASplinePassesThroughItsControlPoints) {
    struct Case {
        float tension;
        float t;
        CGPoint expected;
    };
    // Three points make two segments, so deltaT is 1 / 2 and t = 0.5 falls on the middle point
    // whatever the tension. At t = 0.25 the node is halfway along the first segment. Tension 1
    // gives the straight midpoint (50, 0), while at 0.5 the third point has a weight of -1/32,
    // which pulls y to 100 * -0.03125 = -3.125.
    for (const Case& c :
         {Case{0.5f, 0, {0, 0}}, Case{0.5f, 0.5f, {100, 0}}, Case{0.5f, 1, {100, 100}}, Case{0, 0, {0, 0}},
          Case{1, 0.5f, {100, 0}}, Case{1, 0.25f, {50, 0}}, Case{0.5f, 0.25f, {50, -3.125f}}}) {
        node->setPosition({0, 0});
        auto spline = RefPtr<VLCardinalSplineTo>::make(1, list({{0, 0}, {100, 0}, {100, 100}}), c.tension);
        spline->startWithTarget(node.get());
        EXPECT_EQ(spline->deltaT(), 0.5f);
        spline->update(c.t);
        EXPECT_NEAR(node->position().x, c.expected.x, 1e-4) << "tension " << c.tension << " at " << c.t;
        EXPECT_NEAR(node->position().y, c.expected.y, 1e-4) << "tension " << c.tension << " at " << c.t;
    }
}

TEST_F(VLSplineActionsTest, AMoveByOthersOffsetsOnlyTheUpdateThatSeesIt) {
    auto spline = RefPtr<VLCatmullRomTo>::make(1, list({{0, 0}, {100, 0}, {100, 100}}));
    EXPECT_EQ(spline->tension(), 0.5f);
    spline->startWithTarget(node.get());
    spline->update(0);
    node->setPosition(node->position() + CGPoint{10, 0});
    spline->update(0.5f);
    EXPECT_NEAR(node->position().x, 110, 1e-4) << "10 points right of the spline point";
    EXPECT_NEAR(node->position().y, 0, 1e-4);
    // Nothing has moved the node since the last update, so the offset is not applied here, yet the
    // action still remembers the 10 points.
    spline->update(0.75f);
    const CGPoint onSpline = spline->pointAt(0.75f);
    EXPECT_NEAR(node->position().x, onSpline.x, 1e-4) << "no further move: exactly on the spline point";
    EXPECT_NEAR(node->position().y, onSpline.y, 1e-4);
    // A second move is added to the first on the update that sees it.
    node->setPosition(node->position() + CGPoint{0, 5});
    // The remembered offset grows from (10, 0) to (10, 5), and the end point (100, 100) plus that
    // gives (110, 105).
    spline->update(1);
    EXPECT_NEAR(node->position().x, 110, 1e-4);
    EXPECT_NEAR(node->position().y, 105, 1e-4);
}

TEST_F(VLSplineActionsTest, RelativeSplinesStartFromTheNodeAndReverseToIt) {
    node->setPosition({10, 20});
    VLPointArray* points = list({{0, 0}, {100, 0}, {100, 100}});
    auto spline = RefPtr<VLCatmullRomBy>::make(1, points);
    spline->startWithTarget(node.get());
    spline->update(0.5f);
    EXPECT_NEAR(node->position().x, 110, 1e-4);
    spline->update(1);
    EXPECT_NEAR(node->position().y, 120, 1e-4);

    VLCardinalSplineTo* reverse = spline->reverse();
    ASSERT_NE(dynamic_cast<VLCatmullRomBy*>(reverse), nullptr);
    // The list is reversed and then measured from its new first point: (100, 100), (100, 0), (0,
    // 0) less (100, 100). Started from (110, 120), where the forward run ended, its last offset of
    // (-100, -100) leads back to (10, 20).
    EXPECT_EQ(reverse->points()->controlPoints(), (std::vector<CGPoint>{{0, 0}, {0, -100}, {-100, -100}}));
    reverse->startWithTarget(node.get());
    reverse->update(1);
    EXPECT_NEAR(node->position().x, 10, 1e-4);
    EXPECT_NEAR(node->position().y, 20, 1e-4);

    // An absolute spline needs no such shift, so its reverse has the same points in opposite
    // order, with tension and duration kept.
    auto* absolute = VLCardinalSplineTo::actionWithDuration(2, points, 0.2f)->reverse();
    EXPECT_EQ(absolute->points()->getControlPointAtIndex(0), (CGPoint{100, 100}));
    EXPECT_EQ(absolute->tension(), 0.2f);
    EXPECT_EQ(absolute->duration(), 2);
    RefPtr<VLAction> copy = spline->copy();
    EXPECT_EQ(static_cast<VLCardinalSplineTo*>(copy.get())->points(), points) << "the list is shared";
}

TEST_F(VLSplineActionsTest, ListsWithoutASegmentAreRefusedOrLeftHarmless) {
    // A segment needs two points, so the factories return null for one point, for none and for a
    // missing list.
    EXPECT_EQ(VLCardinalSplineTo::actionWithDuration(1, list({{5, 5}}), 0), nullptr);
    EXPECT_EQ(VLCatmullRomBy::actionWithDuration(1, list({})), nullptr);
    EXPECT_EQ(VLCatmullRomTo::actionWithDuration(1, nullptr), nullptr);

    // A shared list may shrink after the action was made.
    VLPointArray* points = list({{0, 0}, {50, 50}});
    auto spline = RefPtr<VLCatmullRomTo>::make(1, points);
    // With a single point left, a segment length of 1 / (count - 1) would divide by zero, so the
    // action has to cope with this when it starts.
    points->removeControlPointAtIndex(0);
    spline->startWithTarget(node.get());
    spline->update(0.5f);
    EXPECT_EQ(node->position(), (CGPoint{50, 50})) << "one point: stays on it";
    points->removeControlPointAtIndex(0);
    spline->startWithTarget(node.get());
    spline->update(0.7f);
    EXPECT_EQ(node->position(), (CGPoint{50, 50})) << "no point: left alone";
}

} // namespace
