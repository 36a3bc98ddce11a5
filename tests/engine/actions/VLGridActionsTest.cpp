/*
 * Checks the grid effects, which deform a mesh attached to a node. Starting an effect installs a
 * grid on the node or takes over the present one; update then writes vertices for a given
 * progress, and the tests read them back through the node. Smooth effects use a mesh of shared
 * vertices, tile effects one with four corners per tile, and each needs its own kind of grid.
 * Other tests cover tile orders and their seeds, grid reuse, amplitude wrappers and reversal. An
 * effect must be started before its update, and starting another one on the same node may replace
 * the grid being read.
 */
#include "engine/core/TextureTestSupport.h"

#include "engine/actions/VLAccelDeccelAmplitude.h"
#include "engine/actions/VLEaseBack.h"
#include "engine/actions/VLFadeOutTRTiles.h"
#include "engine/actions/VLFlipX3D.h"
#include "engine/actions/VLLens3D.h"
#include "engine/actions/VLLiquid.h"
#include "engine/actions/VLPageTurn3D.h"
#include "engine/actions/VLReverseTime.h"
#include "engine/actions/VLRipple3D.h"
#include "engine/actions/VLShaky3D.h"
#include "engine/actions/VLShakyTiles3D.h"
#include "engine/actions/VLSplitRows.h"
#include "engine/actions/VLStopGrid.h"
#include "engine/actions/VLTurnOffTiles.h"
#include "engine/actions/VLTwirl.h"
#include "engine/actions/VLWaves.h"
#include "engine/actions/VLWaves3D.h"
#include "engine/actions/VLWavesTiles3D.h"
#include "engine/core/base/VLException.h"
#include "engine/core/render/VLGrid3D.h"
#include "engine/core/render/VLTiledGrid3D.h"
#include "engine/core/scene/VLNode.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

// A 400 x 200 screen, so that a 4 x 4 grid has cells of 100 x 50.
class VLGridActionsTest : public TextureTest {
protected:
    void SetUp() override {
        TextureTest::SetUp();
        // Cell sizes in the expected values come from this projection, so it has to be set before
        // an effect is started.
        VLDirector::sharedDirector()->reshapeProjection({400, 200});
        node = RefPtr<VLNode>::make();
    }
    void TearDown() override {
        // Lets go of the node, and of the grid it holds, before the base class tears down.
        node.reset();
        TextureTest::TearDown();
    }

    // Starts the action directly on the node without running it there, so no time passes and the
    // test alone chooses each progress. Returning the pointer lets a call be chained while the
    // action stays alive.
    template <class A>
    RefPtr<A> start(RefPtr<A> action) {
        action->startWithTarget(node.get());
        return action;
    }
    // Null if the node has no grid or has a tiled one, so a test must ask for the mesh its last
    // started effect uses.
    VLGrid3D* grid3D() const { return dynamic_cast<VLGrid3D*>(node->grid()); }
    VLTiledGrid3D* tiled() const { return dynamic_cast<VLTiledGrid3D*>(node->grid()); }
    // Compares bytes, so the vertices must match exactly, without tolerance. The size check comes
    // first because memcmp would otherwise read past the shorter vector.
    template <class V>
    static bool same(const std::vector<V>& a, const std::vector<V>& b) {
        return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(V)) == 0;
    }
    // A tile that is off has its four corners collapsed to the origin. Checking one corner would
    // not do, as the whole tile at (0, 0) has its lower left corner there too.
    static bool isOff(const vlQuad3& q) {
        for (const vlVertex3F& v : {q.bl, q.br, q.tl, q.tr})
            if (v.x != 0 || v.y != 0 || v.z != 0)
                return false;
        return true;
    }

    RefPtr<VLNode> node;
};

