/*
 * Feeds a streak with head positions and time steps and checks the ribbon it builds from them: how
 * many points it keeps, where its edges lie, how its colours fade and what ends up on screen.
 * Setting the position moves the head, and the next update ages the points and may add one there.
 * The arrays of vertices and colours hold two entries for each point. A step of 0 seconds adds
 * points without ageing them, which separates the distance rules from the fading.
 */
#include "engine/nodes/VLMotionStreak.h"

#include "OnScreenTestSupport.h"

#include <cmath>
#include <limits>

namespace {

constexpr vlColor3B kWhiteTint{255, 255, 255};

class VLMotionStreakTest : public OnScreenTest {
protected:
    // Streaks schedule their update at once; like any node that never joined a scene, they are cleaned up
    // by hand so that the scheduler lets go of them.
    void TearDown() override {
        for (const RefPtr<VLMotionStreak>& streak : _made)
            streak->cleanup();
        // Lets go of the streaks while the base fixture is still set up.
        _made.clear();
        OnScreenTest::TearDown();
    }

    VLMotionStreak* make(float fade, float minSeg, float stroke, vlColor3B color, VLTexture2D* texture) {
        VLMotionStreak* streak = VLMotionStreak::streakWithFade(fade, minSeg, stroke, color, texture);
        // A refused streak is handed back as null and not recorded, so that cleanup has no null to
        // deal with.
        if (streak)
            _made.emplace_back(streak);
        return streak;
    }

    // A streak whose head has visited the given points, one update of dt each.
    static VLMotionStreak* walked(VLMotionStreak* streak, std::initializer_list<CGPoint> heads, float dt) {
        for (CGPoint head : heads) {
            // The position comes first because the update reads the head from it.
            streak->setPosition(head);
            streak->update(dt);
        }
        return streak;
    }

    std::vector<RefPtr<VLMotionStreak>> _made;
};

TEST_F(VLMotionStreakTest, CapacityAndMinimumSegmentFollowFromTheSettings) {
    struct Case {
        float fade, minSeg, stroke;
        unsigned maxPoints;
        float minSegSquared;
    } cases[] = {
        {0.5f, 3, 10, 32, 9},
        {1, -1, 10, 62, 4}, // -1: a fifth of the stroke
        {2, 0, 5, 122, 0},
    };
    // The expected capacity is 60 points for each second of fade plus 2: 0.5 s gives 32. The
    // minimum segment is kept squared: 3 becomes 9, and -1 with a stroke of 10 becomes 2 x 2 = 4.
    for (const Case& c : cases) {
        VLMotionStreak* streak = make(c.fade, c.minSeg, c.stroke, kWhiteTint, nullptr);
        ASSERT_NE(streak, nullptr);
        EXPECT_EQ(streak->maxPoints(), c.maxPoints) << c.fade;
        EXPECT_FLOAT_EQ(streak->minSeg(), c.minSegSquared) << c.fade;
        EXPECT_EQ(streak->position(), (CGPoint{0, 0}));
        EXPECT_TRUE(streak->ignoreAnchorPointForPosition());
    }
    // Made without the fixture's helper, so it has to be cleaned up by hand below.
    VLMotionStreak* untextured = VLMotionStreak::streakWithFade(1, -1, 4, kWhiteTint, "no-such-streak.png");
    ASSERT_NE(untextured, nullptr) << "a missing texture file leaves the streak without texture";
    EXPECT_EQ(untextured->texture(), nullptr);
    untextured->cleanup();

    // NaN fails any comparison, so a plain test for fade <= 0 would let it through; 1e9 seconds
    // would ask for some 60 billion points.
    for (float fade : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), 1e9f})
        EXPECT_EQ(make(fade, -1, 10, kWhiteTint, nullptr), nullptr) << fade;

    VLMotionStreak* streak = make(0.5f, 1, 4, kWhiteTint, nullptr);
    // The heads are 10 apart and no time passes, so neither distance nor fading limits the count,
    // just the capacity of 32.
    for (int i = 0; i < 40; ++i)
        walked(streak, {{float(i) * 10, 0}}, 0);
    EXPECT_EQ(streak->nuPoints(), 32u) << "never more than the capacity";
}