TEST_F(VLGridActionsTest, ContinuousEffectsMatchTheirFormulasAtSampleTimes) {
    auto waves = start(RefPtr<VLWaves3D>::make(1, CGSize{4, 4}, 2, 10));
    waves->update(0);
    // Vertex (1, 1) lies at (100, 50), and the wave's phase is (100 + 50) / 100 = 1.5. Below, two
    // waves at t = 0.25 add pi * 0.25 * 4, and the rate of 0.5 halves the height to 5.
    EXPECT_FLOAT_EQ(grid3D()->vertex({1, 1}).z, std::sin(1.5f) * 10);
    waves->setAmplitudeRate(0.5f);
    waves->update(0.25f);
    EXPECT_FLOAT_EQ(grid3D()->vertex({1, 1}).z, std::sin(3.14159265f * 0.25f * 4 + 1.5f) * 5);

    auto flat = start(RefPtr<VLWaves>::make(1, CGSize{4, 4}, 1, 10, true, false));
    flat->update(0.25f);
    EXPECT_EQ(grid3D()->vertex({2, 1}).x, 200) << "no vertical term";
    EXPECT_FLOAT_EQ(grid3D()->vertex({2, 1}).y, 50 + std::sin(3.14159265f / 2 + 2.0f) * 10);

    // A 1 x 1 grid has no inner points.
    auto liquid = start(RefPtr<VLLiquid>::make(1, CGSize{1, 1}, 3, 50));
    liquid->update(0.3f);
    EXPECT_TRUE(same(grid3D()->vertices(), grid3D()->originalVertices()));

    auto ripple = start(RefPtr<VLRipple3D>::make(1, CGSize{4, 4}, CGPoint{0, 0}, 100.0f, 2, 30));
    ripple->update(0.1f);
    // Vertex (1, 0) is exactly 100 from the centre, so the radius itself is outside the ripple;
    // (0, 1) is 50 away and moves.
    EXPECT_EQ(grid3D()->vertex({1, 0}).z, 0) << "at the radius stays flat";
    EXPECT_EQ(grid3D()->vertex({4, 4}).z, 0);
    EXPECT_NE(grid3D()->vertex({0, 1}).z, 0);

    auto twirl = start(RefPtr<VLTwirl>::make(1, CGSize{4, 4}, CGPoint{200, 100}, 1, 1));
    twirl->update(0.25f);
    // The grid's middle point has r = 0: no turn.
    EXPECT_FLOAT_EQ(grid3D()->vertex({2, 2}).x, 200);
    EXPECT_NE(grid3D()->vertex({0, 0}).x, 0);
}

TEST_F(VLGridActionsTest, LensIsComputedOnceAndAgainOnlyAfterItMoves) {
    auto lens = start(RefPtr<VLLens3D>::make(1, CGSize{4, 4}, CGPoint{200, 100}, 150.0f));
    lens->update(0.1f);
    // Vertex (2, 1) is at (200, 50), 50 from the lens centre and inside its radius of 150; the
    // corner (0, 0) is about 224 away and stays flat.
    EXPECT_GT(grid3D()->vertex({2, 1}).z, 0);
    EXPECT_EQ(grid3D()->vertex({0, 0}).z, 0);
    // Plants a depth the lens would not produce. As long as it is still there, the update has not
    // rewritten the mesh.
    grid3D()->setVertex({2, 1}, {0, 0, -7});
    lens->update(0.6f);
    EXPECT_EQ(grid3D()->vertex({2, 1}).z, -7) << "not dirty: nothing recomputed";
    lens->setPosition({200, 100});
    lens->update(0.7f);
    EXPECT_EQ(grid3D()->vertex({2, 1}).z, -7) << "the same point is no change";
    lens->setPosition({100, 100});
    // From the new centre the vertex is about 112 away, still within the radius, so recomputing
    // overwrites the planted value with a raised one.
    lens->update(0.8f);
    EXPECT_GT(grid3D()->vertex({2, 1}).z, 0);
}

TEST_F(VLGridActionsTest, FlipY3DIsFlipX3DWithTheAxesSwapped) {
    for (const float t : {0.0f, 0.3f, 0.5f, 0.8f, 1.0f}) {
        VLDirector::sharedDirector()->reshapeProjection({400, 200});
        node = RefPtr<VLNode>::make();
        start(RefPtr<VLFlipY3D>::make(1))->update(t);
        // Holds the first grid while the node is replaced below. The second screen has width and
        // height exchanged, so vertex (x, y) of one flip must match (y, x) of the other.
        RefPtr<VLGrid3D> flippedY = grid3D();
        VLDirector::sharedDirector()->reshapeProjection({200, 400});
        node = RefPtr<VLNode>::make();
        start(RefPtr<VLFlipX3D>::make(1))->update(t);
        for (const CGPoint p : {CGPoint{0, 0}, CGPoint{0, 1}, CGPoint{1, 0}, CGPoint{1, 1}}) {
            const vlVertex3F y = flippedY->vertex(p);
            const vlVertex3F x = grid3D()->vertex({p.y, p.x});
            EXPECT_FLOAT_EQ(y.y, x.x) << "t " << t << " at " << p.x << ", " << p.y;
            EXPECT_FLOAT_EQ(y.x, x.y) << "t " << t << " at " << p.x << ", " << p.y;
            EXPECT_FLOAT_EQ(y.z, x.z) << "t " << t << " at " << p.x << ", " << p.y;
        }
    }
}