TEST_F(VLMotionStreakTest, PointsAreAddedOnlyWhenTheHeadMovesFarEnough) {
    VLMotionStreak* streak = make(1, 4, 8, kWhiteTint, nullptr);
    streak->update(0.1f);
    EXPECT_EQ(streak->nuPoints(), 0u) << "inert until the head is set";

    walked(streak, {{10, 10}, {10, 10}, {10, 10}, {12, 10}}, 0);
    EXPECT_EQ(streak->nuPoints(), 1u) << "the same spot, then closer than the minimum segment";
    EXPECT_EQ(streak->position(), (CGPoint{0, 0})) << "the node itself does not move";
    // The counter goes on over all draws, so the difference is what matters.
    const std::uint32_t before = VLDirector::drawCallCount();
    streak->draw();
    EXPECT_EQ(VLDirector::drawCallCount(), before) << "one point draws nothing";

    walked(streak, {{20, 10}}, 0);
    EXPECT_EQ(streak->nuPoints(), 2u);
    streak->draw();
    EXPECT_EQ(VLDirector::drawCallCount(), before + 1);
    // Both points' edges lie 4 above and below the line, and the texture runs along it.
    for (const vlVertex2F& v : streak->vertices())
        EXPECT_FLOAT_EQ(std::fabs(v.y - 10), 4);
    // Entries 2 and 3 belong to the second point, whose v is its index over the number of points,
    // 1 / 2.
    EXPECT_FLOAT_EQ(streak->texCoords()[2].v, 0.5f);
    EXPECT_FLOAT_EQ(streak->texCoords()[3].u, 1);

    // Closer than twice the minimum segment to the point before the last: not added.
    walked(streak, {{14, 10}}, 0);
    // The head at x = 14 is 6 from the last point, beyond the minimum of 4, but just 4 from the
    // one before, less than the 8 needed.
    EXPECT_EQ(streak->nuPoints(), 2u);

    streak->reset();
    EXPECT_EQ(streak->nuPoints(), 0u);
    walked(streak, {{30, 30}}, 0);
    ASSERT_EQ(streak->nuPoints(), 1u);
    EXPECT_EQ(streak->pointVertexes()[0], (CGPoint{30, 30})) << "a new ribbon starts at the head";
}

TEST_F(VLMotionStreakTest, PointsFadeOverTheFadeTimeAndDropOut) {
    // Fast mode and full recompute have to give the same ribbon.
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "fast mode" : "full recompute");
        VLMotionStreak* streak = make(1, 1, 6, {255, 128, 0}, nullptr);
        streak->setFastMode(fast);
        walked(streak, {{0, 0}, {10, 0}, {20, 0}, {30, 0}}, 0.25f);
        ASSERT_EQ(streak->nuPoints(), 4u);
        EXPECT_EQ(streak->pointVertexes()[0], (CGPoint{0, 0})) << "0.75 s old: still there";
        // The state is the share of life left: after 0.75 s of 1 s it is 0.25, and the alpha is
        // 0.25 x 255 cut to 63.
        EXPECT_FLOAT_EQ(streak->pointState()[0], 0.25f);
        const std::span<const vlColor4B> colors = streak->colors();
        EXPECT_EQ(colors[0].a, 63);
        EXPECT_EQ(colors[2].a, 127);
        EXPECT_EQ(colors[6].a, 255) << "the newest point";

        walked(streak, {{40, 0}}, 0.25f);
        // One point ran out and one was added, so the count stays the same while the remaining
        // points move down a place.
        EXPECT_EQ(streak->nuPoints(), 4u);
        EXPECT_EQ(streak->pointVertexes()[0], (CGPoint{10, 0})) << "1 s old: gone";
        EXPECT_EQ(streak->colors()[0].g, 128) << "colours move down with their points";
        EXPECT_FLOAT_EQ(streak->vertices()[0].x, 10) << "and so do their edges";
    }
}

TEST_F(VLMotionStreakTest, OpacityIsIgnoredAndTintKeepsTheFading) {
    VLMotionStreak* streak = make(1, 1, 6, kWhiteTint, nullptr);
    walked(streak, {{0, 0}, {10, 0}}, 0.5f);
    streak->setOpacity(100);
    EXPECT_EQ(streak->opacity(), 0);
    streak->tintWithColor({10, 20, 30});
    const vlColor4B oldest = streak->colors()[0];
    EXPECT_EQ(oldest.r, 10);
    EXPECT_EQ(oldest.b, 30);
    // Half of the fade time has passed, so the alpha is 127, and the tint leaves it alone.
    EXPECT_EQ(oldest.a, 127);
    EXPECT_EQ(streak->color().g, 20);
}

TEST_F(VLMotionStreakTest, DrawsARibbonAlongTheHeadsPath) {
    // Four opaque white pixels, so the ribbon shows nothing but its own tint.
    const std::uint8_t white[16] = {255, 255, 255, 255, 255, 255, 255, 255,
                                    255, 255, 255, 255, 255, 255, 255, 255};
    auto texture = RefPtr<VLTexture2D>::make();
    ASSERT_TRUE(texture->initWithData(white, kVLTexture2DZozazFormat_RGBA8888, 2, 2, {2, 2}));
    VLMotionStreak* streak = make(1, 2, 8, {255, 0, 0}, texture.get());
    // The path runs along y = 32. With a stroke of 8 it covers y from 28 to 36, so the pixel at y
    // = 44 has to stay black. The short steps leave the points almost unfaded.
    walked(streak, {{8, 32}, {24, 32}, {40, 32}, {56, 32}}, 1.0f / 60);
    streak->visit();
    const std::vector<std::uint8_t> screen = readScreen();
    EXPECT_GT(at(screen, 32, 32)[0], 200) << "red along the path";
    EXPECT_EQ(at(screen, 32, 32)[1], 0);
    EXPECT_PRED3(near, at(screen, 32, 44), (Pixel{0, 0, 0, 255}), 0) << "nothing beyond the stroke";
}

} // namespace