TEST_F(VLGridActionsTest, FlipAndPageTurnAtTheirEnds) {
    auto flip = start(RefPtr<VLFlipX3D>::make(1));
    flip->update(1);
    EXPECT_NEAR(grid3D()->vertex({0, 0}).x, 400, 1e-3) << "the left and right edges swapped";
    EXPECT_NEAR(grid3D()->vertex({1, 0}).x, 0, 1e-3);
    // The flips work on a single cell, so any other size is refused with an exception as soon as
    // the action is made.
    EXPECT_THROW((void)VLFlipX3D::actionWithSize({2, 1}, 1), VLException);
    EXPECT_TRUE(VLFlipY3D::actionWithSize({1, 1}, 1));

    auto flipY = start(RefPtr<VLFlipY3D>::make(1));
    flipY->update(1);
    EXPECT_NEAR(grid3D()->vertex({0, 0}).y, 200, 1e-3) << "the bottom and top edges swapped";
    EXPECT_NEAR(grid3D()->vertex({0, 1}).y, 0, 1e-3);

    auto page = start(RefPtr<VLPageTurn3D>::make(1, CGSize{4, 4}));
    page->update(0);
    for (int i = 0; i <= 4; ++i)
        for (int j = 0; j <= 4; ++j) {
            const vlVertex3F v = grid3D()->vertex({float(i), float(j)});
            EXPECT_NEAR(v.x, i * 100, 1e-2);
            EXPECT_NEAR(v.y, j * 50, 1e-2);
            // The flat page lies slightly in front of the plane, at depth 0.5, and not at 0.
            EXPECT_EQ(v.z, 0.5f);
        }
    // A page turned back starts at t = 1, where the cone is flat.
    page->update(1);
    for (const vlVertex3F& v : grid3D()->vertices())
        EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z));
}

TEST_F(VLGridActionsTest, ShakesWithAZeroRangeMoveNothing) {
    auto shaky = start(RefPtr<VLShaky3D>::make(1, CGSize{2, 2}, 0, true));
    shaky->update(0.5f);
    EXPECT_TRUE(same(grid3D()->vertices(), grid3D()->originalVertices()));
    auto tiles = start(RefPtr<VLShakyTiles3D>::make(1, CGSize{2, 2}, 0, true));
    tiles->update(0.5f);
    EXPECT_EQ(tiled()->tile({1, 1}).tr.x, 400);

    // A fixed seed makes the random offsets repeatable between runs.
    std::srand(7);
    auto shattered = start(RefPtr<VLShatteredTiles3D>::make(1, CGSize{2, 2}, 5, false));
    shattered->update(0.1f);
    const vlQuad3 first = tiled()->tile({1, 0});
    EXPECT_NE(first.bl.x, 200);
    shattered->update(0.9f);
    EXPECT_EQ(tiled()->tile({1, 0}).bl.x, first.bl.x) << "shattered once, then left alone";
}

TEST_F(VLGridActionsTest, FadeOutTilesTestValuesAndTileStates) {
    auto tr = start(RefPtr<VLFadeOutTRTiles>::make(1, CGSize{4, 4}));
    EXPECT_EQ(tr->testFunc({3, 3}, 0), 1);
    // The value is (x + y) over the progress-scaled grid size, to the sixth power: (3 + 3) / (4 +
    // 4) at t = 1. At t = 0 the divisor would be 0, so the result there is set to 1.
    EXPECT_FLOAT_EQ(tr->testFunc({3, 3}, 1), std::pow(6.0f / 8, 6.0f));
    tr->update(0);
    EXPECT_TRUE(same(tiled()->vertices(), tiled()->originalVertices())) << "every tile on at t = 0";
    tr->update(0.01f);
    // Tile (0, 0) has x + y = 0, so its value drops to 0 as soon as the progress leaves 0.
    EXPECT_TRUE(isOff(tiled()->tile({0, 0})));
    tr->update(0.5f);
    // (3, 3) at t = 0.5: (6 / 4)^6 >= 1, whole; (1, 1): (2 / 4)^6, shrunk towards its centre.
    EXPECT_EQ(tiled()->tile({3, 3}).bl.x, 300);
    // Each side moves in by half the width times 1 - 1/64, here 49.21875. Cells are half as high
    // as they are wide, hence s / 2 for the vertical edge.
    const float s = 50 * (1 - std::pow(0.5f, 6.0f));
    EXPECT_FLOAT_EQ(tiled()->tile({1, 1}).bl.x, 100 + s);
    EXPECT_FLOAT_EQ(tiled()->tile({1, 1}).tr.y, 100 - s / 2);

    auto bl = start(RefPtr<VLFadeOutBLTiles>::make(1, CGSize{4, 4}));
    for (float t : {0.0f, 0.5f, 1.0f})
        EXPECT_EQ(bl->testFunc({0, 0}, t), 1);
    auto down = start(RefPtr<VLFadeOutDownTiles>::make(1, CGSize{4, 4}));
    down->update(1);
    EXPECT_EQ(tiled()->tile({2, 0}).bl.y, 0) << "the bottom row stays whole";
    EXPECT_TRUE(isOff(tiled()->tile({2, 3})));
    auto up = start(RefPtr<VLFadeOutUpTiles>::make(1, CGSize{4, 4}));
    up->update(0.5f);
    EXPECT_TRUE(isOff(tiled()->tile({3, 0})));
    EXPECT_EQ(tiled()->tile({1, 1}).bl.x, 100) << "up and down shrink the height only";
}

TEST_F(VLGridActionsTest, TurnOffTilesOrderFollowsItsSeedWithoutTouchingTheProcessGenerator) {
    std::srand(99);
    // Notes what rand() yields first after this seed. The seed is then set again, so a single draw
    // by the effect would make the next value differ.
    const int expectedNext = std::rand();
    std::srand(99);
    auto a = start(RefPtr<VLTurnOffTiles>::make(1, CGSize{4, 3}, 5u));
    EXPECT_EQ(std::rand(), expectedNext) << "a seeded effect leaves rand() alone";
    auto b = start(RefPtr<VLTurnOffTiles>::make(1, CGSize{4, 3}, 5u));
    EXPECT_EQ(a->tilesOrder(), b->tilesOrder());
    auto c = start(RefPtr<VLTurnOffTiles>::make(1, CGSize{4, 3}, 6u));
    EXPECT_NE(a->tilesOrder(), c->tilesOrder());

    std::srand(3);
    const auto unseeded = VLTileShuffler::order(VLTileShuffler::NoSeed, 12);
    std::srand(3);
    EXPECT_EQ(VLTileShuffler::order(VLTileShuffler::NoSeed, 12), unseeded) << "follows rand()'s state";

    // Starting again gives the node a grid for this effect; until now it carried the one from c.
    a->startWithTarget(node.get());
    a->update(0);
    EXPECT_TRUE(same(tiled()->vertices(), tiled()->originalVertices()));
    a->update(1);
    for (const vlQuad3& q : tiled()->vertices())
        EXPECT_TRUE(isOff(q));
    // Coming down from 1, half of the 12 tiles must be switched on again, so an update sets tiles
    // both ways and does not just remove them.
    a->update(0.5f);
    int off = 0;
    for (const vlQuad3& q : tiled()->vertices())
        off += isOff(q);
    EXPECT_EQ(off, 6);
}

// An ease that undershoots (back-in dips below 0 early on) or overshoots hands the action a progress
// outside 0..1: below 0 no tile is off yet, above 1 all are. A progress that is no number turns none off.
TEST_F(VLGridActionsTest, TurnOffTilesHoldsAProgressOutsideZeroToOneToNoneOrAll) {
    auto turnOff = RefPtr<VLTurnOffTiles>::make(1, CGSize{8, 8}, 5u);
    // The ease wraps the same action object, so starting it also starts turnOff, which the later
    // loops update directly.
    RefPtr<VLEaseBackIn> eased(VLEaseBackIn::actionWithAction(turnOff.get()));
    eased->startWithTarget(node.get());
    auto countOff = [&] {
        int off = 0;
        for (const vlQuad3& q : tiled()->vertices())
            off += isOff(q);
        return off;
    };
    // Back in gives about -0.046 at 0.2 and -0.099 at 0.4.
    for (const float t : {0.2f, 0.4f}) {
        eased->update(t);
        EXPECT_EQ(countOff(), 0) << "eased progress at " << t << " is below 0";
    }
    for (const float t : {-0.5f, -100.0f, -1e30f, std::numeric_limits<float>::quiet_NaN()}) {
        // Turns the tiles off first, so a count of 0 proves that the odd progress switched them
        // back on. With values like 1e30 the scaled tile count would not fit an int, so the
        // progress has to be limited before such a conversion.
        turnOff->update(1);
        turnOff->update(t);
        EXPECT_EQ(countOff(), 0) << t;
    }
    for (const float t : {1.5f, 1e30f}) {
        turnOff->update(t);
        EXPECT_EQ(countOff(), 64) << t;
    }
}

TEST_F(VLGridActionsTest, ShuffleTilesEndsWithEveryTileInItsTarget) {
    auto shuffle = start(RefPtr<VLShuffleTiles>::make(1, CGSize{3, 2}, 11u));
    shuffle->update(1);
    std::vector<int> targets;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 2; ++j) {
            const vlQuad3 q = tiled()->tile({float(i), float(j)});
            // Turns the final corner back into a cell; rounding is needed because 400 / 3 is not
            // exact. Tiles are numbered column by column, as in the loops: a corner at (133.3,
            // 100) is column 1, row 1, so number 1 * 2 + 1 = 3.
            const int col = int(std::lround(q.bl.x / (400.0f / 3))), row = int(std::lround(q.bl.y / 100));
            targets.push_back(col * 2 + row);
        }
    std::vector<int> expected(shuffle->tilesOrder().begin(), shuffle->tilesOrder().end());
    EXPECT_EQ(targets, expected);
}

TEST_F(VLGridActionsTest, SplitsAndJumpsMoveWholeRowsAndAlternateTiles) {
    auto rows = start(RefPtr<VLSplitRows>::make(1, 3));
    rows->update(1);
    // Even rows leave to the left and odd rows to the right by the full screen width of 400.
    // Columns do the same vertically, so at t = 0.5 they have moved by half of 200.
    EXPECT_EQ(tiled()->tile({0, 0}).bl.x, -400);
    EXPECT_EQ(tiled()->tile({0, 1}).bl.x, 400);
    EXPECT_EQ(tiled()->tile({0, 2}).tr.x, 0);
    auto cols = start(RefPtr<VLSplitCols>::make(1, 2));
    cols->update(0.5f);
    EXPECT_EQ(tiled()->tile({0, 0}).bl.y, -100);
    EXPECT_EQ(tiled()->tile({1, 0}).bl.y, 100);

    auto jump = start(RefPtr<VLJumpTiles3D>::make(1, CGSize{2, 2}, 1, 10));
    jump->update(0.25f);
    // One jump at t = 0.25 is at its peak, sin(pi / 2) * 10. Tiles whose x + y is odd move the
    // opposite way, like the squares of a chessboard.
    EXPECT_NEAR(tiled()->tile({0, 0}).tl.z, 10, 1e-4);
    EXPECT_NEAR(tiled()->tile({1, 0}).tl.z, -10, 1e-4);
    EXPECT_NEAR(tiled()->tile({1, 1}).tl.z, 10, 1e-4);
}

TEST_F(VLGridActionsTest, GridsAreReplacedReusedOrRefusedByTheReuseCount) {
    auto waves = start(RefPtr<VLWaves3D>::make(1, CGSize{4, 4}, 1, 20));
    // An owning pointer, so the old grid can still be asked whether it is active after the node
    // has dropped it.
    RefPtr<VLGridBase> first = node->grid();
    ASSERT_TRUE(first && first->isActive());
    waves->update(0.1f);

    // Without reuse the next effect gets a fresh grid and the old one is switched off.
    start(RefPtr<VLWaves3D>::make(1, CGSize{4, 4}, 1, 20));
    EXPECT_NE(node->grid(), first.get());
    EXPECT_FALSE(first->isActive());

    waves = start(RefPtr<VLWaves3D>::make(1, CGSize{4, 4}, 1, 20));
    waves->update(0.1f);
    const vlVertex3F waved = grid3D()->vertex({1, 1});
    VLGridBase* kept = node->grid();
    // Allows one following start to take over the present grid. The lens is placed far outside
    // with radius 1, so it does not disturb the waved mesh it inherits as its original.
    start(RefPtr<VLReuseGrid>::make(1));
    auto lens = start(RefPtr<VLLens3D>::make(1, CGSize{4, 4}, CGPoint{-500, -500}, 1.0f));
    EXPECT_EQ(node->grid(), kept);
    EXPECT_EQ(grid3D()->originalVertex({1, 1}).z, waved.z) << "the lens starts from the waved mesh";
    start(RefPtr<VLWaves3D>::make(1, CGSize{4, 4}, 1, 20));
    EXPECT_NE(node->grid(), kept) << "the count is used up";

    start(RefPtr<VLReuseGrid>::make(1));
    try {
        start(RefPtr<VLWaves3D>::make(1, CGSize{3, 4}, 1, 20));
        FAIL() << "a size mismatch cannot reuse";
    } catch (const VLException& e) {
        EXPECT_EQ(e.name(), "GridBase");
        EXPECT_EQ(e.reason(), "Cannot reuse grid");
    }
    // Here the size matches but the effect needs tiles, not shared vertices. It throws instead of
    // getting a fresh grid, so the failed start above has not used up the reuse count.
    EXPECT_THROW(start(RefPtr<VLFadeOutTRTiles>::make(1, CGSize{4, 4})), VLException) << "another mesh";

    start(RefPtr<VLStopGrid>::make());
    EXPECT_FALSE(node->grid()->isActive());
    auto bare = RefPtr<VLNode>::make();
    // Stopping the grid of a node that has none is harmless and creates none.
    VLStopGrid::action()->startWithTarget(bare.get());
    EXPECT_FALSE(bare->grid());
}

TEST_F(VLGridActionsTest, AmplitudeWrappersDriveTheRateAndCopiesStartAtFullStrength) {
    struct Case {
        float rate, t, expected;
        int kind; // 0 accel-deccel, 1 accel, 2 deccel
    };
    // Acceleration gives t^rate, 0.5^2 = 0.25, and deceleration (1 - t)^rate. The combined form
    // rises to the middle and falls again: 0.25 and 0.75 both give 0.5, and 0.5 gives 1.
    for (const Case& c : {Case{1, 0.25f, 0.5f, 0}, Case{1, 0.75f, 0.5f, 0}, Case{2, 0.5f, 0.25f, 2},
                          Case{2, 0.5f, 0.25f, 1}, Case{1, 0.5f, 1, 0}}) {
        auto waves = RefPtr<VLWaves3D>::make(1, CGSize{2, 2}, 1, 10);
        RefPtr<VLAmplitudeWrapper> wrapper;
        if (c.kind == 0)
            wrapper = RefPtr<VLAccelDeccelAmplitude>::make(waves.get(), 1);
        else if (c.kind == 1)
            wrapper = RefPtr<VLAccelAmplitude>::make(waves.get(), 1);
        else
            wrapper = RefPtr<VLDeccelAmplitude>::make(waves.get(), 1);
        wrapper->setRate(c.rate);
        start(wrapper);
        wrapper->update(c.t);
        EXPECT_FLOAT_EQ(waves->amplitudeRate(), c.expected) << "kind " << c.kind << " t " << c.t;
        // Read through the interval action's own operation too: an effect with an amplitude answers it.
        EXPECT_FLOAT_EQ(static_cast<VLActionInterval*>(waves.get())->getAmplitudeRate(), c.expected);
    }

    auto waves = RefPtr<VLWaves3D>::make(1, CGSize{2, 2}, 1, 10);
    waves->setAmplitudeRate(0.3f);
    auto copy = waves->copy();
    // A copy keeps the amplitude but not the current rate, which belongs to a running wrapper and
    // returns to 1.
    EXPECT_EQ(static_cast<VLWaves3D*>(copy.get())->amplitudeRate(), 1);
    EXPECT_EQ(static_cast<VLWaves3D*>(copy.get())->amplitude(), 10);

    auto plain = RefPtr<VLActionInterval>::make(1);
    auto wrapper = RefPtr<VLAccelAmplitude>::make(plain.get(), 1);
    start(wrapper);
    // Wrapping and starting an action without an amplitude goes through; the exception comes with
    // the first update that tries to set the rate.
    EXPECT_THROW(wrapper->update(0.5f), VLException) << "no amplitude to drive";
}

TEST_F(VLGridActionsTest, ReverseOfAGridEffectPlaysItBackwards) {
    auto waves = RefPtr<VLWaves3D>::make(2, CGSize{4, 4}, 1, 10);
    auto* back = dynamic_cast<VLReverseTime*>(waves->reverse());
    ASSERT_TRUE(back);
    EXPECT_EQ(back->duration(), 2);
    back->startWithTarget(node.get());
    // The wrapper passes on 1 - t, so progress 0 shows the waves at their end, with a phase of 2 *
    // pi + 1.5.
    back->update(0);
    EXPECT_NEAR(grid3D()->vertex({1, 1}).z, std::sin(3.14159265f * 2 + 1.5f) * 10, 1e-4);
}

} // namespace
